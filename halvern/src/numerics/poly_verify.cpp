#include "numerics/poly_verify.h"

#include <cmath>

#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kPolishSteps = 8;
constexpr long double unit = 2.220446049250313e-16L; // 2^-52
// Evenly spaced samples of the sign check, per unit of degree.
constexpr int kSignSamplesPerDegree = 1;

struct residual
{
    long double value;     // p(x)
    long double magnitude; // sum |c[i]| |x|^(n - i)
    long double slope;     // p'(x)
};

residual evaluate(const double* c, int n, double x)
{
    const long double t = x;
    const long double at = std::fabs(t);
    residual r{c[0], std::fabs(static_cast<long double>(c[0])), 0.0L};
    for (int i = 1; i <= n; ++i)
    {
        r.slope = r.slope * t + r.value;
        r.value = r.value * t + c[i];
        r.magnitude = r.magnitude * at + std::fabs(static_cast<long double>(c[i]));
    }
    return r;
}
} // namespace

double poly_newton_polish(const double* c, int n, double x)
{
    if (n <= 0 || !std::isfinite(x))
        return x;
    residual r = evaluate(c, n, x);
    // A residual at the rounding of the terms cannot be improved on.
    for (int step = 0; step < kPolishSteps && std::fabs(r.value) > unit * r.magnitude && r.slope != 0; ++step)
    {
        const double next = static_cast<double>(x - r.value / r.slope);
        if (!std::isfinite(next) || next == x)
            break;
        const residual there = evaluate(c, n, next);
        if (!(std::fabs(there.value) < std::fabs(r.value)))
            break;
        x = next;
        r = there;
    }
    return x;
}

bool poly_root_verified(const double* c, int n, double x)
{
    if (!std::isfinite(x))
        return false;
    if (n <= 0)
        return c[0] == 0;
    const residual r = evaluate(c, n, x);
    return std::isfinite(r.magnitude) && std::fabs(r.value) <= 8 * (n + 1) * unit * r.magnitude;
}

int keep_verified_roots(const char* caller, const double* c, int n, double* roots, int count, int* lost)
{
    if (count <= 0)
        return 0;
    // The neighbour test reads the roots as they came.
    auto* before = static_cast<double*>(lib_malloc(size_t(count) * sizeof(double)));
    if (!before)
        return -1;
    std::memcpy(before, roots, size_t(count) * sizeof(double));
    int kept = 0, dropped = 0;
    for (int i = 0; i < count; ++i)
    {
        double x = poly_newton_polish(c, n, before[i]);
        for (int j = 0; j < count; ++j)
            if (j != i && std::fabs(x - before[j]) < std::fabs(x - before[i]))
                x = before[i];
        // Two values polished onto one root are that root once: equal, or
        // so close that p is 0 within rounding also between them, as
        // around a multiple root (roots at 0 stand for a multiplicity each
        // and all stay).
        bool repeated = false;
        for (int j = 0; j < kept && x != 0 && !repeated; ++j)
            repeated = roots[j] == x ||
                       (std::fabs(roots[j] - x) <= 1e-6 * std::fmax(std::fabs(roots[j]), std::fabs(x)) &&
                        poly_root_verified(c, n, roots[j] / 2 + x / 2));
        if (repeated)
            continue;
        if (poly_root_verified(c, n, x))
            roots[kept++] = x;
        else
            ++dropped;
    }
    lib_free(before);
    poly_report_lost(caller, dropped, "failed verification and were dropped", lost);
    return kept;
}

int poly_sign_changes_missed(const double* c, int n, double lo, double hi, const double* roots, int count)
{
    if (!(lo < hi) || n < 1 || !std::isfinite(hi - lo))
        return 0;
    // Evenly spaced samples, and powers of two of either sign below their
    // spacing, where they would never look, down to a bound below the
    // smallest non-zero root: Fujiwara's bound on the reciprocals of the
    // roots, 2 max |c[m - k] / c[m]|^(1/k) with c[m] the last non-zero
    // coefficient, taken in binary exponents (within a factor 2 of it).
    int m = n;
    while (m > 0 && c[m] == 0)
        --m;
    int reciprocal = -1100; // binary exponent of the bound on 1 / |root|
    for (int k = 1; k <= m; ++k)
        if (c[m - k] != 0)
            reciprocal = std::max(reciprocal, (std::ilogb(c[m - k]) - std::ilogb(c[m]) + 1 + k - 1) / k);
    const int even = kSignSamplesPerDegree * n;
    const int top = std::ilogb((hi - lo) / even) + 1;
    const int bottom = std::max(-reciprocal - 2, -1000);
    const int powers = std::max(top - bottom + 1, 0);
    struct point
    {
        double x;
        bool root; // a root sorts after a sample at the same place
        bool operator<(const point& o) const { return x < o.x || (x == o.x && root < o.root); }
    };
    const size_t total = size_t(even + 1 + 2 * powers + count);
    auto* points = static_cast<point*>(lib_malloc(total * sizeof(point)));
    if (!points)
        return -1;
    size_t k = 0;
    for (int j = 0; j <= even; ++j)
        points[k++] = {j == even ? hi : lo + (hi - lo) * j / even, false};
    for (int e = bottom; e <= top && powers > 0; ++e)
        for (const double x : {std::ldexp(1.0, e), -std::ldexp(1.0, e)})
            if (lo < x && x < hi)
                points[k++] = {x, false};
    for (int i = 0; i < count; ++i)
        points[k++] = {roots[i], true};
    std::sort(points, points + k);
    int missed = 0, last = 0;
    bool root_since_last = false;
    for (size_t j = 0; j < k; ++j)
    {
        if (points[j].root)
        {
            root_since_last = true;
            continue;
        }
        // In double: its rounding error, below 2 n ulps of the magnitude,
        // stays inside the band that carries no sign.
        const double x = points[j].x, ax = std::fabs(x);
        double value = c[0], magnitude = std::fabs(c[0]);
        for (int i = 1; i <= n; ++i)
        {
            value = value * x + c[i];
            magnitude = magnitude * ax + std::fabs(c[i]);
        }
        if (!(std::fabs(value) > 8 * (n + 1) * double(unit) * magnitude))
            continue; // no sign within rounding of 0, or none at all
        const int sign = value > 0 ? 1 : -1;
        if (last != 0 && sign != last && !root_since_last)
            ++missed;
        last = sign;
        root_since_last = false;
    }
    lib_free(points);
    return missed;
}

void poly_report_lost(const char* caller, int n, const char* what, int* lost)
{
    if (n <= 0)
        return;
    if (lost)
        *lost += n;
    else
        print_warning("%s(): %d roots %s\n", caller, n, what);
}
