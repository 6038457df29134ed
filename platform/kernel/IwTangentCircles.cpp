/*
 * Turns a tangency problem in space into a 2D one, has OCCT solve it and lifts the circles back
 * into space. Each argument is projected into the plane as a 2D curve and paired with a start
 * parameter, and the radius then decides between the solver for two curves and a radius and the
 * one for three tangencies. Collect reads the results of either solver. Unusable input, a solver
 * that isn't done and an OCCT exception all end as IW_ERR_GENERAL.
 */
#include "platform/kernel/IwTangentCircles.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <ElSLib.hxx>
#include <GccEnt_Position.hxx>
#include <GeomAPI.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Circ2d2TanRad.hxx>
#include <Geom2dGcc_Circ2d3Tan.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom2d_CartesianPoint.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <type_traits>

namespace
{
// Below this the solver counts distances and angles as equal.
constexpr double c_Tolerance = 1e-10;

// The coordinates are those of the foot of the perpendicular, so the point's distance from the
// plane is dropped.
gp_Pnt2d InPlane(const gp_Pln& plane, const IwPoint3d& point)
{
    double u = 0, v = 0;
    ElSLib::Parameters(plane, ToOcct(point), u, v);
    return {u, v};
}

IwPoint3d InSpace(const gp_Pln& plane, const gp_Pnt2d& point)
{
    return FromOcct(ElSLib::Value(point.X(), point.Y(), plane).XYZ());
}

// The argument as a 2D curve in the plane; null for a point or an unusable argument.
Handle(Geom2d_Curve) ToPlane(const gp_Pln& plane, const IwTangentArgument& argument)
{
    switch (argument.kind)
    {
    case IwTangentArgument::Line:
    {
        const gp_Vec direction(argument.direction.x, argument.direction.y, argument.direction.z);
        // The dot products keep the part of the direction that lies in the plane: with axes X and
        // Y, (3, 4, 5) becomes (3, 4), which gp_Dir2d scales to length 1. A line along the normal
        // leaves (0, 0), has no direction in the plane and is refused before gp_Dir2d would throw.
        const gp_Vec2d along(direction.Dot(plane.XAxis().Direction()), direction.Dot(plane.YAxis().Direction()));
        if (along.Magnitude() < c_Tolerance)
            return nullptr;
        return new Geom2d_Line(InPlane(plane, argument.point), gp_Dir2d(along));
    }
    case IwTangentArgument::Circle:
        // Written as a negation so that a NaN radius is refused along with zero, negative and tiny
        // ones.
        if (!(argument.radius > c_Tolerance))
            return nullptr;
        return new Geom2d_Circle(gp_Ax2d(InPlane(plane, argument.point), gp_Dir2d(1, 0)), argument.radius);
    case IwTangentArgument::Curve:
    {
        if (!argument.curve)
            return nullptr;
        const IwCurveGeometry& geometry = OcctGeometry(*argument.curve);
        if (geometry.curve3d.IsNull())
            return nullptr;
        // The curve's own parameters carry over: the projection keeps them.
        Handle(Geom_Curve) curve = geometry.curve3d;
        // Trimming confines a non-periodic curve to its own interval, so the solver doesn't work
        // on the part of the basis curve beyond it. A periodic curve goes in whole.
        if (!curve->IsPeriodic())
            curve = new Geom_TrimmedCurve(curve, geometry.interval.min, geometry.interval.max);
        return GeomAPI::To2d(curve, plane);
    }
    case IwTangentArgument::Point:
        break;
    }
    return nullptr;
}

// Where the iteration starts on the argument: a curve's parameter, or on a line or circle the parameter of
// the point it is touched near.
double StartParameter(const gp_Pln& plane, const IwTangentArgument& argument, const Handle(Geom2d_Curve) & curve)
{
    // A point argument has no curve and falls through here too; its value only keeps the start
    // list in step with the arguments.
    if (argument.kind == IwTangentArgument::Curve || curve.IsNull())
        return argument.parameter;
    Geom2dAPI_ProjectPointOnCurve project(InPlane(plane, argument.near), curve);
    // The nearest-point query throws when the projection found nothing, so the count is checked
    // first and 0 serves as the start.
    return project.NbPoints() > 0 ? project.LowerDistanceParameter() : 0;
}

// Appends one entry per solution, with touches and parameters in argument order, so index k means
// the same argument in both. Solutions are numbered from 1 in OCCT, arguments from 0 here.
template <class Solver>
void Collect(const Solver& solver, const gp_Pln& plane, const std::vector<IwTangentArgument>& arguments,
             std::vector<IwTangentCircle>& solutions)
{
    for (int i = 1; i <= solver.NbSolutions(); ++i)
    {
        const gp_Circ2d circle = solver.ThisSolution(i);
        IwTangentCircle solution{InSpace(plane, circle.Location()), circle.Radius(), {}, {}};
        for (std::size_t k = 0; k < arguments.size(); ++k)
        {
            double onSolution = 0, onArgument = 0;
            gp_Pnt2d touch;
            if (arguments[k].kind == IwTangentArgument::Point)
            {
                // The point is returned as the caller gave it, not its projection into the plane.
                // The 0 is a filler that keeps parameters aligned with touches.
                solution.touches.push_back(arguments[k].point);
                solution.parameters.push_back(0);
                continue;
            }
            if (k == 0)
                solver.Tangency1(i, onSolution, onArgument, touch);
            else if (k == 1)
                solver.Tangency2(i, onSolution, onArgument, touch);
            else if constexpr (std::is_same_v<Solver, Geom2dGcc_Circ2d3Tan>)
                solver.Tangency3(i, onSolution, onArgument, touch);
            solution.touches.push_back(InSpace(plane, touch));
            // Only the parameter on the argument is passed on; the one on the solution circle is
            // discarded.
            solution.parameters.push_back(onArgument);
        }
        solutions.push_back(solution);
    }
}
} // namespace

IwStatus IwSolveTangentCircles(const IwPoint3d& origin, const IwVector3d& normal,
                               const std::vector<IwTangentArgument>& arguments, double radius,
                               std::vector<IwTangentCircle>& solutions)
{
    solutions.clear();
    // A positive radius selects the form with two arguments; zero, a negative value or NaN selects
    // the one with three. Radius 5 with three arguments is therefore refused.
    const bool byRadius = radius > 0;
    if (arguments.size() != (byRadius ? 2u : 3u))
        return IW_ERR_GENERAL;
    try
    {
        const gp_Vec axis(normal.x, normal.y, normal.z);
        // gp_Dir throws on a vector of no length, so a missing normal is turned away first.
        if (axis.Magnitude() < c_Tolerance)
            return IW_ERR_GENERAL;
        const gp_Pln plane(ToOcct(origin), gp_Dir(axis));
        std::vector<Geom2dAdaptor_Curve> curves;
        std::vector<double> start;
        for (std::size_t k = 0; k < arguments.size(); ++k)
        {
            const bool point = arguments[k].kind == IwTangentArgument::Point;
            // Only the last of three may be a point.
            if (point && (byRadius || k < 2))
                return IW_ERR_GENERAL;
            const Handle(Geom2d_Curve) curve = point ? nullptr : ToPlane(plane, arguments[k]);
            if (!point && curve.IsNull())
                return IW_ERR_GENERAL;
            // A point gets an empty adaptor so that curves[k] and start[k] still belong to
            // arguments[k]. The empty one is never handed to a solver.
            curves.emplace_back(point ? Geom2dAdaptor_Curve() : Geom2dAdaptor_Curve(curve));
            start.push_back(StartParameter(plane, arguments[k], curve));
        }
        // Unqualified means that the solution may enclose the argument, lie inside it or touch it
        // from outside.
        const auto qualified = [&](std::size_t k) { return Geom2dGcc_QualifiedCurve(curves[k], GccEnt_unqualified); };
        if (byRadius)
        {
            const Geom2dGcc_Circ2d2TanRad solver(qualified(0), qualified(1), radius, c_Tolerance);
            if (!solver.IsDone())
                return IW_ERR_GENERAL;
            Collect(solver, plane, arguments, solutions);
        }
        else if (arguments[2].kind == IwTangentArgument::Point)
        {
            // The point is a fixed condition, so only the two curves need start parameters.
            const Geom2dGcc_Circ2d3Tan solver(qualified(0), qualified(1),
                                              new Geom2d_CartesianPoint(InPlane(plane, arguments[2].point)),
                                              c_Tolerance, start[0], start[1]);
            if (!solver.IsDone())
                return IW_ERR_GENERAL;
            Collect(solver, plane, arguments, solutions);
        }
        else
        {
            const Geom2dGcc_Circ2d3Tan solver(qualified(0), qualified(1), qualified(2), c_Tolerance, start[0],
                                              start[1], start[2]);
            if (!solver.IsDone())
                return IW_ERR_GENERAL;
            Collect(solver, plane, arguments, solutions);
        }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}
