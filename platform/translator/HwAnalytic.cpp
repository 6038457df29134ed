#include "platform/translator/HwAnalytic.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <ElCLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeCustom_Surface.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <vector>

namespace
{
bool IsFreeForm(const Handle(Geom_Curve)& c)
{
    return c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve));
}

// The line or circle the curve is within the tolerance over [first, last], or null.
Handle(Geom_Curve) AnalyticCurve(const Handle(Geom_Curve)& curve, double first, double last, double tolerance)
{
    if (curve.IsNull() || !IsFreeForm(curve))
        return nullptr;
    constexpr int c_Samples = 16;
    const gp_Pnt a = curve->Value(first), m = curve->Value((first + last) / 2), b = curve->Value(last);
    Handle(Geom_Curve) candidate;
    if (a.Distance(b) > tolerance && gp_Lin(a, gp_Dir(gp_Vec(a, b))).Distance(m) <= tolerance)
        candidate = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
    else
    {
        // Through the ends and the middle, or for a closed curve through three points spread round it.
        const gp_Pnt p = curve->Value(first + (last - first) / 3), q = curve->Value(first + 2 * (last - first) / 3);
        GC_MakeCircle circle = a.Distance(b) > tolerance ? GC_MakeCircle(a, m, b) : GC_MakeCircle(a, p, q);
        if (!circle.IsDone())
            return nullptr;
        candidate = circle.Value();
    }
    GeomAPI_ProjectPointOnCurve project;
    for (int i = 0; i <= c_Samples; ++i)
    {
        const gp_Pnt point = curve->Value(first + (last - first) * i / c_Samples);
        project.Init(point, candidate);
        if (project.NbPoints() == 0 || project.LowerDistance() > tolerance)
            return nullptr;
    }
    return candidate;
}

// Whether every point of the surface's grid lies within the tolerance of the candidate.
bool Fits(const Handle(Geom_Surface)& surface, const Handle(Geom_Surface)& candidate, double tolerance)
{
    constexpr int c_Grid = 8;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface->Bounds(u0, u1, v0, v1);
    GeomAPI_ProjectPointOnSurf project;
    for (int i = 0; i <= c_Grid; ++i)
        for (int k = 0; k <= c_Grid; ++k)
        {
            const gp_Pnt p = surface->Value(u0 + (u1 - u0) * i / c_Grid, v0 + (v1 - v0) * k / c_Grid);
            project.Init(p, candidate);
            if (project.NbPoints() == 0 || project.LowerDistance() > tolerance)
                return false;
        }
    return true;
}

// Three isolines of one direction spread over the other (clear of its ends, where a cone's or a sphere's
// isolines shrink to a point), as lines or circles; false when one is neither.
bool AnalyticIsolines(const Handle(Geom_Surface)& surface, bool alongU, double tolerance,
                      std::vector<Handle(Geom_Curve)>& isolines)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface->Bounds(u0, u1, v0, v1);
    isolines.clear();
    for (const double t : {0.15, 0.5, 0.85})
    {
        // Along u: the curve of constant v.
        const Handle(Geom_Curve) iso = alongU ? surface->VIso(v0 + (v1 - v0) * t) : surface->UIso(u0 + (u1 - u0) * t);
        const Handle(Geom_Curve) analytic = AnalyticCurve(iso, alongU ? u0 : v0, alongU ? u1 : v1, tolerance);
        if (analytic.IsNull())
            return false;
        isolines.push_back(analytic);
    }
    return true;
}

Handle(Geom_Circle) AsCircle(const Handle(Geom_Curve)& curve)
{
    return Handle(Geom_Circle)::DownCast(curve);
}

// A cylinder, cone, sphere or torus through the surface's isolines: circles one way and lines the other
// (cylinder, cone), or circles both ways (sphere, torus); null when none fits.
Handle(Geom_Surface) RevolvedSurface(const Handle(Geom_Surface)& surface, double tolerance)
{
    for (const bool alongU : {true, false})
    {
        std::vector<Handle(Geom_Curve)> parallels, meridians;
        if (!AnalyticIsolines(surface, alongU, tolerance, parallels) ||
            !AnalyticIsolines(surface, !alongU, tolerance, meridians))
            continue;
        const Handle(Geom_Circle) first = AsCircle(parallels.front()), last = AsCircle(parallels.back());
        if (first.IsNull() || last.IsNull() || AsCircle(parallels[1]).IsNull())
            continue;
        const gp_Ax1 axis = first->Axis();
        Handle(Geom_Surface) candidate;
        const bool lines = meridians.front()->IsKind(STANDARD_TYPE(Geom_Line));
        if (lines)
        {
            const gp_Vec along(first->Location(), last->Location());
            const double height = along.Dot(gp_Vec(axis.Direction()));
            if (std::abs(height) <= tolerance)
                continue;
            const gp_Ax3 frame(first->Location(), height > 0 ? axis.Direction() : axis.Direction().Reversed());
            const double slope = (last->Radius() - first->Radius()) / std::abs(height);
            if (std::abs(slope) * std::abs(height) <= tolerance)
                candidate = new Geom_CylindricalSurface(frame, first->Radius());
            else
                candidate = new Geom_ConicalSurface(frame, std::atan(slope), first->Radius());
        }
        else
        {
            const Handle(Geom_Circle) meridian = AsCircle(meridians.front());
            if (meridian.IsNull())
                continue;
            const gp_Pnt centre = meridian->Location();
            // Meridians about one point make a sphere; about a circle round the axis, a torus.
            gp_Lin axisLine(axis);
            const double major = axisLine.Distance(centre);
            if (major <= tolerance)
                candidate = new Geom_SphericalSurface(gp_Ax3(centre, axis.Direction()), meridian->Radius());
            else
            {
                gp_Pnt foot = ElCLib::Value(ElCLib::Parameter(axisLine, centre), axisLine);
                candidate = new Geom_ToroidalSurface(gp_Ax3(foot, axis.Direction()), major, meridian->Radius());
            }
        }
        if (Fits(surface, candidate, tolerance))
            return candidate;
    }
    return nullptr;
}

// The elementary surface the free-form surface is within the tolerance: OCCT's recognition first (planes
// and whole surfaces), then the revolved kinds from the isolines; null when none.
Handle(Geom_Surface) AnalyticSurface(const Handle(Geom_Surface)& surface, double tolerance, double& gap)
{
    ShapeCustom_Surface convert(surface);
    const Handle(Geom_Surface) analytic = convert.ConvertToAnalytical(tolerance, false);
    if (!analytic.IsNull())
    {
        gap = convert.Gap();
        return analytic;
    }
    gap = tolerance;
    return RevolvedSurface(surface, tolerance);
}

class AnalyticModification : public BRepTools_Modification
{
public:
    AnalyticModification(bool curves, bool surfaces, double tolerance)
        : m_Curves(curves), m_Surfaces(surfaces), m_Tolerance(tolerance)
    {
    }

    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface)& surface, TopLoc_Location& location,
                                Standard_Real& tolerance, Standard_Boolean& revWires,
                                Standard_Boolean& revFace) override
    {
        if (!m_Surfaces)
            return false;
        const Handle(Geom_Surface) given = BRep_Tool::Surface(face, location);
        if (!given->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && !given->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
            return false;
        double gap = 0;
        const Handle(Geom_Surface) analytic = AnalyticSurface(given, m_Tolerance, gap);
        if (analytic.IsNull())
            return false;
        // The new surface may face the other way; the face then turns, so that it keeps its side.
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        given->Bounds(u0, u1, v0, v1);
        GeomLProp_SLProps before(given, (u0 + u1) / 2, (v0 + v1) / 2, 1, 1e-9);
        GeomAPI_ProjectPointOnSurf onto(before.Value(), analytic);
        if (!before.IsNormalDefined() || onto.NbPoints() == 0)
            return false;
        double u = 0, v = 0;
        onto.LowerDistanceParameters(u, v);
        GeomLProp_SLProps after(analytic, u, v, 1, 1e-9);
        if (!after.IsNormalDefined())
            return false;
        surface = analytic;
        tolerance = std::max(BRep_Tool::Tolerance(face), gap);
        revWires = false;
        revFace = before.Normal().Dot(after.Normal()) < 0;
        return true;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve)& curve, TopLoc_Location& location,
                              Standard_Real& tolerance) override
    {
        if (!m_Curves || BRep_Tool::Degenerated(edge))
            return false;
        double first = 0, last = 0;
        const Handle(Geom_Curve) given = BRep_Tool::Curve(edge, location, first, last);
        const Handle(Geom_Curve) analytic = AnalyticCurve(given, first, last, m_Tolerance);
        if (analytic.IsNull())
            return false;
        curve = analytic;
        tolerance = BRep_Tool::Tolerance(edge);
        return true;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return false; }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face, const TopoDS_Edge&,
                                const TopoDS_Face&, Handle(Geom2d_Curve)& curve, Standard_Real& tolerance) override
    {
        // Any change of the edge or its face changes its parameter-plane curve: it is made again by
        // projection on the new geometry afterwards (the shape fixing adds missing ones).
        TopLoc_Location location;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
        Handle(Geom_Surface) newSurface;
        TopLoc_Location newLocation;
        double newTolerance = 0;
        Standard_Boolean revWires = false, revFace = false;
        const bool surfaceChanges =
            NewSurface(face, newSurface, newLocation, newTolerance, revWires, revFace) == Standard_True;
        Handle(Geom_Curve) newCurve;
        TopLoc_Location curveLocation;
        double curveTolerance = 0;
        const bool curveChanges = NewCurve(edge, newCurve, curveLocation, curveTolerance) == Standard_True;
        if (!surfaceChanges && !curveChanges)
            return false;
        double first = 0, last = 0;
        TopLoc_Location edgeLocation;
        Handle(Geom_Curve) space = curveChanges ? newCurve : BRep_Tool::Curve(edge, edgeLocation, first, last);
        if (space.IsNull())
            return false;
        if (curveChanges)
        {
            double f = 0, l = 0;
            BRep_Tool::Range(edge, f, l);
            first = NewRange(edge, newCurve, true);
            last = NewRange(edge, newCurve, false);
        }
        const Handle(Geom_Surface) target = surfaceChanges ? newSurface : surface;
        double projectionTolerance = m_Tolerance;
        curve = GeomProjLib::Curve2d(space, first, last, target, projectionTolerance);
        if (curve.IsNull())
            return false;
        tolerance = std::max(BRep_Tool::Tolerance(edge), projectionTolerance);
        return true;
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge, Standard_Real& parameter,
                                  Standard_Real& tolerance) override
    {
        Handle(Geom_Curve) newCurve;
        TopLoc_Location location;
        double curveTolerance = 0;
        if (!NewCurve(edge, newCurve, location, curveTolerance))
            return false;
        GeomAPI_ProjectPointOnCurve project(BRep_Tool::Pnt(vertex), newCurve);
        if (project.NbPoints() == 0)
            return false;
        parameter = project.LowerDistanceParameter();
        // A closed edge runs once round its circle: its end takes the period after its start.
        TopoDS_Vertex start, end;
        TopExp::Vertices(edge, start, end);
        if (start.IsSame(end) && newCurve->IsPeriodic() && vertex.Orientation() == TopAbs_REVERSED)
            parameter = NewRange(edge, newCurve, false);
        tolerance = BRep_Tool::Tolerance(vertex);
        return true;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& first, const TopoDS_Face& second,
                             const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override
    {
        return BRep_Tool::Continuity(edge, first, second);
    }

private:
    // Where the edge starts or ends on its new curve; a closed edge on a periodic curve spans one period.
    double NewRange(const TopoDS_Edge& edge, const Handle(Geom_Curve)& curve, bool start) const
    {
        TopoDS_Vertex from, to;
        TopExp::Vertices(edge, from, to);
        double first = 0, last = 0;
        TopLoc_Location location;
        const Handle(Geom_Curve) given = BRep_Tool::Curve(edge, location, first, last);
        const double at = start ? first : last;
        GeomAPI_ProjectPointOnCurve project(given->Value(at), curve);
        double parameter = project.NbPoints() > 0 ? project.LowerDistanceParameter() : 0;
        if (!start && curve->IsPeriodic())
        {
            const double begin = NewRange(edge, curve, true);
            // Onwards from the start in the curve's own sense: the middle of the edge tells which way.
            GeomAPI_ProjectPointOnCurve middle(given->Value((first + last) / 2), curve);
            double mid = middle.NbPoints() > 0 ? middle.LowerDistanceParameter() : begin;
            const double period = curve->Period();
            while (mid <= begin)
                mid += period;
            while (parameter <= mid)
                parameter += period;
            while (parameter - begin > period + 1e-12)
                parameter -= period;
        }
        return parameter;
    }

    bool m_Curves;
    bool m_Surfaces;
    double m_Tolerance;
};

// Integrated adaptively: the fixed Gauss rule is off by a percent on rational B-spline faces.
constexpr double c_MeasureError = 1e-7;

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, c_MeasureError);
    return props.Mass();
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props, c_MeasureError);
    return props.Mass();
}
} // namespace

TopoDS_Shape MakeAnalytic(const TopoDS_Shape& shape, bool curves, bool surfaces, double tolerance,
                          const std::function<void(const TopoDS_Shape& from, const TopoDS_Shape& to)>& moved)
{
    if (shape.IsNull())
        return shape;
    try
    {
        // Where each face of the given shape is now.
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> faces;
        for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
            faces.emplace_back(face.Current(), face.Current());
        TopoDS_Shape result = shape;
        // What is not to be analytic is written as B-splines, elementary geometry included.
        if (!curves || !surfaces)
        {
            BRepBuilderAPI_NurbsConvert nurbs(result, true);
            if (!nurbs.IsDone())
                return shape;
            for (auto& [from, now] : faces)
                now = nurbs.ModifiedShape(now);
            result = nurbs.Shape();
        }
        if (curves || surfaces)
        {
            Handle(AnalyticModification) modification = new AnalyticModification(curves, surfaces, tolerance);
            BRepTools_Modifier modifier(result, modification);
            if (!modifier.IsDone())
                return shape;
            Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(modifier.ModifiedShape(result));
            fix->SetPrecision(tolerance);
            fix->SetMaxTolerance(10 * tolerance);
            fix->Perform();
            for (auto& [from, now] : faces)
                now = fix->Context()->Apply(modifier.ModifiedShape(now));
            result = fix->Shape();
            BRepLib::SameParameter(result, tolerance);
        }
        // Only a sound shape of the same size is written in place of the given one.
        const double area = Area(shape), volume = Volume(shape);
        if (!BRepCheck_Analyzer(result).IsValid() || std::abs(Area(result) - area) > 1e-5 * std::max(1.0, area) ||
            std::abs(Volume(result) - volume) > 1e-5 * std::max(1.0, std::abs(volume)))
            return shape;
        if (moved)
            for (const auto& [from, now] : faces)
                moved(from, now);
        return result;
    }
    catch (const Standard_Failure&)
    {
        return shape;
    }
}
