// Triangle-chunk surfaces through the point dispatch: the Coons patch of
// straight sides is the bilinear quad with the corners in place, curved
// sides give derivatives that agree with differences, and the
// cross-boundary flags are refused.
#include "curves/cedge.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/surface_differences.h"
#include "surfaces/chunk_surface.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A code-33 record over a chunk mesh with corners c[0..3] (vertices 0..3,
// quad order), each edge's curve a line from its lower to its higher
// vertex, except that edge (1, 2) bows by `bulge` along z.
sfcdata* chunk(const point3 c[4], double bulge, int32_t flag, const double* frame)
{
    auto mesh = static_cast<tri_mesh*>(lib_calloc(1, sizeof(tri_mesh)));
    mesh->numv = 4;
    mesh->quads = static_cast<int32_t(*)[4]>(hvec_new(1, sizeof(int32_t[4])));
    for (int i = 0; i < 4; ++i)
        mesh->quads[0][i] = i;
    const int pairs[4][2] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    mesh->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(4, sizeof(tri_mesh_edge_curve)));
    for (int e = 0; e < 4; ++e)
    {
        const point3 a = c[pairs[e][0]], b = c[pairs[e][1]];
        cedge* curve = curve_surface_fixtures::line(a, b);
        if (e == 2 && bulge != 0)
        {
            cedge_free(curve);
            const double k[3][4] = {
                {0, 0, b.x - a.x, a.x}, {0, 0, b.y - a.y, a.y}, {0, -4 * bulge, 4 * bulge, a.z}};
            curve = curve_surface_fixtures::cubic(k);
        }
        mesh->edge_curves[e] = {pairs[e][0], pairs[e][1], curve};
    }
    sfcdata* s = sfcdata_new(SFC_CHUNK);
    auto body = static_cast<chunk_body*>(s->payload);
    body->nsides = 4;
    body->flag = flag;
    body->mesh = mesh;
    std::copy(frame, frame + 12, body->frame);
    return s;
}

const point3 corners[4] = {{0, 1, 0}, {0, 0, 0}, {2, 0, 0.5}, {1.5, 1.2, 0}};
} // namespace

TEST(ChunkSurface, StraightSidesGiveTheBilinearQuad)
{
    sfcdata* s = chunk(corners, 0, 0, surface_fixtures::identity_frame);
    const typed_data* t = surface_fixtures::ref(s);
    // (0, 0) c1, (1, 0) c2, (1, 1) c3, (0, 1) c0.
    const double uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const point3 p = sfcdata_point(t, nullptr, nullptr, uv[i][0], uv[i][1]);
        EXPECT_NEAR(point3_distance(p, corners[i]), 0, 1e-14) << i;
    }
    for (double u : {0.2, 0.7})
        for (double v : {0.35, 0.9})
        {
            const point3 want = point3_add(
                point3_add(point3_scale((1 - u) * (1 - v), corners[1]),
                           point3_scale(u * (1 - v), corners[2])),
                point3_add(point3_scale(u * v, corners[3]), point3_scale((1 - u) * v, corners[0])));
            EXPECT_NEAR(point3_distance(sfcdata_point(t, nullptr, nullptr, u, v), want), 0, 1e-14);
        }
    sfcdata_free(s);
}

TEST(ChunkSurface, CurvedSideDerivativesAgreeWithDifferencesThroughTheFrame)
{
    sfcdata* s = chunk(corners, 0.4, 0, curve_surface_fixtures::skew_frame);
    const typed_data* t = surface_fixtures::ref(s);
    surface_differences::expect_derivs_match_differences(t, 0.3, 0.6, 1e-8, 1e-7);
    // The bowed edge (1, 2) is side 1 (v = 0): its midpoint rises by 0.4
    // above the straight side in the chunk's own z.
    double local[3];
    chunk_surface_point(local, static_cast<chunk_body*>(s->payload)->mesh, nullptr, nullptr, 0, 0.5, 0);
    EXPECT_NEAR(local[2], 0.25 + 0.4, 1e-12);
    sfcdata_free(s);
}

TEST(ChunkSurface, CrossBoundaryFlagsAndBadMeshesGiveNoPoint)
{
    for (int32_t flag : {1, 2})
    {
        sfcdata* s = chunk(corners, 0, flag, surface_fixtures::identity_frame);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(std::isinf(sfcdata_point(surface_fixtures::ref(s), nullptr, nullptr, 0.5, 0.5).x));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not available"), std::string::npos);
        sfcdata_free(s);
    }
    sfcdata* s = chunk(corners, 0, 0, surface_fixtures::identity_frame);
    static_cast<chunk_body*>(s->payload)->mesh->edge_curves[3].hi = 1; // (2, 3) lost
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isinf(sfcdata_point(surface_fixtures::ref(s), nullptr, nullptr, 0.5, 0.5).x));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a side has no curve"), std::string::npos);
    sfcdata_free(s);
}
