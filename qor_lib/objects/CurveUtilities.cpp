/*
 * Reads and edits single kernel curves through a plain CurveNurbs record. Most editing functions
 * follow one path: ReadCurveNurbs fills a local record, the record is changed, and WriteCurveNurbs
 * stores it back into the same kernel object. Checks made on the record before writing let a
 * mismatched request end with the curve untouched. Knot vectors here carry one extra knot at each
 * end, which several functions strip first and restore through AddSuperfluousKnots.
 */
#include "objects/CurveUtilities.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveNurbs.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>

// A null curve yields a default-constructed point, so a caller that must tell this from a real
// point has to test the curve itself.
BasePoint3D<double> GetStartPoint(const IwCurve* curve)
{
    BasePoint3D<double> point;
    if (curve)
        EvaluateCurvePoint(curve, curve->GetNaturalInterval().min, point);
    return point;
}

BasePoint3D<double> GetEndPoint(const IwCurve* curve)
{
    BasePoint3D<double> point;
    if (curve)
        EvaluateCurvePoint(curve, curve->GetNaturalInterval().max, point);
    return point;
}

BasePoint3D<double> GetStartTangent(const IwCurve* curve)
{
    return curve ? EvaluateTangent(curve, curve->GetNaturalInterval().min, false) : BasePoint3D<double>();
}

BasePoint3D<double> GetEndTangent(const IwCurve* curve)
{
    // The last argument selects the limit from below, since the curve does not continue past the
    // maximum of its interval.
    return curve ? EvaluateTangent(curve, curve->GetNaturalInterval().max, true) : BasePoint3D<double>();
}

void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint4D<double>>& points)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data))
        return;
    // The record is local, so its points can be moved out instead of copied.
    points = std::move(data.points);
}

void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint3D<double>>& points)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data))
        return;
    points.clear();
    points.reserve(data.Count());
    for (const BasePoint4D<double>& p : data.points)
        points.push_back(p.Dehomogenize());
}

void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint2D<double>>& points)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data))
        return;
    points.clear();
    points.reserve(data.Count());
    // The z coordinate is dropped, so this is a projection onto the xy plane for a 3D curve.
    for (const BasePoint4D<double>& p : data.points)
        points.push_back({p.x / p.w, p.y / p.w});
}

namespace
{
// Reads a 3D curve whose control-point count is count.
bool ReadForWriting(const IwBSplineCurve* curve, size_t count, CurveNurbs& data)
{
    return ReadCurveNurbs(curve, data) && data.dimension == 3 && data.Count() == count;
}
} // namespace

bool SetControlPoints(IwBSplineCurve* curve, const BasePoint4D<double>* points, size_t count)
{
    CurveNurbs data;
    if (!ReadForWriting(curve, count, data))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // Only the weight is replaced for a non-rational curve. The coordinates are stored as
        // given and are not divided by the weight passed in, so they must already be plain
        // positions.
        const double w = data.rational ? points[i].w : 1.0;
        data.points[i] = {points[i].x, points[i].y, points[i].z, w};
    }
    return WriteCurveNurbs(curve, data);
}

bool SetControlPoints(IwBSplineCurve* curve, const std::vector<BasePoint4D<double>>& points)
{
    return SetControlPoints(curve, points.data(), points.size());
}

bool SetControlPoints(IwBSplineCurve* curve, const BasePoint3D<double>* points, size_t count)
{
    CurveNurbs data;
    if (!ReadForWriting(curve, count, data))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // The old weight is read before the point is overwritten. With weight 0.5, the position
        // (2, 0, 0) is stored as (1, 0, 0, 0.5) and divides back to (2, 0, 0).
        const double w = data.points[i].w;
        data.points[i] = {points[i].x * w, points[i].y * w, points[i].z * w, w};
    }
    return WriteCurveNurbs(curve, data);
}

bool SetControlPoints(IwBSplineCurve* curve, const std::vector<BasePoint3D<double>>& points)
{
    return SetControlPoints(curve, points.data(), points.size());
}

bool SetControlPoints(IwBSplineCurve* curve, const BasePoint3D<double>& point)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || data.dimension != 3)
        return false;
    // The first read supplies only the count and dimension; the 3D overload reads the curve again
    // and keeps its weights.
    return SetControlPoints(curve, std::vector<BasePoint3D<double>>(data.Count(), point));
}

bool CollapseToPoint(IwBSplineCurve* curve, const BasePoint3D<double>& point)
{
    return SetControlPoints(curve, point);
}

void ConvertToRational(IwBSplineCurve* curve)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || data.rational)
        return;
    // The points of a non-rational curve already carry the weight 1, so setting the flag is enough
    // and no coordinate changes.
    data.rational = true;
    WriteCurveNurbs(curve, data);
}

void GetKnots(const IwBSplineCurve* curve, std::vector<double>& knots)
{
    CurveNurbs data;
    if (ReadCurveNurbs(curve, data))
        knots = std::move(data.knots);
    else
        knots.clear();
}

bool SetKnots(IwBSplineCurve* curve, const std::vector<double>& knots)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || knots.size() != data.knots.size())
        return false;
    data.knots = knots;
    return WriteCurveNurbs(curve, data);
}

// The knots 0, 1, 3 become -1, 0, 1, 3, 5. An end that is already repeated has a zero span, so it
// gains another equal knot: 0, 0, 1, 1 becomes 0, 0, 0, 1, 1, 1.
void AddSuperfluousKnots(std::vector<double>& knots)
{
    if (knots.size() < 2)
        return;
    const size_t n = knots.size();
    // Both values are computed before the insertion, which shifts every index by one.
    const double front = knots[0] - (knots[1] - knots[0]);
    const double back = knots[n - 1] + (knots[n - 1] - knots[n - 2]);
    knots.insert(knots.begin(), front);
    knots.push_back(back);
}

void MakeKnotVectorPeriodic(std::vector<double>& knots, long degree)
{
    if (knots.size() < 4)
        return;
    // The outermost knots are dropped here and derived again at the end, because the last spans
    // are about to change.
    knots.erase(knots.begin());
    knots.pop_back();
    const long m = static_cast<long>(knots.size());
    for (long j = 0; j <= 2 * degree - 3; ++j)
    {
        const long target = m + 2 - 2 * degree + j;
        if (target - 1 < 0 || target >= m || j + 1 >= m)
            break;
        // Each knot builds on the one just rewritten, so the copied spans add up. For degree 2 and
        // inner knots 0, 1, 3, 4, 6, 7, the last two become 4 + 1 = 5 and 5 + 2 = 7, repeating the
        // opening spans 1 and 2.
        knots[target] = knots[target - 1] + (knots[j + 1] - knots[j]);
    }
    AddSuperfluousKnots(knots);
}

bool IsClamped(const IwBSplineCurve* curve)
{
    CurveNurbs data;
    return ReadCurveNurbs(curve, data) && IsClamped(data);
}

// Compares exactly, without a tolerance, and needs at least degree + 1 knots. For degree 2, the
// knots 0, 0, 0, 1, 1, 1 pass.
bool IsClamped(const CurveNurbs& data)
{
    const std::vector<double>& k = data.knots;
    const size_t d = static_cast<size_t>(data.degree);
    for (size_t i = 1; i <= d; ++i)
        if (k[i] != k[0] || k[k.size() - 1 - i] != k.back())
            return false;
    return true;
}

bool IsUniform(const IwBSplineCurve* curve)
{
    std::vector<double> k;
    GetKnots(curve, k);
    // GetKnots leaves the list empty for a curve it cannot read, so this return also keeps
    // GetDegree below from being reached with a null curve.
    if (k.size() < 4)
        return false;
    k.erase(k.begin());
    k.pop_back();
    if (k.size() == 2)
        return true;
    const long d = curve->GetDegree();
    if (d > 1 && IsClamped(curve))
    {
        // With the outer knots gone, a clamped end still has d equal values, and dropping d - 1
        // leaves one. For degree 3, 0, 0, 0, 1, 2, 2, 2 becomes 0, 1, 2, which has equal spans.
        const size_t trim = static_cast<size_t>(d - 1);
        if (k.size() <= 2 * trim)
            return true;
        k.erase(k.begin(), k.begin() + trim);
        k.erase(k.end() - trim, k.end());
    }
    if (k.size() <= 2)
        return true;
    // Every span is compared with the first instead of its neighbour, so small differences cannot
    // add up unnoticed along the vector.
    const double first = k[1] - k[0];
    for (size_t i = 2; i < k.size(); ++i)
        if (std::abs((k[i] - k[i - 1]) - first) > 1e-6)
            return false;
    return true;
}

bool RemoveAllInteriorMultipleKnots(IwBSplineCurve* curve, double tolerance)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || !data.IsConsistent())
        return false;
    // The distinct knots of the clamped interval and their multiplicities.
    std::vector<double> distinct;
    std::vector<int> multiplicity;
    // The knots from index degree to index Count() bound the curve's natural interval, so copies
    // outside it are not counted.
    for (size_t i = data.degree; i <= data.Count(); ++i)
    {
        if (!distinct.empty() && distinct.back() == data.knots[i])
            ++multiplicity.back();
        else
        {
            distinct.push_back(data.knots[i]);
            multiplicity.push_back(1);
        }
    }
    // Fewer than three distinct values means there is no interior knot to reduce.
    if (distinct.size() < 3)
        return true;
    bool complete = true;
    bool changed = false;
    for (size_t k = 1; k + 1 < distinct.size(); ++k)
    {
        const double t = distinct[k];
        int remaining = multiplicity[k] - 1;
        double p = distinct[k - 1], q = distinct[k + 1];
        // Knots inserted on both sides give the removal room to keep the shape.
        for (int attempt = 0; attempt < 6 && remaining > 0; ++attempt)
        {
            // Each attempt halves the distance to t. For a triple knot at 2 between 0 and 4, the
            // insertions come at 1 and 3, then at 1.5 and 2.5, and so on for up to six attempts.
            p = (p + t) / 2;
            q = (t + q) / 2;
            // Insertions and removal are tried on a copy, so an attempt that removes nothing
            // leaves no extra knots behind.
            CurveNurbs trial = data;
            if (!InsertCurveKnot(trial, p) || !InsertCurveKnot(trial, q))
                break;
            const int removed = RemoveCurveKnot(trial, t, remaining, tolerance);
            if (removed == 0)
                continue;
            data = std::move(trial);
            remaining -= removed;
            changed = true;
        }
        // What the tolerance does not allow to go stays: the shape is never changed silently.
        complete = complete && remaining == 0;
    }
    // The kernel curve is written once, after all knots have been handled; until then the work
    // stays in the record.
    if (changed)
        WriteCurveNurbs(curve, data);
    return complete;
}

void ChangePeriodicSeam(IwBSplineCurve* curve, double s)
{
    if (!curve)
        return;
    const IwExtent1d interval = curve->GetNaturalInterval();
    const double a = interval.min, b = interval.max;
    if (std::abs(s - a) < 1e-10 || s > b || s < a || std::abs(s - b) < 1e-10)
        return;
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data))
        return;
    double seam = s;
    bool found = false;
    for (double k : data.knots)
        if (std::abs(k - s) < 1e-10)
        {
            // Takes the knot's stored value, so the search below looks for the knot itself and no
            // second knot is inserted right beside it.
            seam = k;
            found = true;
            break;
        }
    if (!found && (!InsertCurveKnot(data, s) || !WriteCurveNurbs(curve, data)))
        return;
    // The rotation below relies on end knots and control points that repeat around the curve,
    // which clamped ends do not have. The record is read again because unclamping changes the
    // kernel curve.
    if (!UnclampCurve(curve) || !ReadCurveNurbs(curve, data))
        return;
    std::vector<double> knots(data.knots.begin() + 1, data.knots.end() - 1);
    std::vector<BasePoint4D<double>> points = data.points;
    const long d = data.degree;
    const size_t original = knots.size();
    for (size_t j = 0; j < original; ++j)
    {
        // The interval starts at index d - 1 of the stripped vector, so once the seam knot stands
        // there after skipping j entries, those entries can be dropped from both lists.
        if (j + d - 1 < knots.size() && std::abs(seam - knots[j + d - 1]) < 1e-10)
        {
            knots.erase(knots.begin(), knots.begin() + j);
            points.erase(points.begin(), points.begin() + j);
            break;
        }
        if (j + 2 * d - 1 >= knots.size() || j + d >= points.size())
            return;
        // Appends the next period one entry at a time. For degree 2, knots -1, 0, 1, 2, 3, 4,
        // points A, B, C, A, B and the seam 1, one step appends knot 5 and point C. Dropping the
        // first entries leaves 0 to 5 and B, C, A, B, C, with the interval [1, 4].
        knots.push_back(knots.back() + (knots[j + 2 * d - 1] - knots[j + 2 * d - 2]));
        points.push_back(points[j + d]);
    }
    AddSuperfluousKnots(knots);
    // A rotation keeps both counts. If the loop ended without meeting the seam, the lists have
    // only grown, so this also stops that case before anything is written.
    if (knots.size() != data.knots.size() || points.size() != data.points.size())
        return;
    data.knots = std::move(knots);
    data.points = std::move(points);
    if (WriteCurveNurbs(curve, data))
        ClampCurve(curve);
}

BoundingBox GetBoundingBox(const IwCurve* curve)
{
    BoundingBox box;
    if (!curve)
        return box;
    IwExtent3d extent;
    if (curve->CalcBoundingBox(extent) != IW_SUCCESS || !extent.valid)
        return box;
    box.min = {extent.min.x, extent.min.y, extent.min.z};
    box.max = {extent.max.x, extent.max.y, extent.max.z};
    // The kernel's box may carry a small margin; a B-spline also lies inside the box of its control
    // points, so the tighter of the two bounds is kept on every side.
    if (curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
    {
        std::vector<BasePoint3D<double>> points;
        GetControlPoints(static_cast<const IwBSplineCurve*>(curve), points);
        // Control points that are not numbers give no box at all.
        if (!std::all_of(points.begin(), points.end(),
                         [](const BasePoint3D<double>& p) { return p.IsFinite(); }))
            return BoundingBox();
        BoundingBox hull;
        hull.Initialize(points.data(), points.size());
        if (hull.valid)
        {
            // The larger minimum and the smaller maximum give the overlap. A kernel range of -0.1
            // to 10.1 and a hull of 0 to 12 leave 0 to 10.1. When no control points could be read,
            // the kernel's box stands alone.
            box.min = {std::max(box.min.x, hull.min.x), std::max(box.min.y, hull.min.y),
                       std::max(box.min.z, hull.min.z)};
            box.max = {std::min(box.max.x, hull.max.x), std::min(box.max.y, hull.max.y),
                       std::min(box.max.z, hull.max.z)};
        }
    }
    // Taking the overlap can leave a minimum above its maximum, so validity is decided only now.
    box.valid = box.min.IsFinite() && box.max.IsFinite() && box.min.x <= box.max.x &&
                box.min.y <= box.max.y && box.min.z <= box.max.z;
    if (box.valid)
        box.UpdateBoxPoints();
    return box;
}

// Points at (0, 0), (3, 4) and (3, 10) give 5 + 6 = 11. With positive weights the polygon is never
// shorter than the curve, so the result serves as an upper bound on its length.
double GetControlPolygonLength(const IwBSplineCurve* curve, const IwExtent1d* interval)
{
    std::unique_ptr<IwBSplineCurve> part;
    if (curve && interval)
    {
        // Trimming changes a curve in place, so it is done on a copy. That copy is held at
        // function scope because curve points to it until the control points have been read.
        part.reset(NewIwBSplineCurve(curve));
        if (!part || part->Trim(*interval) != IW_SUCCESS)
            return 0;
        curve = part.get();
    }
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(curve, points);
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += points[i].DistanceTo(points[i - 1]);
    return length;
}
