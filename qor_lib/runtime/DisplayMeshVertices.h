#pragma once

// The vertices of a display mesh as boxes read them. The renderer's display meshes
// store their triangles' vertices in this layout and hand them over in this form.

#include <cstdint>
#include <vector>

struct DisplayMeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
};
static_assert(sizeof(DisplayMeshVertex) == 7 * 4, "a display vertex is seven 32-bit values");

struct DisplayMeshVertices
{
    const DisplayMeshVertex* vertices = nullptr;
    uint32_t count = 0;
};

class DisplayMesh;
// The display meshes of one face or object (runtime/DisplayMesh.h).
using DisplayMeshList = std::vector<DisplayMesh>;
