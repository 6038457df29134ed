#include "platform/kernel/IwBlendCorner.h"

#include "platform/kernel/IwBlendCornerChecks.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctPointTrim.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{
using IwBlendCorners::c_CurvatureShare;
using IwBlendCorners::c_NormalRadians;
using IwBlendCorners::FacingAsBefore;

// One side of a corner patch: its edge as it lies on the face across it, with that face's largest principal
// curvature at the edge's middle.
struct Side
{
    TopoDS_Edge edge;
    TopoDS_Face across;
    double curvature = 0;
};

// The patch's sides; none when one is not an edge between the patch and another face with its curve there.
// The patch's own curves on its edges do not take part: they belong to the surface being replaced.
std::vector<Side> Sides(const IwFace& patch, double tolerance)
{
    // A side's curve ends within its edge's tolerance of the vertices (a crossing cut on an enlarged copy
    // ends some rounding steps off them): each vertex allows for every edge it takes.
    std::map<const IwVertex*, TopoDS_Vertex> vertices;
    const BRep_Builder builder;
    const auto vertex = [&](const IwVertex* v, double within)
    {
        auto [at, added] = vertices.try_emplace(v);
        const double allowed = std::max(v->GetTolerance(), within);
        if (added)
        {
            const IwPoint3d& p = v->GetPoint();
            builder.MakeVertex(at->second, gp_Pnt(p.x, p.y, p.z), allowed);
        }
        else if (allowed > BRep_Tool::Tolerance(at->second))
            builder.UpdateVertex(at->second, allowed);
        return at->second;
    };
    std::vector<Side> sides;
    IwTArray<IwEdge*> edges;
    patch.GetEdges(edges);
    for (const IwEdge* edge : edges)
    {
        // A side shrunk to a point (a pole) is held by the sides it joins.
        if (edge->IsDegenerate())
            continue;
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        const IwEdgeuse* use = nullptr;
        for (const IwEdgeuse* candidate : uses)
            if (IwBlendCorners::FaceOf(candidate) && IwBlendCorners::FaceOf(candidate) != &patch && candidate->GetParameterSpaceCurve())
                use = candidate;
        if (!use || !edge->GetStartVertex() || !edge->GetEndVertex())
            return {};
        const IwSurfaceGeometry& surface = OcctGeometry(*IwBlendCorners::FaceOf(use)->GetSurface());
        const Handle(Geom2d_Curve) trim = OcctGeometry(*use->GetParameterSpaceCurve()).curve2d;
        const Handle(Geom_Curve) curve = OcctGeometry(*edge->GetCurve()).curve3d;
        if (surface.surface.IsNull() || trim.IsNull() || curve.IsNull())
            return {};
        const IwExtent1d interval = edge->GetInterval();
        const TopoDS_Face across = BRepBuilderAPI_MakeFace(surface.surface, surface.domain.u.min, surface.domain.u.max,
                                                           surface.domain.v.min, surface.domain.v.max, tolerance);
        BRepBuilderAPI_MakeEdge made(curve, vertex(edge->GetStartVertex(), edge->GetTolerance()),
                                     vertex(edge->GetEndVertex(), edge->GetTolerance()), interval.min, interval.max);
        if (!made.IsDone())
            return {};
        const TopoDS_Edge side = made.Edge();
        builder.UpdateEdge(side, trim, across, std::max(edge->GetTolerance(), tolerance));

        const gp_Pnt2d uv = trim->Value((interval.min + interval.max) / 2);
        BRepLProp_SLProps props(BRepAdaptor_Surface(across), uv.X(), uv.Y(), 2, 1e-9);
        const double curvature =
            props.IsCurvatureDefined() ? std::max(std::abs(props.MaxCurvature()), std::abs(props.MinCurvature())) : 0;
        sides.push_back({side, across, curvature});
    }
    return sides.size() >= 2 ? sides : std::vector<Side>();
}

// A patch's new surface and how far its boundary may lie off it.
struct Filled
{
    Handle(Geom_Surface) surface;
    double deviation = 0;
};

// The surface filling the patch's boundary, continuing the faces across it; none when the checks fail.
Filled Fill(const IwFace& patch, int continuity, double tolerance)
{
    const std::vector<Side> sides = Sides(patch, tolerance);
    if (sides.empty())
        return {};
    // Plate fitting: degree 3 seeds, 30 points on each side, three iterations, up to 15 spans; a tenth of the
    // checked angle and a hundredth of the tolerance, so that the fit passes its checks with room between its
    // sample points too. The plate's cost grows with its points, its solve as their cube: twice as many leave
    // the normals at the points within 0.0005 degrees instead of 0.004, but between them, where the fit's own
    // spans wave, no closer (0.12 degrees at most on a box's corners either way). The iterations, which add
    // points where the constraints are missed, cost nothing where they find none.
    BRepFill_Filling fill(3, 30, 3, Standard_False, 1e-5, 0.01 * tolerance, 0.1 * c_NormalRadians, 0.1, 8, 15);
    double curvature = 0;
    for (const Side& side : sides)
    {
        fill.Add(side.edge, side.across, continuity == 2 ? GeomAbs_G2 : GeomAbs_G1, Standard_True);
        curvature = std::max(curvature, side.curvature);
    }
    fill.Build();
    if (!fill.IsDone() || fill.G0Error() > tolerance || fill.G1Error() > c_NormalRadians)
        return {};
    if (continuity == 2)
    {
        // Flat faces around it leave the curvature to be matched at zero: then measured against the patch's
        // size.
        Bnd_Box box;
        for (const Side& side : sides)
            BRepBndLib::Add(side.edge, box);
        const double size = std::sqrt(box.SquareExtent());
        if (!(size > 0) || fill.G2Error() > c_CurvatureShare * std::max(curvature, 1 / size))
            return {};
    }
    const BRepAdaptor_Curve first(sides.front().edge);
    // The fit is checked at sample points only: its boundary is given ten times that room.
    return {FacingAsBefore(BRep_Tool::Surface(fill.Face()), OcctGeometry(*patch.GetSurface()).surface,
                           first.Value((first.FirstParameter() + first.LastParameter()) / 2)),
            std::min(tolerance, 10 * fill.G0Error())};
}
} // namespace

IwStatus IwFillCornerFaces(IwBrep& brep, const std::vector<IwFace*>& faces, int continuity)
{
    if (continuity != 1 && continuity != 2)
        return IW_ERR_GENERAL;
    std::vector<std::unique_ptr<IwSurface>> surfaces;
    std::vector<double> deviations;
    try
    {
        for (const IwFace* face : faces)
        {
            const auto [surface, deviation] = Fill(*face, continuity, brep.GetTolerance());
            if (surface.IsNull())
                return IW_ERR_GENERAL;
            deviations.push_back(deviation);
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            surface->Bounds(u0, u1, v0, v1);
            surfaces.emplace_back(MakeIwSurface(*brep.GetContext(), surface, {{u0, u1}, {v0, v1}}));
            if (!surfaces.back())
                return IW_ERR_GENERAL;
        }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }

    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        const Handle(Geom_Surface) surface = OcctGeometry(*surfaces[i]).surface;
        // The boundary lies off the fill by up to its deviation: the face, its edges and their vertices
        // allow for it.
        const double deviation = deviations[i];
        faces[i]->SetTolerance(std::max(faces[i]->GetTolerance(), deviation));
        IwTArray<IwEdge*> edges;
        faces[i]->GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            edge->SetTolerance(std::max(edge->GetTolerance(), deviation));
            for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
                if (vertex)
                    vertex->SetTolerance(std::max(vertex->GetTolerance(), deviation));
            IwTArray<IwEdgeuse*> uses;
            edge->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
                if (IwBlendCorners::FaceOf(use) == faces[i])
                    use->SetParameterSpaceCurve(edge->IsDegenerate()
                                                    ? OcctPointTrim(*brep.GetContext(), surface, *edge)
                                                    : nullptr);
        }
        if (faces[i]->SetSurface(surfaces[i].release()) != IW_SUCCESS)
            return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}
