#include "mesh/wire_mesh.h"

#include "runtime/hvec.h"

bool tri_mesh_is_wire(const tri_mesh* mesh)
{
    if (mesh->kind > 3 || hvec_size(mesh->edge_curves) != uint64_t(mesh->numf))
        return false;
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        const int32_t a = mesh->faces[f][0], c = mesh->faces[f][2];
        if (a < 0 || c < 0 || a >= mesh->numv || c >= mesh->numv)
            return false;
        for (int k = 0; k < 3; ++k)
            if (mesh->verts[a][k] != mesh->verts[c][k])
                return false;
    }
    return true;
}
