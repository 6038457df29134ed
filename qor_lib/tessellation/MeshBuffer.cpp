#include "tessellation/MeshBuffer.h"

#include <algorithm>
#include <memory>

void MeshBuffer::Allocate(uint64_t numVertices, uint64_t numTriangles)
{
    if (vertexCapacity < numVertices)
    {
        auto newPoints = std::make_unique_for_overwrite<BasePoint3D<double>[]>(numVertices);
        auto newNormals = std::make_unique_for_overwrite<BasePoint3D<double>[]>(numVertices);
        auto newUvs = std::make_unique_for_overwrite<BasePoint2D<double>[]>(numVertices);
        auto newDone = std::make_unique_for_overwrite<uint8_t[]>(numVertices);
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
    std::fill_n(points, numVertices, BasePoint3D<double>{});
    std::fill_n(normals, numVertices, BasePoint3D<double>{});
    std::fill_n(uvs, numVertices, BasePoint2D<double>{});
    std::fill_n(vertexDone, numVertices, uint8_t(0));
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
    delete[] vertexDone;
    points = nullptr;
    normals = nullptr;
    uvs = nullptr;
    vertexDone = nullptr;
    vertexCapacity = 0;
}

void MeshBuffer::Destroy()
{
    delete[] points;
    delete[] normals;
    delete[] uvs;
    delete[] vertexDone;
    delete[] triangles;
    points = nullptr;
    normals = nullptr;
    uvs = nullptr;
    vertexDone = nullptr;
    triangles = nullptr;
    vertexCapacity = 0;
    triangleCapacity = 0;
}
