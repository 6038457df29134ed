#include "conversion/expansion_terms.h"

#include "numerics/binomial.h"

#include <cmath>
#include <cstddef>

namespace
{
// The coefficients by table: a substitution lists its terms for every
// run of nets of new degrees.
constexpr auto choose = []
{
    std::array<std::array<double, 32>, 32> t{};
    for (int n = 0; n < 32; ++n)
        for (int k = 0; k <= n; ++k)
            t[size_t(n)][size_t(k)] = binomial(n, k);
    return t;
}();
} // namespace

bool expansion_terms::build(int degree, const double* p0, const double* p1, const double* p2, bool every, int row)
{
    terms.clear();
    if (!terms.reserve(size_t(degree + 1) * size_t(degree + 2) * size_t(degree + 3) / 6))
        return false;
    // Where x2 (or x1) is 0 only k2 = 0 (or k2 = k1) can give a term
    // that is not 0.
    const bool x2_zero = !every && degree > 0 && p2[1] == 0.0;
    const bool x1_zero = !every && degree > 0 && p1[1] == 0.0 && !x2_zero;
    for (int k = 0; k <= degree; ++k)
    {
        start[size_t(k)] = int32_t(terms.size());
        for (int k1 = 0; k1 <= k; ++k1)
        {
            if (!every && p0[k - k1] == 0.0)
                continue;
            for (int k2 = x1_zero ? k1 : 0; k2 <= (x2_zero ? 0 : k1); ++k2)
            {
                if (!every && (p1[k1 - k2] == 0.0 || p2[k2] == 0.0))
                    continue;
                term t{{1.0, 1.0, 1.0, 1.0, 1.0}, 1.0, k2 * row - (k1 - k2)};
                int count = 0;
                for (const double f : {choose[size_t(k)][size_t(k1)], choose[size_t(k1)][size_t(k2)], p0[k - k1],
                                       p1[k1 - k2], p2[k2]})
                    if (!every && std::fabs(f) == 1.0)
                        t.sign *= f;
                    else
                        t.factor[count++] = f;
                terms.push_back(t); // within the reserved room
            }
        }
    }
    start[size_t(degree) + 1] = int32_t(terms.size());
    return true;
}
