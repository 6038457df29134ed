/*
 * Turns three or four boundary curves into a one-triangle or one-quad mesh that carries corner
 * positions and normals, oriented copies of the curves on its edges and a surface record. Both
 * builders fill the vertices from curve ends, then attach the record, then store the curves
 * through tri_mesh_set_edge_curve, which finds the place in the sorted table by binary search. The
 * caller keeps its curves, since the mesh holds copies. A failure once the mesh exists frees the
 * whole mesh and returns null.
 */
#include "surfaces/tfi_patch.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/boundary_point.h"
#include "surfaces/strip_normal.h"
#include "surfaces/surface_frame.h"

#include <cstring>

namespace
{
// Lexicographic order on vertex pairs, so (0, 3) comes before (1, 2). The search and the insertion
// place in the edge-curve table both rest on it.
bool key_less(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    return a0 < b0 || (a0 == b0 && a1 < b1);
}

// The position of a boundary's start (s = 0) or end (s = 1).
cedge_point_rec end_of(cedge* b, double s)
{
    return patch_boundary_point(b, 0, s);
}

void strip_normal_at(double n[3], cedge* b, const cedge_point_rec& pos)
{
    surface_strip_normal(n, b, pos);
}

bool is_zero(const double n[3])
{
    return n[0] == 0 && n[1] == 0 && n[2] == 0;
}

// A mesh of nv corners and nf triangles with zeroed curvature arrays and
// both format words 3; null when memory runs out.
tri_mesh* patch_mesh(int32_t nv, int32_t nf)
{
    tri_mesh* m = tri_mesh_new(nv, nf);
    if (!m)
        return nullptr;
    m->values = static_cast<double*>(lib_calloc(size_t(nv), sizeof(double)));
    m->vectors = static_cast<double(*)[3]>(lib_calloc(size_t(nv), sizeof(double[3])));
    if (!m->values || !m->vectors)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    m->kind = 3;
    m->format = 3;
    return m;
}

// The patch's surface record with a zeroed (u, v) table of nv entries.
sfcdata* patch_surface(uint16_t code, int32_t nv)
{
    sfcdata* s = sfcdata_new(code);
    if (!s)
        return nullptr;
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(uint64_t(nv), sizeof(double[2])));
    if (!s->vertex_uv)
    {
        sfcdata_free(s);
        return nullptr;
    }
    std::memset(s->vertex_uv, 0, size_t(nv) * sizeof(double[2]));
    return s;
}

// A null boundary counts as one without a surface, so a builder that runs this test refuses it
// before using it.
bool all_on_surfaces(cedge* const* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (!b[i] || !b[i]->sfcdata)
            return false;
    return true;
}

void put(double out[3], const double in[3])
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}
} // namespace

int tri_mesh_set_edge_curve(tri_mesh* mesh, uint64_t key, const cedge* curve)
{
    const int32_t va = int32_t(uint32_t(key)), vb = int32_t(uint32_t(key >> 32));
    // The copy is made before any stored curve is freed, so the curve already held under this key
    // may itself be passed in.
    cedge* c = cedge_copy(curve);
    if (!c)
        return -1;
    // When va is not a vertex of the mesh there is nothing to orient by, and the copy keeps its
    // direction.
    if (mesh->verts && va >= 0 && va < mesh->numv)
    {
        const point3 p{mesh->verts[va][0], mesh->verts[va][1], mesh->verts[va][2]};
        if (point3_distance(cedge_start_point(c), p) > point3_distance(cedge_end_point(c), p))
            cedge_reverse(c);
    }
    const uint64_t n = mesh->edge_curves ? hvec_size(mesh->edge_curves) : 0;
    // Finds the first entry not less than (va, vb), which is either the one to replace or the
    // place to insert. With (0, 1) and (1, 2) stored, (0, 3) ends at lo = 1.
    uint64_t lo = 0, hi = n;
    while (lo < hi)
    {
        const uint64_t mid = (lo + hi) / 2;
        const tri_mesh_edge_curve& e = mesh->edge_curves[mid];
        if (key_less(e.lo, e.hi, va, vb))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < n && mesh->edge_curves[lo].lo == va && mesh->edge_curves[lo].hi == vb)
    {
        cedge_free(mesh->edge_curves[lo].curve);
        mesh->edge_curves[lo].curve = c;
        return 0;
    }
    auto grown = static_cast<tri_mesh_edge_curve*>(
        mesh->edge_curves ? hvec_resize(mesh->edge_curves, n + 1) : hvec_new(1, sizeof(tri_mesh_edge_curve)));
    // The mesh's own pointer is still untouched here, so a failed growth costs just the new copy.
    if (!grown)
    {
        cedge_free(c);
        return -1;
    }
    mesh->edge_curves = grown;
    std::memmove(grown + lo + 1, grown + lo, size_t(n - lo) * sizeof(tri_mesh_edge_curve));
    grown[lo] = {va, vb, c};
    return 0;
}

tri_mesh* tfi_boundary4(cedge* const b[4], uint16_t code)
{
    if (code != SFC_CHUNK && !all_on_surfaces(b, 4))
    {
        print_warning("tfi_boundary4(): all boundaries must have surface data\n");
        return nullptr;
    }
    tri_mesh* m = patch_mesh(4, 2);
    if (!m)
        return nullptr;
    const int32_t tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    std::memcpy(m->faces, tris, sizeof tris);
    // Per vertex: the position, the boundary whose strip normal is taken
    // there, and the other boundary through the corner for a zero normal.
    struct corner
    {
        // Vertex 0, for example, is b3 at s = 0, because b3 runs from corner 0 to corner 3; its
        // fallback is b0 at s = 1, because b0 ends at corner 0.
        int from, fallback;
        double s, fallback_s;
    } const corners[4] = {{3, 0, 0, 1}, {0, 1, 0, 0}, {2, 1, 0, 1}, {2, 3, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const corner& c = corners[i];
        const cedge_point_rec at = end_of(b[c.from], c.s);
        put(m->verts[i], at.p);
        strip_normal_at(m->normals[i], b[c.from], at);
        if (is_zero(m->normals[i]))
            strip_normal_at(m->normals[i], b[c.fallback], end_of(b[c.fallback], c.fallback_s));
    }
    m->sfcdata = patch_surface(code, 4);
    m->quads = static_cast<int32_t(*)[4]>(hvec_new(1, sizeof(int32_t[4])));
    bool ok = m->sfcdata && m->quads;
    // Other codes keep the zeroed table. Here b0 lies along u = 0 and b1 along v = 0, both
    // starting from corner 1 at (0, 0).
    if (ok && code == 13)
    {
        const double uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        std::memcpy(m->sfcdata->vertex_uv, uv, sizeof uv);
    }
    // The smaller vertex is in the low half, so the last key is (0, 3). b0 runs from corner 1 to
    // corner 0, so its copy under key (0, 1) is stored turned round.
    const uint64_t keys[4] = {0 | (1ull << 32), 1 | (2ull << 32), 2 | (3ull << 32), 0 | (3ull << 32)};
    for (int i = 0; ok && i < 4; ++i)
        ok = tri_mesh_set_edge_curve(m, keys[i], b[i]) == 0;
    if (!ok)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    const int32_t quad[4] = {0, 1, 2, 3};
    std::memcpy(m->quads[0], quad, sizeof quad);
    return m;
}

tri_mesh* tfi_boundary3(cedge* const b[3])
{
    if (!all_on_surfaces(b, 3))
    {
        print_warning("tfi_boundary3(): all boundaries must have surface data\n");
        return nullptr;
    }
    tri_mesh* m = patch_mesh(3, 1);
    if (!m)
        return nullptr;
    const int32_t tri[3] = {0, 1, 2};
    std::memcpy(m->faces[0], tri, sizeof tri);
    const int from[3] = {0, 1, 2};
    // Vertex 0 is the end of b0; vertices 1 and 2 are the starts of b1 and b2.
    const double s[3] = {1, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        const cedge_point_rec at = end_of(b[from[i]], s[i]);
        put(m->verts[i], at.p);
        strip_normal_at(m->normals[i], b[from[i]], at);
    }
    m->sfcdata = patch_surface(13, 3);
    bool ok = m->sfcdata != nullptr;
    if (ok)
    {
        const double uv[3][2] = {{0, 1}, {0, 0}, {1, 0}};
        std::memcpy(m->sfcdata->vertex_uv, uv, sizeof uv);
    }
    // b2 runs from corner 2 to corner 0 but is filed under (0, 2), so its stored copy is turned
    // round, as is that of b0.
    const uint64_t keys[3] = {0 | (1ull << 32), 1 | (2ull << 32), 0 | (2ull << 32)};
    for (int i = 0; ok && i < 3; ++i)
        ok = tri_mesh_set_edge_curve(m, keys[i], b[i]) == 0;
    if (!ok)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    return m;
}
