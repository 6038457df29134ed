// Affine maps applied to meshes, with the rotation builders the curve code
// uses for conic frames.
#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/conic_plane.h"
#include "curves/rotation_frames.h"
#include "curves/tri_mesh_transform.h"
#include "runtime/alloc.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// A unit square of two faces facing +z, with normals and curvature tensors.
mesh_ptr square()
{
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    if (!m->normals)
        m->normals = static_cast<double(*)[3]>(lib_calloc(4, sizeof(double[3])));
    m->vectors = static_cast<double(*)[3]>(lib_calloc(4, sizeof(double[3])));
    for (int v = 0; v < 4; ++v)
    {
        m->normals[v][0] = m->normals[v][1] = 0;
        m->normals[v][2] = 1;
        m->vectors[v][0] = 1;
        m->vectors[v][1] = 0.5;
        m->vectors[v][2] = 2;
    }
    return m;
}

// The z component of a face's geometric normal.
double face_nz(const tri_mesh* m, int f)
{
    const double* a = m->verts[m->faces[f][0]];
    const double* b = m->verts[m->faces[f][1]];
    const double* c = m->verts[m->faces[f][2]];
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}
} // namespace

TEST(TriMeshTransform, RotationCarriesNormalsAndCurvature)
{
    mesh_ptr m = square();
    const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
    ASSERT_EQ(tri_mesh_transform(m.get(), turn), 0);
    EXPECT_EQ(m->verts[1][0], 5);
    EXPECT_EQ(m->verts[1][1], 1);
    EXPECT_EQ(m->normals[0][2], 1);
    // The principal directions turn with the surface: r and t trade places.
    EXPECT_NEAR(m->vectors[0][0], 2, 1e-12);
    EXPECT_NEAR(m->vectors[0][1], -0.5, 1e-12);
    EXPECT_NEAR(m->vectors[0][2], 1, 1e-12);
    EXPECT_EQ(tri_mesh_transform(m.get(), nullptr), 0);
}

TEST(TriMeshTransform, MirrorKeepsTheOutsideAndReachesAttachedMeshesAndCurves)
{
    mesh_ptr m = square();
    add_edge_curve(m.get(), 0, 1);
    m->ref_mesh = square().release();
    const double mirror_x[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(tri_mesh_transform(m.get(), mirror_x), 0);
    for (const tri_mesh* t : {m.get(), m->ref_mesh})
    {
        EXPECT_EQ(t->verts[1][0], -1);
        for (int f = 0; f < 2; ++f)
            EXPECT_GT(face_nz(t, f), 0); // still facing the normals
        EXPECT_EQ(t->normals[2][2], 1);
        EXPECT_NEAR(t->vectors[0][1], -0.5, 1e-12);
    }
    const cedge* c = m->edge_curves[0].curve;
    EXPECT_EQ(c->xform, nullptr);
    EXPECT_EQ(c->p1[0], -1);

    // A mesh whose faces name missing vertices is refused before any change.
    mesh_ptr bad = square();
    bad->faces[1][2] = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tri_mesh_transform(bad.get(), mirror_x), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tri_mesh_transform(): invalid mesh"), std::string::npos);
    EXPECT_EQ(bad->verts[1][0], 1);
}

TEST(RotationFrames, CoordinateAxesAndConicPlane)
{
    double r[9];
    rotation_matrix_coord_axis(1, r, std::numbers::pi / 2);
    const point3 x = rotation_apply(r, {1, 0, 0}), z = rotation_apply(r, {0, 0, 1});
    EXPECT_NEAR(x.z, -1, 1e-15);
    EXPECT_NEAR(z.x, 1, 1e-15);
    double id[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    rotation_matrix_coord_axis(5, id, 0);
    EXPECT_EQ(id[0], 1);
    EXPECT_EQ(id[1], 0);
    rotation_matrix_coord_axis(5, id, 1);
    EXPECT_EQ(id[0], 1); // another axis leaves it untouched

    // An arc from (1, 0, 1) to (0, 1, 1) with tangents in z = 1 lies in that plane.
    double plane[4];
    conic_plane(plane, {1, 0, 1}, {0, 1, 1}, {0, 1, 0}, {-2, 0, 0});
    EXPECT_NEAR(std::fabs(plane[2]), 1, 1e-12);
    EXPECT_NEAR(plane[3] / plane[2], -1, 1e-12);
    // Tangents along the chord leave any plane through it, never NaN.
    conic_plane(plane, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 2, 0});
    for (double v : plane)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(plane[0] + plane[1], 0, 1e-12);
    EXPECT_NEAR(plane[3], 0, 1e-12);
}
