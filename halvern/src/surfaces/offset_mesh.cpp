#include "surfaces/offset_mesh.h"

#include "curves/cedge.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/offset_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_normal.h"

#include <cmath>

namespace
{
// Codes whose curves are moved onto the offset.
bool curves_follow(uint32_t code)
{
    return code == 9 || code == 10 || (code >= 17 && code <= 20) || (code >= 22 && code <= 32) ||
           (code >= 34 && code <= 39);
}

// The surface list of an INTERSECTION segment grown by the offset as third
// surface; false when memory runs out.  A segment without a list of two or
// three surfaces is left as it was.
bool add_third_surface(cedge* seg, const sfcdata* offset)
{
    typed_data** list = cedge_surface_list(seg);
    const uint64_t n = list ? shvec_size(list) : 0;
    if (n != 2 && n != 3)
        return true;
    auto third = static_cast<typed_data*>(lib_calloc(1, sizeof(typed_data)));
    if (!third)
        return false;
    third->code_word = SFC_OFFSET;
    third->payload = lib_calloc(1, typed_data_size(SFC_OFFSET));
    if (!third->payload || typed_data_copy(SFC_OFFSET, &third->payload, offset->payload) != 0)
    {
        typed_data_release(third);
        return false;
    }
    if (n == 3)
    {
        if (!seg->sfcdata_shared)
            typed_data_release(list[2]);
    }
    else if (!(list = static_cast<typed_data**>(shvec_resize(list, 3, sizeof(typed_data*)))))
    {
        typed_data_release(third);
        return false;
    }
    list[2] = third;
    seg->sfcdata = list;
    seg->sfcdata_shared = 0;
    return true;
}

// Moves one edge curve onto the offset surface rec; false when memory runs out.
bool reattach_curve(cedge* head, sfcdata* rec)
{
    // Only a curve that lies on the surface has parameters to carry over;
    // other curves stay as they are.
    for (int32_t i = 0; i <= head->last; ++i)
        if (!head[i].comp)
            return true;
    cedge_to_param_space(head);
    const bool intersection = head->type == SEG_INTERSECTION;
    for (int32_t i = 0; i <= head->last; ++i)
    {
        cedge& s = head[i];
        if (intersection)
        {
            s.comp = s.planar;
            if (s.type == SEG_INTERSECTION && !add_third_surface(&s, rec))
                return false;
            continue;
        }
        s.comp = 1;
        s.sfcdata_shared = 1;
        s.sfcdata = rec;
        s.pre_xform = s.xform;
        s.xform = nullptr;
    }
    return true;
}

// Segments that borrowed the old record borrow the new one.
void repoint_borrowed(cedge* head, const sfcdata* old_rec, sfcdata* rec)
{
    for (int32_t i = 0; i <= head->last; ++i)
        if (head[i].sfcdata_shared && head[i].sfcdata == old_rec)
            head[i].sfcdata = rec;
}

// The new record: code 23 over a copy of the base body, the vertex
// parameters copied; null when memory runs out.
sfcdata* offset_record(const sfcdata* base, double d)
{
    sfcdata* rec = sfcdata_new(SFC_OFFSET);
    if (!rec)
        return nullptr;
    auto body = static_cast<offset_body*>(rec->payload);
    body->base.code_word = base->code;
    body->distance = d;
    const size_t size = typed_data_size(base->code);
    if (size > 0 && !(body->base.payload = lib_calloc(1, size)))
    {
        sfcdata_free(rec);
        return nullptr;
    }
    if (typed_data_copy(base->code, &body->base.payload, base->payload) != 0 ||
        (base->vertex_uv && !(rec->vertex_uv = static_cast<double(*)[2]>(hvec_copy(base->vertex_uv)))))
    {
        sfcdata_free(rec);
        return nullptr;
    }
    return rec;
}

void evaluate_vertices(tri_mesh* m)
{
    const sfcdata* rec = m->sfcdata;
    const uint64_t n = rec->vertex_uv ? hvec_size(rec->vertex_uv) : 0;
    for (int32_t i = 0; i < m->numv && uint64_t(i) < n; ++i)
    {
        double normal[3], curv[3];
        const double* uv = rec->vertex_uv[i];
        const point3 p = sfcdata_eval(reinterpret_cast<const typed_data*>(rec), normal, curv, uv[0], uv[1]);
        m->verts[i][0] = p.x, m->verts[i][1] = p.y, m->verts[i][2] = p.z;
        if (m->normals)
            for (int k = 0; k < 3; ++k)
                m->normals[i][k] = normal[k];
        if (m->vectors)
            for (int k = 0; k < 3; ++k)
                m->vectors[i][k] = curv[k];
        if (m->values)
            m->values[i] = curv[0] * curv[2] - curv[1] * curv[1];
    }
}
} // namespace

tri_mesh* exact_offset_surface(const tri_mesh* mesh, double d)
{
    if (!mesh)
        return nullptr;
    const sfcdata* src = mesh->sfcdata;
    if (!src)
    {
        print_warning("exact_offset_surface(): sfd missing\n");
        return nullptr;
    }
    if (src->code == SFC_OFFSET)
    {
        print_warning("exact_offset_surface(): sfc is an offset surface\n");
        return nullptr;
    }
    // Vertices of a surface without (u, v) would all land at infinity.
    if (src->implicit || src->code > SFC_IMPLICIT_POLY_PATCH || (src->code >= 24 && src->code <= 26))
    {
        print_warning("exact_offset_surface(): sfc is not parametric\n");
        return nullptr;
    }
    tri_mesh* m = tri_mesh_new(mesh->numv, mesh->numf);
    if (!m)
        return nullptr;
    if (tri_mesh_copy(m, mesh, 0) != 0)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    if (!mesh->colors)
    {
        lib_free(m->colors);
        m->colors = nullptr;
    }
    sfcdata* old_rec = m->sfcdata;
    sfcdata* rec = offset_record(old_rec, d);
    if (!rec)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    // Curves that borrow the copied record move onto the new one before the
    // old one goes.
    const uint64_t ncurves = m->edge_curves ? hvec_size(m->edge_curves) : 0;
    bool ok = true;
    for (uint64_t i = 0; i < ncurves && ok; ++i)
    {
        cedge* c = m->edge_curves[i].curve;
        if (!c)
            continue;
        if (curves_follow(old_rec->code))
            ok = reattach_curve(c, rec);
        else
            repoint_borrowed(c, old_rec, rec);
    }
    m->sfcdata = rec;
    sfcdata_free(old_rec);
    if (!ok)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    evaluate_vertices(m);
    return m;
}
