#include "kernel/PeriodicInterpolation.h"

#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>
#include <memory>

namespace
{
using Point3 = BasePoint3D<double>;

// Solves the tridiagonal system with corner entries a[0] (row 0, last column) and c[n−1] (last row, column
// 0) by the Sherman–Morrison form of the Thomas algorithm; false when it is singular.
bool SolveCyclicTridiagonal(const std::vector<double>& a, std::vector<double> b, const std::vector<double>& c,
                            const std::vector<Point3>& d, std::vector<Point3>& x)
{
    const size_t n = b.size();
    const double gamma = -b[0];
    b[0] -= gamma;
    b[n - 1] -= a[0] * c[n - 1] / gamma;

    // Thomas algorithm on one right-hand side of points and one of numbers at once.
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = c[n - 1];
    std::vector<double> cp(n), z(n);
    x.assign(n, Point3{});
    double denominator = b[0];
    if (std::abs(denominator) < 1e-300)
        return false;
    cp[0] = c[0] / denominator;
    x[0] = d[0] * (1 / denominator);
    z[0] = u[0] / denominator;
    for (size_t i = 1; i < n; ++i)
    {
        denominator = b[i] - a[i] * cp[i - 1];
        if (std::abs(denominator) < 1e-300)
            return false;
        cp[i] = c[i] / denominator;
        x[i] = (d[i] - x[i - 1] * a[i]) * (1 / denominator);
        z[i] = (u[i] - a[i] * z[i - 1]) / denominator;
    }
    for (size_t i = n - 1; i-- > 0;)
    {
        x[i] -= x[i + 1] * cp[i];
        z[i] -= cp[i] * z[i + 1];
    }
    const double divisor = 1 + z[0] + a[0] * z[n - 1] / gamma;
    if (std::abs(divisor) < 1e-300)
        return false;
    const Point3 factor = (x[0] + x[n - 1] * (a[0] / gamma)) * (1 / divisor);
    for (size_t i = 0; i < n; ++i)
        x[i] -= factor * z[i];
    return true;
}
} // namespace

IwBSplineCurve* InterpolatePeriodicCubic(const std::vector<Point3>& points, const std::vector<double>& parameters)
{
    const size_t n = points.size() - 1; // distinct points
    if (points.size() < 4 || parameters.size() != points.size())
        return nullptr;
    const double period = parameters[n] - parameters[0];
    for (size_t i = 0; i < n; ++i)
        if (!(parameters[i + 1] > parameters[i]))
            return nullptr;

    // Knot k of the periodic knot sequence, whose knots are the parameters repeated every period.
    auto knot = [&](long k)
    {
        const long nn = static_cast<long>(n);
        const long wraps = k >= 0 ? k / nn : -((-k + nn - 1) / nn);
        return parameters[static_cast<size_t>(k - wraps * nn)] + double(wraps) * period;
    };
    auto delta = [&](long k) { return knot(k + 1) - knot(k); };

    // At its knot, point j is a blend of three consecutive control points R[j−1], R[j], R[j+1].
    std::vector<double> a(n), b(n), c(n);
    for (size_t j = 0; j < n; ++j)
    {
        const long k = static_cast<long>(j);
        a[j] = delta(k) * delta(k) / ((delta(k - 2) + delta(k - 1) + delta(k)) * (delta(k - 1) + delta(k)));
        c[j] = delta(k - 1) * delta(k - 1) / ((delta(k - 1) + delta(k) + delta(k + 1)) * (delta(k - 1) + delta(k)));
        b[j] = 1 - a[j] - c[j];
    }
    std::vector<Point3> right(points.begin(), points.end() - 1), control;
    if (!SolveCyclicTridiagonal(a, b, c, right, control))
        return nullptr;

    // One period over [t0, tn]: the control points wrapped by one before and two after, the knots by three
    // on each side; then brought into clamped form.
    IwTArray<IwPoint3d> poles;
    for (long i = -1; i <= static_cast<long>(n) + 1; ++i)
    {
        const Point3& p = control[static_cast<size_t>((i + static_cast<long>(n)) % static_cast<long>(n))];
        poles.Add({p.x, p.y, p.z});
    }
    IwTArray<double> knots;
    for (long k = -3; k <= static_cast<long>(n) + 3; ++k)
        knots.Add(knot(k));
    IwBSplineCurve* created = nullptr;
    if (IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, poles, {}, created) != IW_SUCCESS)
        return nullptr;
    std::unique_ptr<IwBSplineCurve> curve(created);
    if (!ClampCurve(curve.get()))
        return nullptr;
    return curve.release();
}
