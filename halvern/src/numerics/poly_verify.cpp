#include "numerics/poly_verify.h"

#include <cmath>

#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kPolishSteps = 8;
// Evenly spaced samples of the sign check, per unit of degree.
constexpr int kSignSamplesPerDegree = 2;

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
    for (int step = 0; step < kPolishSteps && r.value != 0 && r.slope != 0; ++step)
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
    constexpr long double unit = 2.220446049250313e-16L; // 2^-52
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
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        double x = poly_newton_polish(c, n, before[i]);
        for (int j = 0; j < count; ++j)
            if (j != i && std::fabs(x - before[j]) < std::fabs(x - before[i]))
                x = before[i];
        if (poly_root_verified(c, n, x))
            roots[kept++] = x;
    }
    lib_free(before);
    const int dropped = count - kept;
    if (dropped > 0)
    {
        print_warning("%s(): %d of %d roots failed verification and were dropped\n", caller, dropped, count);
        if (lost)
            *lost += dropped;
    }
    return kept;
}

int poly_sign_changes_missed(const double* c, int n, double lo, double hi, const double* roots, int count)
{
    if (!(lo < hi) || n < 1 || !std::isfinite(hi - lo))
        return 0;
    // Evenly spaced samples, and powers of two of either sign from the
    // largest |x| of the interval down to a bound below the smallest
    // non-zero root (|c[m]| / (|c[m]| + max |c[i]|), c[m] the last non-zero
    // coefficient), where evenly spaced ones would never look.
    int m = n;
    while (m > 0 && c[m] == 0)
        --m;
    double largest = 0;
    for (int i = 0; i < m; ++i)
        largest = std::fmax(largest, std::fabs(c[i]));
    const double smallest_root = m > 0 ? std::fabs(c[m]) / (std::fabs(c[m]) + largest) : 1.0;
    const int top = std::ilogb(std::fmax(std::fabs(lo), std::fabs(hi))) + 1;
    const int bottom = std::max(smallest_root > 0 ? std::ilogb(smallest_root) - 1 : top, -1000);
    const int even = kSignSamplesPerDegree * n;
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
    constexpr long double unit = 2.220446049250313e-16L;
    int missed = 0, last = 0;
    bool root_since_last = false;
    for (size_t j = 0; j < k; ++j)
    {
        if (points[j].root)
        {
            root_since_last = true;
            continue;
        }
        const residual r = evaluate(c, n, points[j].x);
        if (std::fabs(r.value) <= 8 * (n + 1) * unit * r.magnitude)
            continue; // no sign within rounding of 0
        const int sign = r.value > 0 ? 1 : -1;
        if (last != 0 && sign != last && !root_since_last)
            ++missed;
        last = sign;
        root_since_last = false;
    }
    lib_free(points);
    return missed;
}
