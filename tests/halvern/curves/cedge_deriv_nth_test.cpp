// Tangents and derivatives of orders 1 to 4 of every segment type, in the
// segment parameter and in arc length, checked against differences of the
// final point.
#include "curves/cedge.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_tangent.h"
#include "support/infinity.h"
#include "support/segment_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/curve_on_surface_derivs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace segment_fixtures;

namespace
{
// Order n (1..4) in t of the final point by central differences.
point3 difference(const cedge& s, double t, int n)
{
    const double h = n <= 2 ? 1e-4 : 4e-3;
    point3 f[5];
    for (int i = 0; i < 5; ++i)
        f[i] = final_at(s, t + (i - 2) * h);
    static const double w[4][5] = {
        {0, -0.5, 0, 0.5, 0}, {0, 1, -2, 1, 0}, {-0.5, 1, 0, -1, 0.5}, {1, -4, 6, -4, 1}};
    point3 d{0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        d.x += w[n - 1][i] * f[i].x;
        d.y += w[n - 1][i] * f[i].y;
        d.z += w[n - 1][i] * f[i].z;
    }
    const double scale = std::pow(h, n);
    return {d.x / scale, d.y / scale, d.z / scale};
}

void expect_near(const double* v, point3 want, double tol, const std::string& what)
{
    const double scale = std::max({1.0, std::fabs(want.x), std::fabs(want.y), std::fabs(want.z)});
    EXPECT_NEAR(v[0], want.x, tol * scale) << what;
    EXPECT_NEAR(v[1], want.y, tol * scale) << what;
    EXPECT_NEAR(v[2], want.z, tol * scale) << what;
}

double norm(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A helix with callbacks for its point and first three derivatives.
void helix_d1(double* out, double t, void* data)
{
    const double r = *static_cast<double*>(data);
    out[0] = -r * std::sin(t), out[1] = r * std::cos(t), out[2] = 1;
}
void helix_d2(double* out, double t, void* data)
{
    const double r = *static_cast<double*>(data);
    out[0] = -r * std::cos(t), out[1] = -r * std::sin(t), out[2] = 0;
}
void helix_d3(double* out, double t, void* data)
{
    const double r = *static_cast<double*>(data);
    out[0] = r * std::sin(t), out[1] = -r * std::cos(t), out[2] = 0;
}

struct all_fixtures : fixtures
{
    void* helix_slots[8] = {reinterpret_cast<void*>(helix_point),
                            reinterpret_cast<void*>(helix_d1),
                            reinterpret_cast<void*>(helix_d2),
                            reinterpret_cast<void*>(helix_d3),
                            nullptr,
                            nullptr,
                            nullptr,
                            &radius};
    sfcdata* wavy = surface_fixtures::ubspline(3, 7, 6, false, false);
    sfcdata* cubic = surface_fixtures::coeff_patch(surface_fixtures::cubic_arrays());
    double ppoly_uv[12] = {1, 0, 0.5, 1, 0.2, 0.1, 0.6, 0, 0.3, 2.5, 0.7, 0}; // (u, v) = (x, y)
    double poly_uv[6] = {0.5, -0.2, 0.1, 0.3, 0.2, 0.4};

    all_fixtures()
    {
        // The helix fixture has only a point callback: its third and fourth
        // derivatives are zero by definition, so it stands aside here.
        std::erase_if(items, [](const item& i) { return i.name == "function"; });
        items.push_back(
            {"function with derivatives", segment(SEG_FUNCTION, {0, 0, 0}, {0, 0, 0}, helix_slots, 4), 0.8});
        cedge on_wavy = segment(SEG_PPOLY, {2.5, 0.3, 0}, {3.6, 1.3, 0.9}, ppoly_uv, 4);
        on_wavy.comp = 1;
        on_wavy.sfcdata = wavy;
        items.push_back({"ppoly on a uniform B-spline", on_wavy, 0.4});
        cedge on_cubic = segment(SEG_POLY, {0.1, 0.1, 0}, {0.9, 0.4, 0}, poly_uv, 3);
        on_cubic.comp = 1;
        on_cubic.sfcdata = cubic;
        items.push_back({"poly on a coefficient patch", on_cubic, 0.5});
    }
    ~all_fixtures()
    {
        sfcdata_free(wavy);
        sfcdata_free(cubic);
    }
};
} // namespace

TEST(CedgeDerivNth, EveryOrderOfEveryTypeMatchesDifferences)
{
    all_fixtures f;
    // A map with a shear and a scale, so that the chain is exercised.
    double shear[12] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1, 4, 5, 6};
    for (const auto& item : f.items)
        for (const bool mapped : {false, true})
        {
            cedge s = item.seg;
            if (mapped)
                s.xform = shear;
            const std::string what = item.name + (mapped ? " mapped" : "");
            for (int n = 1; n <= 4; ++n)
            {
                double d[3];
                cedge_deriv_nth(d, &s, n, at(s, item.t, 1));
                expect_near(d, difference(s, item.t, n), n <= 2 ? 2e-4 : 2e-3,
                            what + " order " + std::to_string(n));
            }
        }
}

TEST(CedgeDerivNth, ArcLengthDerivativesAreThoseOfTheUnitSpeedCurve)
{
    all_fixtures f;
    for (const auto& item : f.items)
    {
        const cedge& s = item.seg;
        double T[3];
        cedge_tangent(T, &s, at(s, item.t, 0));
        EXPECT_NEAR(norm(T), 1, 1e-12) << item.name;
        // Order n + 1 in arc length is the derivative of order n along the
        // curve divided by the speed.
        double speed[3];
        cedge_tangent(speed, &s, at(s, item.t, 1));
        for (int n = 2; n <= 3; ++n)
        {
            const double h = 1e-5;
            double a[3], b[3], d[3];
            cedge_deriv_nth(a, &s, n, at(s, item.t - h, 0));
            cedge_deriv_nth(b, &s, n, at(s, item.t + h, 0));
            cedge_deriv_nth(d, &s, n + 1, at(s, item.t, 0));
            const double k = 2 * h * norm(speed);
            expect_near(d, {(b[0] - a[0]) / k, (b[1] - a[1]) / k, (b[2] - a[2]) / k}, 1e-5,
                        item.name + " order " + std::to_string(n + 1));
        }
    }
}

TEST(CedgeDerivNth, ClosedFormValues)
{
    // A circle of radius rho = 2 and rate w = 1.5 at t = 0.
    double trig[2] = {1.5, 2};
    cedge circle = segment(SEG_TRIGCIRCLE, {2, 0, 0}, {0, 0, 0}, trig);
    double d[3];
    cedge_deriv_nth(d, &circle, 3, at(circle, 0, 1));
    expect_near(d, {0, -2 * 1.5 * 1.5 * 1.5, 0}, 1e-12, "circle in t");
    cedge_deriv_nth(d, &circle, 2, at(circle, 0, 0));
    expect_near(d, {-0.5, 0, 0}, 1e-12, "curvature 1/rho");
    cedge_deriv_nth(d, &circle, 3, at(circle, 0, 0));
    expect_near(d, {0, -0.25, 0}, 1e-12, "circle in arc length");

    // y = t^3 over x from 0 to 2.
    double cubic[4] = {1, 0, 0, 0};
    cedge poly = segment(SEG_POLY, {0, 0, 0}, {2, 8, 0}, cubic, 4, 1);
    cedge_deriv_nth(d, &poly, 3, at(poly, 0.5, 1));
    expect_near(d, {0, 6, 0}, 1e-12, "cubic");

    // A LIN segment has no higher derivatives, mapped or not, and answers
    // before the order is checked.
    double shear[12] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1, 4, 5, 6};
    cedge lin = segment(SEG_LIN, {0, 0, 0}, {1, 2, 3});
    lin.xform = shear;
    for (int n : {3, 4, 5})
        for (int flag : {0, 1})
        {
            cedge_deriv_nth(d, &lin, n, at(lin, 0.5, flag));
            expect_near(d, {0, 0, 0}, 0, "lin");
        }
    testing::internal::CaptureStderr();
    for (int n : {0, 5})
    {
        cedge_deriv_nth(d, &circle, n, at(circle, 0, 1));
        EXPECT_EQ(d[0], inf);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cedge_deriv_nth(): invalid order"),
              std::string::npos);

    // Offsets and space-form intersections have no third derivative here.
    cedge off = segment(SEG_OFFSET, {0, 0, 0}, {1, 0, 0});
    cedge_deriv_nth(d, &off, 3, at(off, 0.5, 0));
    EXPECT_EQ(d[0], inf);
    cedge cut = segment(SEG_INTERSECTION, {0, 0, 0}, {1, 0, 0});
    cedge_deriv_nth(d, &cut, 4, at(cut, 0.5, 1));
    EXPECT_EQ(d[0], inf);

    // t = -1 at p0 is the start, anywhere else the end.
    cedge_point_rec r = at(poly, 0, 1);
    r.t = -1;
    cedge_deriv_nth(d, &poly, 3, r);
    expect_near(d, {0, 6, 0}, 1e-12, "start");
    r.p[0] = 0.3;
    cedge_deriv_nth(d, &poly, 4, r);
    expect_near(d, {0, 0, 0}, 1e-12, "end");
}

TEST(CedgeTangent, RawAndUnitTangents)
{
    double shear[12] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1, 4, 5, 6};
    cedge lin = segment(SEG_LIN, {1, 1, 1}, {2, 3, 5});
    double d[3];
    cedge_tangent(d, &lin, at(lin, 0.5, 1));
    expect_near(d, {1, 2, 4}, 0, "lin raw");
    cedge_tangent(d, &lin, at(lin, 0.5, 0));
    expect_near(d, {1 / std::sqrt(21.0), 2 / std::sqrt(21.0), 4 / std::sqrt(21.0)}, 1e-15, "lin unit");
    // The map turns LIN tangents like every other.
    lin.xform = shear;
    cedge_tangent(d, &lin, at(lin, 0.5, 1));
    expect_near(d, {3, 2, 4}, 0, "lin mapped");

    // A segment without length keeps its zero tangent.
    cedge dot = segment(SEG_LIN, {1, 1, 1}, {1, 1, 1});
    cedge_tangent(d, &dot, at(dot, 0.5, 0));
    expect_near(d, {0, 0, 0}, 0, "point");

    // A fixed z flattens the tangent before it is normalised.
    fixtures f;
    cedge helix = f.items[13].seg;
    helix.fixed_z = 1;
    cedge_tangent(d, &helix, at(helix, 0, 0));
    expect_near(d, {0, 1, 0}, 1e-7, "flattened helix");

    // A B-spline segment without its curve stands still.
    cedge empty = segment(SEG_BSPLINE, {0, 0, 0}, {1, 0, 0});
    cedge_tangent(d, &empty, at(empty, 0.5, 0));
    expect_near(d, {0, 0, 0}, 0, "empty bspline");

    // The implicit scale multiplies the raw tangent only.
    cedge arc = f.items[11].seg;
    double raw[3], unit[3];
    cedge_tangent(raw, &arc, at(arc, 0.6, 1));
    cedge_tangent(unit, &arc, at(arc, 0.6, 0));
    f.implicit.rec.scale = 2;
    cedge_tangent(d, &arc, at(arc, 0.6, 1));
    expect_near(d, {2 * raw[0], 2 * raw[1], 2 * raw[2]}, 1e-15, "scaled raw");
    cedge_tangent(d, &arc, at(arc, 0.6, 0));
    expect_near(d, {unit[0], unit[1], unit[2]}, 1e-15, "scaled unit");

    // A graph segment's tangent points along its chord.
    double parabola[3] = {-12, 12.5, 0}; // y = 12.5 t - 12 t^2 over x = 2t: falls steeply at its end
    cedge hump = segment(SEG_POLY, {0, 0, 0}, {2, 0.5, 0}, parabola, 3, 1);
    cedge_tangent(d, &hump, at(hump, 0.9, 1));
    EXPECT_GE(d[0] * 2 + d[1] * 0.5, 0);

    // No position, an offset and a segment outside the cedge give nothing.
    cedge_point_rec none = at(lin, 0.5, 1);
    none.p[0] = inf;
    EXPECT_EQ(cedge_tangent(d, &lin, none)[0], inf);
    cedge off = segment(SEG_OFFSET, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(cedge_tangent(d, &off, at(off, 0.5, 1))[0], inf);
    cedge_point_rec beyond = at(lin, 0.5, 1);
    beyond.seg = 1;
    EXPECT_EQ(cedge_tangent(d, &lin, beyond)[0], inf);
}
