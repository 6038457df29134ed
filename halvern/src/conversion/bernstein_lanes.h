// Power form to Bernstein form of a patch's coordinates side by side: four
// values per coefficient (x, y, z and the weight or 0), one per lane of the
// vectors of doubles.
//
// Every lane does the operations of the one-coordinate conversion in the
// same order, so each vector width gives the same bits.  The conversion is
// written once over the vector type (two lanes in bigpatch_surfaces.cpp,
// four in bernstein_lanes_avx.cpp); the template has internal linkage, so
// each translation unit, whatever its instruction set, keeps its own copy.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

// The conversion's input and output: coef holds a(p, q), the coefficient
// of u^p v^q, at (q mu + p) 4; ratio_u[p row_u + i] is C(i, p) / C(mu - 1, p)
// and ratio_v[q row_v + j] is C(j, q) / C(nv - 1, q); along has room for mu
// nv 4 values; control point (i, j) goes to ctrl[i + mu j].
struct bernstein_lane_args
{
    const double* coef;
    const double* ratio_u;
    size_t row_u;
    const double* ratio_v;
    size_t row_v;
    size_t mu, nv;
    double* along;
    double (*ctrl)[4];
};

// The conversion four lanes at a time, for processors with four-lane
// doubles (AVX) only, and only where bernstein_of_four_built.
void bernstein_of_four(const bernstein_lane_args& a);
extern const bool bernstein_of_four_built;

namespace
{
// out[0..3] = the sum over k = 0 .. last, in that order, of the factor
// f[k f_stride] times the four values x[k x_stride + 0..3].
template <class lanes, class stride>
inline void lane_sum(const double* x, size_t x_stride, const double* f, stride f_stride, size_t last,
                     double* out)
{
    constexpr int width = int(sizeof(lanes) / sizeof(double)), groups = 4 / width;
    static_assert(width >= 2 && 4 % width == 0, "a vector of two or four doubles");
    lanes sum[groups] = {};
    for (size_t k = 0; k <= last; ++k)
    {
        const double r = f[k * f_stride];
        for (int g = 0; g < groups; ++g)
        {
            lanes v;
            std::memcpy(&v, x + k * x_stride + size_t(width * g), sizeof v);
            sum[g] += r * v;
        }
    }
    for (int g = 0; g < groups; ++g)
        std::memcpy(out + width * g, &sum[g], sizeof sum[g]);
}

// The control value (i, j) is the sum of ratio_v(q, j) along(q, i) over
// q <= j, in ascending q, where along(q, i) is the sum of ratio_u(p, i)
// a(p, q) over p <= i, in ascending p.  The sizes are plain numbers or
// constants (std::integral_constant), which unroll the loops.
template <class lanes, class size_u, class size_v, class stride_u, class stride_v>
inline void bernstein_passes(const bernstein_lane_args& a, size_u mu, size_v nv, stride_u row_u,
                             stride_v row_v)
{
    for (size_t q = 0; q < nv; ++q)
        for (size_t i = 0; i < mu; ++i)
            lane_sum<lanes>(a.coef + q * mu * 4, 4, a.ratio_u + i, row_u, i, a.along + (q * mu + i) * 4);
    for (size_t j = 0; j < nv; ++j)
        for (size_t i = 0; i < mu; ++i)
            lane_sum<lanes>(a.along + i * 4, mu * 4, a.ratio_v + j, row_v, j, a.ctrl[i + mu * j]);
}

// Degree 6 both ways with the factors in rows of 9 (the patches round
// extraordinary vertices) takes the unrolled passes.
template <class lanes> inline void bernstein_lanes(const bernstein_lane_args& a)
{
    using seven = std::integral_constant<size_t, 7>;
    using nine = std::integral_constant<size_t, 9>;
    if (a.mu == 7 && a.nv == 7 && a.row_u == 9 && a.row_v == 9)
        bernstein_passes<lanes>(a, seven{}, seven{}, nine{}, nine{});
    else
        bernstein_passes<lanes>(a, a.mu, a.nv, a.row_u, a.row_v);
}
} // namespace
