// Surfaces evaluated through an adaptor for each span met give, to the bit, what a fresh OCCT adaptor gives
// at each point, whatever was evaluated before: edges' measures and the pacing of their trims depend on it to
// find the same distances however the points were reached, and whichever edges came before on their thread.
// Within a rounding below a knot OCCT takes a point in the span above, but one adaptor that has the span below
// set up evaluates it there.

#include "platform/kernel/occt/OcctSpanAdaptors.h"

#include "TestSplines.h"

#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// A rational bicubic surface with uneven knots, 3 spans in u and 4 in v, periodic in u where asked.
Handle(Geom_Surface) Bicubic(bool periodic)
{
    const std::vector<double> u = {0, 0.3, 1.1, 2}, v = {-1, -0.2, 0.1, 0.7, 1};
    const int nu = periodic ? 3 : 6, nv = 7;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j)
        {
            poles(i, j) = gp_Pnt(std::cos(2.1 * i), std::sin(2.1 * i) + 0.1 * j, 0.3 * j + 0.05 * i * j);
            weights(i, j) = 1.2 + 0.5 * std::sin(1.3 * i + 0.7 * j);
        }
    TColStd_Array1OfReal uk(1, 4), vk(1, 5);
    TColStd_Array1OfInteger um(1, 4), vm(1, 5);
    for (int i = 1; i <= 4; ++i)
        uk(i) = u[i - 1], um(i) = periodic ? 1 : (i == 1 || i == 4 ? 4 : 1);
    for (int i = 1; i <= 5; ++i)
        vk(i) = v[i - 1], vm(i) = i == 1 || i == 5 ? 4 : 1;
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 3, 3, periodic, false);
}

// A rational cubic profile of 5 spans turned about the z axis; its knots are given.
Handle(Geom_Surface) Revolved(std::vector<double>& knots)
{
    const Handle(Geom_BSplineCurve) profile = MakeTestSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(
        SplineShape{3, 5, true}, [](int i) { return 0.4 * (i - 1) + 0.03 * i * i; },
        [](int i) { return gp_XYZ(2 + std::sin(1.1 * i), 0, 0.5 * i); });
    knots.assign(profile->Knots().begin(), profile->Knots().end());
    return new Geom_SurfaceOfRevolution(profile, gp_Ax1(gp::Origin(), gp::DZ()));
}

struct SurfaceCase
{
    std::string name;
    Handle(Geom_Surface) surface;
    std::vector<double> u, v;
};

// The knots themselves and the doubles next to them, points inside the spans and outside the range.
std::vector<double> AroundKnots(const std::vector<double>& knots)
{
    std::vector<double> at;
    for (std::size_t i = 0; i < knots.size(); ++i)
    {
        at.push_back(knots[i]);
        const double below = std::nextafter(knots[i], -HUGE_VAL);
        at.insert(at.end(), {below, std::nextafter(below, -HUGE_VAL), std::nextafter(knots[i], HUGE_VAL)});
        if (i + 1 < knots.size())
            for (const double f : {0.25, 0.5, 0.999})
                at.push_back(knots[i] + f * (knots[i + 1] - knots[i]));
    }
    at.push_back(knots.front() - 0.1);
    at.push_back(knots.back() + 0.1);
    return at;
}

void ExpectSameBits(const gp_XYZ& a, const gp_XYZ& b, const std::string& what)
{
    EXPECT_EQ(a.X(), b.X()) << what;
    EXPECT_EQ(a.Y(), b.Y()) << what;
    EXPECT_EQ(a.Z(), b.Z()) << what;
}

TEST(SpanAdaptors, EvaluateAsAFreshAdaptorInAnyOrder)
{
    std::vector<double> profileKnots;
    const Handle(Geom_Surface) revolved = Revolved(profileKnots);
    const std::vector<SurfaceCase> cases = {
        {"bicubic", Bicubic(false), AroundKnots({0, 0.3, 1.1, 2}), AroundKnots({-1, -0.2, 0.1, 0.7, 1})},
        {"periodic in u", Bicubic(true), AroundKnots({-2, 0, 0.3, 1.1, 2, 2.3, 4}),
         AroundKnots({-1, -0.2, 0.1, 0.7, 1})},
        {"trimmed", new Geom_RectangularTrimmedSurface(Bicubic(false), 0.2, 1.5, -0.5, 0.8),
         AroundKnots({0.2, 0.3, 1.1, 1.5}), AroundKnots({-0.5, -0.2, 0.1, 0.7, 0.8})},
        {"revolved B-spline", revolved, AroundKnots({0, 1, 3, 6.2}), AroundKnots(profileKnots)},
        {"plane", new Geom_Plane(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1))), AroundKnots({-1, 0, 2}),
         AroundKnots({-3, 1})},
    };
    std::mt19937 random(7);
    // One pool for all the surfaces, as for an edge's traces.
    SpanAdaptorPool pool;
    for (const SurfaceCase& c : cases)
    {
        std::vector<std::pair<double, double>> points;
        for (const double u : c.u)
            for (const double v : c.v)
                points.emplace_back(u, v);
        // Twice over in a shuffled order, so that spans are met again from other points.
        std::vector<std::pair<double, double>> order = points;
        order.insert(order.end(), points.begin(), points.end());
        std::shuffle(order.begin(), order.end(), random);
        for (const auto& [u, v] : order)
        {
            const std::string what = c.name + " at " + std::to_string(u) + ", " + std::to_string(v);
            const GeomAdaptor_Surface fresh(c.surface);
            SpanSurfaceAdaptors& spans = pool.Of(c.surface);
            ExpectSameBits(spans.At(u, v).Value(u, v).XYZ(), fresh.Value(u, v).XYZ(), what);
            gp_Pnt p, q;
            gp_Vec du, dv, freshDu, freshDv;
            spans.At(u, v).D1(u, v, p, du, dv);
            GeomAdaptor_Surface(c.surface).D1(u, v, q, freshDu, freshDv);
            ExpectSameBits(p.XYZ(), q.XYZ(), what + " (D1)");
            ExpectSameBits(du.XYZ(), freshDu.XYZ(), what + " (d/du)");
            ExpectSameBits(dv.XYZ(), freshDv.XYZ(), what + " (d/dv)");
        }
    }
}
} // namespace
