// Threads sampling and measuring one shared curve fill its length caches
// together; the answers agree with a single thread's.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_pts.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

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
