#include "platform/kernel/NLib.h"
#include "platform/kernel/NLibSupport.h"
#include "platform/kernel/occt/OcctNLib.h"

#include <Standard_Failure.hxx>

#include <functional>

namespace
{
using PointAt = std::function<double*(long)>;

bool IsClamped(const std::vector<double>& knots, long degree)
{
    const std::size_t last = knots.size() - 1;
    for (long i = 1; i <= degree; ++i)
    {
        if (knots[i] != knots[0] || knots[last - i] != knots[last])
            return false;
    }
    return true;
}

// P = (P - a·Q) / b on homogeneous points.
void Combine(double* p, const double* q, double a, double b)
{
    for (int c = 0; c < 4; ++c)
        p[c] = (p[c] - a * q[c]) / b;
}

// Unclamps both ends of a clamped knot vector (n + p + 2 knots, control points 0..n)
// by knot removal in reverse, keeping the curve over [U[p], U[n+1]].
bool Unclamp(std::vector<double>& U, long p, long n, const PointAt& Pw)
{
    for (long i = 0; i <= p - 2; ++i)
    {
        U[p - i - 1] = U[p - i] - (U[n - i + 1] - U[n - i]);
        long k = p - 1;
        for (long j = i; j >= 0; --j, --k)
        {
            const double alpha = (U[p] - U[k]) / (U[p + j + 1] - U[k]);
            if (!std::isfinite(alpha) || alpha == 1)
                return false;
            Combine(Pw(j), Pw(j + 1), alpha, 1 - alpha);
        }
    }
    U[0] = U[1] - (U[n - p + 2] - U[n - p + 1]);
    for (long i = 0; i <= p - 2; ++i)
    {
        U[n + i + 2] = U[n + i + 1] + (U[p + i + 1] - U[p + i]);
        for (long j = i; j >= 0; --j)
        {
            const double alpha = (U[n + 1] - U[n - j]) / (U[n - j + i + 2] - U[n - j]);
            if (!std::isfinite(alpha) || alpha == 0)
                return false;
            Combine(Pw(n - j), Pw(n - j - 1), 1 - alpha, alpha);
        }
    }
    U[n + p + 1] = U[n + p] + (U[2 * p] - U[2 * p - 1]);
    return true;
}
}

int N_igsccp(NLibCurve& curve, double start, double end)
{
    return NLibGuard([&] {
        Handle(Geom_BSplineCurve) occt = FromNLib(curve);
        if (occt.IsNull() || !(end > start))
            return false;
        occt->Segment(start, end);
        return ToNLib(*occt, curve);
    });
}

int N_curunc(NLibCurve& curve)
{
    const long p = curve.degree;
    if (!IsClamped(curve.knots, p) &&
        N_igsccp(curve, curve.knots[p], curve.knots[curve.knots.size() - p - 1]) != 0)
        return 1;
    NLibCurve result = curve;
    const bool ok = Unclamp(result.knots, p, result.controlCount - 1,
                            [&](long k) { return &result.points[4 * k]; });
    if (!ok)
        return 1;
    curve = std::move(result);
    return 0;
}

int N_igsscp(NLibSurface& surface, double u0, double u1, double v0, double v1)
{
    return NLibGuard([&] {
        Handle(Geom_BSplineSurface) occt = FromNLib(surface);
        if (occt.IsNull() || !(u1 > u0) || !(v1 > v0))
            return false;
        occt->Segment(u0, u1, v0, v1);
        return ToNLib(*occt, surface);
    });
}

int N_surunc(NLibSurface& surface, int direction)
{
    if (direction < 1 || direction > 3)
        return 1;
    NLibSurface result = surface;
    auto clampFirst = [&](bool inU) {
        const std::vector<double>& k = inU ? result.knotsU : result.knotsV;
        const long p = inU ? result.degreeU : result.degreeV;
        if (IsClamped(k, p))
            return true;
        const double a0 = result.knotsU[result.degreeU], a1 = result.knotsU[result.knotsU.size() - result.degreeU - 1];
        const double b0 = result.knotsV[result.degreeV], b1 = result.knotsV[result.knotsV.size() - result.degreeV - 1];
        return N_igsscp(result, a0, a1, b0, b1) == 0;
    };
    const long nu = result.countU;
    if (direction != 2)
    {
        if (!clampFirst(true))
            return 1;
        std::vector<double> knots;
        for (long j = 0; j < result.countV; ++j)
        {
            knots = result.knotsU;
            if (!Unclamp(knots, result.degreeU, nu - 1, [&](long i) { return &result.points[4 * (i + nu * j)]; }))
                return 1;
        }
        result.knotsU = knots;
    }
    if (direction != 1)
    {
        if (!clampFirst(false))
            return 1;
        std::vector<double> knots;
        for (long i = 0; i < nu; ++i)
        {
            knots = result.knotsV;
            if (!Unclamp(knots, result.degreeV, result.countV - 1,
                         [&](long j) { return &result.points[4 * (i + nu * j)]; }))
                return 1;
        }
        result.knotsV = knots;
    }
    surface = std::move(result);
    return 0;
}
