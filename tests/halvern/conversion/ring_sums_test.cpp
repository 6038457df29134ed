#include <gtest/gtest.h>

#include "conversion/coefficient_nets.h"
#include "conversion/ring_sums.h"
#include "support/quad_fixtures.h"

#include <cstring>
#include <random>
#include <vector>

namespace
{
using two_lanes = double __attribute__((vector_size(16)));
}

// Every coefficient is the ring's sum in ascending order, to the bit, two
// lanes at a time and (where the processor has them) four: a lane left
// out or a block of coefficients misplaced shows in some of the 49.
TEST(RingSums, EveryWidthGivesTheAscendingSum)
{
    quad_fixture f = make_quad_fixture(6, 6, 0);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> x(-3, 3);
    for (int32_t v = 0; v < f.mesh->numv; ++v)
        for (int c = 0; c < 3; ++c)
            f.mesh->verts[v][c] = x(rng);
    const int32_t nring = 30;
    std::vector<int32_t> ring;
    std::vector<std::vector<double>> rows(nring + 1, std::vector<double>(49));
    std::vector<const double*> weights;
    for (int32_t h = 0; h <= nring; ++h)
    {
        ring.push_back(int32_t(rng() % uint32_t(f.mesh->numv)));
        for (double& w : rows[size_t(h)])
            w = x(rng);
        weights.push_back(rows[size_t(h)].data());
    }
    double want[3][49];
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 49; ++a)
        {
            double sum = 0.0;
            for (int32_t h = 0; h <= nring; ++h)
                sum += f.mesh->verts[ring[size_t(h)]][c] * weights[size_t(h)][a];
            want[c][a] = sum;
        }
    std::vector<double**> made;
    made.push_back(patch_new(6, 6));
    patch_ring_sums<two_lanes>(f.mesh.get(), ring.data(), weights.data(), nring, made.back());
    if (ring_sums_of_four_built && __builtin_cpu_supports("avx"))
    {
        made.push_back(patch_new(6, 6));
        patch_ring_sums_of_four(f.mesh.get(), ring.data(), weights.data(), nring, made.back());
    }
    for (double** patch : made)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(std::memcmp(patch[c], want[c], sizeof want[c]), 0) << made.size() << " " << c;
        patch_free(patch);
    }
}
