// Instance placements of a mesh and the plane parametrisation.
#include "mesh/tri_mesh.h"
#include "meshio/material.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(Material, MeshWithoutInstancesHasOneIdentityPlacement)
{
    tri_mesh* m = tri_mesh_new(3, 1);
    EXPECT_EQ(tri_mesh_instance_count(m), 1);
    const tri_mesh_instance id = tri_mesh_instance_transform(m, 0);
    EXPECT_EQ(id.m[0], 1);
    EXPECT_EQ(id.m[4], 1);
    EXPECT_EQ(id.m[1], 0);
    EXPECT_EQ(id.t[2], 0);
    m->instances = static_cast<tri_mesh_instance*>(shvec_new(2, sizeof(tri_mesh_instance)));
    std::memset(m->instances, 0, 2 * sizeof(tri_mesh_instance));
    m->instances[1].t[0] = 4;
    EXPECT_EQ(tri_mesh_instance_count(m), 2);
    EXPECT_EQ(tri_mesh_instance_transform(m, 1).t[0], 4);
    m->kind = 5; // a quad grid counts as one placement
    EXPECT_EQ(tri_mesh_instance_count(m), 1);
    m->kind = 2;
    tri_mesh_free(m);
}

TEST(Material, PlaneParametrisationCoefficients)
{
    const double n[3] = {0, 0, 1}, d[3] = {1, 0, 0};
    double** polys = plane_param_polys(nullptr, n, -2, d);
    ASSERT_EQ(hvec_size(polys), 3u);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(hvec_size(polys[i]), 4u);
        EXPECT_EQ(hvec_header_of(polys[i])->extra1, 1);
        EXPECT_EQ(hvec_header_of(polys[i])->extra2, 1);
    }
    EXPECT_EQ(polys[0][0], 1); // d_x
    EXPECT_EQ(polys[2][1], 2); // p_z = -w n_z
    EXPECT_EQ(polys[1][3], 1); // (n x d)_y
    for (int i = 0; i < 3; ++i)
        hvec_free(polys[i]);
    hvec_free(polys);
}
} // namespace
