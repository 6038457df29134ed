#include "platform/kernel/IwBrepGeneralTransformForms.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

namespace
{
// Far below any edge tolerance, so that trims lie on the forms as they lay on the exact geometry.
constexpr double kFormTolerance = 1e-9;
constexpr int kMaxDegree = 9, kMaxSegments = 200;

bool IsFreeForm(const Handle(Geom_Surface)& surface)
{
    return surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || surface->IsKind(STANDARD_TYPE(Geom_BezierSurface));
}

bool IsFreeForm(const Handle(Geom_Curve)& curve)
{
    return curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || curve->IsKind(STANDARD_TYPE(Geom_BezierCurve));
}

// A periodic direction whose trims span one period at most stays periodic, so that a wire crossing the
// period's end (or a seam) stays closed; trims that wind round further get the whole range they use.
bool WithinOnePeriod(double period, double first, double last)
{
    return last - first <= period * (1 + 1e-9);
}

Handle(Geom_Surface) FormOf(const TopoDS_Face& face, const Handle(Geom_Surface)& surface)
{
    if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        if (IsFreeForm(trimmed->BasisSurface()))
            return trimmed->BasisSurface();
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const bool periodicInU = surface->IsUPeriodic() && WithinOnePeriod(surface->UPeriod(), u0, u1);
    const bool periodicInV = surface->IsVPeriodic() && WithinOnePeriod(surface->VPeriod(), v0, v1);
    if (periodicInU)
        u1 = u0 + surface->UPeriod();
    if (periodicInV)
        v1 = v0 + surface->VPeriod();
    // The adaptor evaluates the surface itself over the range, so the form keeps its parametrisation.
    const Handle(GeomAdaptor_Surface) exact = new GeomAdaptor_Surface(surface, u0, u1, v0, v1);
    GeomConvert_ApproxSurface approximation(exact, kFormTolerance, GeomAbs_C2, GeomAbs_C2, kMaxDegree, kMaxDegree,
                                            kMaxSegments, 0);
    if (!approximation.HasResult() || !(approximation.MaxError() <= kFormTolerance))
        return nullptr;
    const Handle(Geom_BSplineSurface) form = approximation.Surface();
    // The end rows are the surface at both ends of a period, equal to rounding; made equal, the form closes.
    if (periodicInU)
    {
        for (int j = 1; j <= form->NbVPoles(); ++j)
            form->SetPole(form->NbUPoles(), j, form->Pole(1, j));
        form->SetUPeriodic();
    }
    if (periodicInV)
    {
        for (int i = 1; i <= form->NbUPoles(); ++i)
            form->SetPole(i, form->NbVPoles(), form->Pole(i, 1));
        form->SetVPeriodic();
    }
    return Handle(Geom_Surface)(form);
}

bool GiveFaceForm(const TopoDS_Face& face)
{
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return false;
    if (IsFreeForm(surface))
        return true;
    const Handle(Geom_Surface) form = FormOf(face, surface);
    if (form.IsNull())
        return false;

    // The trims are kept by the face's surface: take them off the old one and put them on the form.
    struct Trim
    {
        TopoDS_Edge edge;
        Handle(Geom2d_Curve) forward, reversed;
        double first = 0, last = 0;
    };
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    std::vector<Trim> trims;
    for (int i = 1; i <= edges.Extent(); ++i)
    {
        Trim trim;
        trim.edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
        trim.forward = BRep_Tool::CurveOnSurface(trim.edge, face, trim.first, trim.last);
        if (trim.forward.IsNull())
            return false;
        if (BRep_Tool::IsClosed(trim.edge, face))
        {
            double first, last;
            trim.reversed = BRep_Tool::CurveOnSurface(TopoDS::Edge(trim.edge.Reversed()), face, first, last);
        }
        trims.push_back(trim);
    }
    BRep_Builder builder;
    for (const Trim& trim : trims)
        builder.UpdateEdge(trim.edge, Handle(Geom2d_Curve)(), face, BRep_Tool::Tolerance(trim.edge));
    builder.UpdateFace(face, form, location, BRep_Tool::Tolerance(face));
    for (const Trim& trim : trims)
    {
        const double tolerance = BRep_Tool::Tolerance(trim.edge);
        if (trim.reversed.IsNull())
            builder.UpdateEdge(trim.edge, trim.forward, face, tolerance);
        else
            builder.UpdateEdge(trim.edge, trim.forward, trim.reversed, face, tolerance);
        builder.Range(trim.edge, face, trim.first, trim.last);
    }
    return true;
}

bool GiveEdgeForm(const TopoDS_Edge& edge)
{
    TopLoc_Location location;
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
    if (curve.IsNull())
        return BRep_Tool::Degenerated(edge);
    if (IsFreeForm(curve))
        return true;
    Handle(Geom_Curve) form;
    if (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve); trimmed && IsFreeForm(trimmed->BasisCurve()))
        form = trimmed->BasisCurve();
    else
    {
        const Handle(GeomAdaptor_Curve) exact = new GeomAdaptor_Curve(curve, first, last);
        GeomConvert_ApproxCurve approximation(exact, kFormTolerance, GeomAbs_C2, kMaxSegments, kMaxDegree);
        if (!approximation.HasResult() || !(approximation.MaxError() <= kFormTolerance))
            return false;
        form = approximation.Curve();
    }
    BRep_Builder builder;
    builder.UpdateEdge(edge, form, location, BRep_Tool::Tolerance(edge));
    builder.Range(edge, first, last, true);
    return true;
}
} // namespace

bool HasWoundFace(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull() || !(surface->IsUPeriodic() || surface->IsVPeriodic()))
            continue;
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        if ((surface->IsUPeriodic() && !WithinOnePeriod(surface->UPeriod(), u0, u1)) ||
            (surface->IsVPeriodic() && !WithinOnePeriod(surface->VPeriod(), v0, v1)))
            return true;
    }
    return false;
}

bool GiveBSplineForms(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        if (!GiveFaceForm(TopoDS::Face(faces(i).Oriented(TopAbs_FORWARD))))
            return false;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        if (!GiveEdgeForm(TopoDS::Edge(edges(i))))
            return false;
    return true;
}
