#include "mesh/mesh_rebuild.h"

#include "runtime/alloc.h"
#include "mesh/face_order.h"
#include "runtime/hvec.h"
#include "mesh/mesh_edges.h"
#include "runtime/snap.h"
#include "mesh/tri_mesh.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// Whether the attached surface keeps one (u, v) per vertex.
bool surface_per_vertex(const tri_mesh* mesh)
{
    const sfcdata* s = mesh->sfcdata;
    if (!s || !s->vertex_uv || hvec_size(s->vertex_uv) != uint64_t(mesh->numv))
        return false;
    const uint16_t c = s->code;
    return c >= 9 && c <= 39 && !(c >= 11 && c <= 16) && c != 21 && c != SFC_MESH_PATCHES &&
           c != SFC_MESH_PATCHES_ALT;
}

// new[g] = old[source[g]] for one per-vertex array, in a fresh block.
template <class T> bool gather(T** array, const std::vector<int32_t>& source)
{
    if (!*array)
        return true;
    auto out = static_cast<T*>(lib_malloc(std::max<size_t>(source.size(), 1) * sizeof(T)));
    if (!out)
        return false;
    for (size_t g = 0; g < source.size(); ++g)
        std::memcpy(&out[g], &(*array)[source[g]], sizeof(T));
    lib_free(*array);
    *array = out;
    return true;
}

// Rewrites every per-vertex array so that new vertex g holds old vertex
// source[g]; vertex lists of dropped vertices are released.
bool gather_vertex_arrays(tri_mesh* mesh, const std::vector<int32_t>& source)
{
    bool ok = gather(&mesh->verts, source) && gather(&mesh->normals, source) &&
              gather(&mesh->vectors, source) && gather(&mesh->texuv, source) && gather(&mesh->trim, source) &&
              gather(&mesh->vert_flags, source) && gather(&mesh->vert_tags, source);
    if (ok && !mesh->face_colors)
        ok = gather(&mesh->colors, source) && gather(&mesh->values, source);
    if (ok && surface_per_vertex(mesh))
    {
        sfcdata* s = mesh->sfcdata;
        auto uv = static_cast<double(*)[2]>(hvec_new(source.size(), 2 * sizeof(double)));
        ok = uv != nullptr;
        for (size_t g = 0; ok && g < source.size(); ++g)
            std::memcpy(uv[g], s->vertex_uv[source[g]], 2 * sizeof(double));
        if (ok)
        {
            hvec_free(s->vertex_uv);
            s->vertex_uv = uv;
        }
    }
    if (ok && mesh->vert_faces)
    {
        std::vector<uint8_t> kept(size_t(mesh->numv), 0);
        auto lists = static_cast<int32_t**>(shvec_new(source.size(), sizeof(int32_t*)));
        ok = lists != nullptr;
        for (size_t g = 0; ok && g < source.size(); ++g)
        {
            lists[g] = mesh->vert_faces[source[g]];
            kept[size_t(source[g])] = 1;
        }
        if (ok)
        {
            for (int32_t v = 0; v < mesh->numv; ++v)
                if (!kept[size_t(v)])
                    shvec_free(mesh->vert_faces[v]);
            shvec_free(mesh->vert_faces);
            mesh->vert_faces = lists;
        }
    }
    return ok;
}

// Renumbers every vertex reference through map (old to new).
void renumber_vertices(tri_mesh* mesh, const std::vector<int32_t>& map, bool skip_deleted)
{
    const auto through = [&](int32_t v) { return v >= 0 && size_t(v) < map.size() ? map[size_t(v)] : -1; };
    for (int32_t f = 0; f < mesh->numf; ++f)
        if (!(skip_deleted && mesh->face_flags[f] == FACE_DELETED))
            for (int k = 0; k < 3; ++k)
                mesh->faces[f][k] = through(mesh->faces[f][k]);
    for (uint64_t q = 0; q < hvec_size(mesh->quads); ++q)
        for (int k = 0; k < 4; ++k)
            mesh->quads[q][k] = through(mesh->quads[q][k]);
    for (uint64_t g = 0; g < shvec_size(mesh->ngons); ++g)
        for (uint64_t k = 0; k < shvec_size(mesh->ngons[g]); ++k)
            mesh->ngons[g][k] = through(mesh->ngons[g][k]);
    for (uint64_t i = 0; i < hvec_size(mesh->edge_curves); ++i)
    {
        mesh->edge_curves[i].lo = through(mesh->edge_curves[i].lo);
        mesh->edge_curves[i].hi = through(mesh->edge_curves[i].hi);
    }
    tri_mesh_normalize_edge_curves(mesh);
}

struct disjoint_sets
{
    std::vector<int32_t> parent;
    explicit disjoint_sets(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int32_t find(int32_t x)
    {
        while (parent[size_t(x)] != x)
            x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
        return x;
    }
    void join(int32_t a, int32_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b);
    }
};

// Group number per vertex: merged vertices share one, groups numbered in
// descending (x, y, z) order of their first member.
std::vector<int32_t> merge_groups(const tri_mesh* mesh, double tolerance)
{
    const int32_t nv = mesh->numv;
    const auto v = mesh->verts;
    const auto apart = [&](int32_t i) { return mesh->vert_flags && mesh->vert_flags[i] == VERT_KEEP_APART; };
    const auto same_uv = [&](int32_t a, int32_t b)
    {
        return !mesh->texuv ||
               (mesh->texuv[a][0] == mesh->texuv[b][0] && mesh->texuv[a][1] == mesh->texuv[b][1]);
    };
    // Descending by position; inside a run of equal points ordinary
    // vertices come first, so that they merge with each other and every
    // vertex flagged 2 stays alone.
    std::vector<int32_t> order(static_cast<size_t>(nv));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b)
              {
                  for (int k = 0; k < 3; ++k)
                      if (v[a][k] != v[b][k])
                          return v[a][k] > v[b][k];
                  if (apart(a) != apart(b))
                      return !apart(a);
                  return a < b;
              });
    disjoint_sets sets(static_cast<size_t>(nv));
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int32_t a = order[i];
        if (apart(a))
            continue;
        for (size_t j = i + 1; j < order.size(); ++j)
        {
            const int32_t b = order[j];
            // Sorted by x, so nothing further can be within the tolerance.
            if (tolerance > 0 ? v[a][0] - v[b][0] >= tolerance : v[a][0] != v[b][0])
                break;
            if (apart(b) || !same_uv(a, b))
                continue;
            bool close = true;
            for (int k = 0; k < 3 && close; ++k)
                close = tolerance > 0 ? std::fabs(v[a][k] - v[b][k]) < tolerance : v[a][k] == v[b][k];
            if (close)
                sets.join(int32_t(i), int32_t(j));
        }
    }
    std::vector<int32_t> group(size_t(nv), -1);
    std::vector<int32_t> number(order.size(), -1);
    int32_t groups = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int32_t root = sets.find(int32_t(i));
        if (number[size_t(root)] < 0)
            number[size_t(root)] = groups++;
        group[size_t(order[i])] = number[size_t(root)];
    }
    return group;
}
} // namespace

void tri_mesh_merge_vertices(tri_mesh* mesh, int32_t merge_option, double tolerance)
{
    shvecv_free(mesh->vert_faces);
    mesh->vert_faces = nullptr;
    if (mesh->numv <= 0)
        return;
    if (merge_option == MERGE_SNAP)
        snap_points_tol(mesh->verts, mesh->numv, 3 * sizeof(double), 1.1 * tolerance);
    std::vector<int32_t> group;
    if (merge_option == MERGE_NONE)
    {
        group.resize(size_t(mesh->numv));
        std::iota(group.begin(), group.end(), 0);
    }
    else
        group = merge_groups(mesh, tolerance);
    const int32_t count = group.empty() ? 0 : *std::max_element(group.begin(), group.end()) + 1;
    // Each new vertex takes the data of the highest-numbered old one.
    std::vector<int32_t> source(size_t(count), -1);
    for (int32_t i = 0; i < mesh->numv; ++i)
        source[size_t(group[size_t(i)])] = i;
    if (!gather_vertex_arrays(mesh, source))
        return;
    renumber_vertices(mesh, group, true);
    mesh->numv = count;
}

int32_t tri_mesh_remove_unused_vertices(tri_mesh* mesh)
{
    const int32_t nv = mesh->numv;
    if (nv <= 0)
        return 0;
    std::vector<int32_t> map(size_t(nv), -1);
    for (int32_t f = 0; f < mesh->numf; ++f)
        for (int k = 0; k < 3; ++k)
            if (mesh->faces[f][k] >= 0 && mesh->faces[f][k] < nv)
                map[size_t(mesh->faces[f][k])] = 0;
    std::vector<int32_t> source;
    for (int32_t v = 0; v < nv; ++v)
        if (map[size_t(v)] == 0)
        {
            map[size_t(v)] = int32_t(source.size());
            source.push_back(v);
        }
    const int32_t used = int32_t(source.size());
    if (used == nv)
        return 0;
    if (!gather_vertex_arrays(mesh, source))
        return -1;
    renumber_vertices(mesh, map, false);
    mesh->numv = used;
    return nv - used;
}

int32_t tri_mesh_rebuild_derived(tri_mesh* mesh, int32_t normals, int32_t merge_option, int32_t remove_twins,
                                 double tolerance)
{
    if (mesh->numv <= 0 || mesh->numf <= 0)
        return 0;
    tri_mesh_merge_vertices(mesh, merge_option, tolerance);
    tri_mesh_remove_degenerate_faces(mesh);
    tri_mesh_remove_unused_vertices(mesh);

    // A one-face mesh turns its surface's three side factors with the face.
    if (mesh->numf == 1 && mesh->sfcdata)
    {
        int32_t face[3] = {mesh->faces[0][0], mesh->faces[0][1], mesh->faces[0][2]};
        const int r = rotate_canonical(face, 3);
        std::rotate(mesh->sfcdata->nsub, mesh->sfcdata->nsub + r, mesh->sfcdata->nsub + 3);
    }
    tri_mesh_sort_faces(mesh, nullptr);

    // Drop repeated faces; after the sort they are neighbours.
    std::vector<int32_t> map(size_t(mesh->numf), -1);
    int32_t kept = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
        if (f == 0 || compare_int_triples(mesh->faces[f], mesh->faces[f - 1]) != 0)
            map[size_t(f)] = kept++;
    if (kept < mesh->numf)
        tri_mesh_apply_face_map(mesh, map.data(), kept);

    // Drop repeated quads.
    if (const uint64_t nq = hvec_size(mesh->quads); nq >= 2)
    {
        uint64_t q_kept = 1;
        for (uint64_t q = 1; q < nq; ++q)
            if (compare_int_quads(mesh->quads[q], mesh->quads[q_kept - 1]) != 0)
                std::memmove(mesh->quads[q_kept++], mesh->quads[q], 4 * sizeof(int32_t));
        hvec_set_size(mesh->quads, q_kept);
    }

    // Twins: (a, b, c) and (c, b, a).
    const int32_t nf = mesh->numf;
    std::vector<uint8_t> twin(size_t(nf), 0);
    int32_t twins = 0;
    for (int32_t f = 0; f < nf; ++f)
    {
        const int32_t* t = mesh->faces[f];
        if (tri_mesh_find_face(mesh, t[2], t[1], t[0]) >= 0)
        {
            twin[size_t(f)] = 1;
            ++twins;
        }
    }
    if (remove_twins && twins > 0)
    {
        std::vector<int32_t> keep_map(size_t(nf), -1);
        int32_t left = 0;
        for (int32_t f = 0; f < nf; ++f)
            if (!twin[size_t(f)])
                keep_map[size_t(f)] = left++;
        tri_mesh_apply_face_map(mesh, keep_map.data(), left);
    }

    std::fill(mesh->face_flags, mesh->face_flags + mesh->numf, FACE_LIVE);
    if (mesh->vert_tags)
        std::fill(mesh->vert_tags, mesh->vert_tags + mesh->numv, 0);
    lib_free(mesh->face_quads);
    mesh->face_quads = nullptr;
    mesh->flags = TM_PLAIN;
    if (normals && mesh->normals && tri_mesh_build_vertex_faces(mesh) == 0)
        tri_mesh_compute_normals(mesh, 0);
    return twins;
}
