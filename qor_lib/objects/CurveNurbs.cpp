#include "objects/CurveNurbs.h"

#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <cmath>

bool CurveNurbs::IsConsistent() const
{
    return degree >= 1 && points.size() >= static_cast<size_t>(degree + 1) &&
           knots.size() == points.size() + degree + 1;
}

namespace
{
void TakePoints(const std::vector<double>& flat, CurveNurbs& data)
{
    data.points.resize(flat.size() / 4);
    for (size_t i = 0; i < data.points.size(); ++i)
        data.points[i] = {flat[4 * i], flat[4 * i + 1], flat[4 * i + 2], flat[4 * i + 3]};
}
} // namespace

bool ReadCurveNurbs(const IwBSplineCurve* curve, CurveNurbs& data)
{
    if (!curve || curve->IsEmpty())
        return false;
    data.dimension = curve->GetDim();
    // The curve as it is stored, unclamped ends included.
    std::vector<double> flat;
    if (curve->GetStoredData(data.degree, data.rational, data.knots, flat))
    {
        TakePoints(flat, data);
        return true;
    }
    // A periodic form is read as its clamped equivalent.
    const long degree = curve->GetDegree();
    data.degree = degree;
    data.rational = curve->IsRational();
    const long clampedCount = curve->GetControlPointCount();
    std::vector<double> clampedKnots(clampedCount + degree + 1);
    flat.assign(4 * clampedCount, 0.0);
    curve->CopyHomogeneousData(clampedKnots.data(), flat.data());
    data.knots = std::move(clampedKnots);
    TakePoints(flat, data);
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
} // namespace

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
BasePoint4D<double> DeBoor(std::vector<BasePoint4D<double>> d, const double* u, long degree, long span,
                           double t)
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
} // namespace

bool EvaluateCurveNurbs(const CurveNurbs& data, double t, bool fromBelow, int order,
                        BasePoint3D<double>* values)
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
        values[2] =
            (xyz(homogeneous[2]) - values[1] * (2 * homogeneous[1].w) - values[0] * homogeneous[2].w) / a.w;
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

namespace
{
BasePoint4D<double> Combine(const BasePoint4D<double>& a, double fa, const BasePoint4D<double>& b, double fb)
{
    return {a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb, a.w * fa + b.w * fb};
}

double Distance4D(const BasePoint4D<double>& a, const BasePoint4D<double>& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z) +
                     (a.w - b.w) * (a.w - b.w));
}
} // namespace

int RemoveCurveKnot(CurveNurbs& data, double knot, int times, double tolerance)
{
    if (!data.IsConsistent() || times < 1)
        return 0;
    std::vector<double>& U = data.knots;
    std::vector<BasePoint4D<double>>& Pw = data.points;
    const long p = data.degree;
    const long n = static_cast<long>(Pw.size()) - 1;
    const long m = n + p + 1;
    long r = -1, s = 0;
    for (long i = 0; i <= m; ++i)
        if (U[i] == knot)
        {
            r = i;
            ++s;
        }
    // Only interior knots, and no more copies than there are.
    if (r < 0 || r - s + 1 <= p || r >= n + 1)
        return 0;
    times = std::min<int>(times, static_cast<int>(s));
    // A homogeneous tolerance that bounds the Euclidean deviation by the tolerance.
    double wMin = Pw[0].w, pMax = 0;
    for (const BasePoint4D<double>& q : Pw)
    {
        wMin = std::min(wMin, data.rational ? q.w : 1.0);
        pMax = std::max(pMax, q.w != 0 ? q.Dehomogenize().Length() : 0.0);
    }
    const double tol = tolerance * wMin / (1 + pMax);
    const long ord = p + 1;
    const long fout = (2 * r - s - p) / 2;
    long last = r - s, first = r - p;
    std::vector<BasePoint4D<double>> temp(2 * p + 1);
    int t = 0;
    for (; t < times; ++t)
    {
        const long off = first - 1;
        temp[0] = Pw[off];
        temp[last + 1 - off] = Pw[last + 1];
        long i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t)
        {
            const double alfi = (knot - U[i]) / (U[i + ord + t] - U[i]);
            const double alfj = (knot - U[j - t]) / (U[j + ord] - U[j - t]);
            temp[ii] = Combine(Pw[i], 1 / alfi, temp[ii - 1], -(1 - alfi) / alfi);
            temp[jj] = Combine(Pw[j], 1 / (1 - alfj), temp[jj + 1], -alfj / (1 - alfj));
            ++i, ++ii, --j, --jj;
        }
        bool removable = false;
        if (j - i < t)
            removable = Distance4D(temp[ii - 1], temp[jj + 1]) <= tol;
        else
        {
            const double alfi = (knot - U[i]) / (U[i + ord + t] - U[i]);
            removable = Distance4D(Pw[i], Combine(temp[ii + t + 1], alfi, temp[ii - 1], 1 - alfi)) <= tol;
        }
        if (!removable)
            break;
        i = first;
        j = last;
        while (j - i > t)
        {
            Pw[i] = temp[i - off];
            Pw[j] = temp[j - off];
            ++i, --j;
        }
        --first;
        ++last;
    }
    if (t == 0)
        return 0;
    for (long k = r + 1; k <= m; ++k)
        U[k - t] = U[k];
    long j = fout, i = j;
    for (long k = 1; k < t; ++k)
        if (k % 2 == 1)
            ++i;
        else
            --j;
    for (long k = i + 1; k <= n; ++k)
        Pw[j++] = Pw[k];
    U.resize(m + 1 - t);
    Pw.resize(n + 1 - t);
    return t;
}
