#include "database/BRepDisplayMeshes.h"

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"

#include <new>

BRepMeshServices& GetBRepMeshServices()
{
    static BRepMeshServices services{
        [](const Face* face) -> const DisplayMeshList* { return face->GetMeshes().get(); },
        [](BRep* brep) { brep->ClearMeshes(); },
        [](BRep* brep)
        {
            try
            {
                brep->Update(nullptr);
                return true;
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
        }};
    return services;
}

const DisplayMeshList* GetFaceDisplayMeshes(const Face* face)
{
    const BRepMeshServices& services = GetBRepMeshServices();
    return face && services.faceMeshes ? services.faceMeshes(face) : nullptr;
}

bool HasDisplayMesh(const Face* face)
{
    const DisplayMeshList* meshes = GetFaceDisplayMeshes(face);
    return meshes && !meshes->empty();
}

bool IsWireframeEdge(const Curve* edge)
{
    const auto* brep = dynamic_cast<const BRep*>(GetParentBRep(edge));
    if (!brep)
        return false;
    // Only the first two faces count: an edge between more is drawn by them.
    const std::vector<Face*> faces = brep->GetAdjacentFaces(edge);
    for (size_t i = 0; i < faces.size() && i < 2; ++i)
        if (!faces[i]->IsHidden() && HasDisplayMesh(faces[i]))
            return false;
    return true;
}
