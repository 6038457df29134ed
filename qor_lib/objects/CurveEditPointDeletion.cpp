/*
 * Deletes one edit point by rebuilding the segments it touches and copying the others into a new
 * curve. The index is first matched to a segment, a joint between two segments or the seam of a
 * closed curve, and that choice picks the way of rebuilding. Uniform curves are made anew from the
 * remaining points, while non-uniform ones lose a point and a knot in place through
 * DeleteControlPoint. Two cases leave early: three edit points become a line, and a closed single
 * segment has its own path.
 */
#include "objects/CurveEditPointDeletion.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveJoin.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <memory>

bool DeleteControlPoint(IwBSplineCurve* curve, size_t index)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || !data.IsConsistent())
        return false;
    const size_t n = data.Count();
    const size_t p = static_cast<size_t>(data.degree);
    if (n == 2 || index > n - 1)
        return false;
    // Both are read before the edit, because the end knots and the interval are put back from them
    // below. The kernel curve itself stays unchanged until WriteCurveNurbs.
    const bool clamped = IsClamped(curve);
    const IwExtent1d interval = curve->GetNaturalInterval();
    std::vector<double>& knots = data.knots;
    const size_t count = knots.size();

    data.points.erase(data.points.begin() + static_cast<std::ptrdiff_t>(index));
    size_t q = p;
    if (n == p + 1)
    {
        // One Bezier span: the degree drops with the point.
        q = p - 1;
        // A cubic span with 4 points becomes degree 2 with 3 points and knots 0,0,0,1,1,1, which
        // keeps the knot count at points + degree + 1.
        knots.assign(p, 0.0);
        knots.insert(knots.end(), p, 1.0);
    }
    else if (index == 0)
        knots.erase(knots.begin());
    else if (index == n - 1)
        knots.pop_back();
    else
    {
        // Picks the knot that lies about as far along the knot list as the point lies along the
        // point list. With 6 points, degree 3 and 10 knots, index 2 gives 7 * 2 / 5 = 2.8, so j =
        // 3 and knots[4], the first interior knot, goes.
        const size_t j = static_cast<size_t>(std::lround(double(count - 3) * double(index) / double(n - 1)));
        knots.erase(knots.begin() + static_cast<std::ptrdiff_t>(std::min(j + 1, count - 1)));
    }
    data.degree = static_cast<long>(q);
    // The erased knot may have been one of the repeated end knots. Filling q + 1 knots at both
    // ends restores the clamping and absorbs the nearest interior knot instead: 0,0,0,a,b,1,1,1,1
    // becomes 0,0,0,0,b,1,1,1,1 for a cubic on [0, 1].
    if (clamped)
    {
        std::fill(knots.begin(), knots.begin() + static_cast<std::ptrdiff_t>(q + 1), interval.min);
        std::fill(knots.end() - static_cast<std::ptrdiff_t>(q + 1), knots.end(), interval.max);
    }
    if (!data.IsConsistent() || !WriteCurveNurbs(curve, data))
        return false;
    if (clamped && !(curve->GetNaturalInterval() == interval))
        curve->EditParameterization(interval);
    return true;
}

namespace
{
// The curve whose control points a segment shows as edit points (its substitute, else its own curve), and
// whether it is the unclamped substitute of a periodic segment.
struct EditCurve
{
    // Points to `replacement` or to the segment's own curve, so the segment must outlive this
    // object. Moving the object is fine, since the replacement stays at its heap address.
    const IwBSplineCurve* curve = nullptr;
    std::unique_ptr<IwBSplineCurve> replacement;
    bool periodic = false;

    explicit EditCurve(const CurveSegment& segment)
    {
        IwBSplineCurve* made = nullptr;
        if (segment.HasReplacementEditPoints(&made) && made)
        {
            replacement.reset(made);
            periodic = !IsClamped(made);
            curve = made;
        }
        else
            curve = segment.GetCurve();
    }

    size_t Count() const { return static_cast<size_t>(curve->GetControlPointCount()); }
    long Degree() const { return curve->GetDegree(); }
};

// Homogeneous points for rational curves (rational = true), else 3D points as homogeneous with w = 1.
std::vector<BasePoint4D<double>> PointsOf(const IwBSplineCurve* curve, bool rational)
{
    std::vector<BasePoint4D<double>> points;
    GetControlPoints(curve, points);
    if (!rational)
        for (BasePoint4D<double>& point : points)
        {
            const BasePoint3D<double> euclidean = point.Dehomogenize();
            point = {euclidean.x, euclidean.y, euclidean.z, 1.0};
        }
    return points;
}

IwBSplineCurve* UniformSpline(const std::vector<BasePoint4D<double>>& points, long degree, bool rational)
{
    return CreateUniformSpline(points.data(), points.size(), degree, !rational);
}

// The two curves on both sides of a deleted joint as one curve without the joint point.
IwBSplineCurve* MergeAtJoint(const IwBSplineCurve* before, const IwBSplineCurve* after)
{
    // Equal degrees with at least one non-uniform side are joined by the kernel, which keeps the
    // knots. In the other cases the points of both sides are strung together into a new uniform
    // spline.
    const bool bothUniform = IsUniform(before) && IsUniform(after);
    if (!bothUniform && before->GetDegree() == after->GetDegree())
    {
        IwTArray<IwBSplineCurve*> pair;
        pair.Add(const_cast<IwBSplineCurve*>(before));
        pair.Add(const_cast<IwBSplineCurve*>(after));
        IwBSplineCurve* joined = nullptr;
        if (IwJoinCurves(*GetIwContext(), pair, GetTolerance(), joined) != IW_SUCCESS || !joined)
            return nullptr;
        std::unique_ptr<IwBSplineCurve> owned(joined);
        // The joint is the last control point of `before`, so with 4 points there it has index 3
        // in the joined curve.
        if (!DeleteControlPoint(joined, static_cast<size_t>(before->GetControlPointCount()) - 1))
            return nullptr;
        return owned.release();
    }
    // If one side is not rational, the points of both are projected to w = 1 and the weights are
    // dropped.
    const bool rational = before->IsRational() && after->IsRational();
    std::vector<BasePoint4D<double>> points = PointsOf(before, rational);
    const std::vector<BasePoint4D<double>> second = PointsOf(after, rational);
    if (points.empty() || second.empty())
        return nullptr;
    // Both copies of the joint point go: the last point of `before` here and the first of `after`
    // by starting the insertion at begin() + 1. Two sides of 4 points give 6.
    points.pop_back();
    points.insert(points.end(), second.begin() + 1, second.end());
    return UniformSpline(points, std::max(before->GetDegree(), after->GetDegree()), rational);
}

// The edit curve without its point k (not a joint).
IwBSplineCurve* WithoutInteriorPoint(const IwBSplineCurve* curve, size_t k)
{
    if (IsUniform(curve))
    {
        const bool rational = curve->IsRational();
        std::vector<BasePoint4D<double>> points = PointsOf(curve, rational);
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
        IwBSplineCurve* spline = UniformSpline(points, curve->GetDegree(), rational);
        // The new spline has its own parameter range, so the old interval is put back; if the
        // kernel refuses, the deletion fails.
        if (spline && spline->EditParameterization(curve->GetNaturalInterval()) != IW_SUCCESS)
        {
            delete spline;
            return nullptr;
        }
        return spline;
    }
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(curve));
    if (!copy || !DeleteControlPoint(copy.get(), k))
        return nullptr;
    return copy.release();
}

// For curves made without naming a source curve, which would otherwise lack its properties. Null
// passes through.
Curve* WithProperties(Curve* made, const Curve* source)
{
    if (made)
        source->CopyPropertiesTo(made);
    return made;
}

// A closed curve of one segment whose seam point or periodic form is involved.
Curve* DeleteFromClosedSegment(const Curve* curve, const EditCurve& edit, size_t m, size_t i)
{
    const long degree = edit.Degree();
    // A non-uniform periodic form keeps its knots apart from the deleted one, is then made
    // periodic again and clamped. The uniform rebuild below serves the rest, including a degree
    // equal to the number of edit points.
    if (edit.periodic && !IsUniform(edit.curve) && degree != static_cast<long>(m))
    {
        std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(edit.curve));
        if (!copy || !DeleteControlPoint(copy.get(), i) || !MakePeriodic(copy.get(), false) ||
            !ClampCurve(copy.get()))
            return nullptr;
        return CreateCurve(copy.release(), curve);
    }
    const bool rational = edit.curve->IsRational();
    std::vector<BasePoint4D<double>> points = PointsOf(edit.curve, rational);
    // Number of points at the end that repeat the start: the degree for a periodic form, one for a
    // clamped closed curve. A periodic cubic with 11 control points thus has 8 distinct ones, and
    // 7 remain after the deletion.
    const size_t wrapped = edit.periodic ? static_cast<size_t>(degree) : 1;
    if (points.size() <= wrapped + i)
        return nullptr;
    points.resize(points.size() - wrapped);
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    // m - 1 points remain, and the degree may not exceed that number: degree 5 with 5 edit points
    // drops to 4.
    const long newDegree = std::min(static_cast<long>(m) - 1, degree);
    IwBSplineCurve* spline = CreateClosedUniformSpline(points.data(), points.size(), newDegree, !rational);
    return spline ? WithProperties(CreateCurve(spline), curve) : nullptr;
}
} // namespace

Curve* DeleteEditPoint(const Curve* curve, size_t index)
{
    if (!curve)
        return nullptr;
    const std::vector<EditPoint>& editPoints = curve->GetEditPoints();
    const size_t m = editPoints.size();
    if (m <= 2 || index >= m)
        return nullptr;
    if (m == 3)
    {
        // a and b are the two survivors in their old order: index 0 leaves points 1 and 2, index 1
        // leaves 0 and 2, index 2 leaves 0 and 1.
        const BasePoint3D<double>& a = editPoints[index == 0 ? 1 : 0].point;
        const BasePoint3D<double>& b = editPoints[index == 2 ? 1 : 2].point;
        return WithProperties(CreateLineCurve(a, b), curve);
    }

    const size_t segments = curve->GetSegmentCount();
    std::vector<EditCurve> edits;
    edits.reserve(segments);
    for (size_t s = 0; s < segments; ++s)
        edits.emplace_back(*curve->GetSegment(s));
    const bool closed = curve->IsClosed();
    // These cases cannot go through the loop below, which needs a neighbouring segment to merge at
    // the seam and counts no wrapped points.
    if (segments == 1 && (edits[0].periodic || (closed && index == 0)))
        return DeleteFromClosedSegment(curve, edits[0], m, index);

    OwnedCurves parts;
    // d is the edit-point index of the segment's first point and f that of its last. Neighbours
    // share their joint, so segments of 4 and 4 points cover 0 to 3 and 3 to 6, and index 3 is the
    // joint.
    size_t d = 0;
    size_t last = segments; // one past the last segment still to visit
    for (size_t s = 0; s < last; ++s)
    {
        const EditCurve& edit = edits[s];
        const size_t c = edit.Count();
        const size_t f = d + c - 1;
        IwBSplineCurve* result = nullptr;
        const bool seam = closed && s == 0 && index == 0;
        const bool joint = index == f && s + 1 < segments;
        if (seam)
        {
            // The closing point: the last segment merges into the first and is not visited again.
            result = MergeAtJoint(edits[segments - 1].curve, edit.curve);
            --last;
        }
        else if (joint)
        {
            result = MergeAtJoint(edit.curve, edits[s + 1].curve);
            // The next segment is already part of the merged curve, so it is skipped and d moves
            // past it; the end of the loop adds this segment's own share.
            ++s;
            d += edits[s].Count() - 1;
        }
        else if (index < d || index > f)
            result = NewIwBSplineCurve(edit.curve);
        else if (c < 3)
        {
            // A two-point segment at a free end disappears with its end point. d still advances,
            // so later segments compare the index with their own range.
            d += c - 1;
            continue;
        }
        else
            result = WithoutInteriorPoint(edit.curve, index - d);
        // A part that cannot be rebuilt would leave a curve missing a piece: the deletion fails instead.
        if (!result)
            return nullptr;
        parts.curves.push_back(result);
        d += c - 1;
    }
    if (parts.curves.empty())
        return nullptr;
    return CreateCurve(parts.curves, curve);
}
