#include "database/ObjectStreamMeshes.h"

#include "objects/BRep.h"
#include "objects/Face.h"
#include "runtime/DisplayMesh.h"

#include <cmath>

namespace
{
void GetFaceMeshes(const BRep* brep, size_t face, StreamFaceMeshes& out)
{
    const std::shared_ptr<DisplayMeshList>& meshes = brep->GetFaces()[face]->GetMeshes();
    if (!meshes)
        return;
    for (const DisplayMesh& mesh : *meshes)
        out.push_back({{mesh.vertices.get(), mesh.vertices.get() + mesh.vertexCount},
                       {mesh.indices.get(), mesh.indices.get() + mesh.indexCount}});
}

// Mesh bytes come from a file or another process: a mesh is taken only when it is whole triangles
// within the size limits, every index names one of its vertices and every position is finite.
bool IsSound(const StreamDisplayMesh& mesh)
{
    if (mesh.vertices.empty() || mesh.vertices.size() > c_DisplayMeshMaxVertices || mesh.indices.empty() ||
        mesh.indices.size() % 3 != 0 || mesh.indices.size() > 3 * size_t(c_DisplayMeshMaxTriangles))
        return false;
    for (uint16_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            return false;
    for (const DisplayMeshVertex& v : mesh.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    return true;
}

bool ToDisplayMeshes(const StreamFaceMeshes& in, DisplayMeshList& out)
{
    if (in.empty())
        return false;
    for (const StreamDisplayMesh& streamed : in)
    {
        if (!IsSound(streamed))
            return false;
        DisplayMesh& mesh = out.emplace_back();
        mesh.AllocateVertices(uint32_t(streamed.vertices.size()));
        std::copy(streamed.vertices.begin(), streamed.vertices.end(), mesh.vertices.get());
        mesh.AllocateIndices(uint32_t(streamed.indices.size()));
        std::copy(streamed.indices.begin(), streamed.indices.end(), mesh.indices.get());
        CalculateBBox(mesh);
    }
    return true;
}

// Meshes are taken only when every face has a sound list; otherwise the B-rep is meshed afresh,
// so that no face is left without a mesh or shown with a broken one.
void UpdateWithMeshes(BRep* brep, std::vector<StreamFaceMeshes>& meshes)
{
    std::vector<DisplayMeshList> lists(meshes.size());
    bool complete = meshes.size() == brep->GetFaces().size();
    for (size_t i = 0; complete && i < meshes.size(); ++i)
        complete = ToDisplayMeshes(meshes[i], lists[i]);
    brep->Update(complete ? &lists : nullptr);
}
} // namespace

BRepMeshLink& GetBRepMeshLink()
{
    static BRepMeshLink link{&GetFaceMeshes, &UpdateWithMeshes};
    return link;
}
