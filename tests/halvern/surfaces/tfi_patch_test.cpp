// Transfinite patch meshes: corner positions and normals, the (u, v)
// tables, the sorted edge-curve table with its orientation and
// replacement rules, the refusals, and a chunk surface over a four-sided
// mesh carrying its boundaries on its edges.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "surfaces/boundary_point.h"
#include "surfaces/chunk_surface.h"
#include "surfaces/surface_point.h"
#include "surfaces/tfi_patch.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_surface_fixtures;

namespace
{
// Corners c0..c3 of a unit square and its boundaries in the arrangement
// b0 c1 -> c0, b1 c1 -> c2, b2 c2 -> c3, b3 c0 -> c3; b1 bows along z.
const point3 c[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};

std::vector<cedge*> square_boundaries()
{
    const double bow[3][4] = {{0, 0, 1, 0}, {0, 0, 0, 0}, {0, -1.2, 1.2, 0}};
    return {line(c[1], c[0]), cubic(bow), line(c[2], c[3]), line(c[0], c[3])};
}

void free_all(std::vector<cedge*>& v)
{
    for (cedge* e : v)
        cedge_free(e);
}

uint64_t key(int32_t a, int32_t b)
{
    return uint32_t(a) | (uint64_t(uint32_t(b)) << 32);
}
} // namespace

TEST(TfiPatch, FourSidedChunkMeshWithoutSurfacesCarriesItsBoundaries)
{
    std::vector<cedge*> b = square_boundaries();
    tri_mesh* m = tfi_boundary4(b.data(), 33);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(point3_distance({m->verts[i][0], m->verts[i][1], m->verts[i][2]}, c[i]), 0, 1e-15) << i;
        EXPECT_EQ(point3_norm({m->normals[i][0], m->normals[i][1], m->normals[i][2]}), 0) << i;
    }
    ASSERT_EQ(hvec_size(m->edge_curves), 4u);
    const int32_t want[4][2] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(m->edge_curves[e].lo, want[e][0]);
        EXPECT_EQ(m->edge_curves[e].hi, want[e][1]);
    }
    // b0 ran from c1 to c0: its copy starts at vertex 0.
    EXPECT_NEAR(point3_distance(cedge_start_point(m->edge_curves[0].curve), c[0]), 0, 1e-15);
    EXPECT_EQ(m->sfcdata->code, 33);
    EXPECT_EQ(hvec_size(m->sfcdata->vertex_uv), 4u);

    // As a chunk surface the mesh's Coons patch runs along b1 on v = 0.
    sfcdata* s = sfcdata_new(SFC_CHUNK);
    auto body = static_cast<chunk_body*>(s->payload);
    body->nsides = 4;
    body->mesh = m;
    std::copy(surface_fixtures::identity_frame, surface_fixtures::identity_frame + 12, body->frame);
    for (double t : {0.25, 0.6})
    {
        const cedge_point_rec r = patch_boundary_point(b[1], 0, t);
        const point3 p = sfcdata_point(surface_fixtures::ref(s), nullptr, nullptr, t, 0);
        EXPECT_NEAR(point3_distance(p, {r.p[0], r.p[1], r.p[2]}), 0, 1e-12) << t;
    }
    sfcdata_free(s);
    free_all(b);
}

TEST(TfiPatch, SurfaceBoundariesGiveNormalsAndTheUnitSquareTable)
{
    sfcdata* plane = surface_fixtures::bilinear_patch();
    // Boundaries in the (u, v) plane of the patch x = u, y = v, z = u v.
    std::vector<cedge*> b4 = {on_surface(line(c[1], c[0]), plane), on_surface(line(c[1], c[2]), plane),
                              on_surface(line(c[2], c[3]), plane), on_surface(line(c[0], c[3]), plane)};
    tri_mesh* m = tfi_boundary4(b4.data(), 13);
    ASSERT_NE(m, nullptr);
    const double uv4[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m->sfcdata->vertex_uv[i][0], uv4[i][0]);
        EXPECT_EQ(m->sfcdata->vertex_uv[i][1], uv4[i][1]);
        // The normal of z = u v at the corner: (-v, -u, 1) / |...|.
        const point3 want = point3_normalize({-uv4[i][1], -uv4[i][0], 1});
        EXPECT_NEAR(point3_distance({m->normals[i][0], m->normals[i][1], m->normals[i][2]}, want), 0, 1e-12) << i;
    }
    tri_mesh_free(m);

    std::vector<cedge*> b3 = {on_surface(line(c[1], c[0]), plane), on_surface(line(c[1], c[2]), plane),
                              on_surface(line(c[2], c[0]), plane)};
    m = tfi_boundary3(b3.data());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numv, 3);
    EXPECT_EQ(m->sfcdata->code, 13);
    EXPECT_EQ(m->sfcdata->vertex_uv[2][0], 1);
    EXPECT_EQ(m->sfcdata->vertex_uv[2][1], 0);
    tri_mesh_free(m);

    // Without surface data both builders refuse (the three-sided one has
    // no chunk exception).
    std::vector<cedge*> bare = square_boundaries();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tfi_boundary4(bare.data(), 13), nullptr);
    EXPECT_EQ(tfi_boundary3(bare.data()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tfi_boundary4(): all boundaries must have surface data\n"
                                                      "tfi_boundary3(): all boundaries must have surface data\n");
    free_all(bare);
    free_all(b3);
    free_all(b4);
    sfcdata_free(plane);
}

TEST(TfiPatch, EdgeCurveTableStaysSortedAndReplaces)
{
    tri_mesh* m = tri_mesh_new(4, 0);
    for (int i = 0; i < 4; ++i)
        std::copy(&c[i].x, &c[i].x + 3, m->verts[i]);
    cedge* l23 = line(c[3], c[2]); // ends at vertex 2: reversed
    cedge* l03 = line(c[0], c[3]);
    cedge* l01 = line(c[0], c[1]);
    ASSERT_EQ(tri_mesh_set_edge_curve(m, key(2, 3), l23), 0);
    ASSERT_EQ(tri_mesh_set_edge_curve(m, key(0, 3), l03), 0);
    ASSERT_EQ(tri_mesh_set_edge_curve(m, key(0, 1), l01), 0);
    ASSERT_EQ(hvec_size(m->edge_curves), 3u);
    EXPECT_EQ(m->edge_curves[0].hi, 1);
    EXPECT_EQ(m->edge_curves[1].hi, 3);
    EXPECT_EQ(m->edge_curves[2].lo, 2);
    EXPECT_NEAR(point3_distance(cedge_start_point(m->edge_curves[2].curve), c[2]), 0, 1e-15);
    // A second curve on a key replaces the first; a closed curve (a tie)
    // keeps its direction.
    const double loop[3][4] = {{0, 0, 0, 0}, {0, -1, 1, 0}, {0, 0, 0, 0}}; // starts and ends at c[1]
    cedge* closed = cubic(loop);
    ASSERT_EQ(tri_mesh_set_edge_curve(m, key(0, 1), closed), 0);
    ASSERT_EQ(hvec_size(m->edge_curves), 3u);
    EXPECT_NEAR(cedge_start_point(m->edge_curves[0].curve).y, 0, 1e-15);
    for (cedge* e : {l23, l03, l01, closed})
        cedge_free(e);
    tri_mesh_free(m);
}
