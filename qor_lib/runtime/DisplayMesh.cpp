#include "runtime/DisplayMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
template <class T> std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& source, uint32_t count)
{
    if (!source || count == 0)
        return nullptr;
    std::unique_ptr<T[]> copy(new T[count]);
    std::memcpy(copy.get(), source.get(), count * sizeof(T));
    return copy;
}

// Without normals (outside meshes may have none) the vertex normal is zero.
DisplayMeshVertex MakeVertex(const BasePoint3D<double>* positions, const BasePoint3D<double>* normals, uint32_t i)
{
    const BasePoint3D<double>& position = positions[i];
    const BasePoint3D<double> normal = normals ? normals[i] : BasePoint3D<double>{0, 0, 0};
    return {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z),
            static_cast<float>(normal.x),   static_cast<float>(normal.y),   static_cast<float>(normal.z),
            0xFFFFFFFF};
}

// One mesh from the vertices listed in `used` (input indices, in piece order) and the
// triangles first..last, whose corners map through pieceIndex.
void AppendPiece(const std::vector<uint32_t>& used, const std::vector<int32_t>& pieceIndex,
                 const BasePoint3D<double>* positions, const BasePoint3D<double>* normals,
                 const LTriFace* triangles, uint32_t first, uint32_t last, bool noStyles,
                 DisplayMeshList& meshes)
{
    DisplayMesh& mesh = meshes.emplace_back();
    mesh.AllocateVertices(static_cast<uint32_t>(used.size()));
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        mesh.vertices[i] = MakeVertex(positions, normals, used[i]);
    mesh.AllocateIndices(3 * (last - first));
    uint32_t k = 0;
    for (uint32_t t = first; t < last; ++t)
        for (uint32_t corner : triangles[t].v)
            mesh.indices[k++] = static_cast<uint16_t>(pieceIndex[corner]);
    if (!noStyles)
    {
        mesh.AllocateVertexStyleIndices();
        if (mesh.vertexStyleIndices)
            std::fill_n(mesh.vertexStyleIndices.get(), mesh.vertexCount, 0);
        for (uint32_t t = first; t < last; ++t)
            for (uint32_t corner : triangles[t].v)
                mesh.vertexStyleIndices[pieceIndex[corner]] = static_cast<int32_t>(triangles[t].styleIndex);
    }
    CalculateBBox(mesh);
}

void CreateSingleMesh(uint32_t vertexCount, uint32_t triangleCount, const BasePoint3D<double>* positions,
                      const BasePoint3D<double>* normals, const LTriFace* triangles, bool noStyles,
                      DisplayMeshList& meshes)
{
    DisplayMesh& mesh = meshes.emplace_back();
    mesh.AllocateVertices(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        mesh.vertices[i] = MakeVertex(positions, normals, i);
    mesh.AllocateIndices(3 * triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.indices[3 * t + c] = static_cast<uint16_t>(triangles[t].v[c]);
    if (!noStyles)
    {
        mesh.AllocateVertexStyleIndices();
        if (mesh.vertexStyleIndices)
            std::fill_n(mesh.vertexStyleIndices.get(), vertexCount, 0);
        for (uint32_t t = 0; t < triangleCount; ++t)
            for (uint32_t corner : triangles[t].v)
                if (corner < vertexCount)
                    mesh.vertexStyleIndices[corner] = static_cast<int32_t>(triangles[t].styleIndex);
    }
    CalculateBBox(mesh);
}
} // namespace

DisplayMesh& DisplayMesh::operator=(const DisplayMesh& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void DisplayMesh::Copy(const DisplayMesh& other)
{
    vertices = CopyArray(other.vertices, other.vertexCount);
    vertexCount = other.vertexCount;
    indices = CopyArray(other.indices, other.indexCount);
    indexCount = other.indexCount;
    vertexStyleIndices = CopyArray(other.vertexStyleIndices, other.vertexCount);
    bounds = other.bounds;
}

void DisplayMesh::AllocateVertices(uint32_t n)
{
    vertices.reset(n > 0 ? new DisplayMeshVertex[n] : nullptr);
    vertexCount = n;
}

void DisplayMesh::AllocateIndices(uint32_t n)
{
    indices.reset(n > 0 ? new uint16_t[n] : nullptr);
    indexCount = n;
}

void DisplayMesh::AllocateVertexStyleIndices()
{
    vertexStyleIndices.reset(vertexCount > 0 ? new int32_t[vertexCount] : nullptr);
}

void CreateMeshes(uint32_t vertexCount, uint32_t triangleCount, const BasePoint3D<double>* positions,
                  const BasePoint3D<double>* normals, const BasePoint2D<double>* /*texturePoints*/,
                  const LTriFace* triangles, bool noStyles, DisplayMeshList& meshes)
{
    if (vertexCount <= c_DisplayMeshMaxVertices && triangleCount <= c_DisplayMeshMaxTriangles)
    {
        CreateSingleMesh(vertexCount, triangleCount, positions, normals, triangles, noStyles, meshes);
        return;
    }
    std::vector<int32_t> pieceIndex(vertexCount, -1);
    std::vector<uint32_t> used;
    uint32_t first = 0;
    uint32_t t = 0;
    for (;;)
    {
        const bool full = t - first == c_DisplayMeshMaxTriangles || used.size() + 3 > c_DisplayMeshMaxVertices;
        if (t == triangleCount || full)
        {
            AppendPiece(used, pieceIndex, positions, normals, triangles, first, t, noStyles, meshes);
            for (uint32_t vertex : used)
                pieceIndex[vertex] = -1;
            used.clear();
            first = t;
            if (t == triangleCount)
                return;
        }
        for (uint32_t corner : triangles[t].v)
        {
            if (pieceIndex[corner] < 0)
            {
                pieceIndex[corner] = static_cast<int32_t>(used.size());
                used.push_back(corner);
            }
        }
        ++t;
    }
}

void CalculateBBox(DisplayMesh& mesh)
{
    if (mesh.vertexCount == 0)
        return;
    mesh.bounds.valid = false;
    mesh.bounds.Union(mesh.Vertices());
    mesh.bounds.UpdateBoxPoints();
}

void CalculateBBox(const DisplayMeshList* meshes, BoundingBox& box)
{
    if (!meshes || meshes->empty())
        return;
    box.valid = false;
    box.Union(*meshes);
    box.UpdateBoxPoints();
}

void TransformMesh(DisplayMesh& mesh, const BaseMatrix<double>& transform,
                   const BaseMatrix<double>& normalTransform)
{
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        DisplayMeshVertex& v = mesh.vertices[i];
        const BasePoint3D<double> p = transform.TransformNoW({v.x, v.y, v.z});
        BasePoint3D<double> n = normalTransform.TransformVector({v.nx, v.ny, v.nz});
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0)
            n = {n.x / length, n.y / length, n.z / length};
        v.x = static_cast<float>(p.x);
        v.y = static_cast<float>(p.y);
        v.z = static_cast<float>(p.z);
        v.nx = static_cast<float>(n.x);
        v.ny = static_cast<float>(n.y);
        v.nz = static_cast<float>(n.z);
    }
    CalculateBBox(mesh);
}

void TransformMeshList(DisplayMeshList& meshes, const BaseMatrix<double>& transform,
                       const BaseMatrix<double>& inverse)
{
    BaseMatrix<double> normalTransform = inverse;
    normalTransform.Transpose();
    for (DisplayMesh& mesh : meshes)
        TransformMesh(mesh, transform, normalTransform);
}

void ReverseMeshFaces(DisplayMesh& mesh)
{
    if (mesh.indexCount == 0 || mesh.indexCount % 3 != 0)
        return;
    for (uint32_t i = 0; i < mesh.indexCount; i += 3)
        std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

void ReverseMeshListFaces(DisplayMeshList& meshes)
{
    for (DisplayMesh& mesh : meshes)
        ReverseMeshFaces(mesh);
}
