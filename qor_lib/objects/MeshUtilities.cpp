#include "objects/MeshUtilities.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr uint32_t c_Unused = std::numeric_limits<uint32_t>::max();
constexpr uint32_t c_Max16 = 65535;

bool Fits(uint64_t count)
{
    return count <= std::numeric_limits<uint32_t>::max();
}

// Copies the vertex data of old vertex i to new vertex map[i] for every used vertex.
void CopyVertices(const Mesh& from, const std::vector<uint32_t>& map, Mesh& to)
{
    for (uint32_t i = 0; i < from.vertexCount; ++i)
    {
        if (map[i] == c_Unused)
            continue;
        to.positions[map[i]] = from.positions[i];
        to.normals[map[i]] = from.normals ? from.normals[i] : BasePoint3D<double>{};
        to.texturePoints[map[i]] = from.texturePoints ? from.texturePoints[i] : BasePoint2D<double>{};
    }
}
} // namespace

bool CombineMeshes(const std::vector<Mesh>& meshes, Mesh& result)
{
    uint64_t polygons = 0, indices = 0, triangles = 0, vertices = 0;
    for (const Mesh& mesh : meshes)
    {
        if (!CheckMesh(mesh).empty())
            return false;
        polygons += mesh.polygonCount;
        indices += mesh.indexCount;
        triangles += mesh.triangleCount;
        vertices += mesh.vertexCount;
    }
    if (polygons == 0 || indices == 0 || triangles == 0 || vertices == 0)
        return true;
    if (!Fits(polygons) || !Fits(indices) || !Fits(triangles) || !Fits(vertices))
        return false;

    Mesh combined;
    combined.Allocate(uint32_t(polygons), uint32_t(indices), uint32_t(triangles), uint32_t(vertices));
    uint32_t p = 0, x = 0, t = 0, v = 0;
    for (const Mesh& mesh : meshes)
    {
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            combined.positions[v + i] = mesh.positions[i];
            combined.normals[v + i] = mesh.normals ? mesh.normals[i] : BasePoint3D<double>{};
            combined.texturePoints[v + i] = mesh.texturePoints ? mesh.texturePoints[i] : BasePoint2D<double>{};
        }
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            combined.indices[x + i] = mesh.indices[i] + v;
        for (uint32_t i = 0; i < mesh.polygonCount; ++i)
        {
            combined.polygons[p + i] = mesh.polygons[i];
            combined.polygons[p + i].firstIndex += x;
        }
        for (uint32_t i = 0; i < mesh.triangleCount; ++i)
        {
            combined.triangles[t + i] = mesh.triangles[i];
            for (uint32_t& corner : combined.triangles[t + i].v)
                corner += v;
        }
        p += mesh.polygonCount;
        x += mesh.indexCount;
        t += mesh.triangleCount;
        v += mesh.vertexCount;
    }
    combined.TransferTo(result);
    return true;
}

bool ExtractFaces(const Mesh& mesh, unsigned first, unsigned last, Mesh& result)
{
    if (!CheckMesh(mesh).empty())
        return false;
    if (last < first || first >= mesh.polygonCount || last >= mesh.polygonCount)
        return true;

    std::vector<uint32_t> map(mesh.vertexCount, c_Unused);
    uint32_t used = 0;
    uint64_t indexCount = 0;
    uint32_t triangleCount = 0;
    for (unsigned i = first; i <= last; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        indexCount += face.vertexCount;
        triangleCount += face.vertexCount == 3;
        for (uint32_t k = 0; k < face.vertexCount; ++k)
        {
            uint32_t& slot = map[mesh.indices[face.firstIndex + k]];
            if (slot == c_Unused)
                slot = used++;
        }
    }

    Mesh extracted;
    extracted.Allocate(last - first + 1, uint32_t(indexCount), triangleCount, used);
    CopyVertices(mesh, map, extracted);
    uint32_t x = 0, t = 0;
    for (unsigned i = first; i <= last; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        extracted.polygons[i - first] = {face.vertexCount, x, face.styleIndex};
        for (uint32_t k = 0; k < face.vertexCount; ++k)
            extracted.indices[x + k] = map[mesh.indices[face.firstIndex + k]];
        if (face.vertexCount == 3)
            extracted.triangles[t++] = {{extracted.indices[x], extracted.indices[x + 1], extracted.indices[x + 2]},
                                        face.styleIndex};
        x += face.vertexCount;
    }
    extracted.TransferTo(result);
    return true;
}

bool SeparateMesh16bit(const Mesh& mesh, std::list<Mesh>& subMeshes)
{
    if (!CheckMesh(mesh).empty())
        return false;
    if (mesh.polygonCount == 0 || mesh.vertexCount == 0)
        return true;

    // owner[v] is the sub-mesh (by its first polygon) that already holds vertex v.
    std::vector<uint32_t> owner(mesh.vertexCount, c_Unused);
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    uint32_t start = 0;
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
    {
        const MeshFace& face = mesh.polygons[i];
        uint32_t added = 0;
        for (uint32_t k = 0; k < face.vertexCount; ++k)
        {
            uint32_t& slot = owner[mesh.indices[face.firstIndex + k]];
            if (slot != start)
            {
                slot = start;
                ++added;
            }
        }
        if (i > start && (distinct + added > c_Max16 || i - start + 1 > c_Max16))
        {
            ranges.emplace_back(start, i - 1);
            start = i;
            distinct = 0;
            added = 0;
            for (uint32_t k = 0; k < face.vertexCount; ++k)
            {
                uint32_t& slot = owner[mesh.indices[face.firstIndex + k]];
                if (slot != start)
                {
                    slot = start;
                    ++added;
                }
            }
        }
        if (added > c_Max16)
            return false;
        distinct += added;
    }
    ranges.emplace_back(start, mesh.polygonCount - 1);

    std::list<Mesh> parts;
    for (const auto& [from, to] : ranges)
        ExtractFaces(mesh, from, to, parts.emplace_back());
    subMeshes.splice(subMeshes.end(), parts);
    return true;
}

bool PurgeUnusedVertices(Mesh& mesh)
{
    if (!CheckMesh(mesh).empty())
        return false;
    std::vector<uint32_t> map(mesh.vertexCount, c_Unused);
    for (uint32_t i = 0; i < mesh.polygonCount; ++i)
        for (uint32_t k = 0; k < mesh.polygons[i].vertexCount; ++k)
            map[mesh.indices[mesh.polygons[i].firstIndex + k]] = 0;
    for (uint32_t i = 0; i < mesh.triangleCount; ++i)
        for (uint32_t corner : mesh.triangles[i].v)
            map[corner] = 0;
    uint32_t used = 0;
    for (uint32_t& slot : map)
        if (slot != c_Unused)
            slot = used++;
    if (used == mesh.vertexCount)
        return true;

    Mesh purged;
    purged.Allocate(mesh.polygonCount, mesh.indexCount, mesh.triangleCount, used);
    CopyVertices(mesh, map, purged);
    std::copy(mesh.polygons.get(), mesh.polygons.get() + mesh.polygonCount, purged.polygons.get());
    // Index entries that no polygon reaches become 0.
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
    {
        const uint32_t old = mesh.indices[i];
        purged.indices[i] = old < mesh.vertexCount && map[old] != c_Unused ? map[old] : 0;
    }
    for (uint32_t i = 0; i < mesh.triangleCount; ++i)
    {
        purged.triangles[i] = mesh.triangles[i];
        for (uint32_t& corner : purged.triangles[i].v)
            corner = map[corner];
    }
    purged.TransferTo(mesh);
    return true;
}
