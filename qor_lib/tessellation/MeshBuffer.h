#pragma once

// The output arrays of one face tessellation on one thread. Capacities only grow,
// so later faces reuse the arrays.

#include "objects/Mesh.h"
#include "runtime/Point.h"

#include <cstdint>

struct MeshBuffer
{
    MeshBuffer() = default;
    ~MeshBuffer() { Destroy(); }
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    // Room for numVertices vertices, all zeroed (point, normal, parameters and
    // done flag), and for numTriangles triangles (not cleared). An array is
    // replaced only after its successor was allocated: std::bad_alloc leaves the
    // buffer as it was.
    void Allocate(uint64_t numVertices, uint64_t numTriangles);
    // Frees all arrays; both capacities become 0.
    void Destroy();
    // Hands the point, normal and parameter arrays over to the mesh as its
    // positions, normals and texture points (count vertices; the arrays may be
    // longer), so that a face's vertices are never copied out; the vertex
    // capacity becomes 0 and the triangles stay.
    void HandVerticesTo(Mesh& mesh, uint32_t count);
    // The same for the triangle array (count triangles); the triangle capacity
    // becomes 0.
    void HandTrianglesTo(Mesh& mesh, uint32_t count);

    BasePoint3D<double>* points = nullptr;
    BasePoint3D<double>* normals = nullptr;
    // Normalised to the face's unit square.
    BasePoint2D<double>* uvs = nullptr;
    // 1 once the vertex's point, normal and parameters are written, so a vertex
    // shared by several cells is evaluated once.
    uint8_t* vertexDone = nullptr;
    uint64_t vertexCapacity = 0;
    LTriFace* triangles = nullptr;
    uint64_t triangleCapacity = 0;
};
