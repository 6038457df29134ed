/*
 * Fills a draw's reserved vertex and index space from a display mesh. Vertices are block-copied or
 * transformed one by one, with an optional single colour, and indices are then shifted to where
 * the vertices start in the batch.
 */
#include "render/DisplayMeshVertexWriter.h"

#include <cmath>
#include <cstring>

uint32_t ToVertexColour(uint32_t argb)
{
    // Alpha and green stay put while red and blue swap: 0xFF112233 becomes 0xFF332211, whose
    // little-endian bytes are 11 22 33 FF.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

void WriteDisplayMeshVertices(const DisplayMesh& mesh, const uint32_t* colour, const BaseMatrix<double>* transform,
                              const BaseMatrix<double>* normalTransform, DisplayMeshVertex* vertices,
                              uint16_t* indices, uint16_t baseVertex)
{
    const DisplayMeshVertex* source = mesh.vertices.get();
    if (!transform)
    {
        std::memcpy(vertices, source, mesh.vertexCount * sizeof(DisplayMeshVertex));
        if (colour)
            for (uint32_t i = 0; i < mesh.vertexCount; ++i)
                vertices[i].colour = *colour;
    }
    else
    {
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            const DisplayMeshVertex& in = source[i];
            DisplayMeshVertex& out = vertices[i];
            const BasePoint3D<double> p = transform->TransformNoW({in.x, in.y, in.z});
            out.x = float(p.x);
            out.y = float(p.y);
            out.z = float(p.z);
            if (normalTransform)
            {
                const BasePoint3D<double> n = normalTransform->TransformVector({in.nx, in.ny, in.nz});
                const double lengthSq = n.LengthSq();
                // A zero normal gets scale 0, which avoids a division by zero that would write
                // NaNs.
                const double scale = lengthSq > 0 ? 1 / std::sqrt(lengthSq) : 0;
                out.nx = float(n.x * scale);
                out.ny = float(n.y * scale);
                out.nz = float(n.z * scale);
            }
            else
            {
                out.nx = in.nx;
                out.ny = in.ny;
                out.nz = in.nz;
            }
            out.colour = colour ? *colour : in.colour;
        }
    }
    const uint16_t* sourceIndices = mesh.indices.get();
    if (baseVertex == 0)
    {
        std::memcpy(indices, sourceIndices, mesh.indexCount * sizeof(uint16_t));
        return;
    }
    // Mesh index 3 with a base of 100 becomes 103. The sum must stay within 65535, because the
    // cast would wrap it onto another vertex.
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
        indices[i] = uint16_t(sourceIndices[i] + baseVertex);
}
