#include <gtest/gtest.h>

#include "conversion/boundary_reflection.h"
#include "conversion/quad_topology.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/quad_fixtures.h"
#include "support/star_mesh.h"

namespace
{
struct reflected_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using reflected_ptr = std::unique_ptr<tri_mesh, reflected_deleter>;
} // namespace

// k = 2 on a straight boundary: a 5 x 5 neighbourhood of valence 4 whose
// reflected points mirror the real ones across the boundary line.
TEST(BoundaryReflection, StraightBoundaryMirrors)
{
    const quad_fixture f = make_quad_fixture(6, 4, 0);
    for (int32_t v = 0; v < f.mesh->numv; ++v)
        f.mesh->verts[v][2] = 0.1 * f.mesh->verts[v][0] * f.mesh->verts[v][1];
    const int32_t v = f.vertex(3, 0); // on the top boundary, y = 0
    reflected_ptr r(reflect_control_points_at_boundary(f.mesh.get(), v));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->numv, 25);
    EXPECT_EQ(hvec_size(r->quads), 16u);
    EXPECT_EQ(r->numf, 32);
    const double* centre = r->verts[12];
    EXPECT_EQ(centre[0], f.mesh->verts[v][0]);
    EXPECT_EQ(centre[1], f.mesh->verts[v][1]);
    // Blocks B, A and their mirrors B', A'.
    const std::pair<int, int> mirrored[] = {{0, 20}, {5, 15}};
    for (auto [real, mirror] : mirrored)
        for (int i = 0; i < 5; ++i)
        {
            const double* p = r->verts[real + i];
            const double* q = r->verts[mirror + i];
            EXPECT_DOUBLE_EQ(p[1], -q[1]) << real + i;  // mirrored across y = 0
            EXPECT_NEAR(p[0], q[0], 1e-12) << real + i; // the lattice x kept: point reflection on a line
        }
    EXPECT_EQ(vertex_quad_count(r.get(), 12, 16), 4);
    int32_t* fan = quads_at_vertex(r.get(), 12);
    EXPECT_EQ(shvec_size(fan), 4u);
    shvec_free(fan);
    // The real quads around v are quads 3k - 1 .. 4k - 2.
    for (int q = 5; q <= 6; ++q)
    {
        bool has_v = false;
        for (int k = 0; k < 4; ++k)
            has_v = has_v || r->quads[q][k] == 12;
        EXPECT_TRUE(has_v) << q;
    }
}

TEST(BoundaryReflection, FanOfThreeAndMissingRing)
{
    const star_mesh s = make_star_mesh(3, 3, true);
    reflected_ptr r(reflect_control_points_at_boundary(s.mesh.get(), 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->numv, 37);
    EXPECT_EQ(hvec_size(r->quads), 24u);
    EXPECT_EQ(vertex_quad_count(r.get(), 18, 24), 6);
    for (int q = 8; q <= 10; ++q)
    {
        bool has_v = false;
        for (int k = 0; k < 4; ++k)
            has_v = has_v || r->quads[q][k] == 18;
        EXPECT_TRUE(has_v) << q;
    }
    // One quad away from a corner the second ring is cut off.
    const quad_fixture f = make_quad_fixture(5, 4, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(reflect_control_points_at_boundary(f.mesh.get(), f.vertex(1, 0)), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not enough faces in tmesh"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(reflect_control_points_at_boundary(f.mesh.get(), f.vertex(0, 0)), nullptr);
    testing::internal::GetCapturedStderr();
}
