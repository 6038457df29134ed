#include "objects/Face.h"

#include "runtime/DisplayMesh.h"

bool Face::HasMesh() const
{
    return m_meshes && !m_meshes->empty();
}

void Face::AssignMesh(DisplayMeshList& meshes)
{
    m_meshes = std::make_shared<DisplayMeshList>(std::move(meshes));
    meshes.clear();
    m_meshBox = BoundingBox();
    CalculateBBox(m_meshes.get(), m_meshBox);
}

void Face::ShareMesh(const Face& other)
{
    m_meshes = other.m_meshes;
    m_meshBox = other.m_meshBox;
}

void Face::ClearMesh()
{
    m_meshes.reset();
}
