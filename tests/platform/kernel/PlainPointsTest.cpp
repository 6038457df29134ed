// Points evaluated directly must be OCCT's own but for rounding within the sizes each gives, for every kind
// of curve, trim and surface taken (each placed off the origin and turned, trimmed or not), and kinds not
// taken must be refused, so that their points are left to OCCT.

#include "platform/kernel/occt/OcctPlainPoints.h"

#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Axes off the origin, turned about no axis of their own.
const gp_Ax2 c_Axes(gp_Pnt(3, -2, 7), gp_Dir(1, 2, 2), gp_Dir(2, -1, 0));

// Relative, not absolute: each use multiplies it by the size the evaluator reports, so at a size
// of 10 the points may differ by 1e-11.
constexpr double c_Rounding = 1e-12;

// OCCT arrays carry their own bounds and here run from 1, so points[0] lands in poles(1) and the
// last point in poles(size).
TColgp_Array1OfPnt2d Poles(const std::vector<gp_Pnt2d>& points)
{
    TColgp_Array1OfPnt2d poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles(static_cast<int>(i) + 1) = points[i];
    return poles;
}

// A B-spline of the poles, cubic, its knots from `knots` with the ends clamped.
Handle(Geom2d_BSplineCurve)
    Spline(const std::vector<gp_Pnt2d>& points, const std::vector<double>& knots, int degree)
{
    // OCCT takes each distinct knot once with its multiplicity beside it, not a flat list with
    // repeats.
    TColStd_Array1OfReal values(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger multiplicities(1, static_cast<int>(knots.size()));
    for (std::size_t i = 0; i < knots.size(); ++i)
    {
        values(static_cast<int>(i) + 1) = knots[i];
        // End knots get degree + 1, inner ones 1. The multiplicities must sum to poles + degree +
        // 1, or the constructor throws: knots {-2, 3.5} at degree 7 give 8 + 8 = 16, which fits
        // eight poles.
        multiplicities(static_cast<int>(i) + 1) = i == 0 || i + 1 == knots.size() ? degree + 1 : 1;
    }
    return new Geom2d_BSplineCurve(Poles(points), values, multiplicities, degree);
}

// Eight points, so the Bezier made from them has degree 7, and a B-spline of degree 7 on them has
// a single span. Changing the count breaks the knot sums of the splines below.
const std::vector<gp_Pnt2d> c_Points = {gp_Pnt2d(0.5, -1), gp_Pnt2d(1, 2),  gp_Pnt2d(2.5, 3),
                                        gp_Pnt2d(3, -0.5), gp_Pnt2d(4, 1),  gp_Pnt2d(5.5, 0.25),
                                        gp_Pnt2d(6, 2),    gp_Pnt2d(7, 1.5)};
} // namespace

TEST(PlainPoints, AreOcctsOwnButForRoundingAndRefuseOtherKinds)
{
    const std::vector<std::pair<std::string, Handle(Geom_Curve)>> curves = {
        {"line", new Geom_Line(c_Axes.Location(), c_Axes.Direction())},
        {"circle", new Geom_Circle(c_Axes, 4)},
        {"ellipse", new Geom_Ellipse(c_Axes, 6, 2.5)},
        {"trimmed ellipse", new Geom_TrimmedCurve(new Geom_Ellipse(c_Axes, 6, 2.5), 1, 2.5)},
    };
    for (const auto& [name, curve] : curves)
    {
        SCOPED_TRACE(name);
        const std::optional<OcctPlainCurve> plain = OcctPlainCurve::Of(curve);
        // Stops the test here on a refusal, since the optional is dereferenced below.
        ASSERT_TRUE(plain);
        const GeomAdaptor_Curve occt(curve);
        // The values go beyond a full turn both ways and outside the trimmed ellipse's range of 1
        // to 2.5, so a trimmed curve must carry on along its basis curve as the adaptor does.
        for (const double t : {-7.5, -1.0, 0.0, 0.3, 1.7, 2.5, 12.0})
        {
            // The size is asked for the whole range from -7.5 to 12, so one bound covers every t
            // in the list; a value added outside that range needs the range widened.
            EXPECT_LT(plain->Value(t).Subtracted(occt.Value(t).XYZ()).Modulus(),
                      c_Rounding * plain->Size(-7.5, 12))
                << t;
        }
    }
    // Each of these is a single polynomial piece without weights, whichever class holds it; the
    // spans start away from 0, or have a length other than 1, to exercise the mapping of the
    // parameter.
    const std::vector<std::pair<std::string, Handle(Geom2d_Curve)>> trims = {
        {"Bezier", new Geom2d_BezierCurve(Poles(c_Points))},
        {"one span", Spline(c_Points, {-2, 3.5}, 7)},
        {"trimmed one span", new Geom2d_TrimmedCurve(Spline(c_Points, {-2, 3.5}, 7), -1, 3)},
        {"quadratic", Spline({c_Points[0], c_Points[1], c_Points[2]}, {10, 11}, 2)},
    };
    for (const auto& [name, trim] : trims)
    {
        SCOPED_TRACE(name);
        const std::optional<OcctPlainTrim> plain = OcctPlainTrim::Of(trim);
        ASSERT_TRUE(plain);
        const Geom2dAdaptor_Curve occt(trim);
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven even steps with both ends included: the trimmed span from -1 to 3 is taken at
            // -1, -0.6 and so on up to 3.
            const double t = occt.FirstParameter() + (occt.LastParameter() - occt.FirstParameter()) * i / 10;
            EXPECT_LT((plain->Value(t) - occt.Value(t).XY()).Modulus(), c_Rounding * plain->Size()) << t;
        }
    }
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(c_Axes), 3);
    const std::vector<std::pair<std::string, Handle(Geom_Surface)>> surfaces = {
        {"plane", new Geom_Plane(gp_Ax3(c_Axes))},
        {"cylinder", cylinder},
        {"trimmed cylinder", new Geom_RectangularTrimmedSurface(cylinder, 0.5, 2.0, -1.0, 4.0)},
        {"left-handed cylinder",
         new Geom_CylindricalSurface(
             gp_Ax3(c_Axes.Location(), c_Axes.Direction(), c_Axes.XDirection().Reversed()), 3)},
    };
    for (const auto& [name, surface] : surfaces)
    {
        SCOPED_TRACE(name);
        const std::optional<OcctPlainSurface> plain = OcctPlainSurface::Of(surface);
        ASSERT_TRUE(plain);
        const GeomAdaptor_Surface occt(surface);
        // Each pair lies outside the trimmed cylinder's patch, u from 0.5 to 2 and v from -1 to 4,
        // so trimming must not clamp the point. No coordinate exceeds 7 in magnitude, which is the
        // reach given to Size.
        for (const gp_XY uv : {gp_XY(0, 0), gp_XY(1.25, -3), gp_XY(-4, 6.5), gp_XY(7, 0.5)})
        {
            EXPECT_LT(plain->Value(uv).Subtracted(occt.Value(uv.X(), uv.Y()).XYZ()).Modulus(),
                      c_Rounding * plain->Size(7))
                << uv.X() << " " << uv.Y();
        }
    }
    // Other kinds: their points are OCCT's to give.
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 1; i <= 4; ++i)
        poles(i) = gp_Pnt(i, i * i, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    // Degree 3 plus 1 at both knots makes 8, as four poles need. The spline is thus a single span,
    // yet it is refused as a curve although its 2d counterparts are taken as trims.
    multiplicities.Init(4);
    EXPECT_FALSE(OcctPlainCurve::Of(new Geom_BSplineCurve(poles, knots, multiplicities, 3)));
    EXPECT_FALSE(OcctPlainTrim::Of(new Geom2d_Circle(gp_Ax2d(), 2)));
    // The inner knot at 1 makes two spans (multiplicities 7 + 1 + 7 = 15 for eight poles at degree
    // 6), which one polynomial cannot cover.
    EXPECT_FALSE(OcctPlainTrim::Of(Spline(c_Points, {0, 1, 2}, 6)));
    TColStd_Array1OfReal weights(1, static_cast<int>(c_Points.size()));
    weights.Init(1);
    // Equal weights cancel out and would leave the polynomial Bezier accepted above; one that
    // differs makes the curve truly rational.
    weights(3) = 2;
    EXPECT_FALSE(OcctPlainTrim::Of(new Geom2d_BezierCurve(Poles(c_Points), weights)));
    EXPECT_FALSE(OcctPlainSurface::Of(new Geom_SphericalSurface(gp_Ax3(c_Axes), 2)));
}
