#include "database/BRepDisplayMeshes.h"

#include "objects/BRep.h"
#include "objects/Face.h"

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
