// The OBJ export's materials-only road: the whole file as one mesh, split
// into its connected parts, each labelled with its material's colour or
// texture index.
#include "meshio/mesh_files.h"

#include "conversion/face_regions.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "meshio/material.h"
#include "meshio/point_merge.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Maps positions to the representatives of close-vertex classes.
class close_vertices
{
public:
    close_vertices(const close_vertices&) = delete;
    close_vertices& operator=(const close_vertices&) = delete;
    explicit close_vertices(const tri_mesh* m)
    {
        auto copy = static_cast<double(*)[3]>(mem_dup(m->verts, m->numv, sizeof(double[3])));
        if (!copy)
            return;
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int32_t v = 0; v < m->numv; ++v)
            for (int c = 0; c < 3; ++c)
                lo[c] = std::fmin(lo[c], copy[v][c]), hi[c] = std::fmax(hi[c], copy[v][c]);
        const double tol = std::fmax(fmax3(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]), 1) * 1e-9;
        const int32_t kept = points_merge_close(copy, m->numv, tol);
        if (kept < 1)
        {
            lib_free(copy);
            return;
        }
        tree_ = bbox_tree_create(copy, kept);
    }
    ~close_vertices() { bbox_tree_destroy(tree_); }
    bool ok() const { return tree_ != nullptr; }
    // The face's corners as representatives, smallest first; false when
    // memory runs out.
    bool key(const tri_mesh* m, int32_t f, int32_t out[3]) const
    {
        for (int c = 0; c < 3; ++c)
        {
            const double* p = m->verts[m->faces[f][c]];
            int32_t* near = bbox_tree_k_nearest(1, tree_, p[0], p[1], p[2]);
            if (!near)
                return false;
            out[c] = near[0];
            shvec_free(near);
        }
        rotate_canonical(out, 3);
        return true;
    }

private:
    bbox_tree* tree_ = nullptr;
};

struct face_key
{
    int32_t v[4]; // three representatives and the face
};

void free_parts(tri_mesh** parts)
{
    tri_meshv_free(parts);
}

// Labels each part with the colour or texture index of its first face's
// material.
bool label_parts(tri_mesh* whole, tri_mesh** parts, const material* materials, const int32_t* per_face)
{
    const uint64_t nm = shvec_size(materials);
    lib_array<int32_t> colour_index, texture_index;
    if (!colour_index.resize(nm + 1, -1) || !texture_index.resize(nm + 1, -1))
        return false;
    int32_t colours = 0, textures = 0;
    for (uint64_t i = 0; i < nm; ++i)
    {
        if (materials[i].color)
            colour_index[i] = colours++;
        else
            texture_index[i] = textures++;
    }
    close_vertices classes(whole);
    lib_array<face_key> keys;
    if (!classes.ok() || !keys.resize(size_t(whole->numf)))
        return false;
    for (int32_t f = 0; f < whole->numf; ++f)
    {
        if (!classes.key(whole, f, keys[size_t(f)].v))
            return false;
        keys[size_t(f)].v[3] = f;
    }
    if (whole->numf > 1)
        sort_int_quads(keys.data(), uint32_t(whole->numf));
    for (uint64_t p = 0; p < hvec_size(parts); ++p)
    {
        tri_mesh* part = parts[p];
        if (!part || part->numf < 1)
            continue;
        face_key probe{};
        if (!classes.key(part, 0, probe.v))
            return false;
        const face_key* at = std::lower_bound(keys.data(), keys.data() + whole->numf, probe,
                                              [](const face_key& a, const face_key& b)
                                              { return compare_int_triples(a.v, b.v) < 0; });
        int32_t material = -1;
        if (at != keys.data() + whole->numf && compare_int_triples(at->v, probe.v) == 0)
            material = per_face[at->v[3]];
        auto inst = static_cast<tri_mesh_instance*>(shvec_new(1, sizeof(tri_mesh_instance)));
        if (!inst)
            return false;
        std::memset(inst, 0, sizeof(tri_mesh_instance));
        inst->m[0] = inst->m[4] = inst->m[8] = 1;
        inst->a = material >= 0 ? texture_index[size_t(material)] : -1;
        inst->b = material >= 0 ? colour_index[size_t(material)] : -1;
        part->instances = inst;
    }
    return true;
}

// Textured parts first, then coloured ones with a transparency below 0,
// then the rest, each group in part order.
bool order_parts(tri_mesh** parts, const material* materials)
{
    const uint64_t n = hvec_size(parts);
    lib_array<tri_mesh*> ordered;
    lib_array<uint8_t> placed;
    if (!placed.resize(n + 1, 0))
        return false;
    auto colour_of = [&](const tri_mesh* part) -> const material_color*
    {
        if (!part->instances || part->instances[0].b < 0)
            return nullptr;
        int32_t k = -1;
        for (uint64_t i = 0; i < shvec_size(materials); ++i)
            if (materials[i].color && ++k == part->instances[0].b)
                return materials[i].color;
        return nullptr;
    };
    for (int group = 0; group < 3; ++group)
        for (uint64_t p = 0; p < n; ++p)
        {
            const tri_mesh* part = parts[p];
            bool take = group == 2;
            if (group == 0)
                take = part->instances && part->instances[0].b < 0 && part->instances[0].a >= 0;
            else if (group == 1)
                take = colour_of(part) && colour_of(part)->transparency[0] < 0;
            if (take && !placed[p])
            {
                placed[p] = 1;
                if (!ordered.push_back(parts[p]))
                    return false;
            }
        }
    std::copy(ordered.data(), ordered.data() + n, parts);
    return true;
}
} // namespace

tri_mesh** read_obj_parts(const char* path, material** materials)
{
    material* found = nullptr;
    int32_t* per_face = nullptr;
    tri_mesh* whole = read_tri_mesh_from_obj_file(path, &found, &per_face);
    if (!whole)
        return nullptr;
    tri_mesh** parts = nullptr;
    bool ok = !hvec_size(whole->quads) || tri_mesh_build_edges(whole, 1) >= 0;
    ok = ok && (parts = tri_mesh_split_components(whole)) != nullptr;
    if (ok && found)
    {
        ok = label_parts(whole, parts, found, per_face) && order_parts(parts, found);
        if (ok && log_level > 0)
            print_info("ntexture=%d, number with transparency=%d\n", 0, 0);
    }
    tri_mesh_free(whole);
    lib_free(per_face);
    if (!ok)
    {
        free_parts(parts);
        materials_free(found);
        return nullptr;
    }
    *materials = found;
    return parts;
}
