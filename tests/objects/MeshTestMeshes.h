#pragma once

// Small mesh records built from position and polygon lists.

#include "objects/Mesh.h"

#include <vector>

inline Mesh MakeMesh(const std::vector<BasePoint3D<double>>& positions,
                     const std::vector<std::vector<uint32_t>>& polygons,
                     const std::vector<LTriFace>& triangles = {})
{
    std::vector<MeshFace> faces;
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        faces.push_back({uint32_t(polygons[i].size()), uint32_t(indices.size()), uint32_t(10 + i)});
        indices.insert(indices.end(), polygons[i].begin(), polygons[i].end());
    }
    std::vector<BasePoint3D<double>> normals(positions.size(), {0, 0, 1});
    std::vector<BasePoint2D<double>> uv(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        uv[i] = {positions[i].x, positions[i].y};
    return Mesh(uint32_t(faces.size()), faces.data(), uint32_t(indices.size()), indices.data(),
                uint32_t(triangles.size()), triangles.data(), uint32_t(positions.size()), positions.data(),
                normals.data(), uv.data());
}

inline std::vector<uint32_t> PolygonIndices(const Mesh& mesh, uint32_t polygon)
{
    const MeshFace& face = mesh.polygons[polygon];
    return {mesh.indices.get() + face.firstIndex, mesh.indices.get() + face.firstIndex + face.vertexCount};
}
