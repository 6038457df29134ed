#include "objects/CurveNurbs.h"

#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/NLib.h"

bool CurveNurbs::IsConsistent() const
{
    return degree >= 1 && points.size() >= static_cast<size_t>(degree + 1) &&
           knots.size() == points.size() + degree + 1;
}

bool ReadCurveNurbs(const IwBSplineCurve* curve, CurveNurbs& data)
{
    if (!curve || curve->IsEmpty())
        return false;
    const long degree = curve->GetDegree();
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> points;
    curve->GetKnots(knots);
    curve->GetControlPoints(points);
    curve->GetWeights(weights);
    data.dimension = curve->GetDim();
    data.degree = degree;
    data.rational = curve->IsRational();
    const size_t count = points.GetSize();
    if (knots.GetSize() == count + degree + 1 && weights.GetSize() == count)
    {
        // The curve as it is stored, unclamped ends included.
        data.knots.assign(knots.begin(), knots.end());
        data.points.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const double w = weights[i];
            data.points[i] = {points[i].x * w, points[i].y * w, points[i].z * w, w};
        }
        return true;
    }
    // A periodic form is read as its clamped equivalent.
    const long clampedCount = curve->GetControlPointCount();
    std::vector<double> clampedKnots(clampedCount + degree + 1);
    std::vector<double> flat(4 * clampedCount);
    curve->CopyHomogeneousData(clampedKnots.data(), flat.data());
    data.knots = std::move(clampedKnots);
    data.points.resize(clampedCount);
    for (long i = 0; i < clampedCount; ++i)
        data.points[i] = {flat[4 * i], flat[4 * i + 1], flat[4 * i + 2], flat[4 * i + 3]};
    return true;
}

namespace
{
NLibCurve ToRecord(const CurveNurbs& data)
{
    NLibCurve record;
    record.controlCount = static_cast<long>(data.points.size());
    record.degree = data.degree;
    record.knots = data.knots;
    record.rational = data.rational;
    record.points.reserve(4 * data.points.size());
    for (const BasePoint4D<double>& p : data.points)
    {
        const double w = data.rational ? p.w : 1.0;
        record.points.insert(record.points.end(), {p.x, p.y, p.z, w});
    }
    return record;
}
}

bool WriteCurveNurbs(IwBSplineCurve* curve, const CurveNurbs& data)
{
    if (!curve || !data.IsConsistent())
        return false;
    return curve->ReplaceFromRecord(ToRecord(data), data.dimension) == IW_SUCCESS;
}

IwBSplineCurve* NewCurveFromNurbs(const CurveNurbs& data)
{
    if (!data.IsConsistent())
        return nullptr;
    return NewIwBSplineCurve(data.dimension, ToRecord(data));
}

namespace
{
BasePoint4D<double> Lerp(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double alpha)
{
    return {a.x + (b.x - a.x) * alpha, a.y + (b.y - a.y) * alpha, a.z + (b.z - a.z) * alpha,
            a.w + (b.w - a.w) * alpha};
}

// De Boor's algorithm on the degree + 1 points d (d[j] standing for point span − degree + j) over the
// knots u (u[i] is knot i).
BasePoint4D<double> DeBoor(std::vector<BasePoint4D<double>> d, const double* u, long degree, long span, double t)
{
    for (long r = 1; r <= degree; ++r)
        for (long j = degree; j >= r; --j)
        {
            const long i = span - degree + j;
            const double denominator = u[i + degree + 1 - r] - u[i];
            d[j] = Lerp(d[j - 1], d[j], denominator > 0 ? (t - u[i]) / denominator : 0.0);
        }
    return d[degree];
}

// The span k (degree ≤ k < count) of t, on the chosen side of a knot.
long FindSpan(const CurveNurbs& data, double t, bool fromBelow)
{
    const long count = static_cast<long>(data.Count());
    const std::vector<double>& u = data.knots;
    long lo = data.degree, hi = count - 1;
    // The last non-empty span below, the first non-empty span above.
    while (lo < hi && u[lo + 1] <= u[data.degree])
        ++lo;
    while (hi > lo && u[hi] >= u[count])
        --hi;
    for (long k = lo; k <= hi; ++k)
        if (fromBelow ? t <= u[k + 1] : t < u[k + 1])
            return k;
    return hi;
}
}

bool EvaluateCurveNurbs(const CurveNurbs& data, double t, bool fromBelow, int order, BasePoint3D<double>* values)
{
    if (!data.IsConsistent() || order < 0 || order > 2)
        return false;
    const long p = data.degree;
    const long k = FindSpan(data, t, fromBelow);
    // Homogeneous derivatives: each order's points are the legs of the previous order's, over the knots
    // shifted by one.
    std::vector<BasePoint4D<double>> local(data.points.begin() + (k - p), data.points.begin() + (k + 1));
    if (!data.rational)
        for (BasePoint4D<double>& q : local)
            q.w = 1.0;
    BasePoint4D<double> homogeneous[3];
    for (int m = 0; m <= order; ++m)
    {
        const long degree = p - m;
        const double* u = data.knots.data() + m;
        if (degree < 0)
        {
            homogeneous[m] = {};
            continue;
        }
        homogeneous[m] = DeBoor(local, u, degree, k - m, t);
        std::vector<BasePoint4D<double>> legs(degree);
        for (long j = 0; j < degree; ++j)
        {
            const double span = u[k - m + j + 1] - u[k - m - degree + j + 1];
            const double f = span > 0 ? degree / span : 0.0;
            const BasePoint4D<double>& a = local[j];
            const BasePoint4D<double>& b = local[j + 1];
            legs[j] = {(b.x - a.x) * f, (b.y - a.y) * f, (b.z - a.z) * f, (b.w - a.w) * f};
        }
        local = std::move(legs);
    }
    const BasePoint4D<double>& a = homogeneous[0];
    if (a.w == 0)
        return false;
    auto xyz = [](const BasePoint4D<double>& q) { return BasePoint3D<double>{q.x, q.y, q.z}; };
    values[0] = xyz(a) / a.w;
    if (order >= 1)
        values[1] = (xyz(homogeneous[1]) - values[0] * homogeneous[1].w) / a.w;
    if (order >= 2)
        values[2] = (xyz(homogeneous[2]) - values[1] * (2 * homogeneous[1].w) - values[0] * homogeneous[2].w) / a.w;
    return true;
}

bool EvaluateCurveNurbs(const CurveNurbs& data, double t, bool fromBelow, BasePoint3D<double>& point,
                        BasePoint3D<double>& derivative)
{
    BasePoint3D<double> values[2];
    if (!EvaluateCurveNurbs(data, t, fromBelow, 1, values))
        return false;
    point = values[0];
    derivative = values[1];
    return true;
}

bool InsertCurveKnot(CurveNurbs& data, double knot)
{
    if (!data.IsConsistent())
        return false;
    const long p = data.degree;
    const long count = static_cast<long>(data.Count());
    std::vector<double>& u = data.knots;
    if (!(knot >= u[p] && knot <= u[count]))
        return false;
    long k = p;
    while (k < count - 1 && u[k + 1] <= knot)
        ++k;
    std::vector<BasePoint4D<double>> points(count + 1);
    for (long i = 0; i <= k - p; ++i)
        points[i] = data.points[i];
    for (long i = k - p + 1; i <= k; ++i)
    {
        const double denominator = u[i + p] - u[i];
        const double alpha = denominator > 0 ? (knot - u[i]) / denominator : 0.0;
        points[i] = Lerp(data.points[i - 1], data.points[i], alpha);
    }
    for (long i = k; i < count; ++i)
        points[i + 1] = data.points[i];
    data.points = std::move(points);
    u.insert(u.begin() + k + 1, knot);
    return true;
}
