#pragma once

// A face's polygon mesh rebuilt onto the shared polylines of its edges, so that
// faces meeting at an edge use identical vertices along it: the face's own
// intermediate edge vertices are dropped, the shared points inserted between
// the vertices it keeps (edge ends and cell cuts), near-duplicates collapsed,
// unused vertices purged and the polygons triangulated anew.

#include "objects/Mesh.h"
#include "tessellation/TessEdgeData.h"

#include <cstdint>
#include <optional>

class IwFace;

// An ordered pair of mesh vertices; (a, b) and (b, a) are different keys.
struct MeshEdge
{
    uint32_t first;
    uint32_t second;
};

struct CompareEdgesByVertices
{
    bool operator()(const MeshEdge& a, const MeshEdge& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

// reversed and planar are the face's flags; the mesh is replaced by the
// aligned mesh, with its triangles unless the caller makes its own from the
// polygons (triangulate false). Vertices the aligned mesh keeps whose normal
// is missing (NaN) get the surface's normal at their parameters, which
// meshDomain (the box the face was meshed over; found again when empty) maps
// back to the surface.
void CreateAlignedVertices(IwFace* face, bool reversed, bool planar, const TessEdgeMap& edgeMap, Mesh& mesh,
                           const std::optional<IwExtent2d>& meshDomain = std::nullopt, bool triangulate = true);
