// Tangent circles against OCCT's Geom2dGcc on a table of lines, circles, free curves and points: picked
// near the tangent points of one of OCCT's solutions, "circletangent" makes that circle (centre and radius
// within 1e-9); where there is no circle, it makes nothing. A typed radius gives the circle of that radius
// tangent to two curves near the picks.

#include "DrawingFixture.h"

#include "objects/CurveConstructors.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GccEnt_QualifiedCirc.hxx>
#include <GeomAPI.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dGcc_Circ2d2TanRad.hxx>
#include <Geom2dGcc_Circ2d3Tan.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom2d_CartesianPoint.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <functional>
#include <optional>

namespace
{
// One curve of a case: OCCT's 2D form in the plane z = 0 and the document curve.
struct TangentInput
{
    Handle(Geom2d_Curve) occt;
    CRefPtr<Curve> curve;
};

TangentInput LineThrough(double x0, double y0, double x1, double y1)
{
    const gp_Pnt2d a(x0, y0), b(x1, y1);
    const gp_Vec2d d(a, b);
    // Long enough to hold the tangent points; OCCT's line is unbounded.
    return {new Geom2d_Line(a, gp_Dir2d(d)), CRefPtr<Curve>(CreateLineCurve({x0 - 20 * d.X(), y0 - 20 * d.Y(), 0},
                                                                            {x1 + 20 * d.X(), y1 + 20 * d.Y(), 0}))};
}

TangentInput CircleAt(double x, double y, double r)
{
    return {new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(x, y), gp_Dir2d(1, 0)), r),
            CRefPtr<Curve>(CreateCircleCurve({{x, y, 0}, {0, 0, 1}}, r, nullptr))};
}

// A free cubic; OCCT gets the kernel's own form of it.
TangentInput FreeCurve(const std::vector<Point3>& points)
{
    CRefPtr<Curve> curve(CreateUniformCurve(points.data(), points.size(), 3));
    return {GeomAPI::To2d(OcctGeometry(*curve->GetJoinedSpline()).curve3d, gp_Pln()), curve};
}

struct TangentCase
{
    const char* name;
    std::function<std::vector<TangentInput>()> inputs;
    // The plain point the circle passes through, with two curves.
    std::optional<gp_Pnt2d> through;
    // Roughly where the wanted circle's centre lies; none when there is no circle.
    std::optional<gp_Pnt2d> centreNear;
    double radius = 0;
};

const TangentCase c_Cases[] = {
    {"three lines of a triangle",
     [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 0, 0, 1), LineThrough(4, 0, 0, 3)}; },
     std::nullopt, gp_Pnt2d(1, 1)},
    {"an excircle of the triangle",
     [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 0, 0, 1), LineThrough(4, 0, 0, 3)}; },
     std::nullopt, gp_Pnt2d(6, 6)},
    {"two parallel lines and a slanted one",
     [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 4, 1, 4), LineThrough(0, 0, 1, 2)}; },
     std::nullopt, gp_Pnt2d(3, 2)},
    {"a circle and two lines",
     [] { return std::vector{CircleAt(5, 5, 1), LineThrough(0, 0, 1, 0), LineThrough(0, 0, 0, 1)}; }, std::nullopt,
     gp_Pnt2d(2.5, 2.5)},
    {"two circles and a line",
     [] { return std::vector{CircleAt(0, 3, 1), CircleAt(5, 3, 1.5), LineThrough(0, 0, 1, 0)}; }, std::nullopt,
     gp_Pnt2d(2.5, 1.5)},
    {"three circles, all outside", [] { return std::vector{CircleAt(0, 0, 1), CircleAt(6, 0, 1), CircleAt(3, 5, 1)}; },
     std::nullopt, gp_Pnt2d(3, 2)},
    {"three circles, all inside", [] { return std::vector{CircleAt(0, 0, 1), CircleAt(6, 0, 1), CircleAt(3, 5, 1)}; },
     std::nullopt, gp_Pnt2d(3, 1.5), 4.5},
    {"two lines and a point", [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 0, 0, 1)}; },
     gp_Pnt2d(2, 1), gp_Pnt2d(1, 1)},
    {"two circles and a point", [] { return std::vector{CircleAt(0, 0, 1), CircleAt(6, 0, 2)}; }, gp_Pnt2d(2.5, 2),
     gp_Pnt2d(2.3, 0.5)},
    {"a free curve, a line and a circle",
     [] {
         return std::vector{FreeCurve({{-2, 6, 0}, {0, 4, 0}, {3, 5.5, 0}, {6, 4.5, 0}, {8, 6, 0}}),
                            LineThrough(0, 0, 1, 0), CircleAt(7, 1.5, 1)};
     },
     std::nullopt, gp_Pnt2d(3.7, 2.4)},
    {"a free curve, a line and a point",
     [] {
         return std::vector{FreeCurve({{-2, 6, 0}, {0, 4, 0}, {3, 5.5, 0}, {6, 4.5, 0}, {8, 6, 0}}),
                            LineThrough(0, 0, 1, 0)};
     },
     gp_Pnt2d(4, 1), gp_Pnt2d(3.5, 2.2)},
    {"two parallel lines and a point outside them: none",
     [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 4, 1, 4)}; }, gp_Pnt2d(1, 6), std::nullopt},
};

struct OcctCircle
{
    gp_Circ2d circle;
    std::vector<gp_Pnt2d> tangentPoints;
};

// OCCT's solutions: in closed form for lines and circles, by iteration from the given parameters otherwise.
std::vector<OcctCircle> OcctSolutions(const std::vector<TangentInput>& in, const std::optional<gp_Pnt2d>& through,
                                      const std::vector<double>& start)
{
    std::vector<Geom2dAdaptor_Curve> curves;
    for (const TangentInput& each : in)
        curves.emplace_back(each.occt);
    const auto q = [&](size_t i) { return Geom2dGcc_QualifiedCurve(curves[i], GccEnt_unqualified); };
    const Geom2dGcc_Circ2d3Tan solver =
        through ? Geom2dGcc_Circ2d3Tan(q(0), q(1), new Geom2d_CartesianPoint(*through), 1e-10, start[0], start[1])
                : Geom2dGcc_Circ2d3Tan(q(0), q(1), q(2), 1e-10, start[0], start[1], start[2]);
    std::vector<OcctCircle> found;
    for (int i = 1; solver.IsDone() && i <= solver.NbSolutions(); ++i)
    {
        OcctCircle one{solver.ThisSolution(i), {}};
        double onSolution, onArgument;
        gp_Pnt2d p;
        solver.Tangency1(i, onSolution, onArgument, p);
        one.tangentPoints.push_back(p);
        solver.Tangency2(i, onSolution, onArgument, p);
        one.tangentPoints.push_back(p);
        if (!through)
        {
            solver.Tangency3(i, onSolution, onArgument, p);
            one.tangentPoints.push_back(p);
        }
        found.push_back(one);
    }
    return found;
}

double Parameter(const Handle(Geom2d_Curve) & curve, const gp_Pnt2d& point)
{
    Geom2dAPI_ProjectPointOnCurve project(point, curve);
    return project.NbPoints() > 0 ? project.LowerDistanceParameter() : 0;
}

class CircleTangentTableTest : public DrawingTest
{
protected:
    // A pick on the curve: the "On" snap at the point moved onto the curve.
    void PickOn(GeometryFactoryBase* factory, size_t index, const Curve* curve, const Point3& near)
    {
        const double t = curve->GetClosestPoint(near);
        const Point3 on = curve->EvaluatePoint(t);
        OsnapPoint snap(13, on);
        snap.object = curve->GetSegment(0);
        snap.parameter = t;
        factory->SetInput(index, QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(on, {}, {snap}, nullptr))));
    }
    // The one circle the calculation makes, its frame and radius; a failure without it.
    static bool MadeCircle(GeometryFactoryBase* factory, BaseParamPlane<double>& frame, double& radius)
    {
        const GeometryFactoryBase::ObjectVector made = Calculate(factory);
        const Curve* circle = made.size() == 1 ? CastToCurve(made.front()) : nullptr;
        if (circle && circle->IsCircle(&frame, &radius))
            return true;
        ADD_FAILURE() << "no circle";
        return false;
    }
};

bool IsFree(const TangentInput& input)
{
    return input.occt->DynamicType() != STANDARD_TYPE(Geom2d_Line) &&
           input.occt->DynamicType() != STANDARD_TYPE(Geom2d_Circle);
}

// OCCT's solutions, nothing when its solver gives up.
std::vector<OcctCircle> SolveWithOcct(const std::vector<TangentInput>& in, const std::optional<gp_Pnt2d>& through,
                                      const std::vector<double>& start)
{
    try
    {
        return OcctSolutions(in, through, start);
    }
    catch (const Standard_Failure&)
    {
        return {};
    }
}

const OcctCircle* Nearest(const std::vector<OcctCircle>& solutions, const gp_Pnt2d& centre, double radius)
{
    const OcctCircle* best = nullptr;
    const auto distance = [&](const OcctCircle& s)
    { return s.circle.Location().Distance(centre) + (radius > 0 ? std::abs(s.circle.Radius() - radius) : 0); };
    for (const OcctCircle& s : solutions)
        if (!best || distance(s) < distance(*best))
            best = &s;
    return best;
}

// Lines and circles: picked near the tangent points of the OCCT solution nearest the given centre, the
// command makes that circle. With a free curve, picked near the given centre, the circle touches every
// curve exactly.
TEST_F(CircleTangentTableTest, MatchesGeom2dGccOrMakesNothingWithoutASolution)
{
    for (const TangentCase& c : c_Cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TangentInput> in = c.inputs();
        const gp_Pnt2d near = c.centreNear.value_or(gp_Pnt2d(0, 0));
        std::vector<double> start;
        for (const TangentInput& each : in)
            start.push_back(Parameter(each.occt, near));
        const bool free = std::any_of(in.begin(), in.end(), IsFree);

        CRefPtr<GeometryFactoryBase> factory = Make(L"circletangent");
        if (!c.centreNear)
        {
            EXPECT_TRUE(SolveWithOcct(in, c.through, start).empty());
            PickOn(factory, 1, in[0].curve, {1, 0, 0});
            PickOn(factory, 2, in[1].curve, {1, 4, 0});
            SetPoint(factory, 3, {c.through->X(), c.through->Y(), 0});
            EXPECT_TRUE(Calculate(factory).empty());
            continue;
        }
        const std::vector<OcctCircle> solutions = free ? std::vector<OcctCircle>() : SolveWithOcct(in, c.through, start);
        const OcctCircle* wanted = Nearest(solutions, near, c.radius);
        ASSERT_TRUE(free || wanted);
        for (size_t i = 0; i < in.size(); ++i)
        {
            // Near the tangent points, a little way towards the centre; with a free curve, at the curves'
            // points nearest the given centre.
            gp_Pnt2d at = free ? in[i].occt->Value(start[i]) : wanted->tangentPoints[i];
            if (!free)
            {
                const gp_Vec2d towards(at, near);
                at.Translate(towards.Magnitude() > 0 ? towards.Normalized() * 0.1 : gp_Vec2d());
            }
            PickOn(factory, i + 1, in[i].curve, {at.X(), at.Y(), 0});
        }
        if (c.through)
            SetPoint(factory, 3, {c.through->X(), c.through->Y(), 0});
        BaseParamPlane<double> frame;
        double radius = 0;
        if (!MadeCircle(factory, frame, radius))
            continue;
        const gp_Pnt2d centre(frame.origin.x, frame.origin.y);
        EXPECT_NEAR(0, frame.origin.z, 1e-12);
        if (free)
        {
            // OCCT's projection checks the circle (its own iteration does not converge on the first of
            // these): each curve's nearest point lies one radius from the centre, as does the point.
            for (const TangentInput& each : in)
            {
                Geom2dAPI_ProjectPointOnCurve project(centre, each.occt);
                ASSERT_GT(project.NbPoints(), 0);
                EXPECT_NEAR(radius, project.LowerDistance(), 1e-9);
            }
            if (c.through)
            {
                EXPECT_NEAR(radius, c.through->Distance(centre), 1e-9);
            }
            continue;
        }
        EXPECT_NEAR(wanted->circle.Radius(), radius, 1e-9);
        EXPECT_NEAR(0, wanted->circle.Location().Distance(centre), 1e-9);
    }
}

TEST_F(CircleTangentTableTest, TypedRadiusGivesTheCircleOfThatRadiusNearThePicks)
{
    struct RadiusCase
    {
        const char* name;
        std::function<std::vector<TangentInput>()> inputs;
        double radius;
        bool isRadius;
        gp_Pnt2d centreNear;
    };
    const RadiusCase cases[] = {
        {"two lines", [] { return std::vector{LineThrough(0, 0, 1, 0), LineThrough(0, 0, 0, 1)}; }, 1.5, true,
         gp_Pnt2d(1, -1)},
        {"a line and a circle, as a diameter", [] { return std::vector{LineThrough(0, 0, 1, 0), CircleAt(4, 3, 1)}; },
         3, false, gp_Pnt2d(3, 1.5)},
        {"two circles", [] { return std::vector{CircleAt(0, 0, 1), CircleAt(5, 0, 1)}; }, 3, true, gp_Pnt2d(2.5, 2)},
        {"a free curve and a line",
         [] {
             return std::vector{FreeCurve({{-2, 6, 0}, {0, 4, 0}, {3, 5.5, 0}, {6, 4.5, 0}, {8, 6, 0}}),
                                LineThrough(0, 0, 1, 0)};
         },
         2.5, true, gp_Pnt2d(3, 2.5)},
    };
    for (const RadiusCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TangentInput> in = c.inputs();
        const double radius = c.isRadius ? c.radius : c.radius / 2;
        Geom2dAdaptor_Curve a(in[0].occt), b(in[1].occt);
        const Geom2dGcc_Circ2d2TanRad occt(Geom2dGcc_QualifiedCurve(a, GccEnt_unqualified),
                                           Geom2dGcc_QualifiedCurve(b, GccEnt_unqualified), radius, 1e-12);
        ASSERT_TRUE(occt.IsDone() && occt.NbSolutions() > 0);
        int wanted = 1;
        for (int i = 2; i <= occt.NbSolutions(); ++i)
            if (occt.ThisSolution(i).Location().Distance(c.centreNear) <
                occt.ThisSolution(wanted).Location().Distance(c.centreNear))
                wanted = i;
        double onSolution, onArgument;
        gp_Pnt2d t1, t2;
        occt.Tangency1(wanted, onSolution, onArgument, t1);
        occt.Tangency2(wanted, onSolution, onArgument, t2);

        CRefPtr<GeometryFactoryBase> factory = Make(L"circletangent");
        factory->SetBoolInput(0, c.isRadius);
        PickOn(factory, 1, in[0].curve, {t1.X() + 0.05, t1.Y() + 0.05, 0});
        PickOn(factory, 2, in[1].curve, {t2.X() + 0.05, t2.Y() + 0.05, 0});
        factory->SetDoubleInput(4, c.radius);
        BaseParamPlane<double> frame;
        double made = 0;
        if (!MadeCircle(factory, frame, made))
            continue;
        EXPECT_NEAR(radius, made, 1e-9);
        EXPECT_NEAR(0, occt.ThisSolution(wanted).Location().Distance(gp_Pnt2d(frame.origin.x, frame.origin.y)), 1e-9);
    }

    // No circle of that radius touches both: nothing (the solver's answer is final).
    CRefPtr<GeometryFactoryBase> factory = Make(L"circletangent");
    const std::vector<TangentInput> parallel{LineThrough(0, 0, 1, 0), LineThrough(0, 4, 1, 4)};
    PickOn(factory, 1, parallel[0].curve, {1, 0, 0});
    PickOn(factory, 2, parallel[1].curve, {1, 4, 0});
    factory->SetDoubleInput(4, 1);
    EXPECT_TRUE(Calculate(factory).empty());
}
} // namespace
