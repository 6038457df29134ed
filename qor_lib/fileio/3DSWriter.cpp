/*
 * Builds the whole scene in memory as a lib3ds file and writes it to disk only as the last step,
 * so a failure before that leaves the path untouched. Each export mesh is cut into pieces small
 * enough for 16-bit indices; each piece becomes a mesh through the welded or the unwelded builder
 * and goes into the file with a node of the same name. One counter runs across all pieces and
 * supplies both the names and the node ids.
 */
#include "fileio/3DSWriter.h"

#include "fileio/MeshWelding.h"
#include "fileio/SmoothingGroups.h"
#include "objects/MeshUtilities.h"
#include "runtime/FileUtils.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Freeing the file also frees the meshes and nodes already inserted in it, so an early return
// needs no other clean-up.
struct FileDeleter
{
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
using FilePtr = std::unique_ptr<Lib3dsFile, FileDeleter>;

// Owns a mesh only until it is inserted; from then on the file frees it, so this pointer must have
// released it.
struct MeshDeleter
{
    void operator()(Lib3dsMesh* mesh) const { lib3ds_mesh_free(mesh); }
};
using MeshPtr = std::unique_ptr<Lib3dsMesh, MeshDeleter>;

// A toolkit object holds at most ten characters of a name; later objects stay unnamed.
std::string ObjectName(uint32_t counter)
{
    // With seven digits, "obj9999999" is the last name that fits.
    const std::string name = "obj" + std::to_string(counter);
    return name.size() <= 10 ? name : std::string();
}

// The lists are allocated at their final size, so the caller must know both counts beforehand.
// Texels, when asked for, are as many as the points. Returns null if the mesh or one of its lists
// cannot be made.
MeshPtr NewMesh(uint32_t counter, uint32_t points, uint32_t faces, bool texels)
{
    MeshPtr mesh(lib3ds_mesh_new(ObjectName(counter).c_str()));
    if (!mesh || !lib3ds_mesh_new_point_list(mesh.get(), points) || !lib3ds_mesh_new_face_list(mesh.get(), faces) ||
        (texels && !lib3ds_mesh_new_texel_list(mesh.get(), points)))
        return MeshPtr();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            mesh->matrix[row][column] = row == column ? 1.0f : 0.0f;
    return mesh;
}

void SetPoint(Lib3dsMesh& mesh, uint32_t index, const BasePoint3D<double>& p)
{
    Lib3dsFloat* pos = mesh.pointL[index].pos;
    pos[0] = float(p.x), pos[1] = float(p.y), pos[2] = float(p.z);
}

// Face points are 16-bit words, so the indices must stay below 65536; the split in Save3DSFile
// sees to that.
void SetFace(Lib3dsMesh& mesh, uint32_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t smoothing)
{
    Lib3dsFace& face = mesh.faceL[slot];
    face.points[0] = Lib3dsWord(a), face.points[1] = Lib3dsWord(b), face.points[2] = Lib3dsWord(c);
    face.flags = 0;
    face.smoothing = smoothing;
}

// Welded points, faces stored group by group, each group with its smoothing bit.
MeshPtr MakeWeldedMesh(const Mesh& subMesh, uint32_t counter)
{
    std::vector<BasePoint3D<double>> points, normals;
    std::vector<OBJIndex> corners;
    std::vector<OBJFace> polygons;
    WeldPoints(subMesh, points, normals, corners, polygons);
    // Only triangles are stored. This count sizes the face list, so it must use the same test as
    // the loop below that fills the slots.
    uint32_t triangles = 0;
    for (const OBJFace& polygon : polygons)
        triangles += polygon.cornerCount == 3 ? 1 : 0;
    MeshPtr mesh = NewMesh(counter, uint32_t(points.size()), triangles, false);
    if (!mesh)
        return mesh;
    for (uint32_t i = 0; i < points.size(); ++i)
        SetPoint(*mesh, i, points[i]);

    // For each welded point, the smoothing bits of the faces stored around it so far.
    std::vector<uint32_t> pointMasks(points.size(), 0);
    FaceSmoothingGroupData smoothing;
    smoothing.Init(polygons.data(), uint32_t(polygons.size()), corners.data(), uint32_t(normals.size()));
    uint32_t slot = 0;
    while (smoothing.GetAssignedCount() < smoothing.GetPolygonCount())
    {
        smoothing.GatherSmoothingGroupFaces();
        const std::vector<uint32_t>& group = smoothing.GetGroup();
        // Collects the bits already in use at the group's points. The group's own bit is marked
        // only after it is chosen, so its faces do not block one another.
        uint32_t taken = 0;
        for (const uint32_t p : group)
            for (uint32_t c = 0; c < polygons[p].cornerCount; ++c)
                taken |= pointMasks[corners[polygons[p].firstCorner + c].point];
        // Takes the lowest free bit: with taken = 5 (bits 1 and 4), 1 is refused and 2 is chosen.
        // With all 32 bits taken the shift ends at 0, and bit 1 is used again.
        uint32_t bit = 1;
        while (bit != 0 && (taken & bit) != 0)
            bit <<= 1;
        if (bit == 0)
            bit = 1;
        for (const uint32_t p : group)
        {
            const OBJFace& polygon = polygons[p];
            if (polygon.cornerCount != 3)
                continue;
            const OBJIndex* corner = &corners[polygon.firstCorner];
            SetFace(*mesh, slot++, corner[0].point, corner[1].point, corner[2].point, bit);
            for (int k = 0; k < 3; ++k)
                pointMasks[corner[k].point] |= bit;
        }
    }
    return mesh;
}

// The sub-mesh's own vertices with their texture coordinates, its triangles in order, one smoothing group.
MeshPtr MakeUnweldedMesh(const Mesh& subMesh, uint32_t counter)
{
    MeshPtr mesh = NewMesh(counter, subMesh.vertexCount, subMesh.triangleCount, true);
    if (!mesh)
        return mesh;
    for (uint32_t i = 0; i < subMesh.vertexCount; ++i)
    {
        SetPoint(*mesh, i, subMesh.positions[i]);
        mesh->texelL[i][0] = float(subMesh.texturePoints[i].x);
        mesh->texelL[i][1] = float(subMesh.texturePoints[i].y);
    }
    for (uint32_t t = 0; t < subMesh.triangleCount; ++t)
    {
        const uint32_t* v = subMesh.triangles[t].v;
        SetFace(*mesh, t, v[0], v[1], v[2], 1);
    }
    return mesh;
}
} // namespace

bool Save3DSFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld)
{
    FilePtr file(lib3ds_file_new());
    if (!file)
        return false;
    uint32_t counter = 0;
    for (const CRefPtr<MeshObject>& object : meshes)
    {
        const Mesh& whole = object->GetMesh();
        // An empty object takes no number, so the names in the file stay consecutive.
        if (whole.indexCount == 0 || whole.vertexCount == 0 || whole.polygonCount == 0)
            continue;
        std::list<Mesh> subMeshes;
        if (!SeparateMesh16bit(whole, subMeshes))
            return false;
        for (const Mesh& subMesh : subMeshes)
        {
            MeshPtr mesh = weld ? MakeWeldedMesh(subMesh, counter) : MakeUnweldedMesh(subMesh, counter);
            if (!mesh)
                return false;
            // Readers name their objects after the keyframer's object nodes, not the meshes.
            Lib3dsNode* node = lib3ds_node_new_object();
            if (!node)
                return false;
            // The shared name is what ties node and mesh together. It has to be copied before
            // release() below empties the mesh pointer.
            std::strcpy(node->name, mesh->name);
            node->node_id = Lib3dsWord(counter);
            node->parent_id = LIB3DS_NO_PARENT;
            ++counter;
            lib3ds_file_insert_mesh(file.get(), mesh.release());
            lib3ds_file_insert_node(file.get(), node);
        }
    }
    return lib3ds_file_save(file.get(), FileNameW2A(path).c_str()) != 0;
}
