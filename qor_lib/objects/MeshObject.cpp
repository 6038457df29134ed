#include "objects/MeshObject.h"

#include "objects/DisplayMeshColors.h"

MeshObject::MeshObject(const QUuid& id) : GeomObjectBase(GeomObject_MeshObject, id)
{
}

double MeshObject::CalculateZBias(const BaseMatrix<double>* transform) const
{
    double bias = 0;
    if (!transform)
        bias = m_Box.CalculateZBias(true);
    else if (m_Box.valid)
    {
        const BasePoint3D<double> corners[2] = {transform->TransformNoW(m_Box.min), transform->TransformNoW(m_Box.max)};
        BoundingBox moved;
        moved.Initialize(corners, 2);
        bias = moved.CalculateZBias(true);
    }
    return fromSolid ? 2 * bias : bias;
}

bool MeshObject::GetBoundingBox(BoundingBox& box) const
{
    box = m_Box;
    return box.valid;
}

bool MeshObject::GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>&) const
{
    return callback->AddPoints(m_Mesh.positions.get(), m_Mesh.vertexCount);
}

void MeshObject::OnAddedToDatabase()
{
    GeomObjectBase::OnAddedToDatabase();
    UpdateColorsFromStyles(m_DisplayMeshes);
}

MeshObject* CreateMeshObject(Mesh& mesh, std::string* error)
{
    std::string fault = mesh.vertexCount == 0 ? "The mesh has no vertices." : CheckMesh(mesh);
    if (!fault.empty())
    {
        if (error)
            *error = std::move(fault);
        return nullptr;
    }
    auto* object = new MeshObject();
    mesh.TransferTo(object->m_Mesh);
    object->m_Box.Initialize(object->m_Mesh.positions.get(), object->m_Mesh.vertexCount);
    ExtractMeshEdges(object->m_Mesh, object->m_Edges);
    const Mesh& kept = object->m_Mesh;
    if (kept.triangleCount > 0)
        CreateMeshes(kept.vertexCount, kept.triangleCount, kept.positions.get(), kept.normals.get(),
                     kept.texturePoints.get(), kept.triangles.get(), false, object->m_DisplayMeshes);
    return object;
}

MeshObject* CastToMeshObject(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_MeshObject ? static_cast<MeshObject*>(object) : nullptr;
}
