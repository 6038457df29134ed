#include "conversion/ex_patches.h"

#include "conversion/basis_file.h"
#include "conversion/boundary_reflection.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_patch_constraints.h"
#include "conversion/face_list_siblings.h"
#include "conversion/face_regions.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_bicubic_patch.h"
#include "conversion/quad_shared_side.h"
#include "conversion/quad_topology.h"
#include "conversion/ring_sums.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
int32_t nearest_vertex_to(const tri_mesh* mesh, const double p[3])
{
    int32_t best = -1;
    double best_d = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < mesh->numv; ++i)
    {
        const double dx = mesh->verts[i][0] - p[0], dy = mesh->verts[i][1] - p[1],
                     dz = mesh->verts[i][2] - p[2];
        const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (dist < best_d)
            best = i, best_d = dist;
    }
    return best;
}

double*** reflected_patches(const tri_mesh* mesh, int32_t centre, const double position[3], int32_t count)
{
    tri_mesh* reflected = reflect_control_points_at_boundary(mesh, centre);
    if (!reflected)
        return nullptr;
    const int32_t b = nearest_vertex_to(reflected, position);
    double*** set = ex_patch_constraint_system(reflected, b, count, 1);
    tri_mesh_destroy(reflected, TM_FREE_ALL);
    return set;
}

// The neighbourhood of v without the excluded vertices (or faces), reflected
// at v's copy and solved by the constraint system.
// The patches of a cut-out neighbourhood (one per quad round c there, in
// its own rotational order) put into the order of the quads round v in the
// mesh, null for a quad the neighbourhood left out.  The set is consumed;
// null when memory runs out.
double*** in_mesh_order(double*** set, const tri_mesh* mesh, int32_t v, const tri_mesh* local, int32_t c,
                        const int32_t* source)
{
    int32_t* mesh_fan = quads_at_vertex(mesh, v);
    int32_t* local_fan = quads_at_vertex(local, c);
    auto out = mesh_fan && local_fan ? static_cast<double***>(hvec_new(shvec_size(mesh_fan), sizeof(double**)))
                                     : nullptr;
    const auto corners = [](const int32_t* q, const int32_t* map)
    {
        std::array<int32_t, 4> k{};
        for (int i = 0; i < 4; ++i)
            k[size_t(i)] = map ? map[q[i]] : q[i];
        std::sort(k.begin(), k.end());
        return k;
    };
    for (uint64_t j = 0; out && j < shvec_size(mesh_fan); ++j)
    {
        out[j] = nullptr;
        const auto want = corners(mesh->quads[mesh_fan[j]], nullptr);
        for (uint64_t t = 0; t < shvec_size(local_fan) && t < hvec_size(set); ++t)
            if (set[t] && corners(local->quads[local_fan[t]], source) == want)
                std::swap(out[j], set[t]);
    }
    shvec_free(mesh_fan);
    shvec_free(local_fan);
    patch_set_free(set);
    return out;
}

double*** restricted_patches(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices,
                             const int32_t* excluded_faces)
{
    int32_t* fan = quads_at_vertex(mesh, v);
    if (!fan)
        return nullptr;
    lib_array<int32_t> seeds;
    bool ok = true;
    for (uint64_t i = 0; ok && i < shvec_size(fan); ++i)
        ok = seeds.push_back(mesh->quad_tris[fan[i]][0]) && seeds.push_back(mesh->quad_tris[fan[i]][1]);
    shvec_free(fan);
    if (!ok)
        return nullptr;
    std::sort(seeds.begin(), seeds.end());
    seeds.truncate(size_t(std::unique(seeds.begin(), seeds.end()) - seeds.begin()));
    auto seed_list = static_cast<int32_t*>(shvec_new(seeds.size(), sizeof(int32_t)));
    if (!seed_list)
        return nullptr;
    std::copy(seeds.begin(), seeds.end(), seed_list);
    int32_t* region = nullptr;
    const face_growth_params params = {1, nullptr, nullptr, nullptr, -1};
    // The conversion checked the mesh on entry.
    grow_face_regions_in_checked_mesh(mesh, seed_list, &region, 1, &params);
    shvec_free(seed_list);
    if (!region)
        return nullptr;

    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    const uint64_t nexcl = shvec_size(excluded_vertices);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < shvec_size(region); ++i)
    {
        const int32_t f = region[i];
        bool keep = true;
        if (excluded_faces)
            keep = !std::binary_search(excluded_faces, excluded_faces + shvec_size(excluded_faces), f);
        else
        {
            const int32_t q = quad_of_face(mesh, nquad, f);
            if (q < 0)
            {
                shvec_free(region);
                print_warning("create_ex_patches(): face %d near vertex %d is not in a quad\n", f, v);
                return nullptr;
            }
            int inside = 0;
            for (int k = 0; k < 4; ++k)
                inside += std::binary_search(excluded_vertices, excluded_vertices + nexcl, mesh->quads[q][k]);
            keep = inside < 2;
        }
        if (keep)
            region[kept++] = f;
    }
    shvec_set_size(region, kept);
    std::sort(region, region + kept);
    tri_mesh* local = nullptr;
    lib_array<int32_t> source;
    // The map receives one entry per vertex of the cut-out, at most three
    // per face: sized by the mesh it would cost a page-filled block per
    // vertex of a large sector.
    if (face_list_add_quad_ngon_triangles(&region, mesh) == 0 &&
        source.resize(std::min(size_t(mesh->numv), 3 * size_t(shvec_size(region))), -1))
        local = tri_mesh_extract_faces_of_checked_mesh(mesh, region, source.data());
    shvec_free(region);
    if (!local)
        return nullptr;
    double*** set = nullptr;
    if (tri_mesh_tri_to_quad(local) == 0)
    {
        tri_mesh_prune_neighbours(local);
        const int32_t c = nearest_vertex_to(local, mesh->verts[v]);
        const int32_t count = c >= 0 ? vertex_quad_count(local, c, int32_t(hvec_size(local->quads))) : -1;
        if (count > 0)
            set = reflected_patches(local, c, mesh->verts[v], count);
        if (set)
            set = in_mesh_order(set, mesh, v, local, c, source.data());
    }
    tri_mesh_destroy(local, TM_FREE_ALL);
    return set;
}

int32_t corner_after(const int32_t q[4], int32_t from, int steps)
{
    for (int k = 0; k < 4; ++k)
        if (q[k] == from)
            return q[(k + steps) % 4];
    return -1;
}

using two_lanes = double __attribute__((vector_size(16)));

} // namespace

double*** ex_table_patches(const tri_mesh* mesh, int32_t v, int32_t q, double* const* rows)
{
    ex_table_fan fan;
    if (!fan.init(mesh, v, q, rows, nullptr, nullptr))
        return nullptr;
    auto set = static_cast<double***>(hvec_new(uint64_t(q), sizeof(double**)));
    for (int32_t t = 0; set && t < q; ++t)
        set[t] = nullptr;
    for (int32_t t = 0; set && t < q; ++t)
        if (!(set[t] = patch_new(6, 6)))
        {
            patch_set_free(set);
            set = nullptr;
        }
    for (int32_t t = 0; set && t < q; ++t)
        fan.nets(t, set[t]);
    return set;
}

ex_table_fan::~ex_table_fan()
{
    shvec_free(ring_);
}

namespace
{
// The quad across the side a b of quad q (either way round) other than q,
// or -1, as quad_across finds it through the edge's triangles: off the row
// of a side-exact adjacency table (or null) where the row names a quad that
// also has the side.
int32_t quad_across_of(const tri_mesh* mesh, const int32_t (*exact)[4], int32_t q, int32_t a, int32_t b)
{
    const int32_t r = quad_across_in_table(mesh->quads, exact, q, a, b);
    return r >= 0 ? r : quad_across(mesh, q, a, b);
}

// Fills ring (6q + 1 entries); false when a side has no quad beyond it.
// exact: the mesh's adjacency table where it is side-exact, or null.
bool gather_ring(const tri_mesh* mesh, const int32_t (*exact)[4], int32_t v, const int32_t* fan, int32_t q,
                 int32_t* ring)
{
    const int32_t(*quads)[4] = mesh->quads;
    ring[0] = v;
    for (int32_t t = 0; t < q; ++t)
    {
        const int32_t s = fan[t];
        const int32_t p10 = corner_after(quads[s], v, 1), p11 = corner_after(quads[s], v, 2);
        const int32_t c = quad_across_of(mesh, exact, s, p10, p11);
        if (c < 0)
            return false;
        const int32_t p20 = corner_after(quads[c], p10, 1), p21 = corner_after(quads[c], p10, 2);
        const int32_t d = quad_across_of(mesh, exact, c, p21, p11);
        if (d < 0)
            return false;
        const int32_t p22 = corner_after(quads[d], p21, 1), p12 = corner_after(quads[d], p21, 2);
        const int32_t points[6] = {p10, p20, p11, p21, p12, p22};
        for (int k = 0; k < 6; ++k)
        {
            if (points[k] < 0)
                return false;
            ring[6 * t + 1 + k] = points[k];
        }
    }
    return true;
}

// The ring points of v from its fan of quads (quads_at_vertex's list), as
// vertex_ring_points gives them.
int32_t* ring_of_fan(const tri_mesh* mesh, const int32_t (*exact)[4], int32_t v, const int32_t* fan)
{
    const int32_t q = int32_t(shvec_size(fan));
    auto ring = static_cast<int32_t*>(shvec_new(uint64_t(6 * q + 1), sizeof(int32_t)));
    if (ring && !gather_ring(mesh, exact, v, fan, q, ring))
    {
        shvec_free(ring);
        return nullptr;
    }
    return ring;
}
} // namespace

int32_t ex_patch_way(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices, int32_t* q,
                     const int32_t* interior_fan)
{
    *q = 0;
    if (!mesh || v < 0 || v >= mesh->numv || !mesh->vert_verts || !mesh->vert_faces || !mesh->edge_faces ||
        !mesh->face_quads || !mesh->quad_tris)
    {
        print_warning("create_ex_patches(): vertex %d does not fit the mesh\n", v);
        return EX_PATCHES_NONE;
    }
    tri_mesh_prune_neighbours(mesh);
    const int32_t* nbrs = mesh->vert_verts[v];
    const uint64_t nn = shvec_size(nbrs);
    if (excluded_vertices && nn > 0)
    {
        const uint64_t nexcl = shvec_size(excluded_vertices);
        for (uint64_t i = 0; i < nn; ++i)
            if (std::binary_search(excluded_vertices, excluded_vertices + nexcl, nbrs[i]))
                return EX_PATCHES_RESTRICTED;
    }
    if (nn >= 9)
    {
        *q = int32_t(nn);
        return EX_PATCHES_CONSTRAINTS;
    }
    *q = interior_fan ? int32_t(shvec_size(interior_fan))
                      : vertex_quad_count(mesh, v, int32_t(hvec_size(mesh->quads)));
    if (*q <= 0)
        return EX_PATCHES_NONE;
    for (uint64_t i = 0; !interior_fan && i < nn; ++i)
    {
        const int32_t e = tri_mesh_find_edge(mesh, v, nbrs[i]);
        if (e >= 0 && mesh->edge_faces[e][1] < 0)
            return EX_PATCHES_REFLECTED;
    }
    return EX_PATCHES_TABLE;
}

double*** create_ex_patches(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices,
                            const int32_t* excluded_faces, double*** table)
{
    int32_t q = 0;
    switch (ex_patch_way(mesh, v, excluded_vertices, &q))
    {
    case EX_PATCHES_RESTRICTED:
        return restricted_patches(mesh, v, excluded_vertices, excluded_faces);
    case EX_PATCHES_CONSTRAINTS:
        return ex_patch_constraint_system(mesh, v, q, 0);
    case EX_PATCHES_REFLECTED:
        return reflected_patches(mesh, v, mesh->verts[v], q);
    case EX_PATCHES_TABLE:
        return ex_table_patches(mesh, v, q, bi6_basis_rows(table, q));
    default:
        return nullptr;
    }
}

int32_t* vertex_ring_points(const tri_mesh* mesh, int32_t v)
{
    int32_t* fan = quads_at_vertex(mesh, v);
    int32_t* ring = fan ? ring_of_fan(mesh, nullptr, v, fan) : nullptr;
    shvec_free(fan);
    return ring;
}

bool ex_table_fan::init(const tri_mesh* mesh, int32_t v, int32_t q, double* const* rows, const int32_t* fan,
                        const int32_t (*exact_adjacency)[4])
{
    if (!rows)
    {
        print_warning("create_ex_patches(): the basis table has no valence %d (vertex %d)\n", q, v);
        return false;
    }
    ring_ = fan ? ring_of_fan(mesh, exact_adjacency, v, fan) : vertex_ring_points(mesh, v);
    if (!ring_ || shvec_size(ring_) != uint64_t(6 * q + 1))
    {
        print_warning("create_ex_patches(): the 2-ring of vertex %d is not complete\n", v);
        return false;
    }
    mesh_ = mesh;
    q_ = q;
    rows_ = rows;
    return weights_.resize(size_t(6 * q) + 1);
}

void ex_table_fan::nets(int32_t t, double* const patch[3])
{
    // Every patch uses the weights of patch 0 with the ring renumbered
    // from its own sector: ring point h takes row h - 6t, taken round the
    // ring.
    const int32_t nring = 6 * q_;
    weights_[0] = rows_[0];
    for (int32_t h = 1, row = nring - 6 * t + 1; h <= nring; ++h, ++row)
        weights_[size_t(h)] = rows_[row > nring ? row - nring : row];
    static const bool four = ring_sums_of_four_built && __builtin_cpu_supports("avx");
    if (four)
        patch_ring_sums_of_four(mesh_, ring_, weights_.data(), nring, patch);
    else
        patch_ring_sums<two_lanes>(mesh_, ring_, weights_.data(), nring, patch);
}
