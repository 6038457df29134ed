#include "platform/kernel/IwBrepEdit.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctKnotTolerance.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <map>
#include <memory>
#include <set>

namespace
{

IwStatus ReplaceWithRun(IwBrep& brep, const IwOcctAlgorithm& algorithm)
{
    IwBrep* result = nullptr;
    const IwStatus status = RunOcctOperation(*brep.GetContext(), {&brep}, brep.GetTolerance(), algorithm, result);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> owned(result);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

// The wire of the face whose edges are exactly the loop's.
TopoDS_Wire FindWire(const TopoDS_Face& face, const std::set<const IwTopology*>& loopEdges, const IwShapeMap& map)
{
    for (TopoDS_Iterator w(face); w.More(); w.Next())
    {
        if (w.Value().ShapeType() != TopAbs_WIRE)
            continue;
        std::set<const IwTopology*> edges;
        for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next())
            edges.insert(map.Find(e.Current()));
        if (edges == loopEdges)
            return TopoDS::Wire(w.Value());
    }
    return {};
}

// The face without the wires; without its outer wire it spans the domain.
TopoDS_Face FaceWithout(const TopoDS_Face& face, const std::vector<TopoDS_Wire>& wires, const IwExtent2d& domain)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    const TopoDS_Wire outer = BRepTools::OuterWire(forward);
    bool outerGoes = false;
    for (const TopoDS_Wire& wire : wires)
        outerGoes = outerGoes || wire.IsSame(outer);
    BRep_Builder builder;
    TopoDS_Face result;
    if (outerGoes)
    {
        TopLoc_Location location;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(forward, location);
        if (!location.IsIdentity())
            return {};
        BRepBuilderAPI_MakeFace make(surface, domain.u.min, domain.u.max, domain.v.min, domain.v.max,
                                     BRep_Tool::Tolerance(forward));
        if (!make.IsDone())
            return {};
        result = make.Face();
    }
    else
        result = TopoDS::Face(forward.EmptyCopied());
    for (TopoDS_Iterator w(forward); w.More(); w.Next())
    {
        bool goes = outerGoes && w.Value().IsSame(outer);
        for (const TopoDS_Wire& wire : wires)
            goes = goes || w.Value().IsSame(wire);
        if (!goes)
            builder.Add(result, w.Value());
    }
    return TopoDS::Face(result.Oriented(face.Orientation()));
}

// The faces regrouped into shells and solids, so that a shell closed by the edit bounds a solid.
TopoDS_Shape Regrouped(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        faces.push_back(TopoDS::Face(f.Current()));
    return OcctShellsOfFaces(faces);
}

} // namespace

IwStatus IwRemoveLoops(IwBrep& brep, const std::vector<IwLoop*>& loops)
{
    if (loops.empty())
        return IW_EMPTY_RESULT;
    // The loops by face, each loop as the set of its edges; the domains while the records are at hand.
    std::map<const IwFace*, std::vector<std::set<const IwTopology*>>> byFace;
    std::map<const IwFace*, IwExtent2d> domains;
    for (IwLoop* loop : loops)
    {
        if (!loop || loop->GetBrep() != &brep || !loop->GetFace() || !loop->GetFace()->GetSurface())
            return IW_ERR_GENERAL;
        IwTArray<IwEdge*> edges;
        loop->GetLoopuse(IW_OT_SAME)->GetEdges(edges);
        std::set<const IwTopology*> set;
        for (std::size_t i = 0; i < edges.GetSize(); ++i)
            set.insert(edges[i]);
        byFace[loop->GetFace()].push_back(std::move(set));
        domains[loop->GetFace()] = loop->GetFace()->GetSurface()->GetNaturalUVDomain();
    }
    return ReplaceWithRun(
        brep,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
            for (const auto& [face, loopEdges] : byFace)
            {
                const TopoDS_Face shape = TopoDS::Face(map.FindShape(face));
                if (shape.IsNull())
                    return IwOcctRun{};
                std::vector<TopoDS_Wire> wires;
                for (const std::set<const IwTopology*>& edges : loopEdges)
                {
                    const TopoDS_Wire wire = FindWire(shape, edges, map);
                    if (wire.IsNull())
                        return IwOcctRun{};
                    wires.push_back(wire);
                }
                const TopoDS_Face replaced = FaceWithout(shape, wires, domains.at(face));
                if (replaced.IsNull())
                    return IwOcctRun{};
                reshape->Replace(shape, replaced);
            }
            const TopoDS_Shape result = Regrouped(reshape->Apply(shapes.front()));
            if (!BRepCheck_Analyzer(result).IsValid())
                return IwOcctRun{};
            return IwOcctRun{result, reshape->History()};
        });
}

IwStatus IwShrinkFaceSurfaces(IwBrep& brep)
{
    bool changed = false;
    const IwStatus status = ReplaceWithRun(
        brep,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            BRep_Builder builder;
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(own.shape, TopAbs_FACE, faces);
            for (int i = 1; i <= faces.Extent(); ++i)
            {
                const TopoDS_Face face = TopoDS::Face(faces(i));
                TopLoc_Location location;
                const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
                Handle(Geom_Surface) basis = surface;
                if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
                    basis = trimmed->BasisSurface();
                const bool spline = !Handle(Geom_BSplineSurface)::DownCast(basis).IsNull();
                if (!spline && basis == surface)
                    continue; // an unbounded analytic surface has no extent to shrink
                double u1, u2, v1, v2, su1, su2, sv1, sv2;
                BRepTools::UVBounds(face, u1, u2, v1, v2);
                surface->Bounds(su1, su2, sv1, sv2);
                u1 = std::max(u1, su1), u2 = std::min(u2, su2), v1 = std::max(v1, sv1), v2 = std::min(v2, sv2);
                const double margin = 1e-9 * std::max(su2 - su1, sv2 - sv1);
                if (u2 - u1 <= margin || v2 - v1 <= margin ||
                    (u1 - su1 < margin && su2 - u2 < margin && v1 - sv1 < margin && sv2 - v2 < margin))
                    continue;
                Handle(Geom_Surface) shrunk;
                if (spline)
                {
                    auto copy = Handle(Geom_BSplineSurface)::DownCast(basis->Copy());
                    copy->Segment(u1, u2, v1, v2, KnotTolerance(copy->UKnots()), KnotTolerance(copy->VKnots()));
                    shrunk = copy;
                }
                else
                    shrunk = new Geom_RectangularTrimmedSurface(basis, u1, u2, v1, v2);
                // The parameters stay, so every edge keeps its parameter-plane curves on the new surface.
                std::vector<std::pair<TopoDS_Edge, std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)>>> pcurves;
                for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
                {
                    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
                    double first, last;
                    Handle(Geom2d_Curve) forward =
                        BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), face, first, last);
                    Handle(Geom2d_Curve) reversed =
                        BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Oriented(TopAbs_REVERSED)), face, first, last);
                    pcurves.push_back({edge, {forward, reversed}});
                }
                builder.UpdateFace(face, shrunk, location, BRep_Tool::Tolerance(face));
                for (const auto& [edge, curves] : pcurves)
                {
                    const double tolerance = BRep_Tool::Tolerance(edge);
                    if (BRep_Tool::IsClosed(edge, face) && curves.first != curves.second)
                        builder.UpdateEdge(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), curves.first,
                                           curves.second, shrunk, location, tolerance);
                    else
                        builder.UpdateEdge(edge, curves.first, shrunk, location, tolerance);
                }
                changed = true;
            }
            if (!changed || !BRepCheck_Analyzer(own.shape).IsValid())
                return IwOcctRun{};
            return IwOcctRun{own.shape, own.history};
        });
    if (status != IW_SUCCESS && !changed)
        return IW_EMPTY_RESULT;
    return status;
}
