#include "curves/tri_mesh_transform.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_transform.h"
#include "curves/curvature_reframe.h"
#include "curves/typed_data.h"
#include "curves/typed_data_transform.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
void set3(double* v, point3 p)
{
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

// The first two axes of the tangent frame of a normal.
void tangent_axes(point3 n, point3* x, point3* y)
{
    mat3 f;
    frame_from_axis(&f, n.x, n.y, n.z);
    *x = {f.m[0], f.m[3], f.m[6]};
    *y = {f.m[1], f.m[4], f.m[7]};
}

void reframe_curvature(double* tensor, point3 old_normal, point3 new_normal, const double m[12])
{
    if (!std::isfinite(tensor[0]))
        return;
    point3 ox, oy, nx, ny;
    tangent_axes(old_normal, &ox, &oy);
    tangent_axes(new_normal, &nx, &ny);
    const point3 ix = affine_linear(m, ox), iy = affine_linear(m, oy);
    const double change[4] = {point3_dot(ix, nx), point3_dot(ix, ny), point3_dot(iy, nx), point3_dot(iy, ny)};
    curvature_reframe(tensor, change, tensor);
}

// Faces, quads and n-gons turned round, and the bookkeeping of a surface
// whose (u, v) order depends on the orientation.
int turn_faces(tri_mesh* mesh)
{
    for (int32_t f = 0; f < mesh->numf; ++f)
        std::swap(mesh->faces[f][0], mesh->faces[f][2]);
    for (uint64_t q = 0, n = hvec_size(mesh->quads); q < n; ++q)
        std::reverse(mesh->quads[q], mesh->quads[q] + 4);
    for (uint64_t g = 0, n = shvec_size(mesh->ngons); g < n; ++g)
        if (int32_t* v = mesh->ngons[g])
            std::reverse(v, v + shvec_size(v));
    if (sfcdata* s = mesh->sfcdata)
    {
        if (mesh->numf == 1)
            std::swap(s->nsub[0], s->nsub[2]);
        if (s->code == 13)
            for (uint64_t i = 0, n = hvec_size(s->vertex_uv); i < n; ++i)
                std::swap(s->vertex_uv[i][0], s->vertex_uv[i][1]);
    }
    return tri_mesh_sort_faces(mesh, nullptr);
}

int transform_one(tri_mesh* mesh, const double m[12])
{
    if (!tri_mesh_check(mesh, 0, "tri_mesh_transform"))
        return -1;
    tri_mesh_transform_vertices(mesh, m);
    if (affine_mirrors(m) && mesh->kind < 4 && turn_faces(mesh) != 0)
        return -1;
    if (sfcdata* s = mesh->sfcdata; s && typed_data_transform(s->code, s->payload, m) != 0)
        return -1;
    for (uint64_t i = 0, n = hvec_size(mesh->edge_curves); i < n; ++i)
    {
        cedge* c = mesh->edge_curves[i].curve;
        // A curve on a borrowed surface follows that surface, moved above.
        if (c && !(c->comp && c->sfcdata_shared) && cedge_transform(c, m) != 0)
            return -1;
    }
    return 0;
}
} // namespace

void tri_mesh_transform_vertices(tri_mesh* mesh, const double m[12])
{
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        double* p = mesh->verts[v];
        set3(p, affine_point(m, {p[0], p[1], p[2]}));
        if (!mesh->normals)
            continue;
        double* n = mesh->normals[v];
        const point3 old{n[0], n[1], n[2]};
        point3 moved = affine_linear(m, old);
        const double len = point3_norm(moved);
        if (len > 0)
            moved = point3_scale(1 / len, moved);
        set3(n, moved);
        if (mesh->vectors)
            reframe_curvature(mesh->vectors[v], old, moved, m);
    }
}

int tri_mesh_transform(tri_mesh* mesh, const double m[12])
{
    if (!m)
        return 0;
    for (tri_mesh* t = mesh; t; t = t->ref_mesh == mesh ? nullptr : t->ref_mesh)
        if (transform_one(t, m) != 0)
            return -1;
    return 0;
}
