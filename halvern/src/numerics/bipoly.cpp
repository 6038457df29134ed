#include "numerics/bipoly.h"

#include <cstring>

#include "numerics/poly.h"
#include "runtime/hvec.h"

double* bipoly_new(int d, int r)
{
    const uint64_t count = static_cast<uint64_t>(d + 1) * (r + 1);
    auto* bp = static_cast<double*>(hvec_new(count, sizeof(double)));
    if (!bp)
        return nullptr;
    std::memset(bp, 0, count * sizeof(double));
    hvec_header_of(bp)->extra1 = d;
    hvec_header_of(bp)->extra2 = r;
    return bp;
}

int bipoly_degree_u(const double* bp)
{
    return static_cast<int>(hvec_header_of(bp)->extra1);
}

int bipoly_degree_v(const double* bp)
{
    return static_cast<int>(hvec_header_of(bp)->extra2);
}

double bipoly_eval(const double* bp, double u, double v)
{
    if (!bp || bipoly_degree_v(bp) < 0)
        return 0.0;
    const int d = bipoly_degree_u(bp);
    const int r = bipoly_degree_v(bp);
    double sum = 0.0;
    double power = 1.0;
    for (int row = 0; row <= r; ++row)
    {
        // An infinite v gets no sign rule: its powers are built up as they are.
        const double value = d >= 0 ? poly_eval(bp + row * (d + 1), d, u) : 0.0;
        sum += value * power;
        power *= v;
    }
    return sum;
}

double* poly_array_derivative(const double* bp, int direction)
{
    const int d = bp ? bipoly_degree_u(bp) : 0;
    const int r = bp ? bipoly_degree_v(bp) : 0;
    if (!bp || (direction == 0 ? d : r) <= 0)
        return bipoly_new(0, 0);
    if (direction != 0)
    {
        double* out = bipoly_new(d, r - 1);
        if (!out)
            return nullptr;
        for (int row = 1; row <= r; ++row)
            for (int k = 0; k <= d; ++k)
                out[(row - 1) * (d + 1) + k] = row * bp[row * (d + 1) + k];
        return out;
    }
    double* out = bipoly_new(d - 1, r);
    if (!out)
        return nullptr;
    for (int row = 0; row <= r; ++row)
        for (int k = 0; k < d; ++k)
            out[row * d + k] = (d - k) * bp[row * (d + 1) + k];
    return out;
}
