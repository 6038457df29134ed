#pragma once

// The edges of mesh objects as wide lines with butt ends, one quad an edge in
// edge order, drawn into a line batch on the calling thread. Every vertex of the
// mesh is projected once and each edge between two projected vertices is cut
// and built exactly as DrawLines builds a single segment, so a mesh of n
// vertices costs n projections instead of two an edge.

#include "objects/MeshEdges.h"
#include "render/LineProjection.h"
#include "render/LineStyles.h"
#include "runtime/Matrix.h"

#include <cstdint>
#include <vector>

class MeshObject;
class RenderBatch;
class View;
struct LineDrawData;

// A drawing thread's scratch space, reused from object to object.
struct MeshEdgeScratch
{
    std::vector<ProjectedLinePoint> points;
    std::vector<BaseLine3D<float>> lines;
};

// Whether a frame draws the object's edges: it has edges and vertices, shows
// its edges, is drawn normally and its box is not culled by the frame's world
// view.
bool ShowsMeshEdges(const MeshObject& object, const View& worldView);

// The edge's two ends and both neighbouring corners face away from the eye of
// the view (world coordinates, as the mesh's positions and normals are).
bool MeshEdgeFacesAway(const MeshObject& object, const MeshObjectEdge& edge, const View& cullView);

// With a culling view, edges facing away from it are left out.
void DrawMeshEdges(const MeshObject& object, const View* cullView, float width, uint32_t colour,
                   const LineTextureCoordinates& style, const View& view, const LineDrawData& lineDrawData,
                   RenderBatch& batch, const BaseMatrix<double>* transform, MeshEdgeScratch& scratch);
