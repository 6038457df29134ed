#include "meshio/obj_polygon.h"

#include "meshio/poly_triangulate.h"
#include "mesh/face_order.h"
#include "numerics/geom.h"
#include "numerics/linalg.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

int32_t (*triangulate_polygon(const double* verts, const int32_t* v, int32_t n))[3]
{
    lib_array<point3> pts;
    if (!pts.resize(size_t(n)))
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        pts[size_t(i)] = {verts[3 * size_t(v[i])], verts[3 * size_t(v[i]) + 1],
                          verts[3 * size_t(v[i]) + 2]};
    plane3 plane;
    best_fit_plane(&plane, pts.data(), n);
    const double nn = plane.n.x * plane.n.x + plane.n.y * plane.n.y + plane.n.z * plane.n.z;
    lib_array<double> flat;
    if (!flat.resize(3 * size_t(n)))
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        const point3& p = pts[size_t(i)];
        const double t = nn > 0 ? -(plane.n.x * p.x + plane.n.y * p.y + plane.n.z * p.z + plane.d) / nn : 0;
        flat[3 * size_t(i)] = p.x + t * plane.n.x;
        flat[3 * size_t(i) + 1] = p.y + t * plane.n.y;
        flat[3 * size_t(i) + 2] = p.z + t * plane.n.z;
    }
    const double normal[3] = {plane.n.x, plane.n.y, plane.n.z};
    return triangulate_small_poly3d(reinterpret_cast<const double(*)[3]>(flat.data()), n, 1, normal);
}

int32_t* materials_of_faces(const tri_mesh* mesh, const written_face* written, int32_t count)
{
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(mesh->numf), sizeof(int32_t)));
    if (!out)
        return nullptr;
    std::fill(out, out + mesh->numf, -1);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t f = tri_mesh_find_face(mesh, written[i].v[0], written[i].v[1], written[i].v[2]);
        if (f >= 0)
            out[f] = written[i].material;
    }
    return out;
}

