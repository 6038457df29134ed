#include "mesh/nearest_vertex.h"

int32_t tri_mesh_nearest_vertex(const tri_mesh* mesh, double x, double y, double z)
{
    if (!mesh || !mesh->verts || mesh->numv < 1)
        return -1;
    int32_t nearest = 0;
    double best = 0;
    for (int32_t i = 0; i < mesh->numv; ++i)
    {
        const double dx = mesh->verts[i][0] - x;
        const double dy = mesh->verts[i][1] - y;
        const double dz = mesh->verts[i][2] - z;
        const double d = dx * dx + dy * dy + dz * dz;
        if (i == 0 || d < best)
        {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}
