#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveIntersection2d.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctPlaneForms2d.h"

#include "TestContext.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Ax22d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 1e-7;

// A plane curve as the kernel keeps it: its exact form over an interval.
struct Plane2dCurve
{
    Handle(Geom2d_Curve) curve;
    double first;
    double last;
};

// An arc of the circle about (cx, cy) from angle `first` to `last`, counter-clockwise unless `clockwise`.
Plane2dCurve Arc(double cx, double cy, double radius, double first = 0, double last = 2 * kPi, bool clockwise = false)
{
    const gp_Ax22d frame(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0), gp_Dir2d(0, clockwise ? -1 : 1));
    return {new Geom2d_Circle(frame, radius), first, last};
}

Plane2dCurve Segment(double x0, double y0, double x1, double y1)
{
    return {new Geom2d_Line(gp_Pnt2d(x0, y0), gp_Dir2d(x1 - x0, y1 - y0)), 0, std::hypot(x1 - x0, y1 - y0)};
}

// The curve as B-spline data, the form curves reach the intersection in from planar regions.
Plane2dCurve AsBSpline(const Plane2dCurve& c)
{
    Handle(Geom2d_BSplineCurve) spline =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c.curve, c.first, c.last));
    return {spline, spline->FirstParameter(), spline->LastParameter()};
}

std::unique_ptr<IwCurve> Kernel(const Plane2dCurve& c)
{
    return std::unique_ptr<IwCurve>(MakeIwCurve2d(Context(), c.curve, c.first, c.last));
}

long Count(const Plane2dCurve& a, const Plane2dCurve& b)
{
    long solutions = -1;
    EXPECT_EQ(IwIntersectCurves2d(*Kernel(a), *Kernel(b), kTolerance, solutions), IW_SUCCESS);
    return solutions;
}

// What the general intersector finds on the same curves.
long GeneralCount(const Plane2dCurve& a, const Plane2dCurve& b)
{
    Geom2dAPI_InterCurveCurve intersector(new Geom2d_TrimmedCurve(a.curve, a.first, a.last),
                                          new Geom2d_TrimmedCurve(b.curve, b.first, b.last), kTolerance);
    return intersector.NbPoints() + intersector.NbSegments();
}
} // namespace

// Meetings of circles, arcs and segments against the closed forms of where they meet, in their exact
// form and as B-spline data. The general intersector on the B-spline data agrees on whether they meet
// (it finds a tangency as several points near each other, and a shared circle as one stretch per segment).
TEST(CurveIntersection2d, CirclesAndLinesMeetAsTheirClosedFormsSay)
{
    struct Case
    {
        std::string name;
        Plane2dCurve a, b;
        long expected;
    };
    const Case cases[] = {
        {"crossing circles at (3, +-4)", Arc(0, 0, 5), Arc(6, 0, 5), 2},
        {"circles touching outside at (5, 0)", Arc(0, 0, 5), Arc(8, 0, 3), 1},
        {"circles touching inside at (5, 0)", Arc(0, 0, 5), Arc(2, 0, 3), 1},
        {"concentric circles", Arc(0, 0, 5), Arc(0, 0, 2), 0},
        {"large concentric neighbours", Arc(0, 0, 499), Arc(0, 0, 500), 0},
        {"circle inside off centre", Arc(0, 0, 5), Arc(1, 0, 2), 0},
        {"circles apart", Arc(0, 0, 5), Arc(20, 0, 5), 0},
        {"upper half reaches (3, 4) only", Arc(0, 0, 5, 0, kPi), Arc(6, 0, 5), 1},
        {"clockwise half runs below, reaching (3, -4)", Arc(0, 0, 5, 0, kPi, true), Arc(6, 0, 5), 1},
        {"arcs missing each other's crossings", Arc(0, 0, 5, kPi / 2 + 0.1, kPi), Arc(6, 0, 5, 0, kPi / 2), 0},
        {"secant line through (+-4, 3)", Arc(0, 0, 5), Segment(-10, 3, 10, 3), 2},
        {"tangent line at (0, 5)", Arc(0, 0, 5), Segment(-10, 5, 10, 5), 1},
        {"line passing by", Arc(0, 0, 5), Segment(-10, 6, 10, 6), 0},
        {"segment leaving the circle at (4, 3)", Segment(0, 3, 10, 3), Arc(0, 0, 5), 1},
        {"segment inside the circle", Arc(0, 0, 5), Segment(-1, 0, 1, 0), 0},
        {"line below the upper half", Arc(0, 0, 5, 0, kPi), Segment(-10, -3, 10, -3), 0},
        {"crossing segments", Segment(-1, -1, 1, 1), Segment(-1, 1, 1, -1), 1},
        {"segment ending on another", Segment(-1, 0, 1, 0), Segment(0, 0, 0, 1), 1},
        {"parallel segments", Segment(0, 0, 1, 0), Segment(0, 1, 1, 1), 0},
        {"segments short of meeting", Segment(0, 0, 1, 0), Segment(2, -1, 2, 1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Count(c.a, c.b), c.expected);
        EXPECT_EQ(Count(AsBSpline(c.a), AsBSpline(c.b)), c.expected);
        EXPECT_EQ(GeneralCount(AsBSpline(c.a), AsBSpline(c.b)) > 0, c.expected > 0);
    }
    // A circle overlapping itself is left to the general intersector, which counts stretches.
    const Plane2dCurve circle = Arc(0, 0, 5);
    EXPECT_EQ(Count(circle, circle), GeneralCount(circle, circle));
    EXPECT_EQ(Count(AsBSpline(circle), AsBSpline(circle)), GeneralCount(AsBSpline(circle), AsBSpline(circle)));
    EXPECT_GT(Count(circle, circle), 0);
}

// Circles given as B-spline data are recognised with their centre, radius, start and turning; other
// rational quadratics are not.
TEST(CurveIntersection2d, CirclesAreRecognisedInTheirBSplineData)
{
    for (const auto& [first, last, clockwise] :
         {std::tuple{0.0, 2 * kPi, false}, {0.3, 2.0, false}, {0.3, 2.0, true}, {-1.0, 4.0, false}})
    {
        const Plane2dCurve spline = AsBSpline(Arc(3, -2, 7.5, first, last, clockwise));
        const std::unique_ptr<IwCurve> curve = Kernel(spline);
        const PlaneForm2d form = RecognisePlaneForm2d(OcctGeometry(*curve), 1e-9);
        const auto* arc = std::get_if<CircleStretch2d>(&form);
        ASSERT_NE(arc, nullptr) << first << " " << last;
        EXPECT_NEAR(arc->centre.Distance(gp_Pnt2d(3, -2)), 0, 1e-9);
        EXPECT_NEAR(arc->radius, 7.5, 1e-9);
        EXPECT_NEAR(std::remainder(arc->start - (clockwise ? -first : first), 2 * kPi), 0, 1e-9);
        EXPECT_NEAR(arc->sweep, (clockwise ? -1 : 1) * (last - first), 1e-9);
    }
    const gp_Ax22d frame(gp_Pnt2d(0, 0), gp_Dir2d(1, 0), gp_Dir2d(0, 1));
    const Plane2dCurve ellipse =
        AsBSpline({new Geom2d_Ellipse(frame, 5, 4.999), 0, 2 * kPi});
    EXPECT_EQ(RecognisePlaneForm2d(OcctGeometry(*Kernel(ellipse)), 1e-9).index(), 0U);
}
