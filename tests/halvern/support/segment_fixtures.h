// One curved-edge segment of every type, over data the fixture owns, for the
// tests that check a property of all types at once.
#pragma once

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/surface_fixtures.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace segment_fixtures
{
inline cedge segment(uint8_t type, point3 p0, point3 p1, void* data = nullptr, int32_t n = 0, uint8_t planar = 0)
{
    cedge s{};
    s.type = type;
    s.p0[0] = p0.x, s.p0[1] = p0.y, s.p0[2] = p0.z;
    s.p1[0] = p1.x, s.p1[1] = p1.y, s.p1[2] = p1.z;
    s.data = data;
    s.n = n;
    s.planar = planar;
    return s;
}

inline cedge_point_rec at(const cedge& s, double t, int flag)
{
    cedge_point_rec r{};
    cedge_seg_point(r.p, &s, t);
    r.t = t;
    r.deriv_flag = flag;
    return r;
}

// Two straight segments on a surface, only the head carrying it; pos is
// the middle of the second segment, which has no surface data of its own.
struct bare_second_segment
{
    cedge two[2];
    cedge_point_rec pos;

    explicit bare_second_segment(sfcdata* surface)
        : two{segment(SEG_LIN, {0, 0, 0}, {1, 0, 0}), segment(SEG_LIN, {1, 0, 0}, {1, 1, 0})}
    {
        two[0].last = two[1].last = 1;
        two[1].idx = 1;
        two[0].comp = two[1].comp = 1;
        two[0].sfcdata = surface;
        pos = at(two[1], 0.5, 1);
        pos.seg = 1;
    }
};

inline point3 final_at(const cedge& s, double t)
{
    return cedge_seg_point_final(&s, t);
}

inline void helix_point(double* out, double t, void* data)
{
    const double r = *static_cast<double*>(data);
    out[0] = r * std::cos(t);
    out[1] = r * std::sin(t);
    out[2] = t;
}

// x^2 + y^2 - 1 as rows of powers of y, each a polynomial in x.
struct implicit_circle
{
    double* p;
    double samples[3][2] = {{0, 1}, {0.5, 0.866}, {1, 0}};
    implicit_poly_data rec{};

    implicit_circle()
    {
        p = static_cast<double*>(hvec_new(9, sizeof(double)));
        const double rows[9] = {1, 0, -1, 0, 0, 0, 0, 0, 1};
        std::copy(rows, rows + 9, p);
        hvec_header_of(p)->extra1 = 2;
        hvec_header_of(p)->extra2 = 2;
        rec.p = p;
        rec.scale = 1;
        rec.samples = samples;
        rec.m = 3;
    }
    ~implicit_circle() { hvec_free(p); }
};

// One fixture per segment type, each evaluated at one inner parameter.
struct fixtures
{
    double circle[12] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    double biquad[20] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -4, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1};
    double pquad[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -4, 0.3, 0};
    double poly[6] = {1, 0, 0, 1, -1, 0}; // Y = t^2, Z = t^2 - t
    double ppoly[12] = {1, 0, 2, 0, 0, 1, -1, 0, 1, 1, 0, 0};
    double rat[12] = {-1, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 1}; // a quarter of the unit circle
    double sellips[3] = {1, 1, 2};
    double gsellips[14] = {1, 1, 1, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    double trig[2] = {1.5, 2};
    double radius = 3;
    // The helix with data callbacks, so that its segments can be copied:
    // copies own a new radius, the fixture's own stays with the fixture.
    static void* copy_radius(const void* data)
    {
        auto* r = static_cast<double*>(lib_malloc(sizeof(double)));
        if (r)
            *r = *static_cast<const double*>(data);
        return r;
    }
    static void free_radius(void* data) { lib_free(data); }
    void* slots[6] = {reinterpret_cast<void*>(helix_point), reinterpret_cast<void*>(free_radius),
                      reinterpret_cast<void*>(copy_radius), nullptr, nullptr, &radius};
    double knots[6] = {0, 0, 0, 1, 1, 1};
    double ctrl[3][4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
    iges_bspline_curve curve{};
    cedge_bspline_data bspline{};
    implicit_circle implicit;
    sfcdata* patch = surface_fixtures::bilinear_patch();

    struct item
    {
        std::string name;
        cedge seg;
        double t;
    };
    std::vector<item> items;

    fixtures()
    {
        curve.K = 2;
        curve.M = 2;
        curve.PROP3 = 1;
        curve.knots = knots;
        curve.ctrl = ctrl;
        bspline = {&curve, nubs_basis_all(2, knots, 6, nubs_basis_shifted)};
        const double c = std::numbers::sqrt2 / 2;
        const double y1 = -c + std::sqrt(1 - (1 - c) * (1 - c));
        items = {
            {"lin", segment(SEG_LIN, {0, 0, 0}, {1, 2, 3}), 0.3},
            {"conic planar", segment(SEG_CONIC, {1, 0, 0}, {0, 1, 0}, circle, 0, 1), 0.4},
            {"conic space", segment(SEG_CONIC, {1, 0, 0}, {0, 1, 1}, circle), 0.4},
            {"biquad", segment(SEG_BIQUAD, {0, std::sqrt(3.0), 1}, {std::sqrt(3.0), 0, 1}, biquad), 0.5},
            {"pquad", segment(SEG_PQUAD, {0, 0, 2}, {1.5, 0.3, std::sqrt(4 - 2.25 - 0.09)}, pquad, 2), 0.5},
            {"poly planar", segment(SEG_POLY, {0, 0, 0}, {2, 1, 0}, poly, 3, 1), 0.6},
            {"poly space", segment(SEG_POLY, {0, 0, 0}, {2, 1, 0}, poly, 3), 0.6},
            {"ppoly", segment(SEG_PPOLY, {0, 0, 1}, {3, 1, 1}, ppoly, 4), 0.7},
            {"rat", segment(SEG_RAT, {1, 0, 0}, {0, 1, 0}, rat, 3), 0.3},
            {"sellips", segment(SEG_SELLIPS, {0, 0, 0}, {1, y1, 0}, sellips, 0, 1), 0.5},
            {"gsellips", segment(SEG_GSELLIPS, {0, 0, 1}, {1, 0, 0}, gsellips), 0.6},
            {"implicit poly", segment(SEG_IMPLICIT_POLY, {0, 1, 0}, {1, 0, 0}, &implicit.rec, 9, 1), 0.6},
            {"trigcircle", segment(SEG_TRIGCIRCLE, {2, 0, 0}, {0, 0, 0}, trig), 0.4},
            {"function", segment(SEG_FUNCTION, {0, 0, 0}, {0, 0, 0}, slots, 1), 0.8},
            {"bspline", segment(SEG_BSPLINE, {0, 0, 0}, {2, 0, 0}, &bspline, 3), 0.35},
        };
        cedge on_surface = segment(SEG_LIN, {0.1, 0.2, 0}, {0.9, 0.6, 0});
        on_surface.comp = 1;
        on_surface.sfcdata = patch;
        items.push_back({"lin on a surface", on_surface, 0.3});
    }
    ~fixtures()
    {
        free_2d(reinterpret_cast<void**>(bspline.span_table));
        sfcdata_free(patch);
    }
};

// The fixtures with a finite speed over their whole range, for the tests
// that integrate it: the arcs parametrised by x stop short of the end where
// their tangent turns parallel to the y or z axis.
inline std::vector<fixtures::item> regular_items(const fixtures& f)
{
    std::vector<fixtures::item> items = f.items;
    for (auto& item : items)
    {
        cedge& s = item.seg;
        if (item.name == "conic planar")
            s.p0[0] = 0.8, s.p0[1] = 0.6;
        else if (item.name == "conic space")
            s.p0[0] = 0.8, s.p0[1] = 0.6, s.p0[2] = 0.6;
        else if (item.name == "gsellips")
            s.p1[0] = 0.8, s.p1[2] = 0.6;
        else if (item.name == "implicit poly")
            s.p1[0] = 0.7, s.p1[1] = std::sqrt(0.51);
        else if (item.name == "biquad")
            s.p1[0] = 1.5, s.p1[1] = std::sqrt(0.75);
    }
    return items;
}

} // namespace segment_fixtures
