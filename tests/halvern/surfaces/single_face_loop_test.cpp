// The boundary of single-face meshes: the face loop of a quad and of a
// curved-edge chain running against its faces, the loop as one closed curve
// of the parameter plane, and the distance of a point from it.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/one_face_mesh.h"
#include "curves/point_in_curve.h"
#include "curves/typed_data.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/height_face.h"
#include "surfaces/single_face_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace single_face_loop_test
{
namespace cs = curve_surface_fixtures;

struct mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using mesh_ptr = std::unique_ptr<tri_mesh, mesh_deleter>;
struct cedge_deleter
{
    void operator()(cedge* c) const { cedge_free(c); }
};
using cedge_ptr = std::unique_ptr<cedge, cedge_deleter>;
struct shvec_deleter
{
    void operator()(void* p) const { shvec_free(p); }
};

// The one-face mesh of the tilted plane z = 0.5 x over [u0, u1] x [v0, v1].
tri_mesh* face(double u0, double u1, double v0, double v1)
{
    return height_face_fixture::height_face(surface_fixtures::bipoly_of(1, 0, {0.5, 0}), cs::identity_frame,
                                            u0, u1, v0, v1);
}

std::vector<int32_t> face_loop(const tri_mesh* m)
{
    std::unique_ptr<int32_t, shvec_deleter> loop(get_face_from_single_face_tmesh(m));
    return loop ? std::vector<int32_t>(loop.get(), loop.get() + shvec_size(loop.get()))
                : std::vector<int32_t>{};
}

TEST(SingleFaceLoop, LoopOfTriangleQuadAndCurvedEdgeChain)
{
    mesh_ptr quad(face(0, 1, 0, 1));
    EXPECT_EQ(face_loop(quad.get()), (std::vector<int32_t>{0, 1, 2, 3}));

    // A pentagon fanned from vertex 0, its boundary edges curved: the chain
    // runs against the faces and the loop comes back in face order.
    mesh_ptr pent(tri_mesh_new(5, 3));
    const int32_t faces[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    std::copy(&faces[0][0], &faces[0][0] + 9, &pent->faces[0][0]);
    auto* curves = static_cast<tri_mesh_edge_curve*>(hvec_new(5, sizeof(tri_mesh_edge_curve)));
    const int32_t keys[5][2] = {{0, 1}, {0, 4}, {1, 2}, {2, 3}, {3, 4}};
    for (int i = 0; i < 5; ++i)
    {
        const double p[3] = {double(keys[i][0]), 0, 0}, q[3] = {double(keys[i][1]), 0, 0};
        curves[i] = {keys[i][0], keys[i][1], cedge_line(p, q)};
    }
    pent->edge_curves = curves;
    ASSERT_EQ(tri_mesh_build_edges(pent.get(), 0), 0);
    EXPECT_EQ(face_loop(pent.get()), (std::vector<int32_t>{1, 2, 3, 4, 0}));

    mesh_ptr two(tri_mesh_new(2, 0));
    EXPECT_TRUE(face_loop(two.get()).empty());
}

TEST(SingleFaceLoop, ParameterLoopInsideTestAndDistance)
{
    mesh_ptr m(face(0.2, 0.6, 0.1, 0.5));
    cedge_ptr loop(single_face_param_loop(m.get()));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->last, 3);
    EXPECT_EQ(point_in_closed_planar_curve(loop.get(), 0.4, 0.3), 1);
    EXPECT_EQ(point_in_closed_planar_curve(loop.get(), 0.7, 0.3), 0);
    EXPECT_EQ(point_in_closed_planar_curve(loop.get(), 0.6, 0.3), 1); // on the boundary

    cedge_point_rec near{};
    EXPECT_NEAR(distance_of_point_from_closed_planar_curve(loop.get(), &near, 0.4, 0.15), 0.05, 1e-12);
    EXPECT_NEAR(near.p[1], 0.1, 1e-12);
    EXPECT_NEAR(distance_of_point_from_closed_planar_curve(loop.get(), nullptr, 0.9, 0.3), 0.3, 1e-12);

    loop.get()[2].planar = 0;
    EXPECT_EQ(distance_of_point_from_closed_planar_curve(loop.get(), nullptr, 0.9, 0.3), 0);
}
} // namespace single_face_loop_test
