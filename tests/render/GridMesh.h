#pragma once

// A square grid of n × n vertices over size × size from the origin, heights from a function of the grid
// coordinates (0 to 1), as one mesh object of quads, each split into two triangles.  Normals are those of a
// flat grid unless a height function is given, whose normals are estimated from neighbouring heights.

#include "objects/MeshObject.h"

#include <algorithm>
#include <string>

inline MeshObject* GridMeshObject(uint32_t n, const BasePoint3D<double>& origin, double size,
                                  double (*height)(double u, double v) = nullptr)
{
    using P3 = BasePoint3D<double>;
    const auto z = [&](double u, double v) { return height ? height(u, v) : 0.0; };
    Mesh mesh;
    mesh.vertexCount = n * n;
    mesh.positions.reset(new P3[mesh.vertexCount]);
    mesh.normals.reset(new P3[mesh.vertexCount]);
    const double step = 1.0 / (n - 1), d = step / 2;
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
        {
            const double u = i * step, v = j * step;
            mesh.positions[j * n + i] = origin + P3{size * u, size * v, z(u, v)};
            const P3 du{2 * d * size, 0, z(u + d, v) - z(u - d, v)}, dv{0, 2 * d * size, z(u, v + d) - z(u, v - d)};
            mesh.normals[j * n + i] = du.Cross(dv).Normalized();
        }
    const uint32_t quads = (n - 1) * (n - 1);
    mesh.polygonCount = quads;
    mesh.polygons.reset(new MeshFace[quads]);
    mesh.indexCount = 4 * quads;
    mesh.indices.reset(new uint32_t[mesh.indexCount]);
    mesh.triangleCount = 2 * quads;
    mesh.triangles.reset(new LTriFace[mesh.triangleCount]);
    uint32_t q = 0;
    for (uint32_t j = 0; j + 1 < n; ++j)
        for (uint32_t i = 0; i + 1 < n; ++i, ++q)
        {
            const uint32_t a = j * n + i, b = a + 1, c = a + n + 1, e = a + n;
            mesh.polygons[q] = {4, 4 * q, 0xFFFFFFFF};
            const uint32_t corners[4] = {a, b, c, e};
            std::copy(corners, corners + 4, &mesh.indices[4 * q]);
            mesh.triangles[2 * q] = {{a, b, c}, 0};
            mesh.triangles[2 * q + 1] = {{a, c, e}, 0};
        }
    return CreateMeshObject(mesh);
}
