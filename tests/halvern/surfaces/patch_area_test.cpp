// The area of a one-quad patch: exact areas in the plane, orientation of
// the stored curves, the guards, and areas against OCCT's surface
// properties of faces over the same parameter rectangles.
#include "runtime/diag.h"
#include "support/inversion_surfaces.h"
#include "surfaces/patch_area.h"
#include "surfaces/surface_domain.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace surface_fixtures;

namespace
{
// A one-quad mesh over the quad (0, 1, 2, 3) rotated by `turn`, its edge
// curves the lines between the parameter points uv[vertex], each stored
// from the lower to the higher vertex; `bulge` replaces the curve of
// edge (2, 3) by a cubic bowing out by that much.
struct quad_mesh
{
    tri_mesh mesh{};
    quad_mesh(const typed_data* surface, const double uv[4][2], int turn = 0, int edges = 4, double bulge = 0)
    {
        const int pairs[5][2] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}, {1, 3}};
        mesh.edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(uint64_t(edges), sizeof(tri_mesh_edge_curve)));
        for (int e = 0; e < edges; ++e)
        {
            const int a = pairs[e][0], b = pairs[e][1];
            cedge* c = curve_surface_fixtures::line({uv[a][0], uv[a][1], 0}, {uv[b][0], uv[b][1], 0});
            if (a == 2 && b == 3 && bulge != 0)
            {
                cedge_free(c);
                // x = x2 + bulge * 4 t (1 - t), y from y2 to y3.
                const double cc[3][4] = {{0, -4 * bulge, 4 * bulge, uv[2][0]},
                                         {0, 0, uv[3][1] - uv[2][1], uv[2][1]},
                                         {0, 0, 0, 0}};
                c = curve_surface_fixtures::cubic(cc);
            }
            mesh.edge_curves[e] = {a, b, c};
        }
        mesh.quads = static_cast<int32_t(*)[4]>(hvec_new(1, sizeof(int32_t[4])));
        for (int i = 0; i < 4; ++i)
            mesh.quads[0][i] = (i + turn) % 4;
        mesh.sfcdata = reinterpret_cast<sfcdata*>(const_cast<typed_data*>(surface));
    }
    ~quad_mesh()
    {
        for (uint64_t e = 0; e < hvec_size(mesh.edge_curves); ++e)
            cedge_free(mesh.edge_curves[e].curve);
        hvec_free(mesh.edge_curves);
        hvec_free(mesh.quads);
    }
};

// The parameter points of V0..V3 for the rectangle [u0, u1] x [v0, v1]:
// the quad runs V1 (u0, v0), V2 (u1, v0), V3 (u1, v1), V0 (u0, v1).
void rectangle(double uv[4][2], double u0, double u1, double v0, double v1)
{
    const double r[4][2] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    std::copy(&r[0][0], &r[0][0] + 8, &uv[0][0]);
}

sfcdata* plane()
{
    return coeff_patch({bipoly_of(1, 1, {1, 0, 0, 0}), bipoly_of(1, 1, {0, 0, 0, 1}), bipoly_of(1, 1, {0, 0, 0, 0})});
}
} // namespace

TEST(PatchArea, PlaneRegionsWhateverTheQuadsStartAndTheGuards)
{
    sfcdata* s = plane();
    double uv[4][2];
    rectangle(uv, 0, 1, 0, 1);
    for (int turn = 0; turn < 4; ++turn)
    {
        quad_mesh m(ref(s), uv, turn);
        EXPECT_NEAR(tri_mesh_quad_surface_area(&m.mesh), 1, 1e-13) << turn;
    }
    // A boundary bowing out by 0.3 over a unit edge adds 2/3 * 0.3 * 1.
    rectangle(uv, 0, 2, 0, 1);
    quad_mesh bowed(ref(s), uv, 1, 4, 0.3);
    EXPECT_NEAR(tri_mesh_quad_surface_area(&bowed.mesh), 2 + 0.2, 1e-12);

    for (int edges : {3, 5})
    {
        quad_mesh m(ref(s), uv, 0, edges);
        EXPECT_EQ(tri_mesh_quad_surface_area(&m.mesh), 0) << edges;
    }
    // Four curves of which one is not an edge of the quad: refused.
    quad_mesh wrong(ref(s), uv);
    wrong.mesh.edge_curves[1].lo = 1;
    wrong.mesh.edge_curves[1].hi = 3;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tri_mesh_quad_surface_area(&wrong.mesh), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no curve for edge"), std::string::npos);
    sfcdata_free(s);
}

TEST(PatchArea, ProgressLinesOnlyAtANonZeroLogLevel)
{
    sfcdata* s = plane();
    double uv[4][2];
    rectangle(uv, 0, 1, 0, 1);
    quad_mesh m(ref(s), uv);
    const int32_t level = log_level;
    for (int32_t l : {0, 1})
    {
        set_log_level(l);
        testing::internal::CaptureStderr();
        tri_mesh_quad_surface_area(&m.mesh);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("nsub_outer=2: accurate_double_integral err = ") != std::string::npos, l != 0) << out;
    }
    set_log_level(level);
    sfcdata_free(s);
}

TEST(PatchArea, AgreesWithOcctFaceAreas)
{
    for (const auto& c : inversion_surfaces::cases())
    {
        double d[4];
        sfcdata_domain(c.ours->code_word, c.ours->payload, d);
        // An inner rectangle of the domain, within one knot span of the
        // B-spline records: equal panels across a knot, where the area
        // element is less smooth, converge far more slowly.
        const uint32_t code = c.ours->code_word & 0xffff;
        const bool spans = code == 10 || code == 23;
        const double u0 = d[0] + (spans ? 0.32 : 0.15) * (d[1] - d[0]), u1 = d[0] + (spans ? 0.68 : 0.8) * (d[1] - d[0]);
        const double v0 = d[2] + (spans ? 0.05 : 0.1) * (d[3] - d[2]), v1 = d[2] + (spans ? 0.45 : 0.7) * (d[3] - d[2]);
        double uv[4][2];
        rectangle(uv, u0, u1, v0, v1);
        quad_mesh m(c.ours, uv);
        const double ours = tri_mesh_quad_surface_area(&m.mesh);
        // The OCCT surfaces share the parameters of ours except the
        // extrusion, whose u is the curve's arc length.
        if (c.name == "extrusion")
            continue;
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(c.theirs, u0, u1, v0, v1, 1e-9);
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props, 1e-12);
        // OCCT's integration of the offset is the coarser one (against a
        // fine knot-aligned product rule ours is the closer by far).
        EXPECT_NEAR(ours, props.Mass(), (code == 23 ? 1e-9 : 1e-10) * props.Mass()) << c.name;
    }
}
