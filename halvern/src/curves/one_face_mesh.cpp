#include "curves/one_face_mesh.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_put_on_surface.h"
#include "curves/cedge_reverse.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_normal.h"

#include <algorithm>
#include <memory>

namespace
{
bool parametric_code(uint32_t code)
{
    return code == 9 || code == 10 || (code >= 17 && code <= 20) || (code >= 22 && code <= 39);
}

struct mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};

// The surface record of the mesh: a copy of the payload, with room for one
// (u, v) pair per vertex.
sfcdata* face_surface(uint32_t code, const void* payload, int32_t corners, bool quad_form)
{
    sfcdata* s = typed_data_new(code | 0x50000u);
    if (!s)
        return nullptr;
    if (quad_form)
    {
        s->implicit = 0;
        s->version = 5;
    }
    if (typed_data_copy(code, &s->payload, payload) != 0 ||
        !(s->vertex_uv = static_cast<double(*)[2]>(hvec_new(uint64_t(corners), 2 * sizeof(double)))))
    {
        sfcdata_free(s);
        return nullptr;
    }
    return s;
}

// The boundary curve of side k as the mesh keeps it; null when memory runs out.
cedge* side_curve(const cedge* given, bool last_side, sfcdata* surface)
{
    cedge* c = cedge_copy(given);
    if (!c)
        return nullptr;
    for (int32_t i = 0; i <= c->last; ++i)
        cedge_seg_xform_to_pre(&c[i]);
    if (last_side && cedge_reverse(c) != 0)
    {
        cedge_free(c);
        return nullptr;
    }
    cedge_borrow_surface(c, surface);
    return c;
}

tri_mesh* build(uint32_t code, const void* payload, cedge* const* boundary, int32_t corners)
{
    const bool quad_form = corners == 4;
    double uv[4][2];
    if (boundary)
        for (int32_t k = 0; k < corners; ++k)
        {
            if (!boundary[k] || boundary[k]->idx != 0)
                return nullptr;
            const point3 p = cedge_start_point(boundary[k]);
            uv[k][0] = p.x, uv[k][1] = p.y;
        }
    else
    {
        double d[4];
        sfcdata_domain(code, payload, d);
        const double corner_uv[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
        std::copy(&corner_uv[0][0], &corner_uv[0][0] + 8, &uv[0][0]);
    }

    std::unique_ptr<tri_mesh, mesh_deleter> m(tri_mesh_new(corners, quad_form ? 2 : 1));
    if (!m)
        return nullptr;
    m->kind = 3;
    m->format = 3;
    lib_free(m->colors);
    m->colors = nullptr;
    const int32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    std::copy(&faces[0][0], &faces[0][0] + 3 * m->numf, &m->faces[0][0]);
    if (quad_form)
    {
        if (!(m->quads = static_cast<int32_t(*)[4]>(hvec_new(1, sizeof(int32_t[4])))) ||
            !(m->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2])))))
            return nullptr;
        const int32_t quad[4] = {0, 1, 2, 3};
        std::copy(quad, quad + 4, m->quads[0]);
        m->quad_tris[0][0] = 0;
        m->quad_tris[0][1] = 1;
    }
    if (!(m->sfcdata = face_surface(code, payload, corners, quad_form)) ||
        !(m->values = static_cast<double*>(lib_calloc(size_t(corners), sizeof(double)))) ||
        !(m->vectors = static_cast<double(*)[3]>(lib_calloc(size_t(corners), sizeof(double[3])))))
        return nullptr;

    const auto* surface = reinterpret_cast<const typed_data*>(m->sfcdata);
    for (int32_t k = 0; k < corners; ++k)
    {
        m->sfcdata->vertex_uv[k][0] = uv[k][0];
        m->sfcdata->vertex_uv[k][1] = uv[k][1];
        double* curv = m->vectors[k];
        const point3 p = sfcdata_eval(surface, m->normals[k], curv, uv[k][0], uv[k][1]);
        m->verts[k][0] = p.x, m->verts[k][1] = p.y, m->verts[k][2] = p.z;
        m->values[k] = curv[0] * curv[2] - curv[1] * curv[1];
    }

    if (boundary)
    {
        auto records = static_cast<tri_mesh_edge_curve*>(hvec_new(uint64_t(corners), sizeof(tri_mesh_edge_curve)));
        if (!records)
            return nullptr;
        std::fill(records, records + corners, tri_mesh_edge_curve{});
        m->edge_curves = records;
        for (int32_t k = 0; k < corners; ++k)
        {
            const int32_t a = k, b = (k + 1) % corners;
            records[k] = {std::min(a, b), std::max(a, b), side_curve(boundary[k], k == corners - 1, m->sfcdata)};
            if (!records[k].curve)
                return nullptr;
        }
        sort_fixed_edges(records, corners);
    }
    return m.release();
}
} // namespace

tri_mesh* single_face_tmesh_new(uint32_t code, const void* payload, cedge* const* boundary)
{
    if (!payload || !parametric_code(code))
        return nullptr;
    return build(code, payload, boundary, 4);
}

tri_mesh* single_tri_tmesh_new(uint32_t code, const void* payload, cedge* const* boundary)
{
    if (!payload || !boundary || code > 39)
        return nullptr;
    return build(code, payload, boundary, 3);
}

void sort_fixed_edges(tri_mesh_edge_curve* records, int64_t n)
{
    if (!records || n < 2)
        return;
    std::sort(records, records + n, [](const tri_mesh_edge_curve& x, const tri_mesh_edge_curve& y)
              { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
}
