#include "objects/DisplayMeshColors.h"

#include "objects/ObjectServices.h"
#include "runtime/DisplayMesh.h"

namespace
{
// Styles give 0xAARRGGBB; a vertex holds red, green, blue, alpha in memory order.
uint32_t VertexColour(uint32_t argb)
{
    return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
}
} // namespace

void UpdateColorsFromStyles(DisplayMeshList& meshes)
{
    for (DisplayMesh& mesh : meshes)
    {
        if (!mesh.vertexStyleIndices)
            continue;
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            mesh.vertices[i].colour =
                VertexColour(ObjectService::GetStyleSurfaceColor(static_cast<uint32_t>(mesh.vertexStyleIndices[i])));
    }
}
