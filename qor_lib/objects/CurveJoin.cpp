/*
 * Joins curves end to end by cutting them into Bezier spans, raising those to one common degree
 * and stringing their homogeneous points together under one knot vector. The new curve starts at
 * the first curve's start parameter, and later curves are shifted to follow on. ElevateDegree
 * sends a single curve down the same path and then thins out the repeated knots.
 */
#include "objects/CurveJoin.h"

#include "kernel/BezierDecomposition.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"
#include "runtime/Units.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>

namespace
{
using Points = std::vector<BasePoint4D<double>>;

// Raises a Bezier span by one degree.
Points Elevate(const Points& p)
{
    const size_t n = p.size();
    Points q(n + 1);
    q[0] = p[0];
    q[n] = p[n - 1];
    for (size_t i = 1; i < n; ++i)
    {
        // Each inner point blends two neighbours: a straight span from 0 to 6 becomes 0, 3, 6.
        const double a = static_cast<double>(i) / n;
        q[i] = {a * p[i - 1].x + (1 - a) * p[i].x, a * p[i - 1].y + (1 - a) * p[i].y,
                a * p[i - 1].z + (1 - a) * p[i].z, a * p[i - 1].w + (1 - a) * p[i].w};
    }
    return q;
}

struct Span
{
    Points points;
    double start = 0, end = 0;
};
} // namespace

IwBSplineCurve* JoinCurves(const std::vector<const IwBSplineCurve*>& curves, double tolerance,
                           long minimumDegree)
{
    if (curves.empty())
        return nullptr;
    std::vector<Span> spans;
    long degree = std::max(1L, minimumDegree);
    bool rational = false;
    double offset = 0;
    for (const IwBSplineCurve* curve : curves)
    {
        if (!curve || curve->IsEmpty())
            return nullptr;
        degree = std::max(degree, curve->GetDegree());
        rational = rational || curve->IsRational();
        std::vector<RationalBezier> pieces;
        std::vector<double>* boundaries = nullptr;
        CreateBeziers(const_cast<IwBSplineCurve*>(curve), pieces, true, &boundaries);
        if (pieces.empty() || !boundaries || boundaries->size() != pieces.size() + 1)
            return nullptr;
        // Each curve continues from where the previous one ended.
        const double shift = spans.empty() ? 0 : offset - boundaries->front();
        for (size_t i = 0; i < pieces.size(); ++i)
            spans.push_back({Points(pieces[i].points, pieces[i].points + pieces[i].order),
                             (*boundaries)[i] + shift, (*boundaries)[i + 1] + shift});
        // A curve over 0 to 2 followed by one over 5 to 8 gives a shift of -3, so the second takes
        // 2 to 5.
        offset = spans.back().end;
    }
    CurveNurbs joined;
    joined.degree = degree;
    joined.rational = rational;
    joined.knots.assign(degree + 1, spans.front().start);
    for (size_t s = 0; s < spans.size(); ++s)
    {
        Points points = spans[s].points;
        while (static_cast<long>(points.size()) < degree + 1)
            points = Elevate(points);
        if (s == 0)
        {
            joined.points = points;
            continue;
        }
        // Scaling a span's homogeneous points leaves its shape alone; match the weight at the joint.
        const BasePoint4D<double>& last = joined.points.back();
        // A last weight of 2 against a first weight of 0.5 scales the span by 4. Zero, negative
        // and NaN ratios are refused below.
        const double scale = last.w / points.front().w;
        if (!(scale > 0) || last.Dehomogenize().DistanceTo(points.front().Dehomogenize()) > tolerance)
            return nullptr;
        // Starts at 1 because the joint's point is already there, taken from the earlier span.
        for (size_t i = 1; i < points.size(); ++i)
            joined.points.push_back(
                {points[i].x * scale, points[i].y * scale, points[i].z * scale, points[i].w * scale});
        // Adding the joint's knot as often as the degree keeps the counts right: two cubic spans
        // have 7 points and 4 + 3 + 4 = 11 knots, which is 7 + 3 + 1.
        joined.knots.insert(joined.knots.end(), degree, spans[s].start);
    }
    joined.knots.insert(joined.knots.end(), degree + 1, spans.back().end);
    return NewCurveFromNurbs(joined);
}

IwBSplineCurve* ElevateDegree(const IwBSplineCurve* curve, long degree)
{
    IwBSplineCurve* raised = JoinCurves({curve}, 0, degree);
    if (raised)
        RemoveAllInteriorMultipleKnots(raised, GetRelativeTolerance(GetBoundingBox(raised)) * 1e-6);
    return raised;
}
