// The closed-form bound on how far an exact trace lies off its edge stands in for a measure at the checker's
// points: it must never lie below a distance found at any parameter, and must find a trace that runs with its
// edge on it (or the edges it spares the measure would be measured after all).

#include "platform/kernel/occt/OcctExactTraceBound.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The circles, the cylinder and the sphere share this radius, so a trace can match its edge
// exactly. It is also the least size that the first test accepts from a bound.
constexpr double c_R = 4;
// Tilted and away from the origin, so that no coordinate drops out. The X direction is square to
// the axis (0.3 * 0.8 - 0.4 * 0.6 = 0), so the frame keeps it as given.
const gp_Ax3 c_Frame(gp_Pnt(1, -2, 3), gp_Dir(0.3, -0.4, 0.866), gp_Dir(0.8, 0.6, 0));

gp_Trsf Placement()
{
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0.7);
    move.SetTranslation(gp_Vec(5, -1, 2));
    // The right-hand factor acts first: the turn about the origin, then the move.
    return move * turn;
}

// The frame's axis turned the other way, its X kept: a circle about it runs clockwise seen from the frame.
gp_Ax2 Reversed(const gp_Ax3& frame)
{
    // With the axis turned and X kept, Y turns over too, so the point at parameter t lies at angle
    // -t in the given frame.
    return gp_Ax2(frame.Location(), frame.Direction().Reversed(), frame.XDirection());
}

// Edge and trace are compared at equal parameters, so a trace that covers the same points at other
// parameters does not run with its edge.
struct TraceCase
{
    std::string name;
    EdgeCurve edge;
    SurfaceTrace trace;
    // Whether the trace runs with the edge, so that the bound is to be no more than rounding.
    bool runsWith;
};

TraceCase Make(std::string name, Handle(Geom_Curve) curve, double first, double last, Handle(Geom2d_Curve) uv,
          Handle(Geom_Surface) surface, bool runsWith, const gp_Trsf& placement = {})
{
    EdgeCurve edge;
    edge.curve = curve;
    edge.first = first;
    edge.last = last;
    edge.placement = placement;
    SurfaceTrace trace;
    trace.curve = uv;
    trace.surface = surface;
    // Edge and trace take the same placement. It is rigid here, so a placed case must come out
    // like its unplaced twin.
    trace.placement = placement;
    return TraceCase{std::move(name), edge, trace, runsWith};
}

std::vector<TraceCase> Cases()
{
    const Handle(Geom_Surface) plane = new Geom_Plane(c_Frame);
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(c_Frame, c_R);
    const Handle(Geom_Curve) circle = new Geom_Circle(c_Frame.Ax2(), c_R);
    const gp_Pnt2d centre(0, 0);
    // `turn` moves the circle's starting point: parameter 0 lies at that angle, while the points
    // covered stay the same.
    const auto uvCircle = [&](gp_Pnt2d at, double r, double turn = 0) -> Handle(Geom2d_Curve) {
        return new Geom2d_Circle(gp_Ax22d(at, gp_Dir2d(std::cos(turn), std::sin(turn)),
                                          gp_Dir2d(-std::sin(turn), std::cos(turn))),
                                 r);
    };
    // The direction is normalised, so the trace advances by one per unit of parameter. On the
    // cylinder u is an angle, which keeps step with a circle's own parameter.
    const auto uvLine = [](double u, double v, double du, double dv) -> Handle(Geom2d_Curve) {
        return new Geom2d_Line(gp_Pnt2d(u, v), gp_Dir2d(du, dv));
    };
    // A line up the cylinder's side at angle 0.7, and the same line on the plane's X axis.
    const gp_Pnt onSide = c_Frame.Location().Translated(
        gp_Vec(c_R * (std::cos(0.7) * gp_Vec(c_Frame.XDirection()) + std::sin(0.7) * gp_Vec(c_Frame.YDirection()))));
    // The line starts at height 0 and its parameter is a length, as the cylinder's v is, so the
    // trace (0.7, t) meets it at each t.
    const Handle(Geom_Curve) side = new Geom_Line(onSide, c_Frame.Direction());
    const Handle(Geom_Curve) alongX = new Geom_Line(c_Frame.Location(), c_Frame.XDirection());
    const Handle(Geom_Curve) clockwise = new Geom_Circle(Reversed(c_Frame), c_R);
    // The small offsets give distances that can be worked out by hand: the moved trace is off by
    // about 2.2e-4 throughout, the turned one by 4 * 3e-5 = 1.2e-4, and the one beside its line by
    // 4 * 1e-4. The tilted one is furthest off at t = -3, by 1e-4 + 3e-5 = 1.3e-4.
    return {
        Make("circle on its plane", circle, 0.3, 5.1, uvCircle(centre, c_R), plane, true),
        Make("circle on its plane, placed", circle, 0.3, 5.1, uvCircle(centre, c_R), plane, true, Placement()),
        Make("circle on its plane, trace moved", circle, 0, 6, uvCircle(gp_Pnt2d(2e-4, -1e-4), c_R), plane, false),
        Make("circle on its plane, trace turned", circle, 0, 6, uvCircle(centre, c_R, 3e-5), plane, false),
        Make("circle on its plane, trace wider", circle, 1, 2, uvCircle(centre, c_R + 1e-4), plane, false),
        Make("circle around its cylinder", circle, 0.2, 6, uvLine(0, 0, 1, 0), cylinder, true),
        Make("circle around its cylinder, starting a turn on", circle, 0.2, 6, uvLine(2 * M_PI, 0, 1, 0), cylinder,
             true),
        Make("clockwise circle around its cylinder", clockwise, 0.5, 4, uvLine(2 * M_PI, 0, -1, 0), cylinder, true),
        Make("clockwise circle around its cylinder, trace the other way", clockwise, 0.5, 4, uvLine(0, 0, 1, 0),
             cylinder, false),
        Make("circle around its cylinder, trace higher", circle, 0, 6, uvLine(0, 3e-4, 1, 0), cylinder, false),
        Make("circle around its cylinder, trace behind", circle, 0, 6, uvLine(-1e-4, 0, 1, 0), cylinder, false),
        Make("line up its cylinder", side, -2, 7, uvLine(0.7, 0, 0, 1), cylinder, true),
        Make("line up its cylinder, placed", side, -2, 7, uvLine(0.7, 0, 0, 1), cylinder, true, Placement()),
        Make("line up its cylinder, trace down", side, -2, 7, uvLine(0.7, 0, 0, -1), cylinder, false),
        Make("line up its cylinder, trace beside", side, -2, 7, uvLine(0.7001, 0, 0, 1), cylinder, false),
        Make("line on its plane", alongX, -3, 8, uvLine(0, 0, 1, 0), plane, true),
        Make("line on its plane, trace tilted", alongX, -3, 8, uvLine(0, 1e-4, 1, -1e-5), plane, false),
    };
}

// Sampling can miss the furthest point but cannot overshoot it, so apart from rounding the result
// is a lower limit on the true greatest distance. A bound below it is therefore wrong.
double MeasuredOff(const TraceCase& c)
{
    double off = 0;
    constexpr int points = 2001;
    for (int i = 0; i < points; ++i)
    {
        // The product is a double before the division, so nothing is truncated, and i = 0 and i =
        // 2000 take in both ends of the range.
        const double t = c.edge.first + (c.edge.last - c.edge.first) * i / (points - 1);
        off = std::max(off, c.edge.Value(t).Distance(c.trace.Value(t)));
    }
    return off;
}

TEST(ExactTraceBound, NeverLiesBelowADistanceFoundAndFindsATraceOnItsEdgeOnIt)
{
    for (const TraceCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const std::optional<ExactTraceBound> bound = BoundExactTrace(c.edge, c.trace);
        ASSERT_TRUE(bound);
        const double measured = MeasuredOff(c);
        // The allowance grows with the size the bound reports, since rounding in the coordinates
        // does too.
        const double rounding = 1e-14 * bound->size;
        EXPECT_GE(bound->off + rounding, measured);
        // The check above would also pass for a uselessly large bound, so each branch sets a
        // ceiling as well.
        if (c.runsWith)
            EXPECT_LT(bound->off, rounding);
        else
            // Off by a sine's turn at most: a trace turned about the edge's centre lies off by the chord.
            EXPECT_LE(bound->off, 2 * measured + rounding);
        // A size reported too small would shrink the allowance used above.
        EXPECT_GE(bound->size, c_R);
    }
}

TEST(ExactTraceBound, OtherFormsAreLeftToTheMeasure)
{
    const Handle(Geom_Curve) circle = new Geom_Circle(c_Frame.Ax2(), c_R);
    const Handle(Geom2d_Curve) around = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0));
    TColgp_Array1OfPnt2d poles(1, 2);
    poles(1) = gp_Pnt2d(0, 0);
    poles(2) = gp_Pnt2d(6, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 6;
    TColStd_Array1OfInteger multiplicities(1, 2);
    // Multiplicity 2 at both ends suits degree 1 with two poles. The curve then runs straight from
    // (0, 0) to (6, 0) and is at (t, 0) for parameter t, just as the line `around` is, so only its
    // type differs.
    multiplicities.Init(2);
    // The form alone must decide. The line on the sphere follows its equator, which is the edge
    // itself, and still must get no bound.
    const struct
    {
        const char* name;
        Handle(Geom2d_Curve) uv;
        Handle(Geom_Surface) surface;
    } others[] = {
        {"a line on a sphere", around, new Geom_SphericalSurface(c_Frame, c_R)},
        {"a helix on a cylinder", new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0.1)),
         new Geom_CylindricalSurface(c_Frame, c_R)},
        {"a circle on a cylinder", new Geom2d_Circle(gp_Ax22d(), 1), new Geom_CylindricalSurface(c_Frame, c_R)},
        {"a B-spline on a plane", new Geom2d_BSplineCurve(poles, knots, multiplicities, 1), new Geom_Plane(c_Frame)},
    };
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.name);
        EdgeCurve edge;
        edge.curve = circle;
        edge.first = 0;
        edge.last = 6;
        SurfaceTrace trace;
        trace.curve = other.uv;
        trace.surface = other.surface;
        // This asks whether a bound is present, not how large it is: even a bound of zero would
        // fail here.
        EXPECT_FALSE(BoundExactTrace(edge, trace));
    }
}
} // namespace
