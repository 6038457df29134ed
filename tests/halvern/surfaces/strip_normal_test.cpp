// Normals of the surfaces that carry surface strips, and the circular-arc
// spine built from two strips.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/circle_arcs.h"
#include "curves/planar_curve_on_surface.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/segment_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/arc_spine.h"
#include "surfaces/boundary_point.h"
#include "surfaces/point_inversion.h"
#include "surfaces/projected_curve_point.h"
#include "surfaces/strip_normal.h"
#include "surfaces/surface_normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using segment_fixtures::at;
using segment_fixtures::segment;

namespace
{
// An implicit surface record of the code over the given body numbers.
sfcdata* implicit(uint16_t code, std::vector<double> numbers)
{
    sfcdata* s = sfcdata_new(code);
    std::memcpy(s->payload, numbers.data(), numbers.size() * sizeof(double));
    return s;
}

void set_exponent(sfcdata* s, int slot, int32_t n)
{
    std::memcpy(static_cast<double*>(s->payload) + slot, &n, sizeof n);
}

point3 normal_at(const cedge& seg, point3 p)
{
    cedge_point_rec r = at(seg, 0.5, 1);
    r.p[0] = p.x, r.p[1] = p.y, r.p[2] = p.z;
    double n[3];
    surface_strip_normal(n, &seg, r);
    return {n[0], n[1], n[2]};
}
} // namespace

TEST(SurfaceStripNormal, ClosedFormsOfTheImplicitSurfaces)
{
    const double s2 = std::sqrt(0.5);
    sfcdata* sellipsoid = implicit(8, {1, 2, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    set_exponent(sellipsoid, 3, 3);
    struct
    {
        std::string name;
        sfcdata* s;
        point3 p, n;
    } cases[] = {
        {"plane", implicit(2, {0, 0, 2, 0}), {5, -3, 1}, {0, 0, 1}},
        {"sphere", implicit(3, {2, 1, 0, 0}), {1, 0, 3}, {0, 0, 1}},
        {"cylinder", implicit(4, {1, 0, 0, 0, 0, 0, 5}), {0, -2, 4}, {0, -1, 0}},
        {"cone", implicit(5, {1, 0, 0, 1, 0, 0, 0}), {1, 0, 0}, {s2, 0, s2}},
        {"quadric x^2 + y^2 - 1", implicit(6, {1, 0, 0, 1, 0, 0, 0, 0, 0, -1}), {0, 2, 0}, {0, 1, 0}},
        // N = 3: the normal keeps the sign of the negative local coordinate.
        {"superellipsoid", sellipsoid, {-0.5, 0, 0}, {-1, 0, 0}},
        {"no surface (code 12)", sfcdata_new(12), {1, 2, 3}, {0, 0, 1}},
    };
    for (auto& c : cases)
    {
        cedge seg = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
        seg.sfcdata = c.s;
        const point3 n = normal_at(seg, c.p);
        EXPECT_NEAR(n.x, c.n.x, 1e-15) << c.name;
        EXPECT_NEAR(n.y, c.n.y, 1e-15) << c.name;
        EXPECT_NEAR(n.z, c.n.z, 1e-15) << c.name;
        sfcdata_free(c.s);
    }
}

TEST(SurfaceStripNormal, ParametricCarriersAndMissingSurfaces)
{
    // A curve in the (u, v) plane of the curved patch: the patch's normal
    // at its (u, v), turned by the segment's map.
    sfcdata* patch = surface_fixtures::coeff_patch(surface_fixtures::cubic_arrays());
    cedge seg = segment(SEG_LIN, {0.2, 0.1, 0}, {0.6, 0.5, 0});
    seg.comp = 1;
    seg.sfcdata = patch;
    double want[3];
    sfcdata_eval(surface_fixtures::ref(patch), want, nullptr, 0.4, 0.3);
    const point3 n = normal_at(seg, {0, 0, 0});
    EXPECT_NEAR(n.x, want[0], 1e-15);
    EXPECT_NEAR(n.z, want[2], 1e-15);
    double swap[12] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    seg.xform = swap;
    const point3 m = normal_at(seg, {0, 0, 0});
    EXPECT_NEAR(m.x, want[1], 1e-15);
    EXPECT_NEAR(m.y, want[0], 1e-15);

    const int32_t level = log_level;
    struct
    {
        std::string name;
        int log;
        std::string message;
    } quiet_or_not[] = {{"quiet", 0, ""}, {"told", 1, "surface_strip_normal(): no sfcdata\n"}};
    for (const auto& q : quiet_or_not)
    {
        set_log_level(q.log);
        cedge bare = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
        testing::internal::CaptureStderr();
        const point3 z = normal_at(bare, {0, 0, 0});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), q.message) << q.name;
        EXPECT_EQ(point3_norm(z), 0) << q.name;
    }
    set_log_level(0);

    // An INTERSECTION with comp 0 says so whatever the log level; a list
    // that is neither two nor three long, and a segment without surface
    // data under a head that has some, give the zero vector.
    cedge cut = segment(SEG_INTERSECTION, {0, 0, 0}, {1, 0, 0});
    auto list = static_cast<typed_data**>(shvec_new(4, sizeof(typed_data*)));
    for (int i = 0; i < 4; ++i)
        list[i] = const_cast<typed_data*>(surface_fixtures::ref(patch));
    cut.sfcdata = list;
    for (int comp : {0, 1})
    {
        cut.comp = uint8_t(comp);
        testing::internal::CaptureStderr();
        EXPECT_EQ(point3_norm(normal_at(cut, {0, 0, 0})), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("set comp field of e[0] to 1 or 2"),
                  std::string::npos);
    }
    shvec_free(list);
    segment_fixtures::bare_second_segment bare(patch);
    double z[3] = {7, 7, 7};
    surface_strip_normal(z, bare.two, bare.pos);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[2], 0);
    set_log_level(level);
    sfcdata_free(patch);
}

TEST(ArcSpine, QuarterCircleAboutTheAxisOfTheEndPlanes)
{
    // Two concentric quarter circles (radii 2 and 3) on the floor: the end
    // planes y = 0 and x = 0 meet in the z axis, and the spine runs from the
    // start of strip 0 a quarter turn about it.
    curve_surface_fixtures::fillet_gap gap;
    const double a2[2] = {2, 0}, b2[2] = {0, 2}, a3[2] = {3, 0}, b3[2] = {0, 3};
    cedge* ss0 = curve_surface_fixtures::on_surface(circle_arc_cedge(a2, b2), gap.floor);
    cedge* ss1 = curve_surface_fixtures::on_surface(circle_arc_cedge(a3, b3), gap.floor);
    cedge* spine = circular_arc_spine_for_lofted_surface(ss0, ss1);
    ASSERT_NE(spine, nullptr);
    const point3 s = cedge_start_point(spine), e = cedge_end_point(spine);
    EXPECT_NEAR(s.x, 2, 1e-12);
    EXPECT_NEAR(s.y, 0, 1e-12);
    EXPECT_NEAR(e.x, 0, 1e-12);
    EXPECT_NEAR(e.y, 2, 1e-12);
    const cedge_point_rec mid = patch_boundary_midpoint(spine);
    EXPECT_NEAR(mid.p[0], std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(mid.p[1], std::sqrt(2.0), 1e-10);
    cedge_free(spine);

    // Run the other way, the strips turn clockwise and so does the spine,
    // still from the start of strip 0.
    cedge_reverse(ss0);
    cedge_reverse(ss1);
    spine = circular_arc_spine_for_lofted_surface(ss0, ss1);
    ASSERT_NE(spine, nullptr);
    const point3 s2 = cedge_start_point(spine), e2 = cedge_end_point(spine);
    EXPECT_NEAR(s2.x, 0, 1e-12);
    EXPECT_NEAR(s2.y, 2, 1e-12);
    EXPECT_NEAR(e2.x, 2, 1e-12);
    EXPECT_NEAR(e2.y, 0, 1e-12);
    EXPECT_NEAR(patch_boundary_midpoint(spine).p[0], std::sqrt(2.0), 1e-10);
    cedge_free(spine);
    cedge_free(ss0);
    cedge_free(ss1);

    // Straight strips along y: the end planes are parallel.
    cedge* f0 = gap.strip0();
    cedge* f1 = gap.strip1();
    testing::internal::CaptureStderr();
    EXPECT_EQ(circular_arc_spine_for_lofted_surface(f0, f1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "circular_arc_spine_for_lofted_surface(): can't compute z axis of spine coord system\n");
    cedge_free(f0);
    cedge_free(f1);
}

namespace
{
void plane_curve_point(double* out, double t, void*)
{
    out[0] = t, out[1] = 0.5, out[2] = 0;
}

bool plane_curve_uv(double uv[2], double t, const planar_curve_on_surface_data*)
{
    uv[0] = 0.2 + 0.5 * t, uv[1] = 0.3;
    return true;
}
} // namespace

TEST(SurfaceStripNormal, PlaneCurveOnASurfaceThroughItsInstalledCallbacks)
{
    // A FUNCTION segment of the plane-curve family: its (u, v) come from the
    // trimming code's callback, its surface from the mesh in its data.
    sfcdata* patch = surface_fixtures::coeff_patch(surface_fixtures::cubic_arrays());
    tri_mesh mesh{};
    mesh.sfcdata = patch;
    planar_curve_on_surface_data data{};
    data.mesh = &mesh;
    void* slots[6] = {reinterpret_cast<void*>(plane_curve_point), nullptr, nullptr, nullptr, nullptr, &data};
    cedge seg = segment(SEG_FUNCTION, {0, 0.5, 0}, {1, 0.5, 0}, slots, 1);
    double n[3] = {7, 7, 7}, want[3];
    sfcdata_eval(surface_fixtures::ref(patch), want, nullptr, 0.2 + 0.5 * 0.4, 0.3);

    // Until the trimming code installs them, the segment is no such curve.
    surface_strip_normal(n, &seg, at(seg, 0.4, 1));
    EXPECT_EQ(point3_norm({n[0], n[1], n[2]}), 0);
    set_planar_curve_on_surface_fn(plane_curve_point);
    set_planar_curve_on_surface_uv_fn(plane_curve_uv);
    surface_strip_normal(n, &seg, at(seg, 0.4, 1));
    set_planar_curve_on_surface_fn(nullptr);
    set_planar_curve_on_surface_uv_fn(nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(n[k], want[k], 1e-15) << k;
    sfcdata_free(patch);
}

TEST(SurfaceStripNormal, ProjectedCurveThroughPointInversion)
{
    // A line above the unit sphere projected onto it: the normal at the
    // foot of the line's point is that point's direction from the centre.
    sfcdata* ball = surface_fixtures::sphere(1);
    tri_mesh mesh{};
    mesh.sfcdata = ball;
    projected_curve_data data{};
    data.curve = curve_surface_fixtures::line({2, 0, 0.5}, {0, 2, 0.5});
    data.mesh = &mesh;
    data.search = mesh_search_new(4, surface_fixtures::ref(ball), 0);
    void* slots[6] = {reinterpret_cast<void*>(plane_curve_point), nullptr, nullptr, nullptr, nullptr, &data};
    cedge seg = segment(SEG_FUNCTION, {0, 0, 0}, {1, 0, 0}, slots, 1);

    double n[3] = {7, 7, 7};
    surface_strip_normal(n, &seg, at(seg, 0.4, 1));
    EXPECT_EQ(point3_norm({n[0], n[1], n[2]}), 0); // not recognised until installed
    set_projected_curve_fn(plane_curve_point);
    surface_strip_normal(n, &seg, at(seg, 0.4, 1));
    set_projected_curve_fn(nullptr);
    const point3 want = point3_normalize({1.2, 0.8, 0.5});
    EXPECT_NEAR(n[0], want.x, 1e-9);
    EXPECT_NEAR(n[1], want.y, 1e-9);
    EXPECT_NEAR(n[2], want.z, 1e-9);

    double uv[2] = {5, 5}, p[3];
    const typed_data* sfc = nullptr;
    tmesh_sfc_point_of_curve(p, nullptr, uv, &sfc, 0.4);
    EXPECT_EQ(uv[0], 5);
    EXPECT_EQ(sfc, nullptr);
    EXPECT_EQ(p[0], 0);
    tmesh_sfc_point_of_curve(p, &data, uv, &sfc, 0.4);
    EXPECT_EQ(sfc, surface_fixtures::ref(ball));
    EXPECT_NEAR(p[0], want.x, 1e-9);

    mesh_search_free(data.search);
    cedge_free(data.curve);
    sfcdata_free(ball);
}
