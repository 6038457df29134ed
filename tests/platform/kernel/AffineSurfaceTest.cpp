// Surfaces whose points are an affine image of their parameters: which ones are, and the exact parameters
// and parameter-plane curves they give.

#include "platform/kernel/occt/OcctAffineSurface.h"

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A clamped B-spline surface of degrees (du, dv) on [0, 2] x [-1, 1] with one inner knot in u for degree 2,
// its control points from the function of their indices, weighted when weights are given.
Handle(Geom_Surface)
    Spline(int du, const std::function<gp_Pnt(int, int)>& pole, double weight = 1, double cornerWeight = 1)
{
    // Pole counts follow from the knots: their multiplicities summed, less the degree, less one.
    // Degree 1 in u has 2 + 2 - 1 - 1 = 2 poles, degree 2 has 3 + 1 + 3 - 2 - 1 = 4. They must
    // change together with the knots below.
    const int nu = du == 1 ? 2 : 4, nv = 2;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    weights.Init(weight);
    // A weight shared by all poles cancels out and leaves the surface as it was; a cornerWeight
    // other than 1 makes it truly rational.
    weights(nu, nv) = cornerWeight * weight;
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j)
            poles(i, j) = pole(i, j);
    std::vector<double> uKnots = du == 1 ? std::vector<double>{0, 2} : std::vector<double>{0, 0.5, 2};
    TColStd_Array1OfReal uk(1, int(uKnots.size())), vk(1, 2);
    TColStd_Array1OfInteger um(1, int(uKnots.size())), vm(1, 2);
    for (int i = 1; i <= uk.Upper(); ++i)
    {
        uk(i) = uKnots[i - 1];
        // End knots repeated du + 1 times clamp the surface to its outer poles; the inner knot is
        // simple.
        um(i) = i == 1 || i == uk.Upper() ? du + 1 : 1;
    }
    vk(1) = -1;
    vk(2) = 1;
    vm.Init(2);
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, du, 1);
}

// The affine map used to place control points: u along (2, 0.5, 0), v along (0.5, 1.5, 0), tilted out of
// the xy plane.
gp_Pnt Affine(double u, double v)
{
    // Its derivatives are (2, 0.5, 0.25) along u and (0.5, 1.5, -0.5) along v. The second test
    // writes these vectors out again to get the plane's normal, so both places must change
    // together.
    return gp_Pnt(1 + 2 * u + 0.5 * v, 2 + 0.5 * u + 1.5 * v, 3 + 0.25 * u - 0.5 * v);
}

// The Greville parameters of the degree-2 u knots {0, 0, 0, 0.5, 2, 2, 2}: 0, 0.25, 1.25, 2.
constexpr double c_Greville2[] = {0, 0.25, 1.25, 2};
// Takes the 1-based pole index. A Greville parameter is the mean of as many successive inner knots
// as the degree, as in (0 + 0.5) / 2 = 0.25 and (0.5 + 2) / 2 = 1.25. Poles placed at these
// parameters make the spline reproduce a linear function exactly, so its points are Affine(u, v).
double GrevilleU(int du, int i)
{
    return du == 1 ? (i == 1 ? 0 : 2) : c_Greville2[i - 1];
}
} // namespace

TEST(AffineSurface, TellsAffineSurfacesAndGivesExactParameters)
{
    const auto affine = [](int du)
    { return [du](int i, int j) { return Affine(GrevilleU(du, i), j == 1 ? -1 : 1); }; };
    struct Case
    {
        const char* name;
        Handle(Geom_Surface) surface;
        bool isAffine;
    };
    // Each false case breaks one condition. The fourth corner goes from u = 2 to 2.5, the second
    // pole row from u = 0.25 to 0.6 in the same plane, or the corner with i * j == 4 is lifted by
    // 1 out of it.
    const Case cases[] = {
        {"plane", new Geom_Plane(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0))), true},
        {"bilinear parallelogram", Spline(1, affine(1)), true},
        {"quadratic, evenly placed", Spline(2, affine(2)), true},
        {"equal weights", Spline(2, affine(2), 3), true},
        {"one weight differs", Spline(2, affine(2), 1, 2), false},
        {"planar, not a parallelogram",
         Spline(1, [&](int i, int j) { return i == 2 && j == 2 ? Affine(2.5, 1) : affine(1)(i, j); }), false},
        {"planar, a pole moved within the plane",
         Spline(2, [&](int i, int j) { return i == 2 ? Affine(0.6, j == 1 ? -1 : 1) : affine(2)(i, j); }),
         false},
        {"curved",
         Spline(1, [&](int i, int j) { return affine(1)(i, j).Translated(gp_Vec(0, 0, i * j == 4)); }),
         false},
        {"cylinder", new Geom_CylindricalSurface(gp_Ax3(), 2), false},
    };
    for (const Case& c : cases)
    {
        const std::optional<OcctAffineSurface> map = OcctAffineSurface::Of(c.surface);
        ASSERT_EQ(map.has_value(), c.isAffine) << c.name;
        if (!map)
            continue;
        // All three pairs lie within [0, 2] x [-1, 1], the splines' domain; the plane has no
        // bounds.
        for (const auto& [u, v] : {std::pair(0.0, -1.0), std::pair(0.3, 0.7), std::pair(1.9, -0.2)})
        {
            gp_Pnt point;
            gp_Vec su, sv;
            c.surface->D1(u, v, point, su, sv);
            const gp_Pnt2d found = map->Parameters(point);
            EXPECT_NEAR(found.X(), u, 1e-12) << c.name;
            EXPECT_NEAR(found.Y(), v, 1e-12) << c.name;
            // A point off the plane has the parameters of its foot.
            const gp_Vec normal = su.Crossed(sv).Normalized();
            const gp_Pnt off = point.Translated(0.3 * normal);
            EXPECT_NEAR(map->Distance(off), 0.3, 1e-12) << c.name;
            EXPECT_NEAR(map->Parameters(off).Distance(found), 0, 1e-12) << c.name;
        }
    }
}

TEST(AffineSurface, CurvesOnItKeepTheirParameterInTheParameterPlane)
{
    const Handle(Geom_Surface) surface =
        Spline(2, [](int i, int j) { return Affine(GrevilleU(2, i), j == 1 ? -1 : 1); });
    const std::optional<OcctAffineSurface> map = OcctAffineSurface::Of(surface);
    ASSERT_TRUE(map);
    const gp_Pnt a = Affine(0.2, -0.8), b = Affine(1.7, 0.6);
    // The direction is normalized, so the parameter is the length from a, not a fraction of the
    // way to b. b lies at about 4.68, which keeps the range 3 to 4.5 used below between the two
    // points.
    const Handle(Geom_Curve) line = new Geom_Line(a, gp_Vec(a, b));
    const Handle(Geom_Curve) circle =
        new Geom_Circle(gp_Ax2(Affine(1, 0), gp_Vec(2, 0.5, 0.25).Crossed(gp_Vec(0.5, 1.5, -0.5))), 0.4);
    // An affine map carries a rational B-spline over pole by pole with its weights and knots
    // unchanged, so the arc can keep its parameter. Its range is read back from the converted
    // curve.
    const Handle(Geom_Curve) arc = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circle, 0.5, 2.5));
    // The line is lifted 0.01 along the normal, between the two tolerances it is tried with: 1e-3
    // must refuse it and 0.02 accept it.
    const gp_Vec up = gp_Vec(2, 0.5, 0.25).Crossed(gp_Vec(0.5, 1.5, -0.5)).Normalized() * 0.01;
    const Handle(Geom_Curve) off = Handle(Geom_Curve)::DownCast(line->Translated(up));
    struct Case
    {
        const char* name;
        Handle(Geom_Curve) curve;
        double first, last, tolerance;
        bool made;
    };
    const Case cases[] = {
        {"line", line, 3, 4.5, 1e-7, true},
        {"trimmed line", new Geom_TrimmedCurve(line, 0, 1), 0.25, 0.75, 1e-7, true},
        {"rational arc", arc, arc->FirstParameter(), arc->LastParameter(), 1e-7, true},
        {"circle (not mapped)", circle, 0, 1, 1e-7, false},
        {"line just off", off, 0, 1, 1e-3, false},
        {"line off within the tolerance", off, 0, 1, 0.02, true},
    };
    for (const Case& c : cases)
    {
        const Handle(Geom2d_Curve) onSurface = map->CurveOnSurface(c.curve, c.first, c.last, c.tolerance);
        // A null curve is how a refusal is told, and the assertion stops the test before a wrong
        // answer is evaluated.
        ASSERT_EQ(!onSurface.IsNull(), c.made) << c.name;
        if (onSurface.IsNull())
            continue;
        for (int k = 0; k <= 8; ++k)
        {
            // Both curves are evaluated at the same t, so a trim of the right shape that ran at
            // another speed would fail too.
            const double t = c.first + (c.last - c.first) * k / 8;
            const gp_Pnt2d uv = onSurface->Value(t);
            EXPECT_LE(surface->Value(uv.X(), uv.Y()).Distance(c.curve->Value(t)), c.tolerance + 1e-12)
                << c.name;
        }
    }
}
