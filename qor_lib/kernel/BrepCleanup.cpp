/*
 * Cleans up a kernel B-rep in place: merges coplanar faces, dissolves composite faces, deletes
 * slit edges and needless vertices, splits closed elements and drops chosen faces. The usual path
 * is to gather faces or edges into an array, pick those that qualify, hand the picks to the kernel
 * in one call, and count the elements again for the number returned. Pointers collected before a
 * deletion may be stale after it, because the kernel can replace its records; MergeEdges therefore
 * starts over after a removal. A null B-rep is accepted and gives 0, false or an empty report.
 */
#include "kernel/BrepCleanup.h"

#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/SurfaceUtilities.h"
#include "runtime/Planarity.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepRepair.h"
#include "platform/kernel/IwCurve.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace
{

struct FacePlaneInfo
{
    // The point and normal are compared only when this is set.
    bool planar = false;
    BasePoint3D<double> point, normal;
};

std::size_t CountFaces(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}

} // namespace

int MergeCoplanarFaces(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    // Planarity is worked out once per face here, because a face is met again at each of its edges
    // below.
    std::map<const IwFace*, FacePlaneInfo> planes;
    for (IwFace* face : faces)
    {
        FacePlaneInfo& info = planes[face];
        info.planar = IsPlanar(face->GetSurface(), info.point, info.normal);
    }
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    std::vector<IwEdge*> mergeEdges;
    for (IwEdge* edge : edges)
    {
        IwTArray<IwFace*> sides;
        edge->GetFaces(sides);
        // A boundary edge or a seam has one face and a non-manifold edge has more than two;
        // merging across an edge needs exactly one face on either side.
        if (sides.GetSize() != 2)
            continue;
        const FacePlaneInfo& a = planes[sides[0]];
        const FacePlaneInfo& b = planes[sides[1]];
        if (a.planar && b.planar && AreCoplanar(a.point, a.normal, b.point, b.normal))
            mergeEdges.push_back(edge);
    }
    const std::size_t before = faces.GetSize();
    if (!mergeEdges.empty())
        IwMergeFacesAcrossEdges(*brep, mergeEdges, GetTolerance() / 2, 1.0);
    // Sewing runs even when no edge qualified, so a call can change the B-rep and still return 0.
    SewBrep(brep, false);
    // Both counts are made signed before subtracting: 6 faces merged down to 4 give 2.
    return static_cast<int>(before) - static_cast<int>(CountFaces(*brep));
}

bool HasCompositeEdges(const IwBrep*)
{
    // This kernel has no composite edges.
    return false;
}

bool HasCompositeFaces(const IwBrep* brep)
{
    if (!brep)
        return false;
    IwTArray<IwCFace*> cfaces;
    brep->GetCFaces(cfaces);
    return !cfaces.IsEmpty();
}

bool HasComposites(const IwBrep* brep)
{
    return HasCompositeEdges(brep) || HasCompositeFaces(brep);
}

int RemoveCompositeFaces(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwCFace*> cfaces;
    brep->GetCFaces(cfaces);
    for (IwCFace* cface : cfaces)
    {
        // Taken before the loop empties the composite face, since the copies are made from it.
        IwSurface* shared = cface->GetSurface();
        IwTArray<IwFace*> members;
        cface->GetFaces(members);
        for (std::size_t i = 0; i < members.GetSize(); ++i)
        {
            // The member has to leave the composite face first, as a face that still belongs to
            // one does not accept a new surface. With three members, the first two get copies and
            // the third stays on the original.
            cface->RemoveFace(*members[i]);
            // The last member keeps the shared surface.
            if (i + 1 < members.GetSize())
                members[i]->SetSurface(shared->Copy(*brep->GetContext()));
        }
    }
    return static_cast<int>(cfaces.GetSize());
}

int RemoveCompositeEdges(IwBrep*)
{
    return 0;
}

int RemoveComposites(IwBrep* brep)
{
    return RemoveCompositeEdges(brep) + RemoveCompositeFaces(brep);
}

namespace
{

// Both face sides of the edge belong to one face (the face runs along it twice).
bool UsedTwiceByOneFace(const IwEdge& edge)
{
    if (edge.IsDegenerate() || !edge.IsManifold())
        return false;
    IwTArray<IwFace*> faces;
    edge.GetFaces(faces);
    // GetFaces lists a face once however often it uses the edge, so a manifold edge with a single
    // entry has that face on both sides.
    return faces.GetSize() == 1;
}

// A face's seam: the face meets itself along the edge, at two places of its
// parameter plane (a cylinder's u = 0 and u = 2π).
bool IsSeam(const IwEdge& edge)
{
    if (!UsedTwiceByOneFace(edge))
        return false;
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    std::vector<IwPoint3d> starts;
    for (IwEdgeuse* use : uses)
    {
        // Trims run in the direction of the edge whatever the orientation of the use, so the lower
        // ends of both intervals belong to the same end of the edge.
        const IwCurve* trim = use->GetParameterSpaceCurve();
        IwPoint3d start;
        if (trim && trim->EvaluatePoint(trim->GetNaturalInterval().min, start) == IW_SUCCESS)
            starts.push_back(start);
    }
    // On a cylinder the two starts are (0, v) and (2π, v), about 6.28 apart, which makes a seam. A
    // slit has the same parameter point twice, so the distance is 0. With fewer than two trims
    // that evaluate, the edge is not taken for a seam.
    return starts.size() >= 2 && (starts[0] - starts[1]).Length() > 1e-9;
}

// The unit tangent of the edge leaving the vertex; false when it has none.
bool TangentAway(const IwEdge& edge, const IwVertex& vertex, IwVector3d& tangent)
{
    const IwCurve* curve = edge.GetCurve();
    if (!curve)
        return false;
    const bool atStart = edge.GetStartVertex() == &vertex;
    const IwExtent1d interval = edge.GetInterval();
    IwPoint3d point;
    // The limit applies to the squared length, so a derivative shorter than 1e-12 counts as no
    // tangent and is never unitized.
    if (curve->Evaluate(atStart ? interval.min : interval.max, point, tangent) != IW_SUCCESS ||
        tangent.Dot(tangent) < 1e-24)
        return false;
    // The derivative points along increasing parameter: into the edge at its start, but out past
    // the vertex at its end, where it is turned round.
    tangent = tangent.Unitized() * (atStart ? 1.0 : -1.0);
    return true;
}

} // namespace

bool IsSlitEdge(const IwEdge* edge)
{
    // A seam also has one face on both sides, but a closed surface needs it to bound its parameter
    // plane, so it must not be taken for a slit.
    return edge && UsedTwiceByOneFace(*edge) && !IsSeam(*edge);
}

int RemoveSlitEdges(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    std::vector<IwEdge*> slits;
    for (IwEdge* edge : edges)
        if (IsSlitEdge(edge))
            slits.push_back(edge);
    // The kernel replaces the B-rep's records when it deletes, so the slits go all at once.
    const std::size_t before = edges.GetSize();
    // On failure 0 is returned and the edges are not counted again.
    if (IwDeleteEdgesIfTopological(*brep, slits) != IW_SUCCESS)
        return 0;
    edges.RemoveAll();
    brep->GetEdges(edges);
    return static_cast<int>(before - edges.GetSize());
}

bool IsRemovableVertex(const IwVertex* vertex)
{
    if (!vertex)
        return false;
    IwTArray<IwEdge*> edges;
    vertex->GetEdges(edges);
    if (edges.GetSize() != 2)
        return false;
    IwVector3d tangents[2];
    bool seams[2];
    for (int i = 0; i < 2; ++i)
    {
        const IwEdge& edge = *edges[i];
        // A closed edge meets the vertex with both its ends, so there is no second edge to join it
        // to.
        if (edge.GetStartVertex() == edge.GetEndVertex() || (edge.GetCurve() && edge.GetCurve()->IsClosed()))
            return false;
        seams[i] = IsSeam(edge);
        if (!TangentAway(edge, *vertex, tangents[i]))
            return false;
    }
    // Both tangents lead away from the vertex, so a smooth passage makes them opposite and the
    // negated dot product close to 1. A bend of 2° gives 0.99939 and passes; one of 3° gives
    // 0.99863 and fails. A seam may only continue into another seam.
    if (seams[0] != seams[1] || -tangents[0].Dot(tangents[1]) < 0.9990482215818578)
        return false;
    for (IwEdge* edge : edges)
    {
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        for (IwEdgeuse* use : uses)
        {
            // A loop passing through the vertex leaves it by one use, so looking at the uses that
            // start here covers each passage.
            IwVertexuse* start = use->GetStartVertexuse();
            if (start && start->GetVertex() == vertex && IsSingularity(start))
                return false;
        }
    }
    return true;
}

IwEdge* GetFirstEdge(const IwVertex* vertex)
{
    if (!vertex)
        return nullptr;
    IwTArray<IwEdge*> edges;
    vertex->GetEdges(edges);
    return edges.IsEmpty() ? nullptr : edges[0];
}

bool RemoveVertexIfEdgesMergable(IwVertex* vertex)
{
    if (!IsRemovableVertex(vertex))
        return false;
    return IwDeleteTopologicalVertex(*vertex->GetBrep(), *vertex) == IW_SUCCESS;
}

int MergeEdges(IwBrep* brep)
{
    if (!brep)
        return 0;
    // Each removal rebuilds the B-rep's records, so the vertices are found again after one.
    int removed = 0;
    // Another round follows only when a vertex has gone, so the loop ends with the first round
    // that removes none: three removals take four rounds. A vertex the kernel refuses is passed
    // over and cannot keep the loop going.
    for (bool again = true; again;)
    {
        again = false;
        IwTArray<IwVertex*> vertices;
        brep->GetVertices(vertices);
        for (IwVertex* vertex : vertices)
        {
            if (RemoveVertexIfEdgesMergable(vertex))
            {
                ++removed;
                again = true;
                break;
            }
        }
    }
    return removed;
}

bool IsSingularity(const IwVertexuse* vertexuse)
{
    const IwEdgeuse* edgeuse = vertexuse ? vertexuse->GetEdgeuse() : nullptr;
    const IwLoopuse* loopuse = edgeuse ? edgeuse->GetLoopuse() : nullptr;
    const IwFace* face = loopuse && loopuse->GetFaceuse() ? loopuse->GetFaceuse()->GetFace() : nullptr;
    const IwCurve* curve = edgeuse ? edgeuse->GetParameterSpaceCurve() : nullptr;
    // Only sides of B-spline surfaces are examined; a vertex use on another kind of surface, or
    // one without a trim, is reported as not singular.
    if (!face || !face->GetSurface() || !curve || !face->GetSurface()->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    IwPoint3d start;
    // A use that runs against its edge starts at the upper end of the trim's interval.
    if (curve->EvaluatePoint(edgeuse->GetOrientation() == IW_OT_SAME ? interval.min : interval.max, start) !=
        IW_SUCCESS)
        return false;
    const IwExtent2d domain = face->GetSurface()->GetNaturalUVDomain();
    // A trim may end slightly outside the surface's domain through rounding; clamping brings the
    // point back so that the side test can recognise it.
    const IwPoint2d uv{std::clamp(start.x, domain.u.min, domain.u.max),
                       std::clamp(start.y, domain.v.min, domain.v.max)};
    bool sides[4];
    if (!IsOnEdge(uv, domain, sides))
        return false;
    const auto* surface = static_cast<const IwBSplineSurface*>(face->GetSurface());
    for (int side = 0; side < 4; ++side)
    {
        // A point in a corner lies on two sides, and one collapsed side among them is enough. The
        // side index has to mean the same to IsOnEdge and IsSingular.
        if (sides[side] && IsSingular(surface, nullptr, side, GetTolerance()))
            return true;
    }
    return false;
}

ShrinkReport ShrinkEdges(IwBrep* brep)
{
    ShrinkReport report;
    if (!brep)
        return report;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        IwCurve* curve = edge->GetCurve();
        // A curve the edge does not own may serve other elements, which trimming would change too.
        if (!curve || curve->GetOwner() != edge)
            continue;
        const IwExtent1d interval = edge->GetInterval();
        const IwExtent1d natural = curve->GetNaturalInterval();
        if (interval == natural)
            continue;
        // On a curve running from 0 to 10, an edge from 2 to 5 is trimmed and one from 2 to 11 is
        // refused before Trim is called. A failed Trim also counts as refused; an edge that
        // already spans its curve counts as neither.
        if (interval.min < natural.min || interval.max > natural.max || curve->Trim(interval) != IW_SUCCESS)
            ++report.refused;
        else
            ++report.trimmed;
    }
    return report;
}

bool ReplaceSurface(IwFace* face, IwSurface* surface)
{
    return face && surface && face->SetSurface(surface) == IW_SUCCESS;
}

int SplitClosedFaces(IwBrep* brep)
{
    if (!brep)
        return 0;
    const std::size_t before = CountFaces(*brep);
    if (IwSplitClosedFaces(*brep) != IW_SUCCESS)
        return 0;
    return static_cast<int>(CountFaces(*brep) - before);
}

int SplitClosedEdges(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwEdge*> before, after;
    brep->GetEdges(before);
    if (IwSplitClosedEdges(*brep) != IW_SUCCESS)
        return 0;
    brep->GetEdges(after);
    return static_cast<int>(after.GetSize() - before.GetSize());
}

int SplitClosedFacesAndEdges(IwBrep* brep)
{
    return SplitClosedFaces(brep) + SplitClosedEdges(brep);
}

namespace
{

// Deletes the faces for which `remove` holds; the number deleted.
template <class Remove> int DeleteFacesWhere(IwBrep* brep, Remove remove)
{
    if (!brep)
        return 0;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<IwFace*> kept;
    for (IwFace* face : faces)
    {
        // KeepOnlyFaces wants the faces that stay, so the condition is inverted here.
        if (!remove(face))
            kept.push_back(face);
    }
    const int removed = static_cast<int>(faces.GetSize() - kept.size());
    // With nothing to delete the B-rep is not rebuilt, and the caller's element pointers stay
    // usable.
    if (removed == 0 || !KeepOnlyFaces(brep, kept))
        return 0;
    return removed;
}

bool IsNURBSFace(const IwFace* face)
{
    // A face without a surface passes as NURBS, so DeleteNonNURBSSurfaces leaves it in place and
    // HasAllNURBSSurfaces does not fail because of it.
    return !face->GetSurface() || face->GetSurface()->IsKindOf(IW_TYPE_BSPLINE_SURFACE);
}

} // namespace

int OrientTrimmedSurfaces(IwBrep* brep)
{
    if (!brep)
        return 0;
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(brep, reversed);
    std::vector<IwFace*> turn;
    for (const auto& [face, flag] : reversed)
    {
        if (flag)
            turn.push_back(face);
    }
    // The kernel is called only for a non-empty list, and a failed swap reports 0 turned.
    const int turned =
        !turn.empty() && IwSwapFacesUV(*brep, turn) == IW_SUCCESS ? static_cast<int>(turn.size()) : 0;
    // The flags describe the orientation before the swap, so they are dropped whether or not a
    // face was turned.
    RemoveReversedFlags(brep);
    return turned;
}

int DeleteFaces(IwBrep* brep, const std::vector<IwFace*>& faces)
{
    // The listed pointers are only compared, never followed. Duplicates count once and faces of
    // another B-rep match nothing, so the result can be smaller than the list.
    const std::unordered_set<const IwFace*> listed(faces.begin(), faces.end());
    return DeleteFacesWhere(brep, [&](const IwFace* face) { return listed.count(face) > 0; });
}

int DeleteNonNURBSSurfaces(IwBrep* brep, bool* allRemoved)
{
    const int removed = DeleteFacesWhere(brep, [](const IwFace* face) { return !IsNURBSFace(face); });
    // Set from a fresh count, so it is also true for a B-rep that had no faces to begin with, and
    // false for a null one.
    if (allRemoved)
        *allRemoved = brep && CountFaces(*brep) == 0;
    return removed;
}

bool HasAllNURBSSurfaces(const IwBrep* brep)
{
    if (!brep)
        return false;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    // A B-rep without faces gives true.
    return std::all_of(faces.begin(), faces.end(), IsNURBSFace);
}

bool HasImplicitOffsets(const IwBrep* brep)
{
    if (!brep)
        return false;
    constexpr long implicitOffsetSurface = 15400;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    return std::any_of(faces.begin(), faces.end(),
                       [](IwFace* face)
                       { return face->GetSurface() && face->GetSurface()->IsKindOf(implicitOffsetSurface); });
}
