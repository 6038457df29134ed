#include "platform/kernel/occt/OcctConvert.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFileTrims.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctLentShape.h"
#include "platform/kernel/occt/OcctSameParameter.h"
#include "platform/kernel/occt/OcctShapesOnce.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"
#include "platform/kernel/occt/OcctWireOrder.h"

#include <BRepClass3d.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ElementarySurface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------------------
// Kernel B-rep to OCCT shape

namespace
{
class ToShape
{
public:
    // `asGiven`: edges known to run with their curves as they are (IwEdgesAsGiven), or null; `continuities`:
    // those the records were made with (IwEdgeContinuities), or null.
    ToShape(const IwBrep& brep, IwShapeMap* map, const std::vector<const IwEdge*>* asGiven = nullptr,
            const std::vector<IwEdgeContinuity>* continuities = nullptr)
        : m_brep(brep), m_map(map), m_knownAsGiven(asGiven), m_continuities(continuities)
    {
    }

    // Whether some trims were brought onto their edges' pace (MakeSameParameter).
    bool Paced() const { return m_paced; }
    // The edges left as they came, only marked same-parameter, sorted by address.
    std::vector<const IwEdge*> TakeAsGiven() { return std::move(m_asGiven); }

    TopoDS_Shape Run()
    {
        IwTArray<IwRegion*> regions;
        m_brep.GetRegions(regions);
        std::vector<TopoDS_Shape> parts;
        std::set<const IwFace*> inSolids;
        for (std::size_t r = 1; r < regions.GetSize(); ++r)
        {
            if (regions[r]->IsVoidRegion())
                continue;
            TopoDS_Solid solid;
            m_builder.MakeSolid(solid);
            IwTArray<IwShell*> shells;
            regions[r]->GetShells(shells);
            for (IwShell* shell : shells)
            {
                TopoDS_Shell occtShell;
                m_builder.MakeShell(occtShell);
                IwTArray<IwFaceuse*> uses;
                shell->GetFaceuses(uses);
                for (IwFaceuse* use : uses)
                {
                    // The use looks into the material; the face's outward side is the other one.
                    const TopAbs_Orientation orientation =
                        use->GetOrientation() == IW_OT_OPPOSITE ? TopAbs_FORWARD : TopAbs_REVERSED;
                    m_builder.Add(occtShell, Face(*use->GetFace()).Oriented(orientation));
                    inSolids.insert(use->GetFace());
                }
                occtShell.Closed(true);
                m_builder.Add(solid, occtShell);
            }
            if (!shells.IsEmpty())
                parts.push_back(solid);
        }
        IwTArray<IwShell*> outer;
        regions[0]->GetShells(outer);
        for (IwShell* shell : outer)
        {
            TopoDS_Shell occtShell;
            m_builder.MakeShell(occtShell);
            IwTArray<IwFaceuse*> uses;
            shell->GetFaceuses(uses);
            std::vector<TopoDS_Face> faces;
            for (IwFaceuse* use : uses)
            {
                if (use->GetOrientation() != IW_OT_SAME || inSolids.count(use->GetFace()))
                    continue;
                faces.push_back(Face(*use->GetFace()));
                m_builder.Add(occtShell, faces.back());
            }
            // A face read on its own gets a shell of its own in the kernel;
            // it goes back as the bare face it was.
            if (faces.size() == 1)
                parts.push_back(faces.front());
            else if (!faces.empty())
                parts.push_back(occtShell);
        }
        // Edges and vertices of no face (a wire frame, a point) stand beside
        // the solids and shells.
        IwTArray<IwEdge*> edges;
        m_brep.GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            if (!m_edges.count(edge) && !m_pointSides.count(edge))
                parts.push_back(Edge(*edge));
        }
        IwTArray<IwVertex*> vertices;
        m_brep.GetVertices(vertices);
        for (IwVertex* vertex : vertices)
        {
            if (!m_vertices.count(vertex))
                parts.push_back(Vertex(*vertex));
        }
        if (!SameParameter())
            return {};
        if (m_continuities)
            RecordContinuities(m_builder, *m_continuities, m_edges, m_faces, inSolids);
        if (parts.size() == 1)
            return parts.front();
        TopoDS_Compound compound;
        m_builder.MakeCompound(compound);
        for (const TopoDS_Shape& part : parts)
            m_builder.Add(compound, part);
        return compound;
    }

    // Every edge's parameter-plane curves run with the edge, within its
    // tolerance (OCCT's algorithms take this for granted; MakeSameParameter). A
    // curve that still lies farther off the edge than the edge's own tolerance
    // or the B-rep's is refused, and so is an edge whose interval has an end
    // that is not a number (OCCT's approximation of the agreeing curve then
    // runs for minutes). The edges go in the B-rep's own order, not the map's
    // (by address), so that the work before a refusal is the same on every run.
    bool SameParameter()
    {
        IwTArray<IwEdge*> brepEdges;
        m_brep.GetEdges(brepEdges);
        std::vector<TopoDS_Edge> edges;
        std::vector<const IwEdge*> owners;
        edges.reserve(m_edges.size());
        owners.reserve(m_edges.size());
        for (const IwEdge* edge : brepEdges)
        {
            const auto made = m_edges.find(edge);
            if (made == m_edges.end())
                continue;
            const TopoDS_Edge& e = made->second;
            double first = 0, last = 0;
            BRep_Tool::Range(e, first, last);
            if (!std::isfinite(first) || !std::isfinite(last) || !(first <= last))
                return false;
            // A degenerate edge has no curve in space to agree with; one known to run with its curves as
            // they are, held over its interval, would be found so again.
            if (BRep_Tool::Degenerated(e))
                m_builder.SameParameter(e, true);
            else if (KnownAsGiven(edge) && BRep_Tool::SameRange(e))
            {
                m_builder.SameParameter(e, true);
                m_asGiven.push_back(edge);
            }
            else
            {
                edges.push_back(e);
                owners.push_back(edge);
            }
        }
        std::vector<char> asGiven;
        if (!MakeEdgesSameParameter(edges, m_brep.GetTolerance(), IwTrimsAsFileStored(), &m_paced, &asGiven))
            return false;
        for (std::size_t i = 0; i < owners.size(); ++i)
            if (asGiven[i])
                m_asGiven.push_back(owners[i]);
        std::sort(m_asGiven.begin(), m_asGiven.end());
        return true;
    }

private:
    bool KnownAsGiven(const IwEdge* edge) const
    {
        return m_knownAsGiven && std::binary_search(m_knownAsGiven->begin(), m_knownAsGiven->end(), edge);
    }

    TopoDS_Vertex Vertex(const IwVertex& vertex)
    {
        if (auto it = m_vertices.find(&vertex); it != m_vertices.end())
            return it->second;
        TopoDS_Vertex v;
        m_builder.MakeVertex(v, ToOcct(vertex.GetPoint()), std::max(vertex.GetTolerance(), Precision::Confusion()));
        m_vertices.emplace(&vertex, v);
        if (m_map)
            m_map->Bind(v, const_cast<IwVertex*>(&vertex));
        return v;
    }

    TopoDS_Edge Edge(const IwEdge& edge)
    {
        if (auto it = m_edges.find(&edge); it != m_edges.end())
            return it->second;
        TopoDS_Edge e;
        const double tolerance = Tolerance(edge.GetTolerance());
        if (edge.GetCurve() && !OcctGeometry(*edge.GetCurve()).curve3d.IsNull())
        {
            m_builder.MakeEdge(e, OcctGeometry(*edge.GetCurve()).curve3d, tolerance);
        }
        else
        {
            m_builder.MakeEdge(e);
            m_builder.Degenerated(e, true);
        }
        if (edge.GetStartVertex())
            m_builder.Add(e, Vertex(*edge.GetStartVertex()).Oriented(TopAbs_FORWARD));
        if (edge.GetEndVertex())
            m_builder.Add(e, Vertex(*edge.GetEndVertex()).Oriented(TopAbs_REVERSED));
        m_builder.Range(e, edge.GetInterval().min, edge.GetInterval().max);
        m_edges.emplace(&edge, e);
        if (m_map)
            m_map->Bind(e, const_cast<IwEdge*>(&edge));
        return e;
    }

    // Parameter curves of an edge in one face, by direction of use: a seam has one of each.
    struct PCurves
    {
        Handle(Geom2d_Curve) forward, reversed;
        IwExtent1d interval;
    };

    TopoDS_Face Face(const IwFace& face)
    {
        if (auto it = m_faces.find(&face); it != m_faces.end())
            return it->second;
        TopoDS_Face f;
        // OCCT keeps an edge's parameter-plane curves per surface, so faces
        // sharing a surface would overwrite each other's: each face after the
        // first on a surface gets a copy of its own.
        Handle(Geom_Surface) surface = OcctGeometry(*face.GetSurface()).surface;
        if (!m_surfaces.insert(surface.get()).second)
            surface = Handle(Geom_Surface)::DownCast(surface->Copy());
        m_builder.MakeFace(f, surface, Tolerance(face.GetTolerance()));
        IwTArray<IwLoop*> loops;
        face.GetLoops(loops);
        std::map<const IwEdge*, PCurves> pcurves;
        for (IwLoop* loop : loops)
        {
            IwTArray<IwEdgeuse*> uses;
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
            {
                if (IwCurve* uv = use->GetParameterSpaceCurve())
                {
                    if (IsPointSide(*use->GetEdge(), OcctGeometry(*uv)))
                    {
                        m_pointSides.insert(use->GetEdge());
                        continue;
                    }
                    PCurves& slot = pcurves[use->GetEdge()];
                    (use->GetOrientation() == IW_OT_SAME ? slot.forward : slot.reversed) = OcctGeometry(*uv).curve2d;
                    slot.interval = OcctGeometry(*uv).interval;
                }
            }
        }
        std::vector<TopoDS_Wire> wires;
        for (IwLoop* loop : loops)
        {
            TopoDS_Wire wire;
            m_builder.MakeWire(wire);
            IwTArray<IwEdgeuse*> uses;
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            bool closed = false;
            for (IwEdgeuse* use : uses)
            {
                const bool forward = use->GetOrientation() == IW_OT_SAME;
                const auto found = pcurves.find(use->GetEdge());
                if (use->GetParameterSpaceCurve() && found == pcurves.end())
                    continue;
                // A slit is one edge in the face for OCCT, inside it.
                if (found != pcurves.end() && IsSlit(found->second))
                {
                    if (forward)
                        m_builder.Add(wire, Edge(*use->GetEdge()).Oriented(TopAbs_INTERNAL));
                    continue;
                }
                closed = true;
                m_builder.Add(wire, Edge(*use->GetEdge()).Oriented(forward ? TopAbs_FORWARD : TopAbs_REVERSED));
            }
            wire.Closed(closed);
            wires.push_back(wire);
        }
        for (auto& [edge, curves] : pcurves)
            if (IsSlit(curves))
                curves.reversed.Nullify();
        for (const auto& [edge, curves] : pcurves)
        {
            const TopoDS_Edge& e = m_edges.at(edge);
            const double tolerance = BRep_Tool::Tolerance(e);
            if (curves.forward.IsNull() || curves.reversed.IsNull())
                m_builder.UpdateEdge(e, curves.forward.IsNull() ? curves.reversed : curves.forward, f, tolerance);
            else
            {
                m_builder.UpdateEdge(e, curves.forward, curves.reversed, f, tolerance);
                // A plane, cylinder, cone, sphere or torus runs on smoothly across its seam, as OCCT's own
                // solids record it: its algorithms then take the seam for smooth instead of sampling the
                // surface on both sides at every question (a fillet asks for each seam at each vertex).
                if (surface->IsKind(STANDARD_TYPE(Geom_ElementarySurface)))
                    m_builder.Continuity(e, f, f, GeomAbs_CN);
            }
            // A curve held over another interval than the edge's is brought to it
            // when the edge is made same-parameter.
            if (curves.interval.min != edge->GetInterval().min || curves.interval.max != edge->GetInterval().max)
            {
                m_builder.Range(e, f, curves.interval.min, curves.interval.max);
                m_builder.SameRange(e, false);
            }
        }
        for (const TopoDS_Wire& wire : wires)
            m_builder.Add(f, wire);
        // Edges without a parameter curve get one computed on the surface.
        ShapeFix_Edge fix;
        for (const TopoDS_Wire& wire : wires)
        {
            for (TopoDS_Iterator it(wire); it.More(); it.Next())
            {
                const TopoDS_Edge& e = TopoDS::Edge(it.Value());
                double first, last;
                if (BRep_Tool::CurveOnSurface(e, f, first, last).IsNull())
                    fix.FixAddPCurve(e, f, false, BRep_Tool::Tolerance(e));
            }
        }
        m_faces.emplace(&face, f);
        if (m_map)
            m_map->Bind(f, const_cast<IwFace*>(&face));
        return f;
    }

    // A degenerate edge whose curve in the face's parameter plane stays at one point: where a surface
    // without a pole passes through the edge's vertex, the edge bounds nothing, and OCCT would leave it out
    // of the wire's order; the face's wire goes without it.
    static bool IsPointSide(const IwEdge& edge, const IwCurveGeometry& uv)
    {
        if (!edge.IsDegenerate() || uv.curve2d.IsNull())
            return false;
        const gp_Pnt2d start = uv.curve2d->Value(uv.interval.min);
        for (const double f : {0.5, 1.0})
            if (uv.curve2d->Value(uv.interval.min + f * uv.interval.GetLength()).Distance(start) > Precision::PConfusion())
                return false;
        return true;
    }

    // A face's two uses of an edge on one parameter-plane curve, where a seam has two curves at the two
    // places the face meets itself.
    static bool IsSlit(const PCurves& curves)
    {
        if (curves.forward.IsNull() || curves.reversed.IsNull())
            return false;
        const double t = curves.interval.min;
        return curves.forward->Value(t).Distance(curves.reversed->Value(t)) <= Precision::PConfusion();
    }

    // An element's own tolerance, or a hundredth of the B-rep's where it has none.
    double Tolerance(double own) const
    {
        return std::max(own > 0 ? own : m_brep.GetTolerance() * 0.01, Precision::Confusion());
    }

    const IwBrep& m_brep;
    IwShapeMap* m_map;
    const std::vector<const IwEdge*>* m_knownAsGiven;
    const std::vector<IwEdgeContinuity>* m_continuities;
    std::vector<const IwEdge*> m_asGiven;
    bool m_paced = false;
    BRep_Builder m_builder;
    std::unordered_set<const Geom_Surface*> m_surfaces;
    std::unordered_map<const IwVertex*, TopoDS_Vertex> m_vertices;
    std::unordered_map<const IwEdge*, TopoDS_Edge> m_edges;
    // Degenerate edges left out of every face (IsPointSide): no free edges either.
    std::set<const IwEdge*> m_pointSides;
    std::unordered_map<const IwFace*, TopoDS_Face> m_faces;
};
}

TopoDS_Shape ToOcctShape(const IwBrep& brep, IwShapeMap* map)
{
    return ToShape(brep, map).Run();
}

namespace
{
// Whether no curve or surface the B-rep holds (its own and its edge uses' parameter curves) changed in place
// after the revision.
bool GeometryUnchangedSince(const IwBrep& brep, const std::vector<std::unique_ptr<IwSurface>>& surfaces,
                            const std::vector<std::unique_ptr<IwCurve>>& curves, std::uint64_t revision)
{
    for (const std::unique_ptr<IwSurface>& surface : surfaces)
        if (OcctGeometry(*surface).changed > revision)
            return false;
    for (const std::unique_ptr<IwCurve>& curve : curves)
        if (OcctGeometry(*curve).changed > revision)
            return false;
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (const IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (const IwLoop* loop : loops)
        {
            IwTArray<IwEdgeuse*> uses;
            if (const IwLoopuse* same = loop->GetLoopuse(IW_OT_SAME))
                same->GetEdgeuses(uses);
            for (const IwEdgeuse* use : uses)
                if (const IwCurve* uv = use->GetParameterSpaceCurve(); uv && OcctGeometry(*uv).changed > revision)
                    return false;
        }
    }
    return true;
}

// Whether the kept shape (or what else was known of the records with it, IwEdgeContinuities) still stands for
// the B-rep: made at its revision, and none of its geometry changed since (geometry changed elsewhere moves
// the count too).
template <class Kept>
bool StandsFor(const Kept& shape, std::uint64_t revision, const IwBrep& brep,
               const std::vector<std::unique_ptr<IwSurface>>& surfaces,
               const std::vector<std::unique_ptr<IwCurve>>& curves, std::uint64_t geometry)
{
    if (shape.revision != revision)
        return false;
    if (shape.geometryRevision != geometry && GeometryUnchangedSince(brep, surfaces, curves, shape.geometryRevision))
        shape.geometryRevision = geometry;
    return shape.geometryRevision == geometry;
}

// The edges known as given (IwEdgesAsGiven) while the B-rep and its geometry stay as they were when they were
// known; null otherwise, and while the measures are kept for the check that follows (a file's conversion),
// which reads them.
const std::vector<const IwEdge*>* StillAsGiven(const std::shared_ptr<const IwEdgesAsGiven>& known,
                                               std::uint64_t revision, const IwBrep& brep,
                                               const std::vector<std::unique_ptr<IwSurface>>& surfaces,
                                               const std::vector<std::unique_ptr<IwCurve>>& curves,
                                               std::uint64_t geometry)
{
    if (!known || known->revision != revision || KeptTraceMeasures())
        return nullptr;
    if (known->geometryRevision != geometry &&
        !GeometryUnchangedSince(brep, surfaces, curves, known->geometryRevision))
        return nullptr;
    return &known->edges;
}

// The continuities the records were made with, while they stand for the B-rep; null otherwise.
const std::vector<IwEdgeContinuity>* StillContinuous(const std::shared_ptr<const IwEdgeContinuities>& known,
                                                     std::uint64_t revision, const IwBrep& brep,
                                                     const std::vector<std::unique_ptr<IwSurface>>& surfaces,
                                                     const std::vector<std::unique_ptr<IwCurve>>& curves,
                                                     std::uint64_t geometry)
{
    if (!known || !StandsFor(*known, revision, brep, surfaces, curves, geometry))
        return nullptr;
    return &known->entries;
}

std::shared_ptr<IwOcctShape> Converted(const IwBrep& brep, std::uint64_t revision, std::uint64_t geometry,
                                       const std::vector<const IwEdge*>* asGiven,
                                       const std::vector<IwEdgeContinuity>* continuities)
{
    auto made = std::make_shared<IwOcctShape>();
    ToShape converter(brep, &made->map, asGiven, continuities);
    made->shape = converter.Run();
    made->pacedTrims = converter.Paced();
    made->edgesAsGiven = converter.TakeAsGiven();
    made->converted = true;
    made->revision = revision;
    made->geometryRevision = geometry;
    return made;
}
} // namespace

std::shared_ptr<const IwOcctShape> CachedOcctShape(const IwBrep& brep)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    const std::uint64_t geometry = IwGeometryRevision();
    const bool current =
        brep.m_shape && StandsFor(*brep.m_shape, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry);
    if (current && !brep.m_shape->forBoxOnly && !brep.m_shape->borrowed)
        return brep.m_shape;
    std::shared_ptr<IwOcctShape> made = Converted(
        brep, brep.m_revision, geometry,
        StillAsGiven(brep.m_edgesAsGiven, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry),
        StillContinuous(brep.m_continuities, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry));
    brep.m_edgesAsGiven.reset();
    brep.m_lender.reset();
    // A box found on the shape kept for it is the box of the B-rep as it still is.
    if (current)
    {
        std::lock_guard<std::mutex> boxLock(brep.m_shape->boxLock);
        made->box = brep.m_shape->box;
    }
    brep.m_shape = made;
    return made;
}

std::shared_ptr<const IwOcctShape> OcctShapeToRead(const IwBrep& brep)
{
    {
        std::lock_guard<std::mutex> lock(brep.m_shapeLock);
        const std::uint64_t geometry = IwGeometryRevision();
        if (brep.m_shape && !brep.m_shape->forBoxOnly &&
            StandsFor(*brep.m_shape, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry))
            return brep.m_shape;
        // A file's conversion keeps the measures its check reads: only converting the B-rep makes them.
        if (brep.m_lender && !KeptTraceMeasures() &&
            StandsFor(*brep.m_lender, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry))
        {
            std::shared_ptr<IwOcctShape> borrowed = BorrowedShape(*brep.m_lender);
            brep.m_lender.reset();
            if (borrowed)
            {
                borrowed->revision = brep.m_revision;
                borrowed->geometryRevision = geometry;
                brep.m_shape = borrowed;
                return borrowed;
            }
        }
    }
    return CachedOcctShape(brep);
}

std::shared_ptr<const IwOcctShape> OcctShapeToLend(const IwBrep& brep)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    const std::uint64_t geometry = IwGeometryRevision();
    if (brep.m_shape && brep.m_shape->converted &&
        StandsFor(*brep.m_shape, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry))
        return brep.m_shape;
    return nullptr;
}

std::shared_ptr<const IwOcctShape> OcctShapeForBox(const IwBrep& brep)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    const std::uint64_t geometry = IwGeometryRevision();
    if (brep.m_shape && StandsFor(*brep.m_shape, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry))
        return brep.m_shape;
    brep.m_shape = Converted(
        brep, brep.m_revision, geometry,
        StillAsGiven(brep.m_edgesAsGiven, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry),
        StillContinuous(brep.m_continuities, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry));
    brep.m_edgesAsGiven.reset();
    brep.m_lender.reset();
    return brep.m_shape;
}

std::vector<const IwEdge*> EdgesKnownAsGiven(const IwBrep& brep)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    const std::uint64_t geometry = IwGeometryRevision();
    if (brep.m_shape && !brep.m_shape->forBoxOnly &&
        StandsFor(*brep.m_shape, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry))
        return brep.m_shape->edgesAsGiven;
    // A copy not converted since it was made knows what its own original knew.
    const std::vector<const IwEdge*>* known =
        StillAsGiven(brep.m_edgesAsGiven, brep.m_revision, brep, brep.m_surfaces, brep.m_curves, geometry);
    return known ? *known : std::vector<const IwEdge*>{};
}

namespace
{
// Keeps what a B-rep's records were made with (or nothing), stamped under the B-rep's lock with the
// revisions it holds for.
template <typename Known>
void KeepStamped(std::mutex& lock, const std::uint64_t& revision, std::shared_ptr<Known> known,
                 std::shared_ptr<const Known>& kept)
{
    std::lock_guard<std::mutex> guard(lock);
    if (known)
    {
        known->revision = revision;
        known->geometryRevision = IwGeometryRevision();
    }
    kept = std::move(known);
}
} // namespace

void KeepEdgesKnownAsGiven(const IwBrep& brep, std::vector<const IwEdge*> edges)
{
    std::shared_ptr<IwEdgesAsGiven> known;
    if (!edges.empty())
    {
        known = std::make_shared<IwEdgesAsGiven>();
        std::sort(edges.begin(), edges.end());
        known->edges = std::move(edges);
    }
    KeepStamped(brep.m_shapeLock, brep.m_revision, std::move(known), brep.m_edgesAsGiven);
}

std::vector<IwEdgeContinuity> EdgeContinuitiesKnown(const IwBrep& brep)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    const std::vector<IwEdgeContinuity>* known = StillContinuous(brep.m_continuities, brep.m_revision, brep,
                                                                 brep.m_surfaces, brep.m_curves, IwGeometryRevision());
    return known ? *known : std::vector<IwEdgeContinuity>{};
}

void KeepEdgeContinuities(const IwBrep& brep, std::vector<IwEdgeContinuity> entries)
{
    std::shared_ptr<IwEdgeContinuities> known;
    if (!entries.empty())
    {
        known = std::make_shared<IwEdgeContinuities>();
        known->entries = std::move(entries);
    }
    KeepStamped(brep.m_shapeLock, brep.m_revision, std::move(known), brep.m_continuities);
}

void KeepOcctLender(const IwBrep& brep, std::shared_ptr<IwOcctLender> lender)
{
    KeepStamped(brep.m_shapeLock, brep.m_revision, std::move(lender), brep.m_lender);
}

void KeepOcctShape(const IwBrep& brep, std::shared_ptr<IwOcctShape> shape)
{
    std::lock_guard<std::mutex> lock(brep.m_shapeLock);
    shape->revision = brep.m_revision;
    shape->geometryRevision = IwGeometryRevision();
    brep.m_shape = std::move(shape);
}

void KeepOcctShapeForBox(const IwBrep& brep, const TopoDS_Shape& made)
{
    auto kept = std::make_shared<IwOcctShape>();
    kept->shape = made;
    kept->forBoxOnly = true;
    KeepOcctShape(brep, std::move(kept));
}

// ---------------------------------------------------------------------------
// OCCT shape to kernel B-rep

namespace
{
// The extent of a face on a plane whose trims are all lines within their curves' own intervals, as
// BRepTools::UVBounds finds it: the box of its trims' ends, each evaluated by its curve (the box of a line
// is its ends, and an unbounded plane widens none), its upper ends given as OCCT's box gives them, with its
// gap of nought added (which makes a negative zero positive); nothing for other faces, which that walk
// measures.
std::optional<IwExtent2d> LineTrimsExtent(const TopoDS_Face& face, const Handle(Geom_Surface)& surface)
{
    if (surface->DynamicType() != STANDARD_TYPE(Geom_Plane))
        return std::nullopt;
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    std::optional<IwExtent2d> extent;
    for (TopoDS_Iterator wire(forward); wire.More(); wire.Next())
    {
        if (wire.Value().ShapeType() != TopAbs_WIRE)
            return std::nullopt;
        for (TopoDS_Iterator edge(wire.Value()); edge.More(); edge.Next())
        {
            if (edge.Value().ShapeType() != TopAbs_EDGE)
                return std::nullopt;
            double first = 0, last = 0;
            const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Value()), forward, first, last);
            if (trim.IsNull() || first < trim->FirstParameter() || last > trim->LastParameter())
                return std::nullopt;
            Handle(Geom2d_Curve) basis = trim;
            if (const auto* trimmed = dynamic_cast<const Geom2d_TrimmedCurve*>(trim.get()))
                basis = trimmed->BasisCurve();
            if (basis->DynamicType() != STANDARD_TYPE(Geom2d_Line))
                return std::nullopt;
            for (const double t : {first, last})
            {
                const gp_Pnt2d end = trim->Value(t);
                if (!extent)
                    extent = IwExtent2d{{end.X(), end.X()}, {end.Y(), end.Y()}};
                extent->u = {std::min(extent->u.min, end.X()), std::max(extent->u.max, end.X())};
                extent->v = {std::min(extent->v.min, end.Y()), std::max(extent->v.max, end.Y())};
            }
        }
    }
    if (extent)
    {
        extent->u.max += 0.0;
        extent->v.max += 0.0;
    }
    return extent;
}

class FromShape
{
public:
    FromShape(IwBrep& target, const TopoDS_Shape& shape, IwShapeMap* map)
        : m_context(*target.GetContext()), m_shape(shape), m_brep(&target), m_map(map)
    {
    }

    void Run()
    {
        // Vertices, edges and solids each in the order an explorer of their type meets them (a compound may
        // reach one solid along several paths, as a general fuse's result does).
        MapShapesOnce(m_shape, m_occt);
        m_vertices.assign(static_cast<std::size_t>(m_occt.Extent()), nullptr);
        m_edges.assign(static_cast<std::size_t>(m_occt.Extent()), nullptr);
        for (int i = 1; i <= m_occt.Extent(); ++i)
            if (m_occt(i).ShapeType() == TopAbs_VERTEX)
            {
                const TopoDS_Vertex& v = TopoDS::Vertex(m_occt(i));
                m_vertices[static_cast<std::size_t>(i - 1)] =
                    m_brep->CreateVertex(FromOcct(BRep_Tool::Pnt(v).XYZ()), BRep_Tool::Tolerance(v));
                Bind(v, m_vertices[static_cast<std::size_t>(i - 1)]);
            }
        m_continuous.assign(static_cast<std::size_t>(m_occt.Extent()), 0);
        for (int i = 1; i <= m_occt.Extent(); ++i)
            if (m_occt(i).ShapeType() == TopAbs_EDGE)
            {
                m_edges[static_cast<std::size_t>(i - 1)] = MakeEdge(TopoDS::Edge(m_occt(i)));
                m_continuous[static_cast<std::size_t>(i - 1)] = BRep_Tool::HasContinuity(TopoDS::Edge(m_occt(i)));
            }

        IwRegion* infinite = m_brep->GetInfiniteRegion();
        for (int i = 1; i <= m_occt.Extent(); ++i)
        {
            if (m_occt(i).ShapeType() != TopAbs_SOLID)
                continue;
            const TopoDS_Solid& solid = TopoDS::Solid(m_occt(i));
            const TopoDS_Shell outerShell = BRepClass3d::OuterShell(solid);
            IwRegion* material = m_brep->CreateRegion();
            for (TopoDS_Iterator shells(solid); shells.More(); shells.Next())
            {
                if (shells.Value().ShapeType() != TopAbs_SHELL)
                    continue;
                const bool outer = shells.Value().IsSame(outerShell);
                IwShell* inside = m_brep->CreateShell(*material);
                IwShell* outside = m_brep->CreateShell(outer ? *infinite : *m_brep->CreateRegion(true));
                AddFaces(shells.Value(), inside, [&](bool forward) {
                    // A forward face's normal points out of the material.
                    return forward ? std::pair{outside, inside} : std::pair{inside, outside};
                });
            }
        }
        // Faces that bound no volume lie in the infinite region on both sides.
        for (TopExp_Explorer shells(m_shape, TopAbs_SHELL, TopAbs_SOLID); shells.More(); shells.Next())
        {
            IwShell* shell = m_brep->CreateShell(*infinite);
            AddFaces(shells.Current(), nullptr, [&](bool) { return std::pair{shell, shell}; });
        }
        for (TopExp_Explorer faces(m_shape, TopAbs_FACE, TopAbs_SHELL); faces.More(); faces.Next())
        {
            IwShell* shell = m_brep->CreateShell(*infinite);
            AddFaces(faces.Current(), nullptr, [&](bool) { return std::pair{shell, shell}; });
        }
        KeepEdgeContinuities(*m_brep, m_continuities.Take());
    }

private:
    void Bind(const TopoDS_Shape& shape, IwTopology* element)
    {
        if (m_map)
            m_map->Bind(shape, element);
    }

    IwEdge* MakeEdge(const TopoDS_Edge& edge)
    {
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), first, last);
        IwVertex* start = first.IsNull() ? nullptr : m_vertices[static_cast<std::size_t>(m_occt.FindIndex(first) - 1)];
        IwVertex* end = last.IsNull() ? nullptr : m_vertices[static_cast<std::size_t>(m_occt.FindIndex(last) - 1)];
        double t0 = 0, t1 = 0;
        IwCurve* curve = nullptr;
        if (!BRep_Tool::Degenerated(edge))
        {
            TopLoc_Location location;
            Handle(Geom_Curve) c = BRep_Tool::Curve(edge, location, t0, t1);
            if (!c.IsNull())
            {
                if (!location.IsIdentity())
                    c = Handle(Geom_Curve)::DownCast(c->Transformed(location.Transformation()));
                curve = MakeIwCurve(m_context, c, t0, t1);
            }
        }
        else
        {
            BRep_Tool::Range(edge, t0, t1);
        }
        IwEdge* result = m_brep->CreateEdge(curve, {t0, t1}, start, end);
        result->SetTolerance(BRep_Tool::Tolerance(edge));
        Bind(edge, result);
        return result;
    }

    // The faces of a shell or face; `material` is the shell of the solid's
    // material that the shell bounds, or null outside solids.
    template <class SidesOf>
    void AddFaces(const TopoDS_Shape& container, IwShell* material, SidesOf sidesOf)
    {
        for (TopExp_Explorer faces(container, TopAbs_FACE); faces.More(); faces.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(faces.Current());
            const bool isForward = face.Orientation() != TopAbs_REVERSED;
            if (const int index = m_done.FindIndex(face))
            {
                // A face between two solids: its use on this solid's side joins this solid.
                if (material)
                    material->AddFaceuse(*m_faces[index - 1]->GetFaceuse(isForward ? IW_OT_OPPOSITE : IW_OT_SAME));
                continue;
            }
            m_done.Add(face);
            const auto [sameSide, oppositeSide] = sidesOf(isForward);
            IwFace* result = m_brep->CreateFace(MakeSurface(face), *sameSide, *oppositeSide);
            result->SetTolerance(BRep_Tool::Tolerance(face));
            m_faces.push_back(result);
            Bind(face, result);
            const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
            const TopoDS_Wire outer = BRepTools::OuterWire(forward);
            if (!outer.IsNull())
                MakeLoop(*result, forward, outer);
            for (TopoDS_Iterator wires(forward); wires.More(); wires.Next())
            {
                if (wires.Value().ShapeType() == TopAbs_WIRE && !wires.Value().IsSame(outer))
                    MakeLoop(*result, forward, TopoDS::Wire(wires.Value()));
            }
        }
    }

    // Faces on one OCCT surface (at one location) share one kernel surface.
    IwSurface* MakeSurface(const TopoDS_Face& face)
    {
        TopLoc_Location location;
        const Handle(Geom_Surface)& source = BRep_Tool::Surface(face, location);
        double u0, u1, v0, v1, fu0 = 0, fu1 = 0, fv0 = 0, fv1 = 0;
        source->Bounds(u0, u1, v0, v1);
        // The face's own extent walks its trims: only an unbounded surface needs it.
        if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
            Precision::IsInfinite(v1))
        {
            if (const std::optional<IwExtent2d> lines = LineTrimsExtent(face, source))
                fu0 = lines->u.min, fu1 = lines->u.max, fv0 = lines->v.min, fv1 = lines->v.max;
            else
                BRepTools::UVBounds(face, fu0, fu1, fv0, fv1);
        }
        // Unbounded directions (of planes, cylinders, cones) take the extent of the faces on it.
        IwExtent2d domain{{Precision::IsInfinite(u0) ? fu0 : u0, Precision::IsInfinite(u1) ? fu1 : u1},
                          {Precision::IsInfinite(v0) ? fv0 : v0, Precision::IsInfinite(v1) ? fv1 : v1}};
        for (const auto& [at, made] : m_surfaces[source.get()])
        {
            if (at.IsEqual(location))
            {
                IwExtent2d& shared = OcctGeometry(*made).domain;
                shared.u = {std::min(shared.u.min, domain.u.min), std::max(shared.u.max, domain.u.max)};
                shared.v = {std::min(shared.v.min, domain.v.min), std::max(shared.v.max, domain.v.max)};
                return made;
            }
        }
        Handle(Geom_Surface) surface = source;
        if (!location.IsIdentity())
            surface = Handle(Geom_Surface)::DownCast(source->Transformed(location.Transformation()));
        IwSurface* made = MakeIwSurface(m_context, surface, domain);
        m_surfaces[source.get()].emplace_back(location, made);
        return made;
    }

    void MakeLoop(IwFace& face, const TopoDS_Face& forward, const TopoDS_Wire& wire)
    {
        std::vector<IwLoopEdge> entries;
        auto add = [&](const TopoDS_Edge& edge) {
            IwLoopEdge entry;
            const std::size_t index = static_cast<std::size_t>(m_occt.FindIndex(edge) - 1);
            entry.edge = m_edges[index];
            if (m_continuous[index])
                m_continuities.Tell(edge, entry.edge, forward, &face);
            entry.orientation = edge.Orientation() == TopAbs_REVERSED ? IW_OT_OPPOSITE : IW_OT_SAME;
            double first, last;
            Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
            if (!pcurve.IsNull())
                entry.uvCurve = MakeIwCurve2d(m_context, pcurve, first, last);
            entries.push_back(entry);
            // An edge inside the face (a cut that ends in it) is one the face runs along on both sides: a slit.
            if (edge.Orientation() == TopAbs_INTERNAL)
            {
                entry.orientation = IW_OT_OPPOSITE;
                entry.uvCurve = pcurve.IsNull() ? nullptr : MakeIwCurve2d(m_context, pcurve, first, last);
                entries.push_back(entry);
            }
        };
        // The explorer walks the boundary only; edges inside the face follow it.
        // A wire whose walk has no choice to make is walked without the explorer's search.
        if (const std::vector<TopoDS_Edge> chained = OcctWalkWithoutChoice(wire, forward); !chained.empty())
            for (const TopoDS_Edge& edge : chained)
                add(edge);
        else
            for (BRepTools_WireExplorer explorer(wire, forward); explorer.More(); explorer.Next())
                if (explorer.Current().Orientation() != TopAbs_INTERNAL)
                    add(explorer.Current());
        const bool explored = !entries.empty();
        for (TopoDS_Iterator it(wire); it.More(); it.Next())
            if (it.Value().Orientation() == TopAbs_INTERNAL || !explored)
                add(TopoDS::Edge(it.Value()));
        m_brep->CreateLoop(face, entries);
    }

    IwContext& m_context;
    const TopoDS_Shape& m_shape;
    IwBrep* m_brep;
    IwShapeMap* m_map;
    // Every shape of the shape as first met, and the vertex or edge made for each (null for other shapes).
    TopTools_IndexedMapOfShape m_occt, m_done;
    std::vector<IwVertex*> m_vertices;
    std::vector<IwEdge*> m_edges;
    std::vector<IwFace*> m_faces; // in the order of m_done
    // Whether each shape is an edge that records a continuity, and what those record between their faces.
    std::vector<char> m_continuous;
    OcctContinuityGatherer m_continuities;
    std::unordered_map<const Geom_Surface*, std::vector<std::pair<TopLoc_Location, IwSurface*>>> m_surfaces;
};
}

IwBrep* FromOcctShape(IwContext& context, const TopoDS_Shape& shape, double tolerance, IwShapeMap* map)
{
    // Held until the import is through: an OCCT exception on the way out
    // must not leak the half-built B-rep.
    auto brep = std::make_unique<IwBrep>(context, tolerance);
    ImportOcctShape(*brep, shape, map);
    return brep.release();
}

void ImportOcctShape(IwBrep& brep, const TopoDS_Shape& shape, IwShapeMap* map)
{
    FromShape(brep, shape, map).Run();
}

// ---------------------------------------------------------------------------
// Attributes through history

bool CarriesAttributes(const IwShapeMap& elements)
{
    return elements.AnyElement(
        [](const IwTopology& element)
        {
            if (element.HasAttributes())
                return true;
            if (element.IsKindOf(IW_TYPE_FACE))
                return static_cast<const IwFace&>(element).GetSurface()->HasAttributes();
            const IwCurve* curve =
                element.IsKindOf(IW_TYPE_EDGE) ? static_cast<const IwEdge&>(element).GetCurve() : nullptr;
            return curve && curve->HasAttributes();
        });
}

void CarryAttributesThroughHistory(const IwShapeMap& inputs, const Handle(BRepTools_History) & history,
                                   const IwShapeMap& results)
{
    if (!CarriesAttributes(inputs))
        return;
    std::set<const IwTopology*> done;
    auto carry = [&](IwTopology* from, IwTopology* to) {
        if (!done.insert(to).second)
            return;
        from->CarryAttributesTo(*to);
        if (auto* face = dynamic_cast<IwFace*>(from))
            face->GetSurface()->CarryAttributesTo(*static_cast<IwFace*>(to)->GetSurface());
        if (auto* edge = dynamic_cast<IwEdge*>(from))
        {
            IwCurve* target = static_cast<IwEdge*>(to)->GetCurve();
            if (edge->GetCurve() && target)
                edge->GetCurve()->CarryAttributesTo(*target);
        }
    };
    for (const TopoDS_Shape& shape : inputs.Shapes())
    {
        IwTopology* source = inputs.Find(shape);
        if (IwTopology* same = results.Find(shape))
            carry(source, same);
        if (history.IsNull() || !history->IsSupportedType(shape))
            continue;
        for (const TopoDS_Shape& modified : history->Modified(shape))
        {
            if (IwTopology* target = results.Find(modified))
                carry(source, target);
        }
    }
}
