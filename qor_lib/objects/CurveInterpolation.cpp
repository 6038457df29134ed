#include "objects/CurveInterpolation.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibFitting.h"
#include "objects/CurveJoin.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;
using CurvePtr = std::unique_ptr<IwBSplineCurve>;

// The curve raised to the degree in place of it.
IwBSplineCurve* RaiseDegree(IwBSplineCurve* curve, long degree)
{
    if (!curve || curve->GetDegree() >= degree)
        return curve;
    CurvePtr owned(curve);
    return ElevateDegree(curve, degree);
}

// Cuts the curve to [s, e], snapping to knots within (e − s) × 1e-5 so that no sliver spans are left, and
// maps the result exactly onto [s, e].
bool TrimWithSnapping(IwBSplineCurve* curve, double s, double e)
{
    if (e < s)
        std::swap(s, e);
    const double tolerance = (e - s) * 1e-5;
    double snappedStart = s, snappedEnd = e;
    std::vector<double> knots;
    GetKnots(curve, knots);
    for (double k : knots)
    {
        if (std::abs(k - s) < tolerance)
            snappedStart = k;
        if (std::abs(k - e) < tolerance)
            snappedEnd = k;
    }
    return curve->Trim({snappedStart, snappedEnd}) == IW_SUCCESS &&
           curve->EditParameterization({s, e}) == IW_SUCCESS;
}

// An open section through the points at their parameters, with optional end tangents.
CurvePtr Section(const std::vector<P3>& points, const std::vector<double>& params, long degree,
                 const P3* startTangent, const P3* endTangent)
{
    const long sectionDegree = std::min<long>(degree, static_cast<long>(points.size()) - 1);
    return CurvePtr(NLibInterpolateCurve(points.data(), nullptr, points.size(), sectionDegree, false,
                                         IW_CP_CHORDLENGTH, params.data(), startTangent, endTangent));
}
} // namespace

IwBSplineCurve* CreateInterpolatedSpline(const BasePoint3D<double>* points, size_t count, long degree, bool closed,
                                         IwCurveParameterizationType type)
{
    if (!points || count < 2 || (closed && count < 4))
        return nullptr;
    IwBSplineCurve* curve = count == 2 ? NewLine(points[0], points[1], 3)
                                       : NLibInterpolateCurve(points, nullptr, count, degree, closed, type, nullptr,
                                                              nullptr, nullptr);
    return RaiseDegree(curve, degree);
}

IwBSplineCurve* CreateInterpolatedSpline(const BasePoint3D<double>* points, const uint8_t* corners,
                                         const double* parameters, size_t count, long degree, bool closed,
                                         IwCurveParameterizationType type, const BasePoint3D<double>* tangents)
{
    if (!points || count < 2 || (closed && count < 4))
        return nullptr;
    const size_t n = count;
    if (corners && closed)
    {
        if ((corners[0] != 0) != (corners[n - 1] != 0))
            return nullptr;
        // A corner at the seam: the curve is an open one that happens to end where it starts.
        if (corners[0])
            closed = false;
    }
    const P3* startTangent = tangents ? &tangents[0] : nullptr;
    const P3* endTangent = tangents ? &tangents[1] : nullptr;
    const bool interiorCorner = corners && std::any_of(corners + 1, corners + n - 1, [](uint8_t f) { return f != 0; });
    if (!interiorCorner)
        return RaiseDegree(NLibInterpolateCurve(points, nullptr, n, degree, closed, type, parameters, startTangent,
                                                endTangent),
                           degree);

    std::vector<double> t;
    if (parameters)
        t.assign(parameters, parameters + n);
    else if (!Parameterize(points, n, type, t) || t.size() != n)
        return nullptr;
    size_t first = 0, last = n - 1;
    if (closed)
    {
        first = static_cast<size_t>(std::find_if(corners, corners + n, [](uint8_t f) { return f != 0; }) - corners);
        last = n - 1 - static_cast<size_t>(std::find_if(std::make_reverse_iterator(corners + n),
                                                        std::make_reverse_iterator(corners),
                                                        [](uint8_t f) { return f != 0; }) -
                                           std::make_reverse_iterator(corners + n));
    }
    const double period = t[n - 1] - t[0];
    std::vector<CurvePtr> sections;
    if (closed)
    {
        // Across the seam from the last corner to the first, so that the joined curve is smooth there.
        std::vector<P3> p;
        std::vector<double> q;
        for (size_t j = last; j + 1 < n; ++j)
        {
            p.push_back(points[j]);
            q.push_back(t[j] - period);
        }
        for (size_t j = 0; j <= first; ++j)
        {
            p.push_back(points[j]);
            q.push_back(t[j]);
        }
        CurvePtr leading = Section(p, q, degree, nullptr, nullptr);
        if (!leading || !TrimWithSnapping(leading.get(), t[0], t[first]))
            return nullptr;
        sections.push_back(std::move(leading));
    }
    for (size_t a = first; a < last;)
    {
        size_t b = a + 1;
        while (b < last && !corners[b])
            ++b;
        std::vector<P3> p(points + a, points + b + 1);
        std::vector<double> q(t.begin() + static_cast<std::ptrdiff_t>(a), t.begin() + static_cast<std::ptrdiff_t>(b) + 1);
        CurvePtr middle = Section(p, q, degree, a == 0 ? startTangent : nullptr, b == n - 1 ? endTangent : nullptr);
        if (!middle)
            return nullptr;
        sections.push_back(std::move(middle));
        a = b;
    }
    if (closed)
    {
        std::vector<P3> p;
        std::vector<double> q;
        for (size_t j = last; j < n; ++j)
        {
            p.push_back(points[j]);
            q.push_back(t[j]);
        }
        for (size_t j = 1; j <= first; ++j)
        {
            p.push_back(points[j]);
            q.push_back(t[j] + period);
        }
        CurvePtr trailing = Section(p, q, degree, nullptr, nullptr);
        if (!trailing || !TrimWithSnapping(trailing.get(), t[last], t[n - 1]))
            return nullptr;
        sections.push_back(std::move(trailing));
    }
    std::vector<const IwBSplineCurve*> chain;
    for (const CurvePtr& section : sections)
        chain.push_back(section.get());
    const double tolerance = GetRelativeTolerance(std::vector<P3>(points, points + n));
    return RaiseDegree(JoinCurves(chain, tolerance), degree);
}

IwBSplineCurve* FitLineAroundBox(const BaseLine3D<double>& line, bool ray, const BoundingBox& box,
                                 FitLineParameterization& parameterization, double margin)
{
    const P3 d = line.end - line.start;
    if (d.LengthSq() < c_ZeroLengthSq)
        return nullptr;
    const double length = d.Length();
    const P3 u = d / length;
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int corner = 0; corner < 8; ++corner)
    {
        const P3 c{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                   corner & 4 ? box.max.z : box.min.z};
        const double s = u.Dot(c) - u.Dot(line.start);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    if (hi - lo < 1)
    {
        hi += 1;
        lo -= 1;
    }
    const double w = (hi - lo) * margin;
    lo -= w;
    hi += w;
    if (ray)
    {
        lo = std::max(lo, 0.0);
        if (lo >= hi)
            return nullptr;
        if (hi - lo < 1)
            hi += 1;
    }
    IwBSplineCurve* fitted = NewLine(line.start + u * lo, line.start + u * hi, 3);
    if (!fitted)
        return nullptr;
    const IwExtent1d range = fitted->GetNaturalInterval();
    parameterization = {range.min, range.max, lo / length, hi / length};
    return fitted;
}

IwBSplineCurve* FitLineAroundCurveBox(const BaseLine3D<double>& line, bool ray, const IwCurve* curve,
                                      FitLineParameterization& parameterization, double margin)
{
    return FitLineAroundBox(line, ray, GetBoundingBox(curve), parameterization, margin);
}

double ConvertParameterFromFitLineToOriginalLine(double t, const FitLineParameterization& p)
{
    return (t - p.fitStart) / (p.fitEnd - p.fitStart) * (p.lineEnd - p.lineStart) + p.lineStart;
}

double ConvertParameterFromOriginalLineToFitLine(double t, const FitLineParameterization& p)
{
    return (t - p.lineStart) / (p.lineEnd - p.lineStart) * (p.fitEnd - p.fitStart) + p.fitStart;
}

void SmoothPoints(std::vector<BasePoint3D<double>>& points, double factor, int passes, bool keepEndTangents,
                  bool closedSmoothing)
{
    const size_t n = points.size();
    if (n < 4)
        return;
    const bool closed = closedSmoothing && (points[n - 1] - points[0]).LengthSq() < c_ZeroLengthSq;
    std::vector<P3> next(points);
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto q = [&](size_t i) {
            return points[i] + ((points[i - 1] - points[i]) + (points[i + 1] - points[i])) * factor;
        };
        for (size_t i = 1; i + 1 < n; ++i)
            next[i] = q(i);
        if (closed)
            next[0] = next[n - 1] = points[0] + ((points[1] - points[0]) + (points[n - 2] - points[0])) * factor;
        else if (keepEndTangents)
        {
            // The second and second-last points slide along the end legs, so the end tangents stay.
            P3 onLeg;
            next[1] = BaseLine3D<double>{points[0], points[1]}.ClosestPoint(q(1), onLeg) ? onLeg : points[1];
            next[n - 2] =
                BaseLine3D<double>{points[n - 1], points[n - 2]}.ClosestPoint(q(n - 2), onLeg) ? onLeg : points[n - 2];
        }
        points.swap(next);
        next = points;
    }
}

void SmoothCurve(IwBSplineCurve* curve, double factor, int passes, bool keepEndTangents, bool closedSmoothing)
{
    std::vector<P3> points;
    GetControlPoints(curve, points);
    if (points.empty())
        return;
    SmoothPoints(points, factor, passes, keepEndTangents, closedSmoothing);
    SetControlPoints(curve, points);
}
