#include "kernel/BrepSewing.h"

#include "kernel/BrepCleanup.h"

#include "kernel/FaceCopy.h"
#include "kernel/KernelTolerance.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFaceCopy.h"
#include "platform/kernel/IwSew.h"
#include "platform/kernel/IwSurface.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// The conversion to OCCT widens an edge to the distance it finds up to this many times its tolerance.
constexpr double c_ConversionWidening = 10;
// Points compared along an edge, as many as OCCT's checker takes.
constexpr int c_TrimPoints = 23;
// The distance found at those points is widened by this much for the stretches between them.
constexpr double c_TrimMargin = 1.05;
// A tolerance set to a distance found at those points (as OCCT sets the edges it makes) may find the
// distance a few parts in 1e10 above it when it is measured again.
constexpr double c_MeasureRounding = 1e-9;

// How far an edge's trims, on their faces' surfaces, lie from its curve at equal parameters (each
// trim's interval mapped onto the edge's) at `points` evenly spread points from end to end, and how far
// its vertices lie from the ends of both; a negative distance along the edge when something is missing.
struct TrimDistances
{
    double alongEdge = -1, atStart = 0, atEnd = 0;
};

TrimDistances MeasureTrims(const IwEdge& edge, int points)
{
    const IwCurve* curve = edge.GetCurve();
    const IwVertex* start = edge.GetStartVertex();
    const IwVertex* end = edge.GetEndVertex();
    if (!curve || !start || !end)
        return {};
    const IwExtent1d interval = edge.GetInterval();
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    // The edge's points, the same for every trim.
    std::vector<IwPoint3d> onCurve(points);
    for (int i = 0; i < points; ++i)
        if (curve->EvaluatePoint(interval.min + double(i) / (points - 1) * interval.GetLength(), onCurve[i]) !=
            IW_SUCCESS)
            return {};
    std::vector<const IwCurve*> done;
    TrimDistances distances;
    for (const IwEdgeuse* use : uses)
    {
        const IwCurve* trim = use->GetParameterSpaceCurve();
        const IwLoopuse* loopuse = use->GetLoopuse();
        const IwFace* face = loopuse && loopuse->GetLoop() ? loopuse->GetLoop()->GetFace() : nullptr;
        const IwSurface* surface = face ? face->GetSurface() : nullptr;
        if (!trim || !surface)
            return {};
        if (std::find(done.begin(), done.end(), trim) != done.end())
            continue;
        done.push_back(trim);
        const IwExtent1d along = trim->GetNaturalInterval();
        for (int i = 0; i < points; ++i)
        {
            const double f = double(i) / (points - 1);
            IwPoint3d uv, onSurface;
            if (trim->EvaluatePoint(along.min + f * along.GetLength(), uv) != IW_SUCCESS ||
                surface->EvaluatePoint({uv.x, uv.y}, onSurface) != IW_SUCCESS)
                return {};
            distances.alongEdge = std::max(distances.alongEdge, (onCurve[i] - onSurface).Length());
            if (i == 0 || i == points - 1)
            {
                const IwPoint3d& vertex = (i == 0 ? start : end)->GetPoint();
                double& at = i == 0 ? distances.atStart : distances.atEnd;
                at = std::max({at, (onCurve[i] - vertex).Length(), (onSurface - vertex).Length()});
            }
        }
    }
    return distances;
}

// An edge the reset tightened from `before` keeps the distance its trims lie from it, with the margin held
// to `before`, where the trims lie within `before` (up to the rounding of measuring again what `before` was
// set from): OCCT sets an edge it makes to the very distance its checker finds at these points (the
// threads of its bottle, the crossings of a sphere with a solid), which its checker takes. An edge whose
// trims lie farther than it allowed stays reset.
void KeepWhatTrimsNeed(IwEdge& edge, double before, const TrimDistances& distances)
{
    if (distances.alongEdge > before * (1 + c_MeasureRounding))
        return;
    const double needed = std::min(distances.alongEdge * c_TrimMargin, before);
    if (needed > edge.GetTolerance())
        edge.SetTolerance(needed, 0);
}

// The edge's vertices take its tolerance, and what the ends of its curve and trims need within the
// tolerances they had: OCCT's checker takes a vertex only where it holds the ends of every curve of its
// edges, and OCCT leaves some ends of the curves it makes apart (the threads of its bottle, 6e-3 where the
// edges run with their trims to 1e-8).
void KeepWhatEndsNeed(const IwEdge& edge, const TrimDistances& distances,
                      const std::unordered_map<const IwVertex*, double>& vertexBefore)
{
    for (const auto& [vertex, at] : {std::pair{edge.GetStartVertex(), distances.atStart},
                                     std::pair{edge.GetEndVertex(), distances.atEnd}})
    {
        const auto had = vertexBefore.find(vertex);
        const double own = std::max(edge.GetTolerance(),
                                    std::min(at * c_TrimMargin, had == vertexBefore.end() ? 0.0 : had->second));
        if (vertex->GetTolerance() < own)
            vertex->SetTolerance(own, 0);
    }
}
} // namespace

void ResetTolerances(IwBrep* brep, double tolerance, bool keepFull)
{
    if (!brep)
        return;
    if (tolerance <= 0.0)
        tolerance = GetRelativeTolerance(brep, false);
    brep->SetTolerance(tolerance, 0);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
        face->SetTolerance(tolerance, 0);
    const double fine = keepFull ? tolerance : tolerance / 100000.0;
    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    std::unordered_map<const IwVertex*, double> vertexBefore;
    vertexBefore.reserve(vertices.GetSize());
    for (IwVertex* vertex : vertices)
    {
        vertexBefore.emplace(vertex, vertex->GetTolerance());
        vertex->SetTolerance(fine, 0);
    }
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        const double before = edge->GetTolerance();
        edge->SetTolerance(fine, 0);
        // The conversion for every operation grows an edge to what its geometry needs (same-parameter),
        // but only up to a few times its tolerance: OCCT leaves some edges apart from their trims (the
        // threads of a bottle, 1.5e-2 where the document holds 1e-3) and no reparametrisation brings
        // those closer, so such an edge keeps what its trims need. Otherwise only the ends are measured.
        const bool tightened = before > c_ConversionWidening * fine;
        const TrimDistances distances = MeasureTrims(*edge, tightened ? c_TrimPoints : 2);
        if (tightened)
            KeepWhatTrimsNeed(*edge, before, distances);
        KeepWhatEndsNeed(*edge, distances, vertexBefore);
    }
}

bool SewBrep(IwBrep* brep, bool option)
{
    if (!brep)
        return false;
    // The option only changes how the original kernel treats open B-reps on
    // import; sewing here already takes every open edge it can reach.
    static_cast<void>(option);
    return SewBrepWithin(brep, GetRelativeTolerance(brep, false));
}

bool SewBrepWithin(IwBrep* brep, double r)
{
    if (!brep)
        return false;
    const double a = GetTolerance();
    const double passes[] = {std::min(a, r) / 10, r / 3, r, 2 * r, 5 * r};
    long nakedBefore = 0, nakedAfter = 0;
    for (double tolerance : passes)
    {
        IwSew sew(tolerance);
        if (sew.DoSewing(*brep, nakedBefore, nakedAfter) == IW_SUCCESS && nakedAfter == 0)
            return true;
    }
    return !HasLaminaEdges(brep);
}

namespace
{

// A region holds material: it is neither the infinite region nor a void.
bool IsSolidRegion(const IwRegion* region)
{
    return region && !region->IsInfiniteRegion() && !region->IsVoidRegion();
}

IwRegion* RegionOf(const IwFaceuse* use)
{
    return use && use->GetShell() ? use->GetShell()->GetRegion() : nullptr;
}

// Exactly one region of material, bounded by manifold edges only.
bool IsOneCleanSolid(const IwBrep& brep)
{
    IwTArray<IwRegion*> regions;
    brep.GetRegions(regions);
    long solids = 0;
    for (IwRegion* region : regions)
        solids += IsSolidRegion(region) ? 1 : 0;
    return solids == 1 && brep.IsManifoldSolid();
}

std::size_t FaceCount(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}

bool AllEdgesManifoldOrLamina(const IwBrep& brep)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    return std::all_of(edges.begin(), edges.end(),
                       [](IwEdge* edge)
                       { return edge->IsDegenerate() || edge->IsManifold() || edge->IsLamina(); });
}

} // namespace

void NormalizeBrep(IwBrep* brep, std::vector<IwBrep*>& out)
{
    if (!brep)
        return;
    if (IsOneCleanSolid(*brep))
    {
        RemoveSlitEdges(brep);
        out.push_back(brep);
        return;
    }
    std::vector<IwBrep*> pieces;
    CopyVolumes(brep, pieces);
    std::size_t volumeCopies = 0; // a face between two solids is in both
    for (IwBrep* piece : pieces)
        volumeCopies += FaceCount(*piece);

    // The faces that bound the solids copied out are left out of the sheets.
    IwTopology::NewMark2(*brep->GetContext());
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwRegion* same = RegionOf(face->GetFaceuse(IW_OT_SAME));
        IwRegion* opposite = RegionOf(face->GetFaceuse(IW_OT_OPPOSITE));
        if (same != opposite && (IsSolidRegion(same) || IsSolidRegion(opposite)))
            face->SetMark();
    }
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        if (!edge->IsDegenerate() && !edge->IsManifold() && !edge->IsLamina())
            edge->SetMark();
    }
    std::size_t volumeFaces = 0;
    for (IwFace* face : faces)
        volumeFaces += face->IsMarked() ? 1 : 0;
    std::vector<std::vector<IwFace*>> chunks;
    GatherChunksBetweenMarkedEdges(brep, chunks);

    std::size_t copiedFaces = 0;
    const auto keep = [&](IwBrep* piece)
    {
        copiedFaces += FaceCount(*piece);
        pieces.push_back(piece);
    };
    for (const std::vector<IwFace*>& chunk : chunks)
    {
        std::unique_ptr<IwBrep> copy(CopyFaces(brep, chunk));
        if (copy)
            RemoveSlitEdges(copy.get());
        if (copy && AllEdgesManifoldOrLamina(*copy))
        {
            keep(copy.release());
            continue;
        }
        for (IwFace* face : chunk)
        {
            if (IwBrep* single = CopyFaces(brep, std::vector<IwFace*>{face}))
            {
                RemoveSlitEdges(single);
                keep(single);
            }
        }
    }
    // A face that could not be copied would be lost with the input: the input
    // then stays as it is, whole.
    if (volumeCopies < volumeFaces || copiedFaces + volumeFaces < faces.GetSize())
    {
        for (IwBrep* piece : pieces)
            delete piece;
        out.push_back(brep);
        return;
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
    delete brep;
}

void CopyVolumes(const IwBrep* brep, std::vector<IwBrep*>& out)
{
    if (!brep)
        return;
    IwTArray<IwRegion*> regions;
    brep->GetRegions(regions);
    for (IwRegion* region : regions)
    {
        if (!IsSolidRegion(region))
            continue;
        // The region's boundary: one use of every face of its shells.
        std::vector<IwFace*> faces;
        IwTArray<IwShell*> shells;
        region->GetShells(shells);
        for (IwShell* shell : shells)
        {
            IwTArray<IwFaceuse*> uses;
            shell->GetFaceuses(uses);
            for (IwFaceuse* use : uses)
                faces.push_back(use->GetFace());
        }
        IwBrep* copy = CopyFaces(brep, faces);
        if (!copy)
            continue;
        IwTArray<IwRegion*> copied;
        copy->GetRegions(copied);
        if (std::count_if(copied.begin(), copied.end(), IsSolidRegion) >= 1)
        {
            RemoveSlitEdges(copy);
            out.push_back(copy);
        }
        else
            delete copy;
    }
}

void MarkNonManifoldEdges(IwBrep* brep)
{
    if (!brep)
        return;
    IwTopology::NewMark2(*brep->GetContext());
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        if (!edge->IsDegenerate() && !edge->IsManifold() && !edge->IsLamina())
            edge->SetMark();
    }
}

void GatherChunksBetweenMarkedEdges(IwBrep* brep, std::vector<std::vector<IwFace*>>& chunks)
{
    if (!brep)
        return;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* start : faces)
    {
        if (start->IsMarked())
            continue;
        std::vector<IwFace*> chunk{start};
        start->SetMark();
        for (std::size_t i = 0; i < chunk.size(); ++i)
        {
            IwTArray<IwEdge*> edges;
            chunk[i]->GetEdges(edges);
            for (IwEdge* edge : edges)
            {
                if (edge->IsMarked())
                    continue;
                IwTArray<IwFace*> neighbours;
                edge->GetFaces(neighbours);
                for (IwFace* neighbour : neighbours)
                {
                    if (!neighbour->IsMarked())
                    {
                        neighbour->SetMark();
                        chunk.push_back(neighbour);
                    }
                }
            }
        }
        chunks.push_back(std::move(chunk));
    }
}

void GatherContiguousChunks(IwBrep* brep, std::vector<std::vector<IwFace*>>& chunks)
{
    if (!brep)
        return;
    IwTopology::NewMark2(*brep->GetContext());
    GatherChunksBetweenMarkedEdges(brep, chunks);
}

void CollectAdjacentFaceuses(IwFaceuse* start, std::vector<IwFaceuse*>& out)
{
    if (!start)
        return;
    std::unordered_set<const IwFaceuse*> seen{start};
    std::vector<IwFaceuse*> stack{start};
    stack.reserve(4096);
    while (!stack.empty())
    {
        IwFaceuse* use = stack.back();
        stack.pop_back();
        out.push_back(use);
        IwTArray<IwLoopuse*> loopuses;
        use->GetLoopuses(loopuses);
        for (IwLoopuse* loopuse : loopuses)
        {
            IwTArray<IwEdgeuse*> edgeuses;
            loopuse->GetEdgeuses(edgeuses);
            for (IwEdgeuse* edgeuse : edgeuses)
            {
                IwEdge* edge = edgeuse->GetEdge();
                if (!edge || edge->IsLamina())
                    continue;
                // The radial uses: the uses of the edge on other faces, run the
                // other way along the edge so that the orientation stays consistent.
                IwTArray<IwEdgeuse*> radial;
                edge->GetEdgeuses(radial);
                for (IwEdgeuse* other : radial)
                {
                    IwFaceuse* next = other->GetLoopuse() ? other->GetLoopuse()->GetFaceuse() : nullptr;
                    if (other == edgeuse || !next || next->GetFace() == use->GetFace() ||
                        other->GetOrientation() == edgeuse->GetOrientation())
                        continue;
                    if (seen.insert(next).second)
                        stack.push_back(next);
                }
            }
        }
    }
}

namespace
{

// Rebuilds the B-rep from its faces alone, which drops edges and vertices that
// no face uses; the number of elements of the kind counted that went.
template <class Count> int RebuildFromFaces(IwBrep* brep, Count count)
{
    if (!brep)
        return 0;
    const int before = count(*brep);
    if (before == 0)
        return 0;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    if (!KeepOnlyFaces(brep, std::vector<IwFace*>(faces.begin(), faces.end())))
        return 0;
    return before - count(*brep);
}

} // namespace

int RemoveWireEdges(IwBrep* brep)
{
    return RebuildFromFaces(brep,
                            [](const IwBrep& b)
                            {
                                IwTArray<IwEdge*> edges;
                                b.GetEdges(edges);
                                return static_cast<int>(std::count_if(edges.begin(), edges.end(),
                                                                      [](IwEdge* edge)
                                                                      {
                                                                          IwTArray<IwEdgeuse*> uses;
                                                                          edge->GetEdgeuses(uses);
                                                                          return uses.IsEmpty();
                                                                      }));
                            });
}

int RemoveShellVertices(IwBrep* brep)
{
    return RebuildFromFaces(brep,
                            [](const IwBrep& b)
                            {
                                IwTArray<IwVertex*> vertices;
                                b.GetVertices(vertices);
                                return static_cast<int>(std::count_if(vertices.begin(), vertices.end(),
                                                                      [](IwVertex* vertex)
                                                                      {
                                                                          IwTArray<IwEdge*> edges;
                                                                          vertex->GetEdges(edges);
                                                                          return edges.IsEmpty();
                                                                      }));
                            });
}

IwBrep* NonIntersectingMerge(std::vector<IwBrep*>& breps)
{
    if (breps.empty() || !breps.front())
        return nullptr;
    std::vector<const IwBrep*> inputs;
    for (IwBrep* brep : breps)
    {
        if (brep)
            inputs.push_back(brep);
    }
    IwBrep* merged = nullptr;
    if (IwMergeWithoutIntersecting(*breps.front()->GetContext(), inputs, merged) != IW_SUCCESS)
        return nullptr;
    IwBrep* first = breps.front();
    first->ReplaceContents(*merged);
    delete merged;
    for (std::size_t i = 1; i < breps.size(); ++i)
    {
        delete breps[i];
        breps[i] = nullptr;
    }
    return first;
}

bool HasLaminaEdges(const IwFace* face)
{
    if (!face)
        return false;
    IwTArray<IwEdge*> edges;
    face->GetEdges(edges);
    return std::any_of(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->IsLamina(); });
}

bool HasLaminaEdges(const IwBrep* brep)
{
    return brep && IwCountLaminaEdges(*brep) > 0;
}

bool HasLaminaEdges(const IwShell* shell)
{
    if (!shell)
        return false;
    IwTArray<IwFaceuse*> uses;
    shell->GetFaceuses(uses);
    return std::any_of(uses.begin(), uses.end(),
                       [](IwFaceuse* use) { return HasLaminaEdges(use->GetFace()); });
}
