#pragma once

// The plain polygon-mesh record passed between the tessellator, the mesh exporters and
// the mesh objects: polygons as index lists, their triangulation, and per-vertex
// positions, normals and texture points. A null array has count 0 or was not supplied.

#include "runtime/LTriFace.h"
#include "runtime/Point.h"

#include <cstdint>
#include <memory>
#include <string>

struct MeshFace
{
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    // The style of the face the polygon was built from; 0xFFFFFFFF for none.
    uint32_t styleIndex = 0xFFFFFFFF;
};

class Mesh
{
public:
    uint32_t polygonCount = 0;
    std::unique_ptr<MeshFace[]> polygons;
    uint32_t indexCount = 0;
    std::unique_ptr<uint32_t[]> indices;
    uint32_t triangleCount = 0;
    std::unique_ptr<LTriFace[]> triangles;
    uint32_t vertexCount = 0;
    std::unique_ptr<BasePoint3D<double>[]> positions;
    std::unique_ptr<BasePoint3D<double>[]> normals;
    std::unique_ptr<BasePoint2D<double>[]> texturePoints;

    Mesh() = default;
    // Copies each array given (a null pointer leaves it null) and stores the counts as given.
    Mesh(uint32_t polygonCount, const MeshFace* polygons, uint32_t indexCount, const uint32_t* indices,
         uint32_t triangleCount, const LTriFace* triangles, uint32_t vertexCount,
         const BasePoint3D<double>* positions, const BasePoint3D<double>* normals,
         const BasePoint2D<double>* texturePoints);
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    void CopyTo(Mesh& target) const;
    void Clear();
    // Target is cleared and takes over everything; this record is left empty.
    void TransferTo(Mesh& target);
    // Clears, then allocates every array whose count is non-zero (contents undefined);
    // a vertex count allocates positions, normals and texture points together.
    void Allocate(uint32_t polygonCount, uint32_t indexCount, uint32_t triangleCount, uint32_t vertexCount);
};

// Empty when the record is sound; otherwise a message naming the first fault: an
// array missing for a non-zero count, a polygon reaching past the index array, an
// index or triangle corner past the vertices, or a coordinate that is not finite.
// A record without vertices is sound here; callers that need vertices say so.
std::string CheckMesh(const Mesh& mesh);
