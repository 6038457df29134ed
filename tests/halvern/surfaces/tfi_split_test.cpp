// Splitting a transfinite region at the junction of a boundary where the
// carrying surface passes from a plane to a parabolic cylinder: the result
// codes, the cut to the farthest point and to a corner, and the refusals.
#include "curves/cedge.h"
#include "curves/cedge_segments.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "support/curve_surface_fixtures.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/tfi_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tfi_split_test
{
namespace cs = curve_surface_fixtures;

// z = 0 (flat) or z = (x - 1)^2 over (x, y).
sfcdata* carrier(bool curved)
{
    return cs::height_poly(curved ? surface_fixtures::bipoly_of(2, 0, {1, -2, 1})
                                  : surface_fixtures::bipoly_of(0, 0, {0}));
}

cedge* on(cedge* e, bool curved)
{
    for (int i = 0; i <= e->last; ++i)
        e[i].sfcdata = carrier(curved);
    return e;
}

// (1 + t, y, t^2): the boundary's part on the curved carrier.
cedge* rising(double y)
{
    const double c[3][4] = {{0, 0, 1, 1}, {0, 0, 0, y}, {0, 1, 0, 0}};
    return on(cs::cubic(c), true);
}

cedge* joined(cedge* a, cedge* b)
{
    cedge* const parts[2] = {a, b};
    cedge* e = cedge_concat(parts, 2);
    cedge_free(a);
    cedge_free(b);
    return e;
}

// Corners c0 (0, 1, 0), c1 (0, 0, 0), c2 (2, 0, 1), c3 (2, 1, 1); b1 passes
// from the flat to the curved carrier at (1, 0, 0); b3 bows out in y (and
// passes the junction too when both_junctions is set).
struct region
{
    cedge* b[4];
    explicit region(bool both_junctions = false, bool one_segment_b1 = false)
    {
        b[0] = on(cs::line({0, 0, 0}, {0, 1, 0}), false);
        b[1] = one_segment_b1 ? on(cs::line({0, 0, 0}, {2, 0, 1}), false)
                              : joined(on(cs::line({0, 0, 0}, {1, 0, 0}), false), rising(0));
        b[2] = on(cs::line({2, 0, 1}, {2, 1, 1}), true);
        if (both_junctions)
            b[3] = joined(on(cs::line({0, 1, 0}, {1, 1, 0}), false), rising(1));
        else
        {
            const double bow[3][4] = {{0, 0, 2, 0}, {0, -0.8, 0.8, 1}, {0, 1, 0, 0}};
            b[3] = on(cs::cubic(bow), false);
        }
    }
    ~region()
    {
        for (cedge* e : b)
            cedge_free(e);
    }
};

struct split_result
{
    int32_t code;
    tri_mesh* out[2] = {nullptr, nullptr};
    ~split_result()
    {
        for (tri_mesh* m : out)
            tri_mesh_destroy(m, TM_FREE_ALL);
    }
};

bool has_vertex(const tri_mesh* m, point3 p)
{
    for (int i = 0; m && i < m->numv; ++i)
        if (point3_distance({m->verts[i][0], m->verts[i][1], m->verts[i][2]}, p) < 1e-9)
            return true;
    return false;
}

TEST(TfiSplit, ResultCodes)
{
    struct code_case
    {
        const char* what;
        bool both, one_segment;
        int32_t order, want;
    };
    for (const code_case& c : {code_case{"no junction", false, true, 2, 0},
                               code_case{"two boundaries with junctions", true, false, 2, 2},
                               code_case{"only second derivatives differ, order 3", false, false, 3, 0},
                               code_case{"only second derivatives differ, order 4", false, false, 4, 0}})
    {
        region r(c.both, c.one_segment);
        split_result s;
        s.code = tfi_split_at_junction(r.b, c.order, s.out, 1, 0);
        EXPECT_EQ(s.code, c.want) << c.what;
        EXPECT_EQ(s.out[0], nullptr) << c.what;
    }
    // Two segments on one carrier have no junction that differs.
    region same;
    cedge_free(same.b[1]);
    same.b[1] = joined(on(cs::line({0, 0, 0}, {1, 0, 0}), false), on(cs::line({1, 0, 0}, {2, 0, 1}), false));
    split_result s;
    EXPECT_EQ(tfi_split_at_junction(same.b, 2, s.out, 1, 0), 0);
}

TEST(TfiSplit, InvalidInputIsRefused)
{
    region r;
    sfcdata_free(static_cast<sfcdata*>(r.b[1][1].sfcdata));
    r.b[1][1].sfcdata = nullptr;
    split_result s;
    EXPECT_EQ(tfi_split_at_junction(r.b, 2, s.out, 1, 0), -1);

    region square;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tfi_split_at_junction(square.b, 2, s.out, 1, 2), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cross-boundary chunk patches"), std::string::npos);
    EXPECT_EQ(s.out[0], nullptr);
}

TEST(TfiSplit, CutToTheFarthestPointOfTheOppositeBoundary)
{
    region r;
    split_result s;
    s.code = tfi_split_at_junction(r.b, 2, s.out, 1, 0);
    ASSERT_EQ(s.code, 1);
    ASSERT_NE(s.out[0], nullptr);
    ASSERT_NE(s.out[1], nullptr);
    EXPECT_EQ(s.out[0]->numv, 4);
    EXPECT_EQ(s.out[1]->numv, 4);
    // b3 (2t, 1 + 0.8 t (1 - t), t^2) is farthest from its chord at t = 0.5:
    // the cut runs from the junction there, and both parts share its ends.
    for (point3 p : {point3{1, 0, 0}, point3{1, 1.2, 0.25}})
    {
        EXPECT_TRUE(has_vertex(s.out[0], p));
        EXPECT_TRUE(has_vertex(s.out[1], p));
    }
    int shared = 0;
    for (int i = 0; i < 4; ++i)
        shared += has_vertex(s.out[1], {s.out[0]->verts[i][0], s.out[0]->verts[i][1], s.out[0]->verts[i][2]});
    EXPECT_EQ(shared, 2);
    EXPECT_TRUE(has_vertex(s.out[0], {2, 0, 1}));
    EXPECT_TRUE(has_vertex(s.out[1], {0, 0, 0}));
}

TEST(TfiSplit, CutToTheNearerCornerAndTheContinuityReport)
{
    for (int32_t continuity : {1, 2})
    {
        region r;
        split_result s;
        testing::internal::CaptureStdout();
        s.code = tfi_split_at_junction(r.b, 2, s.out, continuity, 1);
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_EQ(s.code, 1);
        EXPECT_EQ(said.find("D2zerr=") != std::string::npos, continuity == 2) << said;
        // c0 is nearer the junction than c3: a four-sided part and the
        // triangle (J, c1, c0).
        ASSERT_NE(s.out[0], nullptr);
        ASSERT_NE(s.out[1], nullptr);
        EXPECT_EQ(s.out[0]->numv, 4);
        EXPECT_EQ(s.out[1]->numv, 3);
        for (point3 p : {point3{1, 0, 0}, point3{0, 0, 0}, point3{0, 1, 0}})
            EXPECT_TRUE(has_vertex(s.out[1], p));
        for (point3 p : {point3{1, 0, 0}, point3{2, 0, 1}, point3{2, 1, 1}, point3{0, 1, 0}})
            EXPECT_TRUE(has_vertex(s.out[0], p));
    }
}
TEST(TfiSplit, ACornerCutFromAJunctionStoredInAnotherSpaceIsRefused)
{
    // The curved part of b1 stored one unit further along x and moved back
    // by its pre-map: the same boundary, its junction point stored apart.
    region r;
    cedge& seg = r.b[1][1];
    auto* data = static_cast<double*>(seg.data);
    data[3] += 1; // x(t) = 2 + t
    seg.p0[0] += 1, seg.p1[0] += 1;
    seg.pre_xform = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0};
    std::copy(shift, shift + 12, seg.pre_xform);
    split_result s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tfi_split_at_junction(r.b, 2, s.out, 1, 1), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another space"), std::string::npos);
    EXPECT_EQ(s.out[0], nullptr);
    // The cut to the farthest point does not measure from the stored point.
    EXPECT_EQ(tfi_split_at_junction(r.b, 2, s.out, 1, 0), 1);
    EXPECT_TRUE(has_vertex(s.out[0], {1, 0, 0}));
}
} // namespace tfi_split_test
