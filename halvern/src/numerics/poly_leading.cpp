#include "numerics/poly_leading.h"

#include <algorithm>
#include <cmath>

double poly_root_bound(const double* c, int n)
{
    if (n == 0)
        return 1.0;
    double bound = 0.0;
    for (int k = 1; k <= n; ++k)
        if (c[k] != 0.0)
            bound = std::fmax(bound, std::pow(std::fabs(c[k] / c[0]), 1.0 / k));
    return 2.0 * bound;
}

bool poly_coefficients_finite(const double* c, int deg)
{
    for (int i = 0; i <= deg; ++i)
        if (!std::isfinite(c[i]))
            return false;
    return true;
}

int poly_leading_index(const double* c, int deg, double cut)
{
    double largest_coeff = 0.0;
    for (int i = 0; i <= deg; ++i)
        largest_coeff = std::fmax(largest_coeff, std::fabs(c[i]));
    for (int i = 0; i <= deg; ++i)
    {
        if (c[i] == 0.0)
            continue;
        // A term that stands out among the coefficients stays: tiny roots
        // left after it would otherwise shrink its scale until a large
        // root it makes was cut away.
        if (std::fabs(c[i]) >= cut * largest_coeff)
            return i;
        int next = i + 1;
        while (next <= deg && c[next] == 0.0)
            ++next;
        if (next > deg)
            return i; // the only term left
        // Roots all at 0 give no scale: the plain relative cut applies.
        const double bound = poly_root_bound(c + next, deg - next);
        const double log_r = std::log(bound > 0.0 ? bound : 1.0);
        // Compared in logarithms: R^(deg - j) overflows for large roots.
        const auto log_term = [&](int j)
        { return c[j] == 0.0 ? -INFINITY : std::log(std::fabs(c[j])) + (deg - j) * log_r; };
        double largest = -INFINITY;
        for (int j = i; j <= deg; ++j)
            largest = std::fmax(largest, log_term(j));
        if (log_term(i) - largest >= std::log(cut))
            return i;
    }
    return -1;
}

double poly_root_scale(const double* c, int n)
{
    const double bound = poly_root_bound(c, n);
    if (!(bound > 0) || !std::isfinite(bound))
        return 1.0;
    // Kept well inside the exponent range, so that s^n stays finite.
    const int exponent = std::clamp(std::ilogb(bound), -900 / std::max(n, 1), 900 / std::max(n, 1));
    return std::ldexp(1.0, exponent);
}
