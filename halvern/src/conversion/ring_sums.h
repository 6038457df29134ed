// The coefficient nets of an extraordinary-vertex patch as sums over the
// points of the vertex's ring, each point's coordinate times its weight.
//
// Every coefficient is summed over the ring in ascending order, one
// coefficient per lane of a vector of doubles, so each vector width gives
// the same bits.  The sums are written once over the vector type (two
// lanes in ex_patches.cpp, four in ring_sums_avx.cpp); the template has internal
// linkage, so each translation unit, whatever its instruction set, keeps
// its own copy.
#pragma once

#include "halvern.h"

#include <cstdint>
#include <cstring>

// The nets of one patch, four lanes at a time, for processors with
// four-lane doubles (AVX) only, and only where ring_sums_of_four_built.
void patch_ring_sums_of_four(const tri_mesh* mesh, const int32_t* ring, const double* const* weights,
                             int32_t nring, double* const* patch);
extern const bool ring_sums_of_four_built;

namespace
{
// Coefficients a0 .. a0 + count - 1 of coordinate c's net: the sums over the
// ring points h = 0 .. nring of their coordinate times weights[h][a], held
// in registers until the ring is done.
template <class lanes, int count>
inline void ring_sums(const tri_mesh* mesh, const int32_t* ring, const double* const* weights, int32_t nring,
                      int c, int a0, double* net)
{
    constexpr int width = int(sizeof(lanes) / sizeof(double)), groups = count / width, rest = count % width;
    static_assert(width >= 2, "a vector of doubles");
    lanes sum[groups > 0 ? groups : 1] = {};
    double last[rest > 0 ? rest : 1] = {};
    for (int32_t h = 0; h <= nring; ++h)
    {
        const double p = mesh->verts[ring[h]][c];
        const double* w = weights[h] + a0;
        for (int k = 0; k < groups; ++k)
        {
            lanes wk;
            std::memcpy(&wk, w + width * k, sizeof wk);
            sum[k] += p * wk;
        }
        for (int k = 0; k < rest; ++k)
            last[k] += p * w[width * groups + k];
    }
    for (int k = 0; k < groups; ++k)
        std::memcpy(net + a0 + width * k, &sum[k], sizeof sum[k]);
    for (int k = 0; k < rest; ++k)
        net[a0 + width * groups + k] = last[k];
}

// The 49 coefficients of each of the patch's three nets, a block of them at
// a time: sixteen vector registers hold 12 four-lane sums and the last
// coefficient's, with room for the point and a product, so four lanes take
// a net in one pass over the ring; two lanes take blocks of 16.
template <class lanes>
inline void patch_ring_sums(const tri_mesh* mesh, const int32_t* ring, const double* const* weights,
                            int32_t nring, double* const* patch)
{
    constexpr int net_size = 49, block = sizeof(lanes) >= 4 * sizeof(double) ? 49 : 16;
    for (int c = 0; c < 3; ++c)
    {
        int a0 = 0;
        for (; a0 + block <= net_size; a0 += block)
            ring_sums<lanes, block>(mesh, ring, weights, nring, c, a0, patch[c]);
        if constexpr (net_size % block != 0)
            ring_sums<lanes, net_size % block>(mesh, ring, weights, nring, c, a0, patch[c]);
    }
}
} // namespace
