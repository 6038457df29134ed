#include "tessellation/FaceTessellation.h"

#include "kernel/FaceOrientation.h"
#include "kernel/KernelContext.h"
#include "kernel/SurfaceUtilities.h"
#include "tessellation/SeamExtension.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{
constexpr uint64_t c_DegradeControlPoints = 2500;
constexpr double c_DegradedAngle = 0.3490658503988659;
constexpr double c_DegradedAngleCos = 0.9396926207859084;
constexpr double c_DegradedAngleCosSq = 0.8830222215594891;

struct CornerEntry
{
    double position;
    uint64_t vertex;
};
} // namespace

void UVKdTree::Tessellate(IwFace* face)
{
    IwSurface* surface = face->GetSurface();
    if (surface == nullptr)
    {
        return;
    }
    if (!surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
    {
        return;
    }
    IwExtent2d trims;
    const bool trimmed = GetFaceTrimExtent(face, trims);
    IwExtent2d domain;
    GetFaceDomain(face, trimmed ? &trims : nullptr, domain);
    if (trimmed)
    {
        if (std::unique_ptr<IwBSplineSurface> extended =
                ExtendAcrossSeam(static_cast<IwBSplineSurface*>(surface), trims))
        {
            Tessellate(face, extended.get());
            return;
        }
    }
    // An analytic surface over an unbounded domain (a cylinder along its axis)
    // has its spline form only once trimmed. The kernel's own distinct knots are
    // read: the knot vectors of the fitting library's record would copy the surface.
    const auto hasKnots = [surface](int direction)
    {
        IwTArray<double> knots;
        static_cast<IwBSplineSurface*>(surface)->GetKnots(direction, knots);
        return knots.GetSize() > 0;
    };
    if (domain == surface->GetNaturalUVDomain() && hasKnots(0) && hasKnots(1))
    {
        Tessellate(face, surface);
        return;
    }
    // Over the face's part of the surface only.
    if (std::unique_ptr<IwBSplineSurface> part{IwBSplineSurface::CreateTrimmed(*GetIwContext(), *surface, domain)})
    {
        Tessellate(face, part.get());
    }
}

void UVKdTree::Tessellate(IwFace* face, IwSurface* surface)
{
    if (!surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
    {
        return;
    }
    auto* spline = static_cast<IwBSplineSurface*>(surface);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    SetDomain(domain.u.min, domain.u.max, domain.v.min, domain.v.max);
    if (!useNURBSNodes)
    {
        long countU = 0, countV = 0;
        spline->GetControlPointCounts(countU, countV);
        if (degradeLargeSurfaces && uint64_t(countU) * uint64_t(countV) > c_DegradeControlPoints)
        {
            doDetailedInflections = false;
            if (srfAngle < c_DegradedAngle)
            {
                srfAngle = trimAngle = c_DegradedAngle;
                srfAngleCos = trimAngleCos = c_DegradedAngleCos;
                srfAngleCosSq = c_DegradedAngleCosSq;
            }
        }
        InitializeFromBeziers(spline);
    }
    else if (!InitializeFromNURBSIsoTess(spline))
    {
        return;
    }
    DoTessellation(face, spline);
}

void UVKdTree::DoTessellation(IwFace* face, IwBSplineSurface* surface)
{
    numVertices = numTriangles = 0;
    if (root == nullptr)
    {
        return;
    }
    // A plane's spline form runs with its parameters; other exact surfaces' need not.
    const IwSurface* own = face->GetSurface();
    exactSurface = own != nullptr && own->IsAnalytic() && !own->IsKindOf(IW_TYPE_PLANE) ? own : nullptr;
    Subdivide();
    InsertTrims(face, surface);
    TraceTrimRegions();
    MarkActiveUntrimmedCells();
    TabulateTrimmedCells();
    TabulateUntrimmedCells();
    if (numVertices == 0 || numTriangles == 0)
    {
        return;
    }
    meshBuffer->Allocate(numVertices, numTriangles);
    numTrianglesWritten = 0;
    GenerateUntrimmedCellMesh();
    GenerateTrimmedCellMesh();
    numTriangles = numTrianglesWritten;
    if (reversed && (numTriangles > 0 || useNURBSNodes))
    {
        for (uint64_t i = 0; i < numTriangles; ++i)
        {
            std::swap(meshBuffer->triangles[i].v[0], meshBuffer->triangles[i].v[2]);
        }
        for (uint64_t i = 0; i < numVertices; ++i)
        {
            meshBuffer->normals[i] = -meshBuffer->normals[i];
        }
    }
}

bool UVKdTree::ExtractMeshTriangles(Mesh& mesh)
{
    if (numTriangles == 0 || numVertices == 0 || meshBuffer->points == nullptr || meshBuffer->triangles == nullptr)
    {
        return false;
    }
    // The tree is done with its arrays: the mesh takes them as they are rather than a copy, and the
    // thread's next face allocates its own (as the mesh's copy was allocated before).
    mesh.Allocate(0, 0, 0, 0);
    meshBuffer->HandVerticesTo(mesh, uint32_t(numVertices));
    meshBuffer->HandTrianglesTo(mesh, uint32_t(numTriangles));
    return true;
}

void UVKdTree::ExtractInitialNGonMesh(Mesh& mesh)
{
    std::vector<uint32_t> indices;
    std::vector<MeshFace> polygons;
    indices.reserve(numVertices);
    polygons.reserve(numTriangles);
    auto emitContour = [&](const TrimContour* contour)
    {
        const size_t before = indices.size();
        for (const TrimPoint* p = contour->head; p != nullptr; p = p->next)
        {
            indices.push_back(uint32_t(p->vertex));
        }
        if (indices.size() > before)
        {
            MeshFace f;
            f.vertexCount = uint32_t(indices.size() - before);
            polygons.push_back(f);
        }
    };
    std::vector<CornerEntry> entries;
    ForEachCell(
        [&](SurfaceNode* k)
        {
            if (k->trimRegions != nullptr && k->trimRegions->outer != nullptr)
            {
                for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
                {
                    if (r->outer == nullptr)
                        continue;
                    emitContour(r->outer);
                    if (keepPlanarHoles)
                        for (TrimContour* h = r->holes; h != nullptr; h = h->next)
                            emitContour(h);
                }
                return;
            }
            if (!k->isActive)
                return;
            const UVDomain& d = k->domain;
            const size_t before = indices.size();
            static constexpr int lists[4] = {Side_Bottom, Side_Right, Side_Top, Side_Left};
            static constexpr uint32_t startCorner[4] = {0, 1, 3, 2};
            static constexpr uint32_t neighbourCorner[4] = {2, 0, 0, 1};
            for (int i = 0; i < 4; ++i)
            {
                indices.push_back(uint32_t(k->cornerVertex[startCorner[i]]));
                entries.clear();
                const bool alongU = i == 0 || i == 2;
                const double lo = alongU ? d.uMin : d.vMin;
                const double hi = alongU ? d.uMax : d.vMax;
                for (NeighborListNode* l = k->neighbors[lists[i]]; l != nullptr; l = l->next)
                {
                    const double f = alongU ? l->neighbor->domain.uMin : l->neighbor->domain.vMin;
                    if (f > lo && f < hi)
                        entries.push_back({f, uint64_t(l->neighbor->cornerVertex[neighbourCorner[i]])});
                }
                if (i < 2)
                    std::sort(entries.begin(), entries.end(),
                              [](const CornerEntry& a, const CornerEntry& b) { return a.position < b.position; });
                else
                    std::sort(entries.begin(), entries.end(),
                              [](const CornerEntry& a, const CornerEntry& b) { return a.position > b.position; });
                for (const CornerEntry& e : entries)
                    indices.push_back(uint32_t(e.vertex));
            }
            MeshFace f;
            f.vertexCount = uint32_t(indices.size() - before);
            polygons.push_back(f);
            if (keepPlanarHoles && k->trimRegions != nullptr)
                for (TrimContour* h = k->trimRegions->holes; h != nullptr; h = h->next)
                    emitContour(h);
        });
    if (polygons.empty() || indices.empty() || numVertices == 0 || meshBuffer->points == nullptr)
    {
        return;
    }
    mesh.Allocate(uint32_t(polygons.size()), uint32_t(indices.size()), 0, 0);
    std::copy(indices.begin(), indices.end(), mesh.indices.get());
    uint32_t first = 0;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        polygons[i].firstIndex = first;
        first += polygons[i].vertexCount;
        mesh.polygons[i] = polygons[i];
        if (reversed)
        {
            std::reverse(mesh.indices.get() + polygons[i].firstIndex,
                         mesh.indices.get() + polygons[i].firstIndex + polygons[i].vertexCount);
        }
    }
    // The tree is done with its vertices: the mesh takes them as they are.
    meshBuffer->HandVerticesTo(mesh, uint32_t(numVertices));
}

void DisplayTessellateFace(IwFace* face, bool reversed, const MeshSettings& settings, LinearizeScreenInfo* screenInfo,
                           TessEdgeMap& edgeMap, Mesh& mesh, EdgePolylines_t* polylines)
{
    UVKdTree tree(&edgeMap, settings, reversed, screenInfo);
    tree.Tessellate(face);
    const bool meshed = tree.ExtractMeshTriangles(mesh);
    if (polylines == nullptr)
    {
        return;
    }
    // The face's vertices went over to its mesh; without a mesh they are still the tree's.
    const BasePoint3D<double>* points = meshed ? mesh.positions.get() : tree.meshBuffer->points;
    const uint64_t pointCount = meshed ? mesh.vertexCount : tree.meshBuffer->vertexCapacity;
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    for (IwLoop* loop : loops)
    {
        const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
        if (loopuse == nullptr)
            continue;
        IwTArray<IwEdge*> edges;
        loopuse->GetEdges(edges);
        uint64_t added = 0;
        bool firstEdge = true;
        for (IwEdge* edge : edges)
        {
            const auto found = edgeMap.find(edge);
            if (found == edgeMap.end())
                continue;
            const std::vector<uint64_t>& vertices = found->second.trimVertices[0];
            for (size_t i = firstEdge ? 0 : 1; i < vertices.size(); ++i)
            {
                if (vertices[i] < pointCount)
                {
                    polylines->points.push_back(points[vertices[i]]);
                    ++added;
                }
            }
            firstEdge = false;
        }
        if (added > 0)
            polylines->counts.push_back(added);
    }
}

uint64_t DisplayMeshingWork(IwFace* face)
{
    const IwSurface* surface = face->GetSurface();
    if (surface == nullptr || surface->IsAnalytic() || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
    {
        return 1;
    }
    long countU = 0, countV = 0;
    static_cast<const IwBSplineSurface*>(surface)->GetControlPointCounts(countU, countV);
    return std::max<uint64_t>(1, uint64_t(countU) * uint64_t(countV));
}

bool ExportTessellateFace(IwFace* face, bool reversed, bool keepPlanarHoles, const ExportTessParams& params,
                          TessEdgeMap& edgeMap, Mesh& mesh, std::optional<IwExtent2d>* meshDomain)
{
    MeshSettings display;
    GetMeshSettings(display);
    const MeshSettings settings{params.trimAngleDegrees, params.srfAngleDegrees, display.doDetailedInflections,
                                display.degradeLargeSurfaces};
    UVKdTree tree(&edgeMap, settings, reversed, nullptr);
    tree.exportMode = true;
    tree.useNURBSNodes = true;
    const double tolerance = face->GetBrep() != nullptr ? face->GetBrep()->GetTolerance() : tree.tolerance;
    tree.tolerance = tolerance;
    tree.maxEdgeLength = params.divideLargerThan > 0 ? std::max(tolerance, params.divideLargerThan) : 0;
    tree.maxEdgeLengthApplyTo = params.divideLargerThanApplyTo;
    tree.minEdgeLength = params.avoidSmallerThan;
    tree.roughAngle = params.avoidSmallerThanRoughAngle * M_PI / 180;
    tree.maxAspectRatio = params.aspectRatioLimit;
    tree.isPlanar = IsPlanar(face, &tree.vars.alignedPoints);
    tree.keepPlanarHoles = keepPlanarHoles;
    tree.Tessellate(face);
    tree.ExtractInitialNGonMesh(mesh);
    if (meshDomain != nullptr && mesh.vertexCount > 0)
    {
        *meshDomain = IwExtent2d{{tree.uMin, tree.uMax}, {tree.vMin, tree.vMax}};
    }
    return !tree.trimsFailed;
}

void CalculateTessFaceFlags(IwBrep* brep, IwTArray<IwFace*>& faces, const ExportTessParams& params,
                            std::vector<bool>& reversed, std::vector<bool>& planar)
{
    std::map<IwFace*, bool> flags;
    CalculateReversedFlags(brep, flags);
    reversed.assign(faces.GetSize(), false);
    planar.assign(faces.GetSize(), false);
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        const auto found = flags.find(faces[i]);
        reversed[i] = found != flags.end() && found->second;
        if (params.outputType == 3)
        {
            planar[i] = IsPlanar(faces[i], &GetTessVars().alignedPoints);
        }
    }
}
