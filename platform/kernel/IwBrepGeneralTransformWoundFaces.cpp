#include "platform/kernel/IwBrepGeneralTransformWoundFaces.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

namespace
{
// Far below any edge tolerance, so the trims lie on the new form as they lay on the exact surface.
constexpr double kFormTolerance = 1e-9;

bool WindsRound(bool periodic, double period, double first, double last)
{
    return periodic && last - first > period * (1 + 1e-9);
}

bool HasSeam(const TopoDS_Face& face)
{
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        if (BRep_Tool::IsClosed(TopoDS::Edge(edges.Current()), face))
            return true;
    return false;
}

void Unwind(const TopoDS_Face& face)
{
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const bool windsInU = WindsRound(surface->IsUPeriodic(), surface->IsUPeriodic() ? surface->UPeriod() : 0, u0, u1);
    const bool windsInV = WindsRound(surface->IsVPeriodic(), surface->IsVPeriodic() ? surface->VPeriod() : 0, v0, v1);
    // A face that winds round has no seam; one that has a seam is left to OCCT's own form.
    if ((!windsInU && !windsInV) || HasSeam(face))
        return;

    // The adaptor evaluates the periodic surface over the whole range, so the form keeps its parametrisation.
    const Handle(GeomAdaptor_Surface) exact = new GeomAdaptor_Surface(surface, u0, u1, v0, v1);
    GeomConvert_ApproxSurface approximation(exact, kFormTolerance, GeomAbs_C2, GeomAbs_C2, 9, 9, 200, 0);
    if (!approximation.HasResult() || !(approximation.MaxError() <= kFormTolerance))
        return;
    const Handle(Geom_BSplineSurface) form = approximation.Surface();

    // The trims are keyed by the face's surface: take them off the old one and put them on the new.
    struct Trim
    {
        TopoDS_Edge edge;
        Handle(Geom2d_Curve) curve;
        double first, last;
    };
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    std::vector<Trim> trims;
    BRep_Builder builder;
    for (int i = 1; i <= edges.Extent(); ++i)
    {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
        Trim trim{edge, nullptr, 0, 0};
        trim.curve = BRep_Tool::CurveOnSurface(edge, face, trim.first, trim.last);
        if (trim.curve.IsNull())
            return;
        trims.push_back(trim);
    }
    for (const Trim& trim : trims)
        builder.UpdateEdge(trim.edge, Handle(Geom2d_Curve)(), face, BRep_Tool::Tolerance(trim.edge));
    builder.UpdateFace(face, form, location, BRep_Tool::Tolerance(face));
    for (const Trim& trim : trims)
    {
        builder.UpdateEdge(trim.edge, trim.curve, face, BRep_Tool::Tolerance(trim.edge));
        builder.Range(trim.edge, face, trim.first, trim.last);
    }
}
} // namespace

void UnwindWoundFaces(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        Unwind(TopoDS::Face(faces(i)));
}
