/*
 * Manages the raw arrays behind one face's mesh: they are grown on demand, cleared, filled
 * elsewhere, then either given to a Mesh or deleted. The four vertex arrays share one capacity and
 * are always replaced or dropped together, while the triangle array has its own. A null pointer
 * goes with a capacity of 0, which makes the next non-empty request allocate afresh.
 */
#include "tessellation/MeshBuffer.h"

#include <cstring>
#include <memory>
#include <type_traits>

void MeshBuffer::Allocate(uint64_t numVertices, uint64_t numTriangles)
{
    if (vertexCapacity < numVertices)
    {
        auto newPoints = std::make_unique_for_overwrite<BasePoint3D<double>[]>(numVertices);
        auto newNormals = std::make_unique_for_overwrite<BasePoint3D<double>[]>(numVertices);
        auto newUvs = std::make_unique_for_overwrite<BasePoint2D<double>[]>(numVertices);
        auto newDone = std::make_unique_for_overwrite<uint8_t[]>(numVertices);
        // No step from here on can throw; had one of the four allocations failed, the unique_ptrs
        // would have freed the earlier ones.
        delete[] points;
        delete[] normals;
        delete[] uvs;
        delete[] vertexDone;
        points = newPoints.release();
        normals = newNormals.release();
        uvs = newUvs.release();
        vertexDone = newDone.release();
        vertexCapacity = numVertices;
    }
    // All bits zero is 0.0 in every coordinate; a byte fill clears large faces
    // much faster than a loop of stores per point.
    static_assert(std::is_trivially_copyable_v<BasePoint3D<double>> &&
                  std::is_trivially_copyable_v<BasePoint2D<double>>);
    // Clears the requested part only: with capacity 100 and numVertices 40, entries 40 to 99 keep
    // old values.
    std::memset(static_cast<void*>(points), 0, numVertices * sizeof(*points));
    std::memset(static_cast<void*>(normals), 0, numVertices * sizeof(*normals));
    std::memset(static_cast<void*>(uvs), 0, numVertices * sizeof(*uvs));
    std::memset(vertexDone, 0, numVertices);
    if (triangleCapacity < numTriangles)
    {
        LTriFace* newTriangles = new LTriFace[numTriangles];
        delete[] triangles;
        triangles = newTriangles;
        triangleCapacity = numTriangles;
    }
}

void MeshBuffer::HandVerticesTo(Mesh& mesh, uint32_t count)
{
    mesh.vertexCount = count;
    mesh.positions.reset(points);
    mesh.normals.reset(normals);
    mesh.texturePoints.reset(uvs);
    // The mesh has no use for the flags, and keeping them would break the shared capacity.
    delete[] vertexDone;
    points = nullptr;
    normals = nullptr;
    uvs = nullptr;
    vertexDone = nullptr;
    vertexCapacity = 0;
}

void MeshBuffer::HandTrianglesTo(Mesh& mesh, uint32_t count)
{
    mesh.triangleCount = count;
    mesh.triangles.reset(triangles);
    // Without this, Destroy would delete an array the mesh now owns.
    triangles = nullptr;
    triangleCapacity = 0;
}

void MeshBuffer::Destroy()
{
    delete[] points;
    delete[] normals;
    delete[] uvs;
    delete[] vertexDone;
    delete[] triangles;
    // Makes a second call harmless, such as the destructor's after an explicit Destroy.
    points = nullptr;
    normals = nullptr;
    uvs = nullptr;
    vertexDone = nullptr;
    triangles = nullptr;
    vertexCapacity = 0;
    triangleCapacity = 0;
}
