/*
 * Selects and draws the edges of a mesh object. ShowsMeshEdges decides for the whole object and
 * MeshEdgeFacesAway for a single edge. DrawMeshEdges projects all vertices into the scratch first,
 * then looks up both ends of each edge there and collects the surviving lines for
 * DrawPixelClipSpaceLines.
 */
#include "render/MeshEdgeDrawing.h"

#include "objects/MeshObject.h"
#include "render/LineDrawing.h"
#include "views/View.h"

#include <algorithm>

bool ShowsMeshEdges(const MeshObject& object, const View& worldView)
{
    if (object.GetEdges().empty() || object.GetMesh().vertexCount == 0 || !object.showEdges ||
        object.GetDisplayMode() != DisplayMode_Normal)
        return false;
    BoundingBox box;
    // An object without a valid box cannot be tested, so it counts as visible.
    return !(object.GetBoundingBox(box) && box.valid && box.IsCulled(worldView.GetViewVolume()));
}

bool MeshEdgeFacesAway(const MeshObject& object, const MeshObjectEdge& edge, const View& cullView)
{
    const Mesh& mesh = object.GetMesh();
    // Without normals no direction can be judged, and the edge is kept.
    if (!mesh.normals)
        return false;
    using P3 = BasePoint3D<double>;
    const P3 *P = mesh.positions.get(), *N = mesh.normals.get();
    // In perspective each end has its own direction to the eye; in a parallel view one direction
    // serves both.
    const P3 e1 = cullView.Perspective ? cullView.Camera - P[edge.e0] : cullView.NegDirectionAxis;
    const P3 e2 = cullView.Perspective ? cullView.Camera - P[edge.e1] : cullView.NegDirectionAxis;
    // One corner that faces the eye, or is exactly side-on, keeps the edge.
    return N[edge.other1].Dot(e2) < 0 && N[edge.e1].Dot(e2) < 0 && N[edge.e0].Dot(e1) < 0 &&
           N[edge.other0].Dot(e1) < 0;
}

void DrawMeshEdges(const MeshObject& object, const View* cullView, float width, uint32_t colour,
                   const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                   RenderBatch& batch, const BaseMatrix<double>* transform, MeshEdgeScratch& scratch)
{
    const Mesh& mesh = object.GetMesh();
    const std::vector<MeshObjectEdge>& edges = object.GetEdges();
    if (edges.empty() || mesh.vertexCount == 0)
        return;
    // Grown only, so that a smaller mesh after a larger one costs no refilling.
    const size_t chunk = std::min<size_t>(edges.size(), c_MaxBatchLines);
    if (scratch.points.size() < mesh.vertexCount)
        scratch.points.resize(mesh.vertexCount);
    if (scratch.lines.size() < chunk)
        scratch.lines.resize(chunk);
    ProjectLinePoints(view, lineDrawData, mesh.vertexCount, mesh.positions.get(), transform, scratch.points.data());
    uint64_t count = 0;
    for (const MeshObjectEdge& edge : edges)
    {
        if (cullView && MeshEdgeFacesAway(object, edge, *cullView))
            continue;
        // The counter grows only for a surviving line, so a rejected one leaves its slot free. A
        // full array is drawn and refilled from the start.
        if (ProjectLineSegment(view, lineDrawData, scratch.points[edge.e0], scratch.points[edge.e1],
                               scratch.lines[count]) &&
            ++count == chunk)
        {
            DrawPixelClipSpaceLines(count, scratch.lines.data(), width, colour, style, view, batch);
            count = 0;
        }
    }
    // Draws the remainder; with a count of zero this does nothing.
    DrawPixelClipSpaceLines(count, scratch.lines.data(), width, colour, style, view, batch);
}
