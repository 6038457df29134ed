/*
 * Builds the matrix entry by entry: a pair of monomials is differentiated three times, k of them
 * in v, and their product is integrated in closed form over the unit square. The finished matrix
 * is scaled once at the end.
 */
#include "conversion/patch_energy.h"

#include <algorithm>
#include <cmath>

namespace
{
// x (x - 1) ... (x - s + 1).
double falling(int x, int s)
{
    double f = 1.0;
    for (int i = 0; i < s; ++i)
        f *= x - i;
    return f;
}

double binomial3(int k)
{
    static const double c[4] = {1, 3, 3, 1};
    return c[k];
}
} // namespace

bool patch_energy_matrix(lib_array<double>& H, int d)
{
    const int m = (d + 1) * (d + 1);
    if (!H.resize(size_t(m) * size_t(m), 0.0))
        return false;
    double largest = 0.0;
    for (int alpha = 0; alpha < m; ++alpha)
        for (int beta = 0; beta < m; ++beta)
        {
            const int a = d - alpha % (d + 1), b = alpha / (d + 1);
            const int c = d - beta % (d + 1), e = beta / (d + 1);
            double sum = 0.0;
            for (int k = 0; k <= 3; ++k)
            {
                const int su = 3 - k, sv = k;
                // The skip also keeps the division below from becoming 0 / 0: a = 2, c = 3, su = 3
                // would give 2 + 3 - 6 + 1 = 0.
                if (a < su || c < su || b < sv || e < sv)
                    continue;
                sum += binomial3(k) * falling(a, su) * falling(b, sv) * falling(c, su) * falling(e, sv) /
                       (double(a + c - 2 * su + 1) * double(b + e - 2 * sv + 1));
            }
            H[size_t(alpha) * size_t(m) + size_t(beta)] = sum;
            if (std::isfinite(sum))
                largest = std::max(largest, std::fabs(sum));
        }
    // For d below 2 no third derivative survives, so the matrix stays 0 and is not scaled.
    if (largest > 0.0)
        for (double& h : H)
            h /= largest;
    return true;
}
