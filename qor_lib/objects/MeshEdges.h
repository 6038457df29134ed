#pragma once

// The outline edges of a mesh's polygons, matched by position so that polygons sharing
// a side through duplicated vertices (split normals, texture seams) share one edge.

#include "objects/Mesh.h"

#include <vector>

// The edge's two ends as seen by the first polygon that has it (e0, e1), then the
// indices in the polygon on the other side of the vertices at the positions of e0 and
// e1 (equal to e0, e1 while no second polygon shares the side).
struct MeshObjectEdge
{
    uint32_t e0 = 0;
    uint32_t e1 = 0;
    uint32_t other0 = 0;
    uint32_t other1 = 0;
};

// One record per side, except that a side walked the other way at exactly the same
// positions completes an earlier record; records in creation order. The mesh must be
// sound (CheckMesh).
void ExtractMeshEdges(const Mesh& mesh, std::vector<MeshObjectEdge>& edges);

// Empties the calling thread's scratch vectors; their storage stays allocated.
void CompactMeshObjectBuffers();
