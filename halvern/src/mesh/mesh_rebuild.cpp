#include "mesh/mesh_rebuild.h"

#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/lib_array.h"
#include "mesh/mesh_check.h"
#include "mesh/face_order.h"
#include "runtime/hvec.h"
#include "mesh/mesh_edges.h"
#include "runtime/snap.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// One per-vertex array to be rewritten: its slot in the mesh, its element
// size and the fresh block that replaces it.
struct vertex_array
{
    void** slot;
    size_t size;
    void* fresh;
};

template <class T> vertex_array array_of(T** slot)
{
    return {reinterpret_cast<void**>(slot), sizeof(T), nullptr};
}

// Rewrites every per-vertex array so that new vertex g holds old vertex
// source[g]; vertex lists of dropped vertices are released.  Every new
// block is obtained before any array changes, so that a failure leaves the
// mesh as it was.
bool gather_vertex_arrays(tri_mesh* mesh, const lib_array<int32_t>& source)
{
    const size_t n = source.size();
    vertex_array arrays[] = {array_of(&mesh->verts),  array_of(&mesh->normals),    array_of(&mesh->vectors),
                             array_of(&mesh->texuv),  array_of(&mesh->trim),       array_of(&mesh->vert_flags),
                             array_of(&mesh->vert_tags), array_of(&mesh->colors), array_of(&mesh->values)};
    // Colours and values per face stay where they are.
    const size_t count = mesh->face_colors ? 7 : 9;
    sfcdata* s = surface_per_vertex(mesh) ? mesh->sfcdata : nullptr;
    double(*uv)[2] = s ? static_cast<double(*)[2]>(hvec_new(n, 2 * sizeof(double))) : nullptr;
    int32_t** lists = mesh->vert_faces ? vertex_lists_gather(mesh->vert_faces, source.data(), int32_t(n)) : nullptr;
    bool ok = (!s || uv) && (!mesh->vert_faces || lists);
    for (size_t i = 0; ok && i < count; ++i)
        if (*arrays[i].slot)
            ok = (arrays[i].fresh = lib_malloc(std::max<size_t>(n, 1) * arrays[i].size)) != nullptr;
    if (!ok)
    {
        for (size_t i = 0; i < count; ++i)
            lib_free(arrays[i].fresh);
        hvec_free(uv);
        vertex_lists_free(lists);
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (!arrays[i].fresh)
            continue;
        auto out = static_cast<char*>(arrays[i].fresh);
        auto in = static_cast<const char*>(*arrays[i].slot);
        for (size_t g = 0; g < n; ++g)
            std::memcpy(out + g * arrays[i].size, in + size_t(source[g]) * arrays[i].size, arrays[i].size);
        lib_free(*arrays[i].slot);
        *arrays[i].slot = arrays[i].fresh;
    }
    if (s)
    {
        for (size_t g = 0; g < n; ++g)
            std::memcpy(uv[g], s->vertex_uv[source[g]], 2 * sizeof(double));
        hvec_free(s->vertex_uv);
        s->vertex_uv = uv;
    }
    if (lists)
    {
        vertex_lists_free(mesh->vert_faces);
        mesh->vert_faces = lists;
    }
    return true;
}

// Renumbers every vertex reference through map (old to new).  Deleted
// faces too: an index left behind would name a vertex that moved or no
// longer exists.
void renumber_vertices(tri_mesh* mesh, const lib_array<int32_t>& map)
{
    const auto through = [&](int32_t v) { return v >= 0 && size_t(v) < map.size() ? map[size_t(v)] : -1; };
    for (int32_t f = 0; f < mesh->numf; ++f)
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
    lib_array<int32_t> parent;
    bool init(size_t n)
    {
        if (!parent.resize(n))
            return false;
        for (size_t i = 0; i < n; ++i)
            parent[i] = int32_t(i);
        return true;
    }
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

// Joins every two vertices that lie within the tolerance on each axis
// (exactly equal for tolerance 0), found through a point tree, so that the
// cost follows the number of close pairs and not the number of points that
// share a coordinate.  False when memory runs out.
bool join_close_vertices(const tri_mesh* mesh, double tolerance, disjoint_sets& sets)
{
    const int32_t nv = mesh->numv;
    const auto v = mesh->verts;
    const auto apart = [&](int32_t i) { return mesh->vert_flags && mesh->vert_flags[i] == VERT_KEEP_APART; };
    const auto same_uv = [&](int32_t a, int32_t b)
    {
        return !mesh->texuv ||
               (mesh->texuv[a][0] == mesh->texuv[b][0] && mesh->texuv[a][1] == mesh->texuv[b][1]);
    };
    auto points = static_cast<double(*)[3]>(lib_malloc(size_t(nv) * sizeof(double[3])));
    if (!points)
        return false;
    std::memcpy(points, v, size_t(nv) * sizeof(double[3]));
    bbox_tree* tree = bbox_tree_create(points, nv); // takes the points over
    lib_array<keyed_record> hits;
    if (!tree || !hits.resize(size_t(nv)))
    {
        bbox_tree_destroy(tree);
        return false;
    }
    // The ball of radius tolerance x sqrt(3) holds the tolerance box.
    const double bound = 3 * tolerance * tolerance;
    for (int32_t a = 0; a < nv; ++a)
    {
        if (apart(a))
            continue;
        bbox_tree_query q{hits.data(), 0, int64_t(nv), 0, bound, tree->data->points, tree->data->index,
                          {v[a][0], v[a][1], v[a][2]}};
        bbox_tree_search(tree, &q);
        for (int64_t h = 0; h < q.count; ++h)
        {
            const int32_t b = int32_t(hits[size_t(h)].payload);
            if (b <= a || apart(b) || !same_uv(a, b))
                continue;
            bool close = true;
            for (int k = 0; k < 3 && close; ++k)
                close = tolerance > 0 ? std::fabs(v[a][k] - v[b][k]) < tolerance : v[a][k] == v[b][k];
            if (close)
                sets.join(a, b);
        }
    }
    bbox_tree_destroy(tree);
    return true;
}

// Group number per vertex: merged vertices share one, groups numbered in
// descending (x, y, z) order of their first member.  False when memory
// runs out.
bool merge_groups(const tri_mesh* mesh, double tolerance, lib_array<int32_t>& group)
{
    const int32_t nv = mesh->numv;
    const auto v = mesh->verts;
    const auto apart = [&](int32_t i) { return mesh->vert_flags && mesh->vert_flags[i] == VERT_KEEP_APART; };
    disjoint_sets sets;
    lib_array<int32_t> order;
    lib_array<int32_t> number;
    if (!sets.init(size_t(nv)) || !order.resize(size_t(nv)) || !number.resize(size_t(nv), -1) ||
        !group.resize(size_t(nv), -1) || !join_close_vertices(mesh, tolerance, sets))
        return false;
    // Descending by position; inside a run of equal points ordinary
    // vertices come first.
    for (int32_t i = 0; i < nv; ++i)
        order[size_t(i)] = i;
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
    int32_t groups = 0;
    for (const int32_t i : order)
    {
        const int32_t root = sets.find(i);
        if (number[size_t(root)] < 0)
            number[size_t(root)] = groups++;
        group[size_t(i)] = number[size_t(root)];
    }
    return true;
}
} // namespace

int32_t tri_mesh_merge_vertices(tri_mesh* mesh, int32_t merge_option, double tolerance)
{
    // Positions are compared and sorted: NaN has no place in that order.
    const uint32_t finite = merge_option == MERGE_NONE ? 0u : uint32_t(CHECK_FINITE);
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | finite, "tri_mesh_merge_vertices") ||
        !(tolerance >= 0 && std::isfinite(tolerance)))
        return -1;
    vertex_lists_free(mesh->vert_faces);
    mesh->vert_faces = nullptr;
    if (mesh->numv == 0)
        return 0;
    if (merge_option == MERGE_SNAP && snap_points_tol(mesh->verts, mesh->numv, 3 * sizeof(double), 1.1 * tolerance) != 0)
        return -1;
    lib_array<int32_t> group;
    if (merge_option == MERGE_NONE)
    {
        if (!group.resize(size_t(mesh->numv)))
            return -1;
        for (int32_t i = 0; i < mesh->numv; ++i)
            group[size_t(i)] = i;
    }
    else if (!merge_groups(mesh, tolerance, group))
        return -1;
    const int32_t count = *std::max_element(group.begin(), group.end()) + 1;
    // Each new vertex takes the data of the highest-numbered old one.
    lib_array<int32_t> source;
    if (!source.resize(size_t(count), -1))
        return -1;
    for (int32_t i = 0; i < mesh->numv; ++i)
        source[size_t(group[size_t(i)])] = i;
    if (!gather_vertex_arrays(mesh, source))
        return -1;
    renumber_vertices(mesh, group);
    mesh->numv = count;
    return 0;
}

int32_t tri_mesh_remove_unused_vertices(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_remove_unused_vertices"))
        return -1;
    const int32_t nv = mesh->numv;
    if (nv == 0)
        return 0;
    lib_array<int32_t> map;
    lib_array<int32_t> source;
    if (!map.resize(size_t(nv), -1) || !source.reserve(size_t(nv)))
        return -1;
    for (int32_t f = 0; f < mesh->numf; ++f)
        for (int k = 0; k < 3; ++k)
            if (mesh->faces[f][k] >= 0 && mesh->faces[f][k] < nv)
                map[size_t(mesh->faces[f][k])] = 0;
    for (int32_t v = 0; v < nv; ++v)
        if (map[size_t(v)] == 0)
        {
            map[size_t(v)] = int32_t(source.size());
            source.push_back(v); // within the reserved room
        }
    const int32_t used = int32_t(source.size());
    if (used == nv)
        return 0;
    if (!gather_vertex_arrays(mesh, source))
        return -1;
    renumber_vertices(mesh, map);
    mesh->numv = used;
    return nv - used;
}

int32_t tri_mesh_rebuild_derived(tri_mesh* mesh, int32_t normals, int32_t merge_option, int32_t remove_twins,
                                 double tolerance)
{
    const uint32_t finite = merge_option == MERGE_NONE ? 0u : uint32_t(CHECK_FINITE);
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | finite, "tri_mesh_rebuild_derived"))
        return -1;
    if (mesh->numv == 0 || mesh->numf == 0)
        return 0;
    if (tri_mesh_merge_vertices(mesh, merge_option, tolerance) != 0 || tri_mesh_remove_degenerate_faces(mesh) < 0 ||
        tri_mesh_remove_unused_vertices(mesh) < 0)
        return -1;

    // A one-face mesh turns its surface's three side factors with the face.
    if (mesh->numf == 1 && mesh->sfcdata)
    {
        int32_t face[3] = {mesh->faces[0][0], mesh->faces[0][1], mesh->faces[0][2]};
        const int r = rotate_canonical(face, 3);
        std::rotate(mesh->sfcdata->nsub, mesh->sfcdata->nsub + r, mesh->sfcdata->nsub + 3);
    }
    if (tri_mesh_sort_faces(mesh, nullptr) != 0)
        return -1;

    // Drop repeated faces; after the sort they are neighbours.
    lib_array<int32_t> map;
    if (!map.resize(size_t(mesh->numf), -1))
        return -1;
    int32_t kept = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
        if (f == 0 || compare_int_triples(mesh->faces[f], mesh->faces[f - 1]) != 0)
            map[size_t(f)] = kept++;
    if (kept < mesh->numf && tri_mesh_apply_face_map(mesh, map.data(), kept) != 0)
        return -1;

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
    lib_array<uint8_t> twin;
    if (!twin.resize(size_t(nf), 0))
        return -1;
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
        lib_array<int32_t> keep_map;
        if (!keep_map.resize(size_t(nf), -1))
            return -1;
        int32_t left = 0;
        for (int32_t f = 0; f < nf; ++f)
            if (!twin[size_t(f)])
                keep_map[size_t(f)] = left++;
        if (tri_mesh_apply_face_map(mesh, keep_map.data(), left) != 0)
            return -1;
    }

    std::fill(mesh->face_flags, mesh->face_flags + mesh->numf, FACE_LIVE);
    if (mesh->vert_tags)
        std::fill(mesh->vert_tags, mesh->vert_tags + mesh->numv, 0);
    lib_free(mesh->face_quads);
    mesh->face_quads = nullptr;
    mesh->flags = TM_PLAIN;
    if (normals && mesh->normals &&
        (tri_mesh_build_vertex_faces(mesh) != 0 || tri_mesh_compute_normals(mesh, 0) != 0))
        return -1;
    return twins;
}
