// Implicit-polynomial patch surfaces between a sphere and neighbouring
// one-face meshes: derivatives against central differences, the two rails'
// ends of the blend, the choice of the neighbour; the box of curves.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/circle_arcs.h"
#include "curves/one_face_mesh.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "numerics/poly3d.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/height_face.h"
#include "support/infinity.h"
#include "support/surface_differences.h"
#include "surfaces/implicit_poly_patch.h"
#include "surfaces/point_inversion.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace implicit_poly_patch_test
{
namespace cs = curve_surface_fixtures;

constexpr double radius = 2;

struct sfcdata_deleter
{
    void operator()(sfcdata* s) const { sfcdata_free(s); }
};
using sfcdata_ptr = std::unique_ptr<sfcdata, sfcdata_deleter>;
struct cedge_deleter
{
    void operator()(cedge* c) const { cedge_free(c); }
};
using cedge_ptr = std::unique_ptr<cedge, cedge_deleter>;

// F = x^2 + y^2 + z^2 - r^2.
double*** sphere_poly()
{
    double*** f = poly3d_new(2);
    f[0][0][0] = 1;                // x^2
    f[0][2][0] = 1;                // y^2
    f[2][0][0] = 1;                // z^2
    f[0][0][2] = -radius * radius; // 1
    return f;
}

// The wall y = y0 + 0.15 x^2 + 0.1 z^2 over x in [-0.25, 1.75], z in
// [-0.3, 1.3], as the height field of its unit square, trimmed to the
// parameter square [u0, u1] x [v0, v1].
tri_mesh* wall(double y0, double u0 = 0, double u1 = 1, double v0 = 0, double v1 = 1)
{
    // Local (u, v, h) maps to (2u - 0.25, y0 + h, 1.6v - 0.3); in the local
    // coordinates h = 0.15 (2u - 0.25)^2 + 0.1 (1.6v - 0.3)^2.
    const double frame[12] = {2, 0, 0, 0, 0, 1.6, 0, 1, 0, -0.25, y0, -0.3};
    const double a = 0.15, b = 0.1;
    double* h = surface_fixtures::bipoly_of(
        2, 2, {4 * a, -a, a * 0.0625 + b * 0.09, 0, 0, -b * 0.96, 0, 0, b * 2.56});
    return height_face_fixture::height_face(h, frame, u0, u1, v0, v1);
}

double wall_y(double y0, double x, double z)
{
    return y0 + 0.15 * x * x + 0.1 * z * z;
}

// Spine along x, rail 1 on the sphere's equator, rail 2 a line above it,
// and the given neighbours.
sfcdata_ptr patch(std::vector<tri_mesh*> neighbours, const double* frame = cs::identity_frame)
{
    sfcdata_ptr s(sfcdata_new(SFC_IMPLICIT_POLY_PATCH));
    auto* b = static_cast<implicit_poly_patch_body*>(s->payload);
    b->poly = sphere_poly();
    const double spine[3][4] = {{0, 0, 0.5, 0.3}, {0, 0.1, -0.05, 0}, {0.05, 0, 0, 0}};
    b->spine = cs::cubic(spine);
    const double C[3] = {0, 0, 0}, P1[3] = {radius * std::cos(0.9), radius * std::sin(0.9), 0},
                 P2[3] = {radius * std::cos(1.7), radius * std::sin(1.7), 0};
    b->rail1 = circle_arc_about_centre(1, C, P1, P2);
    for (int i = 0; i <= b->rail1->last; ++i)
    {
        sfcdata* ball = sfcdata_new(3);
        auto* ball_body = static_cast<double*>(ball->payload);
        ball_body[0] = radius, ball_body[1] = ball_body[2] = ball_body[3] = 0;
        b->rail1[i].sfcdata = ball;
    }
    b->rail2 = cs::line({1.4, 2.4, 1.0}, {-0.5, 2.4, 1.0});
    std::copy(frame, frame + 12, b->frame);
    const auto n = neighbours.size();
    b->meshes = static_cast<tri_mesh**>(hvec_new(n, sizeof(tri_mesh*)));
    b->searches = static_cast<mesh_search**>(lib_calloc(n ? n : 1, sizeof(mesh_search*)));
    for (size_t i = 0; i < n; ++i)
    {
        b->meshes[i] = neighbours[i];
        b->searches[i] = mesh_search_new(3, reinterpret_cast<const typed_data*>(neighbours[i]->sfcdata), 0);
    }
    return s;
}

point3 eval(const sfcdata* s, double* d1, double* d2, double u, double v)
{
    return sfcdata_point(reinterpret_cast<const typed_data*>(s), d1, d2, u, v);
}

TEST(ImplicitPolyPatch, DerivativesAgreeWithCentralDifferences)
{
    for (const double* frame : {cs::identity_frame, cs::skew_frame})
    {
        sfcdata_ptr s = patch({wall(3.0)}, frame);
        for (const auto& [u, v] : {std::pair{0.2, 0.3}, {0.5, 0.7}, {0.8, 0.1}, {0.45, 1.0}})
        {
            SCOPED_TRACE(testing::Message() << "u=" << u << " v=" << v);
            double d1[6], d2[9];
            const point3 p = eval(s.get(), d1, d2, u, v);
            ASSERT_TRUE(std::isfinite(p.x));
            double d1only[6];
            const point3 q = eval(s.get(), d1only, nullptr, u, v);
            EXPECT_EQ(p.x, q.x);
            const point3 r = eval(s.get(), nullptr, nullptr, u, v);
            EXPECT_EQ(p.y, r.y);
            surface_differences::expect_derivs_match_differences(reinterpret_cast<const typed_data*>(s.get()),
                                                                 u, v, 1e-7, 1e-7);
        }
    }
}

    TEST(ImplicitPolyPatch, StartsOnTheImplicitSurfaceAndEndsOnTheNeighbour)
    {
        sfcdata_ptr s = patch({wall(3.0)});
        for (double u : {0.0, 0.4, 1.0})
        {
            const point3 a = eval(s.get(), nullptr, nullptr, u, 0);
            EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), radius, 1e-12) << u;
            const point3 b = eval(s.get(), nullptr, nullptr, u, 1);
            EXPECT_NEAR(b.y, wall_y(3.0, b.x, b.z), 1e-9) << u;
            EXPECT_NEAR(b.z, 1.0, 1e-12) << u; // the line runs level from rail 2
        }
    }

    TEST(ImplicitPolyPatch, WithoutAcceptedNeighbourThePointIsInfinite)
    {
        double d1[6] = {7, 7, 7, 7, 7, 7};
        sfcdata_ptr none = patch({});
        EXPECT_EQ(eval(none.get(), d1, nullptr, 0.5, 0.5).x, inf);
        EXPECT_EQ(d1[0], 7);
        // A neighbour whose face covers only a corner far from every hit.
        sfcdata_ptr trimmed = patch({wall(3.0, 0, 0.05, 0, 0.05)});
        EXPECT_EQ(eval(trimmed.get(), nullptr, nullptr, 0.5, 0.5).x, inf);
    }

    TEST(ImplicitPolyPatch, ANeighbourWithTheHitInsideItsFaceWinsOverANearerOne)
    {
        // The nearer wall is trimmed away from the hits, the farther one not.
        sfcdata_ptr s = patch({wall(2.8, 0, 0.05, 0, 0.05), wall(3.2)});
        const point3 b = eval(s.get(), nullptr, nullptr, 0.5, 1);
        EXPECT_NEAR(b.y, wall_y(3.2, b.x, b.z), 1e-9);
        // Untrimmed, the nearer wall is taken.
        sfcdata_ptr both = patch({wall(3.2), wall(2.8)});
        const point3 c = eval(both.get(), nullptr, nullptr, 0.5, 1);
        EXPECT_NEAR(c.y, wall_y(2.8, c.x, c.z), 1e-9);
    }

    TEST(ImplicitPolyPatch, AHitJustOutsideEveryFaceTakesTheNeighbourWhoseLoopIsWithinOnePercent)
    {
        sfcdata_ptr whole = patch({wall(3.0)});
        const point3 S = eval(whole.get(), nullptr, nullptr, 0.5, 1);
        const double u_hit = (S.x + 0.25) / 2;
        // Faces ending short of the hit by 0.5 % and by 10 % of their width.
        sfcdata_ptr near = patch({wall(3.0, 0, u_hit * 0.995)});
        const point3 b = eval(near.get(), nullptr, nullptr, 0.5, 1);
        EXPECT_NEAR(b.x, S.x, 1e-12);
        EXPECT_NEAR(b.y, S.y, 1e-12);
        sfcdata_ptr far = patch({wall(3.0, 0, u_hit * 0.9)});
        EXPECT_EQ(eval(far.get(), nullptr, nullptr, 0.5, 1).x, inf);
    }

    TEST(ImplicitPolyPatch, CopiesEvaluateAlike)
    {
        sfcdata_ptr s = patch({wall(3.0)});
        sfcdata_ptr copy(sfcdata_copy(s.get()));
        ASSERT_TRUE(copy);
        const point3 a = eval(s.get(), nullptr, nullptr, 0.3, 0.6),
                     b = eval(copy.get(), nullptr, nullptr, 0.3, 0.6);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }

    TEST(CedgesBbox, EmptyAndOneCurve)
    {
        double box[6];
        cedges_bbox(box, nullptr, 0);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(box[2 * k], inf);
            EXPECT_EQ(box[2 * k + 1], -inf);
        }
        const double C[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {-1, 1e-9, 0};
        cedge_ptr arc(circle_arc_about_centre(1, C, P1, P2));
        const cedge* one[1] = {arc.get()};
        cedges_bbox(box, one, 1);
        EXPECT_NEAR(box[0], -1, 1e-9);
        EXPECT_NEAR(box[1], 1, 1e-9);
        EXPECT_NEAR(box[3], 1, 1e-9); // the top of the arc, between samples
        EXPECT_NEAR(box[2], 0, 1e-9);
    }

} // namespace implicit_poly_patch_test
