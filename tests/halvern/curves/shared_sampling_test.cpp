// Threads sampling, measuring and intersecting one shared curve fill its
// length caches together; the answers agree with a single thread's.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_join.h"
#include "curves/cedge_pair_closest.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_pts.h"
#include "curves/circle_arcs.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST(shared_sampling, eight_threads_on_one_curve)
{
    const double P[6][2] = {{0, 0}, {3, 1}, {4, 4}, {1, 6}, {-2, 5}, {-3, 1}};
    const double T[6][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}, {-2, 0}, {-1, -1}, {0.5, -1}};
    cedge* c = cedge_from_points_tangents_2d(P, T, nullptr, 6, 0, nullptr);
    ASSERT_NE(c, nullptr);
    cedge* reference = cedge_copy(c);
    cedge_point_rec* want = cedge_pts(reference, nullptr, 200, 0);
    ASSERT_NE(want, nullptr);
    std::vector<int> bad(8, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back(
            [&, k]
            {
                for (int round = 0; round < 3; ++round)
                {
                    cedge_point_rec* got = cedge_pts(c, nullptr, 200, k % 2 ? 0 : 1);
                    if (!got)
                    {
                        ++bad[k];
                        continue;
                    }
                    if (k % 2)
                        for (int i = 0; i < 200; ++i)
                            bad[k] += got[i].p[0] != want[i].p[0] || got[i].p[1] != want[i].p[1];
                    lib_free(got);
                }
            });
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bad[k], 0) << k;
    EXPECT_EQ(cedge_arclength(c), cedge_arclength(reference));
    lib_free(want);
    cedge_free(reference);
    cedge_free(c);
}

TEST(shared_sampling, eight_threads_cut_one_curve_with_planes)
{
    // Hermite spans (closed form) and a TRIGCIRCLE arc (searches), caches cold.
    const double P[4][2] = {{0, 0}, {3, 1}, {4, 4}, {1, 6}}, T[4][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}, {-2, 0}};
    const double A[2] = {1, 6}, B[2] = {-1, 6};
    cedge* h = cedge_from_points_tangents_2d(P, T, nullptr, 4, 0, nullptr);
    cedge* arc = circle_arc_cedge(A, B);
    cedge* c = cedge_join(h, arc);
    ASSERT_NE(c, nullptr);
    cedge* other = cedge_copy(arc);
    cedge_free(h);
    cedge_free(arc);
    auto cut = [](cedge* curve, int k, std::vector<double>& out)
    {
        const double n[3] = {std::cos(0.3 * k), std::sin(0.3 * k), 0.1};
        cedge_point_rec* hits = cedge_intersect_plane(curve, 0, k % 2, 0, n[0], n[1], n[2], -0.1 * k);
        for (size_t i = 0; hits && i < hvec_size(hits); ++i)
            out.insert(out.end(), {hits[i].p[0], hits[i].p[1], hits[i].t});
        hvec_free(hits);
    };
    cedge* reference = cedge_copy(c);
    std::vector<double> want;
    for (int k = 0; k < 40; ++k)
        cut(reference, k, want);
    ASSERT_FALSE(want.empty());
    std::vector<int> bad(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<double> got;
                for (int k = 0; k < 40; ++k)
                    cut(c, k, got);
                bad[size_t(t)] = got != want;
                cedge_pair_pos pos{0, -1, 0, -1};
                cedge_pair_closest_points(c, other, &pos, 1e-14, 1e-10);
                bad[size_t(t)] += pos.sega < 0;
            });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(bad[size_t(t)], 0) << t;
    cedge_free(reference);
    cedge_free(other);
    cedge_free(c);
}
