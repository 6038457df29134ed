// Mesh boxes: flat meshes given thickness, empty meshes, bulging edge
// curves and instance copies.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/tri_mesh_bbox.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

std::array<double, 6> box_of(tri_mesh* m, int inflate, int instances, int curves, int32_t* result = nullptr)
{
    std::array<double, 6> b{};
    const int32_t r = tri_mesh_bbox(b.data(), m, inflate, instances, curves);
    if (result)
        *result = r;
    return b;
}

TEST(MeshBox, FlatAndPointMeshesWithInflation)
{
    mesh_ptr flat = make_mesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    EXPECT_EQ(box_of(flat.get(), 1, 0, 0), (std::array<double, 6>{0, 10, 0, 10, 0, 5}));
    EXPECT_EQ(flat->center[2], 2.5);
    EXPECT_EQ(box_of(flat.get(), 0, 0, 0)[5], 0);

    mesh_ptr point = make_mesh({{1, 2, 3}}, {});
    EXPECT_EQ(box_of(point.get(), 1, 0, 0), (std::array<double, 6>{1, 2.5, 2, 3.5, 3, 4.5}));
    mesh_ptr origin = make_mesh({{0, 0, 0}}, {});
    EXPECT_EQ(box_of(origin.get(), 1, 0, 0), (std::array<double, 6>{}));
    // A coordinate that is not finite has no extent.
    mesh_ptr far = make_mesh({{inf, 1, 0}, {0, 0, 2}, {NAN, 3, 1}}, {});
    EXPECT_EQ(box_of(far.get(), 0, 0, 0), (std::array<double, 6>{0, 0, 0, 3, 0, 2}));
}

TEST(MeshBox, EmptyMeshIsReportedWithoutNaN)
{
    mesh_ptr none = make_mesh({}, {});
    int32_t result = 0;
    const auto b = box_of(none.get(), 1, 1, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(b, (std::array<double, 6>{inf, -inf, inf, -inf, inf, -inf}));
    for (double c : none->center)
        EXPECT_EQ(c, 0);
    std::array<double, 6> null_box;
    null_box.fill(7);
    EXPECT_EQ(tri_mesh_bbox(null_box.data(), nullptr, 1, 1, 1), 1);
    EXPECT_EQ(null_box, (std::array<double, 6>{}));
}

// A rational quarter circle of radius r about c, turned by angle a about z,
// from v0 towards v1 of the mesh.
cedge* quarter_arc(double r, const double c[3], double a)
{
    auto arc = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    const double coeffs[12] = {-1, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 1};
    arc->type = SEG_RAT;
    arc->n = 3;
    arc->data = mem_dup(coeffs, 12, sizeof(double));
    arc->p0[0] = 1;
    arc->p1[1] = 1;
    const double m[12] = {r * std::cos(a), r * std::sin(a), 0, -r * std::sin(a), r * std::cos(a), 0, 0, 0, r,
                          c[0], c[1], c[2]};
    arc->xform = static_cast<double*>(mem_dup(m, 12, sizeof(double)));
    return arc;
}

// The box of 10,000 samples of every curve, through the map m when given.
void sample_box(const tri_mesh* mesh, const double* m, double lo[3], double hi[3])
{
    for (uint64_t i = 0; i < hvec_size(mesh->edge_curves); ++i)
    {
        const cedge* c = mesh->edge_curves[i].curve;
        for (int32_t s = 0; s <= c->last; ++s)
            for (int k = 0; k <= 10000; ++k)
            {
                point3 p = cedge_seg_point_final(&c[s], k / 10000.0);
                if (m)
                    p = {p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
                         p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]};
                const double q[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a)
                    lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
            }
    }
}

TEST(MeshBox, HoldsBulgingCurvesAndInstanceCopies)
{
    // A curve-only mesh (each triangle repeats its first corner) and a
    // triangle whose edges bulge, placed twice.
    const double c0[3] = {0, 0, 0}, c1[3] = {1, 1, 0.5};
    const double quarter = std::numbers::pi / 4;
    const double h = 0.5 * std::sqrt(2.0);
    mesh_ptr curve_only = make_mesh({{h, h, 0}, {-h, h, 0}}, {{0, 1, 0}});
    curve_only->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(1, sizeof(tri_mesh_edge_curve)));
    curve_only->edge_curves[0] = {0, 1, quarter_arc(1, c0, quarter)};

    mesh_ptr placed = make_mesh({{0, 0, 0}, {2, 0, 0}, {1, 2, 0}}, {{0, 1, 2}});
    placed->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(2, sizeof(tri_mesh_edge_curve)));
    placed->edge_curves[0] = {0, 1, quarter_arc(1.5, c1, -3 * quarter)};
    placed->edge_curves[1] = {1, 2, quarter_arc(0.7, c1, 2 * quarter)};
    placed->instances = static_cast<tri_mesh_instance*>(shvec_new(2, sizeof(tri_mesh_instance)));
    const tri_mesh_instance copies[2] = {{{0.8, 0.6, 0, -0.6, 0.8, 0, 0, 0.3, 1}, {5, 0, 1}, 0, 0, nullptr},
                                         {{2, 0, 0, 0, 1, 0, 0.5, 0, 1}, {-3, 4, 0}, 0, 0, nullptr}};
    std::copy(copies, copies + 2, placed->instances);

    for (tri_mesh* mesh : {curve_only.get(), placed.get()})
    {
        const auto b = box_of(mesh, 0, 1, 1);
        double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
        const uint64_t n = mesh->instances ? shvec_size(mesh->instances) : 0;
        for (uint64_t i = 0; i < std::max<uint64_t>(n, 1); ++i)
        {
            double m[12];
            if (n > 0)
            {
                std::copy(mesh->instances[i].m, mesh->instances[i].m + 9, m);
                std::copy(mesh->instances[i].t, mesh->instances[i].t + 3, m + 9);
            }
            sample_box(mesh, n > 0 ? m : nullptr, lo, hi);
            for (int32_t v = 0; v < mesh->numv; ++v)
            {
                const double* p = mesh->verts[v];
                for (int a = 0; a < 3; ++a)
                {
                    const double q = n > 0 ? p[0] * m[a] + p[1] * m[3 + a] + p[2] * m[6 + a] + m[9 + a] : p[a];
                    lo[a] = std::min(lo[a], q), hi[a] = std::max(hi[a], q);
                }
            }
        }
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_LE(b[2 * a], lo[a] + 1e-15) << a;
            EXPECT_GE(b[2 * a + 1], hi[a] - 1e-15) << a;
            EXPECT_NEAR(b[2 * a], lo[a], 1e-9) << a;
            EXPECT_NEAR(b[2 * a + 1], hi[a], 1e-9) << a;
        }
    }
    // The curve-only arc reaches y = 1 halfway, above both of its ends.
    EXPECT_NEAR(box_of(curve_only.get(), 0, 0, 1)[3], 1, 1e-12);
    EXPECT_NEAR(box_of(curve_only.get(), 0, 0, 0)[3], h, 1e-15);

    // The instance option is on only for 1; the mesh's own box otherwise.
    EXPECT_EQ(box_of(placed.get(), 0, 2, 0), box_of(placed.get(), 0, 0, 0));
    EXPECT_NE(box_of(placed.get(), 0, 1, 0), box_of(placed.get(), 0, 0, 0));
    std::array<double, 6> full;
    tri_mesh_bbox_full(full.data(), placed.get());
    EXPECT_EQ(full, box_of(placed.get(), 1, 1, 1));
}
} // namespace
