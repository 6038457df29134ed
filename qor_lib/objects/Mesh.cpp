/*
 * Owns the arrays of a polygon and triangle mesh together with their counts, and checks that they
 * fit each other. Copying, assigning and clearing all build a separate mesh first and then move
 * its arrays into the target through TransferTo, so that is the one place where a new member must
 * be handed over. CheckMesh is a separate step that the constructor and Allocate do not run.
 */
#include "objects/Mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// A null source gives a null array whatever the count, which is how a mesh goes without normals or
// texture points while vertexCount stays set.
template <typename T> std::unique_ptr<T[]> CopyArray(const T* source, uint32_t count)
{
    if (!source || count == 0)
        return nullptr;
    std::unique_ptr<T[]> copy(new T[count]);
    std::copy(source, source + count, copy.get());
    return copy;
}

// Elements of plain types such as the uint32_t indices are left uninitialized, so the caller of
// Allocate must fill them before reading.
template <typename T> std::unique_ptr<T[]> NewArray(uint32_t count)
{
    return count ? std::unique_ptr<T[]>(new T[count]) : nullptr;
}

bool IsFinite(const BasePoint3D<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool IsFinite(const BasePoint2D<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

// Inside the parentheses the names mean the parameters, not the members they hide, so the copies
// do not depend on the order in which the members are declared.
Mesh::Mesh(uint32_t polygonCount, const MeshFace* polygons, uint32_t indexCount, const uint32_t* indices,
           uint32_t triangleCount, const LTriFace* triangles, uint32_t vertexCount,
           const BasePoint3D<double>* positions, const BasePoint3D<double>* normals,
           const BasePoint2D<double>* texturePoints)
    : polygonCount(polygonCount), polygons(CopyArray(polygons, polygonCount)), indexCount(indexCount),
      indices(CopyArray(indices, indexCount)), triangleCount(triangleCount),
      triangles(CopyArray(triangles, triangleCount)), vertexCount(vertexCount),
      positions(CopyArray(positions, vertexCount)), normals(CopyArray(normals, vertexCount)),
      texturePoints(CopyArray(texturePoints, vertexCount))
{
}

Mesh::Mesh(const Mesh& other)
{
    other.CopyTo(*this);
}

Mesh& Mesh::operator=(const Mesh& other)
{
    if (this != &other)
        other.CopyTo(*this);
    return *this;
}

void Mesh::CopyTo(Mesh& target) const
{
    if (this == &target)
        return;
    // The copy is complete before the target changes; if an allocation throws, the target keeps
    // its old contents.
    Mesh copy(polygonCount, polygons.get(), indexCount, indices.get(), triangleCount, triangles.get(),
              vertexCount, positions.get(), normals.get(), texturePoints.get());
    copy.TransferTo(target);
}

void Mesh::Clear()
{
    Mesh().TransferTo(*this);
}

void Mesh::TransferTo(Mesh& target)
{
    if (this == &target)
        return;
    // Moving an array out leaves a null pointer behind, so each count is set to zero along with it
    // and the source ends as a consistent empty mesh.
    target.polygonCount = std::exchange(polygonCount, 0);
    target.polygons = std::move(polygons);
    target.indexCount = std::exchange(indexCount, 0);
    target.indices = std::move(indices);
    target.triangleCount = std::exchange(triangleCount, 0);
    target.triangles = std::move(triangles);
    target.vertexCount = std::exchange(vertexCount, 0);
    target.positions = std::move(positions);
    target.normals = std::move(normals);
    target.texturePoints = std::move(texturePoints);
}

void Mesh::Allocate(uint32_t polygons_, uint32_t indices_, uint32_t triangles_, uint32_t vertices_)
{
    polygonCount = polygons_;
    polygons = NewArray<MeshFace>(polygons_);
    indexCount = indices_;
    indices = NewArray<uint32_t>(indices_);
    triangleCount = triangles_;
    triangles = NewArray<LTriFace>(triangles_);
    vertexCount = vertices_;
    positions = NewArray<BasePoint3D<double>>(vertices_);
    normals = NewArray<BasePoint3D<double>>(vertices_);
    texturePoints = NewArray<BasePoint2D<double>>(vertices_);
}

std::string CheckMesh(const Mesh& mesh)
{
    // This must come first, as the loops below read these arrays. Normals and texture points may
    // be absent.
    if ((mesh.polygonCount && !mesh.polygons) || (mesh.indexCount && !mesh.indices) ||
        (mesh.triangleCount && !mesh.triangles) || (mesh.vertexCount && !mesh.positions))
        return "The mesh is missing an array its counts call for.";
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        if (face.vertexCount == 0)
            continue;
        // The sum is taken in 64 bits: a firstIndex of 4294967295 with 3 vertices would wrap to 2
        // in 32 bits and pass.
        if (uint64_t(face.firstIndex) + face.vertexCount > mesh.indexCount)
            return "Polygon " + std::to_string(i) + " reaches past the end of the index array.";
        for (uint32_t k = 0; k < face.vertexCount; ++k)
            if (mesh.indices[face.firstIndex + k] >= mesh.vertexCount)
                return "Polygon " + std::to_string(i) + " refers to a vertex that does not exist.";
    }
    // Triangle corners name vertices directly, without going through the index array that polygons
    // use.
    for (uint32_t i = 0; i < mesh.triangleCount; ++i)
        for (uint32_t corner : mesh.triangles[i].v)
            if (corner >= mesh.vertexCount)
                return "Triangle " + std::to_string(i) + " refers to a vertex that does not exist.";
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        if (!IsFinite(mesh.positions[i]) || (mesh.normals && !IsFinite(mesh.normals[i])) ||
            (mesh.texturePoints && !IsFinite(mesh.texturePoints[i])))
            return "Vertex " + std::to_string(i) + " has a coordinate that is not a finite number.";
    // An empty string means that no problem was found; otherwise the first one met is described.
    return {};
}
