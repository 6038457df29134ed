#pragma once

// The renderable triangles of a face, a mesh object or a glyph: single-precision
// vertices with normal and colour, 16-bit indices and an optional style index per
// vertex. A mesh is kept small enough for one render batch and 16-bit indices;
// larger tessellations are cut into several meshes of a list.

#include "runtime/BoundingBox.h"
#include "runtime/DisplayMeshVertices.h"
#include "runtime/LTriFace.h"
#include "runtime/Matrix.h"
#include "runtime/Point.h"

#include <cstdint>
#include <memory>

constexpr uint32_t c_DisplayMeshMaxVertices = 10000;
constexpr uint32_t c_DisplayMeshMaxTriangles = 20000;

class DisplayMesh
{
public:
    std::unique_ptr<DisplayMeshVertex[]> vertices;
    uint32_t vertexCount = 0;
    std::unique_ptr<uint16_t[]> indices;
    uint32_t indexCount = 0;
    BoundingBox bounds;
    // The style whose surface colour each vertex takes; null when the mesh has no styles.
    std::unique_ptr<int32_t[]> vertexStyleIndices;

    DisplayMesh() = default;
    DisplayMesh(const DisplayMesh& other) { Copy(other); }
    DisplayMesh(DisplayMesh&& other) noexcept = default;
    DisplayMesh& operator=(const DisplayMesh& other);
    DisplayMesh& operator=(DisplayMesh&& other) noexcept = default;

    // Deep copy of the arrays other has, its counts and bounds.
    void Copy(const DisplayMesh& other);
    // Replace the array with n uninitialised entries (none for 0) and set its count.
    void AllocateVertices(uint32_t n);
    void AllocateIndices(uint32_t n);
    // One uninitialised entry per vertex; none without vertices.
    void AllocateVertexStyleIndices();

    DisplayMeshVertices Vertices() const { return {vertices.get(), vertexCount}; }

    uint32_t TriangleCount() const { return indexCount / 3; }
    // Corner k (0 to 2) of the triangle.
    const DisplayMeshVertex& Corner(uint32_t triangle, int k) const { return vertices[indices[3 * triangle + k]]; }
};

// Appends meshes built from a triangle tessellation; the texture points are not used, and
// without normals the vertices get zero normals.
// With noStyles no style arrays are made; otherwise each vertex takes the style of the
// last triangle that uses it. Input over the size limits is cut into pieces that
// repeat the vertices they share.
void CreateMeshes(uint32_t vertexCount, uint32_t triangleCount, const BasePoint3D<double>* positions,
                  const BasePoint3D<double>* normals, const BasePoint2D<double>* texturePoints,
                  const LTriFace* triangles, bool noStyles, DisplayMeshList& meshes);

// The bounds from the vertices; a mesh without vertices keeps its bounds.
void CalculateBBox(DisplayMesh& mesh);
// The union of the meshes' bounds; a null or empty list leaves the box alone.
void CalculateBBox(const DisplayMeshList* meshes, BoundingBox& box);

// Positions by the affine part of the transform, normals by normalTransform (normalised;
// a zero normal stays zero), then the bounds.
void TransformMesh(DisplayMesh& mesh, const BaseMatrix<double>& transform,
                   const BaseMatrix<double>& normalTransform);
// Normals move by the transpose of inverse. Callers that mirror also reverse the faces.
void TransformMeshList(DisplayMeshList& meshes, const BaseMatrix<double>& transform,
                       const BaseMatrix<double>& inverse);

// Swaps the second and third index of every triangle; nothing unless the index count
// is a non-zero multiple of three.
void ReverseMeshFaces(DisplayMesh& mesh);
void ReverseMeshListFaces(DisplayMeshList& meshes);
