// One-face meshes over B-spline, sphere, extrusion and ruled surfaces: the
// corners and boundary curves on the surface, the records and the mesh
// record itself; and the sort of edge-curve records.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_hermite.h"
#include "curves/one_face_mesh.h"
#include "curves/typed_data.h"
#include "mesh/mesh_check.h"
#include "mesh/tri_mesh.h"
#include "support/counting_allocator.h"
#include "support/curve_surface_fixtures.h"
#include "support/wavy_bspline.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace cs = curve_surface_fixtures;

// Builds meshes of one face from a surface record and boundary lines drawn in its parameter plane,
// then checks them against direct evaluation of the surface. The boundary helper makes the sides,
// the mesh builder takes them with the surface, and expect_on_surface compares corners, normals
// and edge curves with the surface. The sides and the surface records stay with the test, which
// frees them itself, while each mesh is released through tri_mesh_destroy. Further tests compare
// corners with OCCT, try refused input and failing allocations, and sort edge records.
struct face_mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using face_mesh_ptr = std::unique_ptr<tri_mesh, face_mesh_deleter>;

struct surface_case
{
    std::string name;
    uint32_t code;
    const void* payload;
};

// Boundary lines through the corners (u, v) in the parameter plane; side 1
// carries a map (a shift along itself) so that its copy shows it moved.
std::vector<cedge*> boundary(const double (&uv)[4][2], int corners)
{
    std::vector<cedge*> sides;
    for (int k = 0; k < corners; ++k)
    {
        // The wrap closes the loop: with three corners, side 2 runs from corner 2 back to corner 0
        // and uv[3] is not used.
        const int n = (k + 1) % corners;
        const double a[3] = {uv[k][0], uv[k][1], 0}, b[3] = {uv[n][0], uv[n][1], 0};
        sides.push_back(cedge_line(a, b));
    }
    // Side 1 given half as long and stretched back by its map about corner 1.
    cedge* s = sides[1];
    // Corners 1 and 2 must differ, because the map below divides by |d|^2. For corners (1, 0.2)
    // and (1.2, 1), d is (0.2, 0.8), the stored end becomes (1.1, 0.6), and the map carries it
    // back to (1.2, 1).
    const double d[2] = {uv[2][0] - uv[1][0], uv[2][1] - uv[1][1]};
    s->p1[0] = uv[1][0] + 0.5 * d[0], s->p1[1] = uv[1][1] + 0.5 * d[1];
    const double len2 = d[0] * d[0] + d[1] * d[1];
    // x -> corner1 + P (x - corner1) with P = I + (d d^T) / |d|^2 (doubles along d).
    const double p00 = 1 + d[0] * d[0] / len2, p01 = d[0] * d[1] / len2, p11 = 1 + d[1] * d[1] / len2;
    // The linear part comes first and the translation last. P is symmetric, so row or column order
    // makes no difference to it; the translation is corner1 - P corner1, which keeps corner 1
    // fixed.
    const double m[12] = {p00, p01, 0, p01, p11, 0, 0, 0, 1, uv[1][0] - (p00 * uv[1][0] + p01 * uv[1][1]),
                          uv[1][1] - (p01 * uv[1][0] + p11 * uv[1][1]), 0};
    // The map has to outlive this function, so the side gets a heap copy of the local array.
    s->xform = static_cast<double*>(mem_dup(m, 12, sizeof(double)));
    return sides;
}

double distance(point3 a, const double* b)
{
    return std::hypot(a.x - b[0], a.y - b[1], a.z - b[2]);
}

// A failed ASSERT here leaves only this helper; the calling test goes on.
void expect_on_surface(const tri_mesh* m, const typed_data* surface, int corners)
{
    ASSERT_TRUE(tri_mesh_check(m, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "test"));
    for (int k = 0; k < corners; ++k)
    {
        const double* uv = m->sfcdata->vertex_uv[k];
        EXPECT_LT(distance(sfcdata_point(surface, nullptr, nullptr, uv[0], uv[1]), m->verts[k]), 1e-12) << k;
        EXPECT_NEAR(std::hypot(m->normals[k][0], m->normals[k][1], m->normals[k][2]), 1, 1e-12);
    }
    // A mesh built without curves has a null edge_curves, which must count as empty here.
    for (uint64_t r = 0; r < hvec_size(m->edge_curves); ++r)
    {
        const tri_mesh_edge_curve& e = m->edge_curves[r];
        const cedge* c = e.curve;
        // A record's curve runs from lo to hi whatever way its side was given. The quad's last
        // side goes from corner 3 to corner 0, yet its record is (0, 3), so its curve has to start
        // at vertex 0.
        EXPECT_LT(distance(cedge_start_point(c), m->verts[e.lo]), 1e-12) << r;
        EXPECT_LT(distance(cedge_end_point(c), m->verts[e.hi]), 1e-12) << r;
        for (int32_t s = 0; s <= c->last; ++s)
        {
            // A map left in xform would act on the point after the surface and move the curve off
            // it.
            EXPECT_EQ(c[s].xform, nullptr);
            // The curves refer to the mesh's own surface record instead of each holding a copy.
            EXPECT_EQ(c[s].sfcdata, m->sfcdata);
            EXPECT_EQ(c[s].sfcdata_shared, 1);
            EXPECT_EQ(c[s].comp, 1);
            for (int i = 0; i < 100; ++i)
            {
                const double t = i / 99.0;
                // This point must already include the pre_xform map: the surface evaluated at it
                // has to give the final point, and side 1 would miss without its map.
                const point3 uv = cedge_seg_point_pre_xform(&c[s], t);
                const point3 p = cedge_seg_point_final(&c[s], t);
                const double q[3] = {p.x, p.y, p.z};
                EXPECT_LT(distance(sfcdata_point(surface, nullptr, nullptr, uv.x, uv.y), q), 1e-12);
            }
        }
    }
}

TEST(OneFaceMesh, QuadAndTriangleFormsOverFourSurfaces)
{
    inversion_surfaces::bspline_record bspline;
    sfcdata* sphere = surface_fixtures::sphere(2);
    sfcdata* extrusion = cs::extrusion(cs::planar_spline(), 0, 0, cs::skew_frame);
    sfcdata* ruled = cs::ruled(cs::line({0, 0, 0}, {2, 0, 1}), cs::planar_spline(), 0);
    const surface_case cases[] = {
        {"bspline", SFC_BSPLINE, bspline.ref.payload},
        {"sphere", SFC_SPHERE, sphere->payload},
        {"extrusion", SFC_EXTRUSION, extrusion->payload},
        {"ruled", SFC_RULED, ruled->payload},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const typed_data surface{c.code, const_cast<void*>(c.payload)};
        double d[4];
        sfcdata_domain(c.code, c.payload, d);
        // Inside the domain, so that the corners differ from its corners.
        const double du = d[1] - d[0], dv = d[3] - d[2];
        // On a unit domain these are (0.1, 0.2), (0.8, 0.1), (0.9, 0.7) and (0.2, 0.9). The
        // triangle form uses the first three.
        const double uv[4][2] = {{d[0] + 0.1 * du, d[2] + 0.2 * dv},
                                 {d[0] + 0.8 * du, d[2] + 0.1 * dv},
                                 {d[0] + 0.9 * du, d[2] + 0.7 * dv},
                                 {d[0] + 0.2 * du, d[2] + 0.9 * dv}};
        for (int corners : {4, 3})
        {
            std::vector<cedge*> sides = boundary(uv, corners);
            // Points into the side itself, so the sides can be freed only after the map comparison
            // below.
            const double* side1_map = sides[1]->xform;
            face_mesh_ptr m(corners == 4 ? single_face_tmesh_new(c.code, c.payload, sides.data())
                                         : single_tri_tmesh_new(c.code, c.payload, sides.data()));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->numv, corners);
            EXPECT_EQ(m->numf, corners == 4 ? 2 : 1);
            EXPECT_EQ(m->kind, 3u);
            EXPECT_EQ(m->colors, nullptr);
            // The mesh holds its own copy of the payload, so destroying it leaves the caller's
            // surface usable for the next round.
            EXPECT_NE(m->sfcdata->payload, c.payload);
            EXPECT_EQ(m->sfcdata->version, 5);
            for (int k = 0; k < corners; ++k)
            {
                EXPECT_NEAR(m->sfcdata->vertex_uv[k][0], uv[k][0], 1e-15);
                EXPECT_NEAR(m->sfcdata->vertex_uv[k][1], uv[k][1], 1e-15);
            }
            expect_on_surface(m.get(), &surface, corners);
            // Records come sorted by lo, then hi, not in side order: sides 0, 3, 1, 2 for the quad
            // and 0, 2, 1 for the triangle. Side 1 is therefore at index 2 in both. The quad's
            // diagonal has no record.
            const std::vector<std::pair<int, int>> expected =
                corners == 4 ? std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 2}, {2, 3}}
                             : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}};
            ASSERT_EQ(hvec_size(m->edge_curves), expected.size());
            for (size_t r = 0; r < expected.size(); ++r)
            {
                EXPECT_EQ(m->edge_curves[r].lo, expected[r].first);
                EXPECT_EQ(m->edge_curves[r].hi, expected[r].second);
            }
            // Side 1 kept its map, now in front of the surface.
            const cedge* side1 = m->edge_curves[corners == 4 ? 2 : 2].curve;
            ASSERT_NE(side1->pre_xform, nullptr);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(side1->pre_xform[i], side1_map[i]);
            // A copy read back in the parameter plane runs between the
            // corners' (u, v), as the patch code walks a face's boundary.
            for (uint64_t r = 0; r < hvec_size(m->edge_curves); ++r)
            {
                const tri_mesh_edge_curve& e = m->edge_curves[r];
                // The conversion changes the curve it is given, so it works on a copy and the mesh
                // keeps its curves on the surface.
                cedge* plane = cedge_copy(e.curve);
                cedge_to_param_space(plane);
                const point3 a = cedge_start_point(plane), b = cedge_end_point(plane);
                EXPECT_NEAR(a.x, m->sfcdata->vertex_uv[e.lo][0], 1e-15);
                EXPECT_NEAR(a.y, m->sfcdata->vertex_uv[e.lo][1], 1e-15);
                EXPECT_NEAR(b.x, m->sfcdata->vertex_uv[e.hi][0], 1e-15);
                EXPECT_NEAR(b.y, m->sfcdata->vertex_uv[e.hi][1], 1e-15);
                cedge_free(plane);
            }
            for (cedge* s : sides)
                cedge_free(s);
        }
        // Without curves: the domain corners, in order, and no records.
        face_mesh_ptr bare(single_face_tmesh_new(c.code, c.payload, nullptr));
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->edge_curves, nullptr);
        const double corners[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
        for (int k = 0; k < 4; ++k)
        {
            // Exact equality holds because the domain bounds are expected to be taken over without
            // arithmetic.
            EXPECT_EQ(bare->sfcdata->vertex_uv[k][0], corners[k][0]);
            EXPECT_EQ(bare->sfcdata->vertex_uv[k][1], corners[k][1]);
        }
        expect_on_surface(bare.get(), &surface, 4);
    }
    // The payloads in cases point into these records, so they must last until the loop is done.
    sfcdata_free(sphere);
    sfcdata_free(extrusion);
    sfcdata_free(ruled);
}

// The corners of the B-spline mesh against OCCT's evaluation of the same
// surface at the same parameters.
TEST(OneFaceMesh, BsplineCornersAgreeWithOcct)
{
    inversion_surfaces::bspline_record bspline;
    const Handle(Geom_Surface) occt = bspline.occt();
    face_mesh_ptr m(single_face_tmesh_new(SFC_BSPLINE, bspline.ref.payload, nullptr));
    ASSERT_NE(m, nullptr);
    double worst = 0;
    for (int k = 0; k < 4; ++k)
    {
        const double* uv = m->sfcdata->vertex_uv[k];
        const gp_Pnt p = occt->Value(uv[0], uv[1]);
        worst = std::max(worst, std::hypot(p.X() - m->verts[k][0], p.Y() - m->verts[k][1], p.Z() - m->verts[k][2]));
        gp_Pnt q;
        gp_Vec du, dv;
        occt->D1(uv[0], uv[1], q, du, dv);
        // The order of the product fixes the sign: dv x du would give the opposite normal and fail
        // the comparison.
        const gp_Vec n = du.Crossed(dv).Normalized();
        EXPECT_NEAR(n.X(), m->normals[k][0], 1e-12);
        EXPECT_NEAR(n.Y(), m->normals[k][1], 1e-12);
        EXPECT_NEAR(n.Z(), m->normals[k][2], 1e-12);
    }
    EXPECT_LT(worst, 1e-12);
    std::printf("one-face B-spline corners: largest distance from OCCT %.3g\n", worst);
}

TEST(OneFaceMesh, RefusedInputAndNoMemory)
{
    sfcdata* sphere = surface_fixtures::sphere(1);
    // The payload is a valid one, so the refusal has to come from the code alone.
    for (uint32_t code : {5u, 21u, 40u})
        EXPECT_EQ(single_face_tmesh_new(code, sphere->payload, nullptr), nullptr) << code;
    EXPECT_EQ(single_face_tmesh_new(SFC_SPHERE, nullptr, nullptr), nullptr);
    // Unlike the quad form, which falls back to the domain corners, the triangle form needs its
    // curves.
    EXPECT_EQ(single_tri_tmesh_new(SFC_SPHERE, sphere->payload, nullptr), nullptr);

    const double uv[4][2] = {{0.1, 0.1}, {1, 0.2}, {1.2, 1}, {0.2, 0.9}};
    std::vector<cedge*> sides = boundary(uv, 4);
    // The argument to fail_after grows by one each round until a build succeeds, so each earlier
    // round ends in a failed build. The same sides serve every round, so a failed build must leave
    // them intact.
    for (int fail = 0;; ++fail)
    {
        tri_mesh* m;
        {
            // The sides were made before counting starts, so a live count of 0 after a failure
            // means the builder released everything it had allocated. The scope closes before a
            // finished mesh is destroyed.
            CountingAllocator counting;
            counting.fail_after(fail);
            m = single_face_tmesh_new(SFC_SPHERE, sphere->payload, sides.data());
            if (!m)
            {
                EXPECT_EQ(CountingAllocator::counts().live, 0) << fail;
            }
        }
        if (m)
        {
            tri_mesh_destroy(m, TM_FREE_ALL);
            break;
        }
    }
    for (cedge* s : sides)
        cedge_free(s);
    sfcdata_free(sphere);
}

TEST(OneFaceMesh, SortFixedEdges)
{
    // A fixed seed gives the same records on each run. The cast to int32_t comes before the
    // subtraction, so values run from -5 to 14: a remainder of 3 gives -2 instead of wrapping.
    std::mt19937 rng(7);
    std::vector<tri_mesh_edge_curve> records;
    for (int i = 0; i < 300; ++i)
        records.push_back({int32_t(rng() % 20) - 5, int32_t(rng() % 20) - 5, nullptr});
    sort_fixed_edges(records.data(), int64_t(records.size()));
    // Equal neighbours pass, since random pairs may repeat; only a step down in (lo, hi) fails.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_TRUE(records[i - 1].lo < records[i].lo ||
                    (records[i - 1].lo == records[i].lo && records[i - 1].hi <= records[i].hi));
    std::vector<tri_mesh_edge_curve> equal(40, tri_mesh_edge_curve{3, 4, nullptr});
    sort_fixed_edges(equal.data(), 40);
    EXPECT_EQ(equal.size(), 40u);
    // A null array must be left alone even when the count is not zero.
    sort_fixed_edges(nullptr, 5);
}
} // namespace
