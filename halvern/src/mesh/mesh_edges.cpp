#include "mesh/mesh_edges.h"

#include "curves/cedge.h"
#include "mesh/edge_hash.h"
#include "mesh/edge_key_word.h"
#include "mesh/edge_rows.h"
#include "mesh/face_order.h"
#include "mesh/face_runs.h"
#include "mesh/face_terms.h"
#include "mesh/mesh_check.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/branchless_search.h"
#include "runtime/compare.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
using edge_key = int32_t[2];

// The index of the first key (lo_v, hi_v) in the n ascending keys, or -1.
// Lookups come from every stage with ends that follow no pattern: the
// search halves without branches, on the key read as one word.
int32_t find_key(const int32_t (*keys)[2], int32_t n, int32_t lo_v, int32_t hi_v)
{
    const int32_t key[2] = {lo_v, hi_v};
    const uint64_t target = edge_key_word(key);
    const int32_t at = int32_t(
        branchless_lower_bound(keys, n, [target](const int32_t* k) { return edge_key_word(k) < target; }) - keys);
    return at < n && keys[at][0] == lo_v && keys[at][1] == hi_v ? at : -1;
}

// The sorted table of distinct side keys (lo, hi) into edges and nume: a
// radix sort whose first digit is the whole lower vertex (one counting pass
// over the sides puts them in runs by lo), then each run, a vertex's few
// sides, sorted by hi with its repeats dropped; *loop tells whether a key
// joins a vertex to itself.  0, or -1 when memory runs out.
int32_t sorted_edge_keys(tri_mesh* mesh, bool* loop)
{
    // Each side travels with its place in face_edges (3 f + k), which gets
    // the index of its key as the repeats are dropped.
    struct side_entry
    {
        int32_t hi, place;
    };
    lib_array<int32_t> start;
    lib_array<side_entry> sides;
    if (!start.resize(size_t(mesh->numv) + 1, 0) || !sides.resize(3 * size_t(mesh->numf)))
        return -1;
    const auto side = [&](int32_t f, int k)
    {
        const int32_t a = mesh->faces[f][k], b = mesh->faces[f][(k + 1) % 3];
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    for (int32_t f = 0; f < mesh->numf; ++f)
        for (int k = 0; k < 3; ++k)
            ++start[size_t(side(f, k).first) + 1];
    for (size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    for (int32_t f = 0; f < mesh->numf; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const auto [lo, hi] = side(f, k);
            sides[size_t(start[size_t(lo)]++)] = {hi, 3 * f + k};
        }
    // start[v] is now where the run of v + 1 begins.
    const auto run_begin = [&](size_t v) { return v == 0 ? size_t(0) : size_t(start[v - 1]); };
    const auto before = [](const side_entry& x, const side_entry& y) { return x.hi < y.hi; };
    // Each run is written out while it is in cache, into room for every
    // side; the table is then shrunk to the distinct keys.
    mesh->edges =
        static_cast<int32_t(*)[2]>(lib_malloc(std::max(sides.size(), size_t(1)) * sizeof(edge_key)));
    if (!mesh->edges)
        return -1;
    int32_t* places = &mesh->face_edges[0][0];
    int32_t e = -1;
    *loop = false;
    for (size_t v = 0; v < size_t(mesh->numv); ++v)
    {
        side_entry* run = sides.data() + run_begin(v);
        const size_t n = size_t(start[v]) - run_begin(v);
        if (n < 16)
            for (size_t i = 1; i < n; ++i)
                for (size_t j = i; j > 0 && before(run[j], run[j - 1]); --j)
                    std::swap(run[j - 1], run[j]);
        else
            std::sort(run, run + n, before);
        for (size_t i = 0; i < n; ++i)
        {
            if (i == 0 || run[i].hi != run[i - 1].hi)
            {
                mesh->edges[++e][0] = int32_t(v);
                mesh->edges[e][1] = run[i].hi;
                *loop |= run[i].hi == int32_t(v);
            }
            places[run[i].place] = e;
        }
    }
    mesh->nume = e + 1;
    // A shrink that fails leaves the larger block, which serves as well.
    if (void* shrunk = lib_realloc(mesh->edges, size_t(std::max(mesh->nume, 1)) * sizeof(edge_key)))
        mesh->edges = static_cast<int32_t(*)[2]>(shrunk);
    return 0;
}

bool is_boundary(const tri_mesh* mesh, int32_t e)
{
    return e >= 0 && mesh->edge_faces[e][1] == -1;
}

// Per vertex, how many neighbours the sorted table gives it (its own run
// of keys and the keys whose second vertex it is) into count, and the
// latter into smaller, unless the caller has counted them there already
// (smaller_counted).  False, with the message, when a vertex has more
// than max_vertex_neighbours, or when memory runs out.
bool neighbour_counts(const tri_mesh* mesh, const edge_rows& rows, lib_array<int32_t>& smaller,
                      lib_array<int32_t>& count, bool smaller_counted = false)
{
    if (!count.resize_for_overwrite(size_t(mesh->numv)))
        return false;
    if (!smaller_counted)
    {
        // Every count is written below; smaller starts cleared.
        smaller.clear();
        if (!smaller.resize(size_t(mesh->numv), 0))
            return false;
        for (int32_t e = 0; e < mesh->nume; ++e)
            ++smaller[size_t(mesh->edges[e][1])];
    }
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        count[size_t(v)] = rows.end(v) - rows.begin(v) + smaller[size_t(v)];
        if (count[size_t(v)] > max_vertex_neighbours)
        {
            print_warning("tri_mesh_do_edges(): too many edges at vertex %d\n", v);
            return false;
        }
    }
    return true;
}

// The neighbour lists from the sorted table: first the larger neighbours
// (the run of v's own keys), then the smaller ones (the keys whose second
// vertex is v, met in ascending order of their first).  smaller, where
// given, holds the latter's counts (see edge_rows::build_counting_second).
// 0, or -1.
int32_t build_vert_verts(tri_mesh* mesh, const edge_rows& rows, lib_array<int32_t>* smaller_counts = nullptr)
{
    lib_array<int32_t> own_smaller, count;
    lib_array<int32_t>& smaller = smaller_counts ? *smaller_counts : own_smaller;
    if (!neighbour_counts(mesh, rows, smaller, count, smaller_counts != nullptr))
        return -1;
    // The cursors first, so that the mesh never holds lists left unfilled.
    lib_array<int32_t*> cursors;
    if (!cursors.resize_for_overwrite(size_t(mesh->numv)))
        return -1;
    // The tables through locals.  The larger neighbours, in vertex order,
    // are written as each run of lists is laid out, while its memory is
    // still in the cache; each list's smaller ones follow through a cursor.
    const int32_t(*const keys)[2] = mesh->edges;
    int32_t** const cursor = cursors.data();
    const auto larger = [&](int32_t** lists, int32_t first, int32_t end)
    {
        for (int32_t v = first; v < end; ++v)
        {
            int32_t* list = lists[v];
            for (int32_t e = rows.begin(v); e < rows.end(v); ++e)
                *list++ = keys[e][1];
            cursor[v] = list;
        }
    };
    if (!(mesh->vert_verts = vertex_lists_new_filled(mesh->numv, count.data(), larger)))
        return -1;
    for (int32_t e = 0; e < mesh->nume; ++e)
        *cursor[keys[e][1]]++ = keys[e][0];
    return 0;
}

void drop_missing_edge_curves(tri_mesh* mesh, const edge_rows& rows)
{
    tri_mesh_edge_curve* curves = mesh->edge_curves;
    if (!curves)
        return;
    uint64_t kept = 0;
    for (uint64_t i = 0; i < hvec_size(curves); ++i)
    {
        if (rows.find_side(curves[i].lo, curves[i].hi) < 0)
        {
            cedge_free(curves[i].curve);
            continue;
        }
        curves[kept++] = curves[i];
    }
    hvec_set_size(curves, kept);
}

void flag_edge(const edge_rows& rows, lib_array<uint8_t>& removed, int32_t a, int32_t b)
{
    // A quad with a missing corner (-1) has no diagonal to drop.
    if (a < 0 || b < 0)
        return;
    const int32_t e = rows.find_side(a, b);
    if (e >= 0)
        removed[size_t(e)] = 1;
}

// A quad's diagonal, found among the sides of its first triangle, whose
// edges face_edges names while the table holds every side; a diagonal that
// is no side of it (a triangle not found) is looked up in the table.
void flag_diagonal(const tri_mesh* mesh, const edge_rows& rows, lib_array<uint8_t>& removed, int32_t t,
                   const int32_t diagonal[2])
{
    if (t >= 0 && diagonal[0] >= 0 && diagonal[1] >= 0)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t a = mesh->faces[t][k], b = mesh->faces[t][(k + 1) % 3];
            if ((a == diagonal[0] && b == diagonal[1]) || (a == diagonal[1] && b == diagonal[0]))
            {
                removed[size_t(mesh->face_edges[t][k])] = 1;
                return;
            }
        }
    flag_edge(rows, removed, diagonal[0], diagonal[1]);
}

// Quad triangles and (option 1) their diagonals; false when a quad's
// triangles are missing.
bool fill_quad_tris(tri_mesh* mesh, const edge_rows& rows, lib_array<uint8_t>* removed)
{
    const uint64_t nq = hvec_size(mesh->quads);
    face_runs faces;
    if (nq > 0 && !faces.build(mesh))
        return false;
    bool ok = true;
    for (uint64_t q = 0; q < nq; ++q)
    {
        int32_t diagonal[2];
        quad_find_tris_by(mesh->quads[q], mesh->quad_tris[q], diagonal, faces);
        if (removed)
            flag_diagonal(mesh, rows, *removed, mesh->quad_tris[q][0], diagonal);
        if (mesh->quad_tris[q][1] < 0)
        {
            print_warning(
                "fill_quad_tris_from_quads(): couldn't find triangles of quad %d, try cleaning mesh\n",
                int32_t(q));
            ok = false;
        }
    }
    return ok;
}

// Flags the diagonals inside every n-gon; false for an n-gon of fewer than
// five vertices or when memory runs out.
bool flag_ngon_diagonals(tri_mesh* mesh, const edge_rows& rows, lib_array<uint8_t>& removed)
{
    const uint64_t ng = shvec_size(mesh->ngons);
    lib_array<std::array<int32_t, 2>> keys;
    for (uint64_t g = 0; g < ng; ++g)
    {
        const int64_t nv = int64_t(shvec_size(mesh->ngons[g]));
        if (nv < 5)
            return false;
        keys.clear();
        for (int64_t t = 0; mesh->ngon_tris && mesh->ngon_tris[g] && t < nv - 2; ++t)
        {
            const int32_t f = mesh->ngon_tris[g][t];
            if (f < 0 || f >= mesh->numf)
                continue;
            for (int k = 0; k < 3; ++k)
            {
                const int32_t a = mesh->faces[f][k], b = mesh->faces[f][(k + 1) % 3];
                if (!keys.push_back({std::min(a, b), std::max(a, b)}))
                    return false;
            }
        }
        if (keys.size() >= 2)
            sort_int_pairs(keys.data(), uint32_t(keys.size()));
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (keys[i] == keys[i + 1])
                flag_edge(rows, removed, keys[i][0], keys[i][1]);
    }
    return true;
}

// Drops the flagged edges, keeping the order, and renumbers face_edges
// (a side whose edge went gets the new nume).  The faces of a kept edge
// are the faces that name it, met in the same order as before, so its
// edge_faces entry moves with it.  False when memory runs out.
bool remove_flagged_edges(tri_mesh* mesh, const lib_array<uint8_t>& removed)
{
    lib_array<int32_t> renumbered;
    if (!renumbered.resize(size_t(mesh->nume)))
        return false;
    int32_t kept = 0;
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        renumbered[size_t(e)] = removed[size_t(e)] ? -1 : kept;
        if (!removed[size_t(e)])
        {
            mesh->edges[kept][0] = mesh->edges[e][0];
            mesh->edges[kept][1] = mesh->edges[e][1];
            mesh->edge_faces[kept][0] = mesh->edge_faces[e][0];
            mesh->edge_faces[kept++][1] = mesh->edge_faces[e][1];
        }
    }
    mesh->nume = kept;
    int32_t* places = &mesh->face_edges[0][0];
    for (size_t i = 0; i < 3 * size_t(mesh->numf); ++i)
        places[i] = renumbered[size_t(places[i])] >= 0 ? renumbered[size_t(places[i])] : kept;
    return true;
}

void set_polygon_flags(tri_mesh* mesh)
{
    // The tables in locals: a flag stored could otherwise be any of them.
    uint8_t* const flags = mesh->face_flags;
    const uint32_t nf = uint32_t(mesh->numf);
    std::fill(flags, flags + nf, FACE_LIVE);
    const auto mark = [flags, nf](int32_t f)
    {
        if (uint32_t(f) < nf)
            flags[f] = FACE_IN_POLYGON;
    };
    const int32_t(*const tris)[2] = mesh->quad_tris;
    const uint64_t nq = tris ? hvec_size(mesh->quads) : 0;
    for (uint64_t q = 0; q < nq; ++q)
    {
        mark(tris[q][0]);
        mark(tris[q][1]);
    }
    for (uint64_t g = 0; mesh->ngon_tris && g < shvec_size(mesh->ngons); ++g)
        for (int64_t t = 0; mesh->ngon_tris[g] && t < int64_t(shvec_size(mesh->ngons[g])) - 2; ++t)
            mark(mesh->ngon_tris[g][t]);
}

// Position in face f of the first side whose edge face g also has, or -1:
// tri_edge_keys_lookup on the faces' edge indices, which stand one for one
// for the side keys while the table still holds every side.
int32_t first_shared_side(const tri_mesh* mesh, int32_t f, int32_t g)
{
    const int32_t* a = mesh->face_edges[f];
    const int32_t* b = mesh->face_edges[g];
    for (int32_t i = 0; i < 3; ++i)
        if (a[i] == b[0] || a[i] == b[1] || a[i] == b[2])
            return i;
    return -1;
}

// Checked before the diagonals leave the table.
bool bad_orientation(tri_mesh* mesh)
{
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        const int32_t f0 = mesh->edge_faces[e][0], f1 = mesh->edge_faces[e][1];
        if (f0 < 0 || f1 < 0)
            continue;
        const int32_t i = first_shared_side(mesh, f0, f1);
        const int32_t j = first_shared_side(mesh, f1, f0);
        if (i >= 0 && j >= 0 && mesh->faces[f0][i] == mesh->faces[f1][j])
        {
            if (log_level != 0)
                print_info("triangles %d and %d have incompatible orientation\n", f0, f1);
            return true;
        }
    }
    return false;
}

// Per vertex, the edges of the table at it and how many of them are
// boundary edges (an edge from v to itself counts twice, as it is listed
// twice among v's neighbours).  False when memory runs out.
bool count_vertex_edges(const tri_mesh* mesh, lib_array<int32_t>& edges, lib_array<int32_t>& boundary)
{
    if (!edges.resize(size_t(mesh->numv), 0) || !boundary.resize(size_t(mesh->numv), 0))
        return false;
    std::fill(edges.begin(), edges.end(), 0);
    std::fill(boundary.begin(), boundary.end(), 0);
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        const int32_t on_boundary = is_boundary(mesh, e);
        for (const int32_t v : mesh->edges[e])
        {
            ++edges[size_t(v)];
            boundary[size_t(v)] += on_boundary;
        }
    }
    return true;
}

// Position of the side (a, b) in face f, or -1.
int side_of(const int32_t* f, int32_t a, int32_t b)
{
    for (int k = 0; k < 3; ++k)
        if (f[k] == a && f[(k + 1) % 3] == b)
            return k;
    return -1;
}

// Turns every face to the orientation of the first face of its component.
int32_t orient_faces(tri_mesh* mesh)
{
    int32_t(*quads)[4] = mesh->quads;
    mesh->quads = nullptr;
    if (quads)
        std::fill(mesh->face_flags, mesh->face_flags + mesh->numf, FACE_LIVE);
    int32_t rc = tri_mesh_build_edges(mesh, 1);
    if (rc >= 0)
    {
        // Every face enters the queue once, so it never holds more than numf.
        lib_array<uint8_t> done;
        lib_array<int32_t> queue;
        rc = done.resize(size_t(mesh->numf), 0) && queue.reserve(size_t(mesh->numf)) ? 0 : -1;
        for (int32_t seed = 0; rc == 0 && seed < mesh->numf; ++seed)
        {
            if (done[size_t(seed)])
                continue;
            done[size_t(seed)] = 1;
            queue.clear();
            queue.push_back(seed);
            for (size_t head = 0; head < queue.size(); ++head)
            {
                const int32_t f = queue[head];
                for (int k = 0; k < 3; ++k)
                {
                    const int32_t e = mesh->face_edges[f][k];
                    if (e < 0 || e >= mesh->nume)
                        continue;
                    const int32_t g =
                        mesh->edge_faces[e][0] == f ? mesh->edge_faces[e][1] : mesh->edge_faces[e][0];
                    if (g < 0 || done[size_t(g)])
                        continue;
                    done[size_t(g)] = 1;
                    const int32_t a = mesh->faces[f][k], b = mesh->faces[f][(k + 1) % 3];
                    if (side_of(mesh->faces[g], a, b) >= 0)
                        std::swap(mesh->faces[g][1], mesh->faces[g][2]);
                    queue.push_back(g);
                }
            }
        }
    }
    if (quads)
    {
        if (tri_mesh_sort_faces(mesh, nullptr) != 0 || tri_mesh_build_vertex_faces(mesh) != 0)
            rc = -1;
        mesh->quads = quads;
        for (uint64_t q = 0; q < hvec_size(quads); ++q)
        {
            int32_t tris[2], diagonal[2];
            quad_find_tris(mesh, quads[q], tris, diagonal);
            if (tris[1] >= 0)
                mesh->face_flags[tris[0]] = mesh->face_flags[tris[1]] = FACE_IN_POLYGON;
            else
                std::reverse(quads[q], quads[q] + 4);
        }
    }
    tri_mesh_free_adjacency(mesh);
    return rc;
}

// The side from p to q as a unit direction and a length.  Computed on
// halved coordinates when the plain difference overflows, so that every
// finite mesh, however large, gets finite normals.
struct side
{
    double dir[3];
    double length;
};

// The rare sides too short or too long to square in double.
[[gnu::noinline]] side side_between_scaled(const double* p, const double* q, side s)
{
    double scale = 1.0;
    if (!(std::isfinite(s.dir[0]) && std::isfinite(s.dir[1]) && std::isfinite(s.dir[2])))
    {
        scale = 2.0;
        for (int i = 0; i < 3; ++i)
            s.dir[i] = q[i] / 2 - p[i] / 2;
    }
    // Divided by the largest component first, the squares neither
    // overflow nor underflow.
    const double largest = std::max({std::fabs(s.dir[0]), std::fabs(s.dir[1]), std::fabs(s.dir[2])});
    if (largest == 0)
        return s;
    double norm = 0;
    for (int i = 0; i < 3; ++i)
    {
        s.dir[i] /= largest;
        norm += s.dir[i] * s.dir[i];
    }
    norm = std::sqrt(norm);
    for (int i = 0; i < 3; ++i)
        s.dir[i] /= norm;
    s.length = largest * norm * scale;
    return s;
}

inline side side_between(const double* p, const double* q)
{
    side s{};
    for (int i = 0; i < 3; ++i)
        s.dir[i] = q[i] - p[i];
    const double square = s.dir[0] * s.dir[0] + s.dir[1] * s.dir[1] + s.dir[2] * s.dir[2];
    // Within these bounds the square has neither overflowed nor underflowed.
    if (!(square > 1e-280 && square < 1e280)) [[unlikely]]
        return side_between_scaled(p, q, s);
    s.length = std::sqrt(square);
    const double inverse = 1 / s.length;
    for (int i = 0; i < 3; ++i)
        s.dir[i] *= inverse;
    return s;
}
void face_terms_of(const tri_mesh* mesh, const int32_t* t, face_terms& out)
{
    // Side k runs from corner k to corner k + 1; the corners see them in
    // both directions, and a side reversed is exactly its negation.
    const side sides[3] = {side_between(mesh->verts[t[0]], mesh->verts[t[1]]),
                           side_between(mesh->verts[t[1]], mesh->verts[t[2]]),
                           side_between(mesh->verts[t[2]], mesh->verts[t[0]])};
    const double* u = sides[0].dir;
    const double* w = sides[2].dir; // from corner 0 to corner 2, negated
    double* n = out.n;
    n[0] = w[1] * u[2] - w[2] * u[1];
    n[1] = w[2] * u[0] - w[0] * u[2];
    n[2] = w[0] * u[1] - w[1] * u[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len != 0)
        for (int i = 0; i < 3; ++i)
            n[i] /= len;
    for (int c = 0; c < 3; ++c)
    {
        const side& next = sides[c];               // to corner c + 1
        const side& previous = sides[(c + 2) % 3]; // from corner c - 1, negated
        out.cosine[c] = next.length >= shortest_side && previous.length >= shortest_side
                            ? std::clamp(-(next.dir[0] * previous.dir[0] + next.dir[1] * previous.dir[1] +
                                           next.dir[2] * previous.dir[2]),
                                         -1.0, 1.0)
                            : 2.0;
    }
}

#if defined(__SSE2__)
struct sse2_lanes
{
    using v = __m128d;
    static constexpr int n = 2;
    static v set(const double* x) { return _mm_loadu_pd(x); }
    static v set1(double x) { return _mm_set1_pd(x); }
    static v add(v a, v b) { return _mm_add_pd(a, b); }
    static v sub(v a, v b) { return _mm_sub_pd(a, b); }
    static v mul(v a, v b) { return _mm_mul_pd(a, b); }
    static v div(v a, v b) { return _mm_div_pd(a, b); }
    static v sqrt(v a) { return _mm_sqrt_pd(a); }
    static v min(v a, v b) { return _mm_min_pd(a, b); }
    static v max(v a, v b) { return _mm_max_pd(a, b); }
    static v cmpgt(v a, v b) { return _mm_cmpgt_pd(a, b); }
    static v cmplt(v a, v b) { return _mm_cmplt_pd(a, b); }
    static v cmpge(v a, v b) { return _mm_cmpge_pd(a, b); }
    static v cmpeq(v a, v b) { return _mm_cmpeq_pd(a, b); }
    static v bit_and(v a, v b) { return _mm_and_pd(a, b); }
    static v bit_or(v a, v b) { return _mm_or_pd(a, b); }
    static v bit_andnot(v a, v b) { return _mm_andnot_pd(a, b); }
    static v bit_xor(v a, v b) { return _mm_xor_pd(a, b); }
    static int mask(v a) { return _mm_movemask_pd(a); }
    static double lane(v a, int i) { return i == 0 ? _mm_cvtsd_f64(a) : _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
};
#endif

// The terms of two faces at once; false, writing nothing, when a side
// needs the scaled path.
bool face_terms_of_pair(const tri_mesh* mesh, const int32_t* faces, face_terms* out)
{
#if defined(__SSE2__)
    return face_terms_of_lanes<sse2_lanes>(mesh, faces, out);
#else
    // Without two-lane doubles every face takes the one-face path, which gives the same bits.
    (void)mesh;
    (void)faces;
    (void)out;
    return false;
#endif
}

bool four_lanes_available()
{
#if defined(__x86_64__) || defined(__i386__)
    return face_terms_of_four_built && __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

// The terms of count faces of a block: four or two at a time where the
// processor can, each group that needs the scaled path face by face.
void face_terms_of_block(const tri_mesh* mesh, const int32_t* faces, int count, face_terms* out)
{
    static const bool four = four_lanes_available();
    int done = 0;
    for (; four && done + 3 < count; done += 4)
        if (!face_terms_of_four(mesh, faces + done, out + done))
            for (int b = done; b < done + 4; ++b)
                face_terms_of(mesh, mesh->faces[faces[b]], out[b]);
    for (; done + 1 < count; done += 2)
        if (!face_terms_of_pair(mesh, faces + done, out + done))
            for (int b = done; b < done + 2; ++b)
                face_terms_of(mesh, mesh->faces[faces[b]], out[b]);
    if (done < count)
        face_terms_of(mesh, mesh->faces[faces[done]], out[done]);
}

// Adds each usable face's angle-weighted unit normal to the sums of its
// corners (only the wanted ones, when given), in face order: the faces of
// the list, or every face when it is null.
void add_face_normals(tri_mesh* mesh, const int32_t* list, int32_t nlist, const uint8_t* wanted)
{
    // Deleted faces may name no vertex (-1); they carry no normal.
    const auto usable = [&](int32_t f)
    {
        const int32_t* t = mesh->faces[f];
        return mesh->face_flags[f] != FACE_DELETED && t[0] >= 0 && t[1] >= 0 && t[2] >= 0 &&
               t[0] < mesh->numv && t[1] < mesh->numv && t[2] < mesh->numv;
    };
    // Faces go in blocks: first every face's unit normal and corner
    // cosines, several faces at a time, then the arc cosines, then the sums in
    // face order.
    constexpr int block = 128;
    face_terms terms[block];
    double angles[block][3];
    int32_t block_faces[block];
    for (int32_t next = 0; next < nlist;)
    {
        int count = 0;
        for (; next < nlist && count < block; ++next)
        {
            const int32_t f = list ? list[next] : next;
            if (usable(f))
                block_faces[count++] = f;
        }
        face_terms_of_block(mesh, block_faces, count, terms);
        for (int b = 0; b < count; ++b)
            for (int c = 0; c < 3; ++c)
                angles[b][c] = terms[b].cosine[c] <= 1.0 ? std::acos(terms[b].cosine[c]) : 0.0;
        // A corner without angle adds a signed zero, which leaves every sum
        // as it was: the sums start at +0 and never become -0.
        for (int b = 0; b < count; ++b)
        {
            const int32_t* t = mesh->faces[block_faces[b]];
            for (int c = 0; c < 3; ++c)
            {
                if (wanted && !wanted[size_t(t[c])])
                    continue;
                double* sum = mesh->normals[t[c]];
                for (int i = 0; i < 3; ++i)
                    sum[i] += angles[b][c] * terms[b].n[i];
            }
        }
    }
}

void normalise(double* sum)
{
    const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (len != 0)
        for (int i = 0; i < 3; ++i)
            sum[i] /= len;
}

// The edge build.  With pruned_lists (and option 1) the neighbour lists are
// built once the diagonals have left the table, listing only the vertices
// the kept edges join, in the order a prune of the full lists leaves them;
// a table with an edge from a vertex to itself gets the full lists, which
// the prune treats apart.
// classify false: the tables alone, the result TOPO_CLEAN or TOPO_FAILED.
int32_t build_edges(tri_mesh* mesh, int32_t option, bool pruned_lists, bool classify)
{
    if (mesh->numf == 0 || mesh->numv == 0 || mesh->kind > 3)
        return TOPO_CLEAN;
    // Tables left without their edge list are released too.
    tri_mesh_free_adjacency(mesh);
    lib_free(mesh->edges);
    lib_free(mesh->edge_faces);
    vertex_lists_free(mesh->vert_verts);
    mesh->edges = nullptr;
    mesh->edge_faces = nullptr;
    mesh->vert_verts = nullptr;
    lib_free(mesh->face_edges);
    mesh->face_edges = static_cast<int32_t(*)[3]>(lib_malloc(size_t(mesh->numf) * sizeof(int32_t[3])));
    bool loop = false;
    if (!mesh->face_edges || sorted_edge_keys(mesh, &loop) != 0)
        return TOPO_FAILED;
    const int32_t nume = mesh->nume;
    edge_rows rows;
    if (!rows.build(mesh))
        return TOPO_FAILED;
    const bool lists_after = pruned_lists && option != 0 && !loop;
    if (lists_after)
    {
        // The full table's counts are checked all the same, so that the
        // build fails where the other one does.
        lib_array<int32_t> smaller, count;
        if (!neighbour_counts(mesh, rows, smaller, count))
            return TOPO_FAILED;
    }
    else if (build_vert_verts(mesh, rows) != 0)
        return TOPO_FAILED;

    mesh->edge_faces = static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(nume, 1)) * sizeof(edge_key)));
    lib_array<int32_t> vertex_edges, vertex_boundary;
    if (!mesh->edge_faces)
        return TOPO_FAILED;
    const bool third_face = tri_mesh_fill_edge_faces(mesh);
    int32_t result = classify && third_face ? TOPO_NONMANIFOLD : TOPO_CLEAN;
    if (classify && result == TOPO_CLEAN)
    {
        if (!count_vertex_edges(mesh, vertex_edges, vertex_boundary))
            return TOPO_FAILED;
        if (std::any_of(vertex_boundary.begin(), vertex_boundary.end(), [](int32_t b) { return b > 2; }))
            result = TOPO_NONMANIFOLD;
    }
    if (classify && result == TOPO_CLEAN && bad_orientation(mesh))
        result = TOPO_MISORIENTED;
    drop_missing_edge_curves(mesh, rows);

    const uint64_t nq = hvec_size(mesh->quads);
    lib_free(mesh->quad_tris);
    mesh->quad_tris = nullptr;
    if (nq > 0 && !(mesh->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(nq * sizeof(int32_t[2])))))
        return TOPO_FAILED;
    lib_array<uint8_t> removed;
    if (option != 0 && !removed.resize(size_t(nume), 0))
        return TOPO_FAILED;
    const bool quads_ok = fill_quad_tris(mesh, rows, option != 0 ? &removed : nullptr);
    if (option != 0)
    {
        if (!flag_ngon_diagonals(mesh, rows, removed))
            return TOPO_FAILED;
        if (!remove_flagged_edges(mesh, removed))
            return TOPO_FAILED;
    }
    if (lists_after)
    {
        edge_rows kept;
        if (!kept.build(mesh) || build_vert_verts(mesh, kept) != 0)
            return TOPO_FAILED;
    }
    set_polygon_flags(mesh);
    if (!quads_ok)
        return TOPO_FAILED;
    // A vertex inside the surface (no boundary edge) with only two edges.
    if (classify && result == TOPO_CLEAN)
    {
        if (!count_vertex_edges(mesh, vertex_edges, vertex_boundary))
            return TOPO_FAILED;
        for (int32_t v = 0; v < mesh->numv && result == TOPO_CLEAN; ++v)
            if (vertex_boundary[size_t(v)] == 0 && vertex_edges[size_t(v)] == 2)
                result = TOPO_INNER_VALENCE2;
    }
    mesh->flags = (mesh->flags & ~uint32_t(TM_EDGES | TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) |
                  TM_EDGES | (lists_after ? 0u : uint32_t(TM_STALE_NBRS));
    return result;
}

enum class part_tables
{
    read,
    not_served,
    failed,
};

// The face at f has exactly the corners key (canonical), and no other face
// has them: faces in canonical order keep equal faces side by side, so
// where no two neighbours are alike (distinct) f itself is all there is to
// compare.
[[gnu::always_inline]] inline bool unique_face(const tri_mesh* mesh, int32_t f, const int32_t key[3], bool distinct)
{
    const auto is_key = [&](int32_t g)
    { return g >= 0 && g < mesh->numf && std::equal(key, key + 3, mesh->faces[g]); };
    return is_key(f) && (distinct || (!is_key(f - 1) && !is_key(f + 1)));
}

// No face has the corners of the one before it.
bool neighbours_differ(const tri_mesh* mesh)
{
    for (int32_t f = 1; f < mesh->numf; ++f)
        if (std::equal(mesh->faces[f], mesh->faces[f] + 3, mesh->faces[f - 1]))
            return false;
    return true;
}

// None of the faces starting at key[0] (in canonical order a run that
// holds f) has the corners key.
bool no_face_in_run(const tri_mesh* mesh, int32_t f, const int32_t key[3])
{
    for (int32_t g = f; g >= 0 && mesh->faces[g][0] == key[0]; --g)
        if (std::equal(key, key + 3, mesh->faces[g]))
            return false;
    for (int32_t g = f + 1; g < mesh->numf && mesh->faces[g][0] == key[0]; ++g)
        if (std::equal(key, key + 3, mesh->faces[g]))
            return false;
    return true;
}

// The side of face f that is the diagonal (a, b), run either way: the
// later of the two runs' first positions, or -1.
int diagonal_side(const int32_t* f, int32_t a, int32_t b)
{
    return std::max(side_of(f, a, b), side_of(f, b, a));
}

// What quad_find_tris_by answers for the canonical quad q on faces in
// canonical order, read off a hint (the quad's two triangles, lower first)
// instead of looked up: true, with tris and diagonal, where the hint's
// faces are the triangles the lookups would find, each the only face of
// its corners, and for the (q1, q3) diagonal no face (q0, q1, q2) exists;
// sides[j] is then diagonal_side of tris[j].  False (nothing known)
// otherwise, or for a quad with repeated corners.  distinct: no face has
// the corners of the one before it (neighbours_differ).
bool hinted_tris(const tri_mesh* mesh, const int32_t q[4], const int32_t hint[2], int32_t tris[2],
                 int32_t diagonal[2], int sides[2], bool distinct)
{
    if (!(q[0] < q[1] && q[0] < q[2] && q[0] < q[3] && q[1] != q[2] && q[1] != q[3] && q[2] != q[3]) ||
        hint[0] < 0 || hint[1] >= mesh->numf || hint[0] >= hint[1])
        return false;
    const int32_t first[3] = {q[0], q[1], q[2]}, second[3] = {q[0], q[2], q[3]};
    for (int k = 0; k < 2; ++k)
        if (unique_face(mesh, hint[k], first, distinct))
        {
            if (!unique_face(mesh, hint[1 - k], second, distinct))
                return false;
            diagonal[0] = q[0], diagonal[1] = q[2];
            tris[0] = hint[0], tris[1] = hint[1];
            // With four distinct corners (q0, q1, q2) has the diagonal as
            // its third side, (q0, q2, q3) as its first.
            sides[k] = 2, sides[1 - k] = 0;
            return true;
        }
    // The other diagonal: (q0, q1, q3) and (q1, q2, q3) turned to start at
    // their smallest corner.
    const int32_t low[3] = {q[0], q[1], q[3]};
    int32_t high[3] = {q[1], q[2], q[3]};
    rotate_canonical_fixed<3>(high);
    for (int k = 0; k < 2; ++k)
        if (unique_face(mesh, hint[k], low, distinct))
        {
            if (!unique_face(mesh, hint[1 - k], high, distinct) || !no_face_in_run(mesh, hint[k], first))
                return false;
            diagonal[0] = q[1], diagonal[1] = q[3];
            tris[0] = hint[0], tris[1] = hint[1];
            for (int j = 0; j < 2; ++j)
                sides[j] = diagonal_side(mesh->faces[tris[j]], q[1], q[3]);
            return true;
        }
    return false;
}

// hinted_tris's answer for its common case, where no two faces are alike
// (distinct): a quad of four distinct corners starting at its smallest,
// whose hints, lower first, are its triangles (q0, q1, q2) and (q0, q2, q3)
// in either order, exactly.  Each is then the only face of its corners, and
// the answer is the (q0, q2) diagonal with the hints as they are.  False
// for every other quad, which hinted_tris itself then judges.
[[gnu::always_inline]] inline bool first_diagonal_exact(const int32_t (*faces)[3], int32_t numf,
                                                        const int32_t q[4], const int32_t hint[2], int sides[2])
{
    const int32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3], h0 = hint[0], h1 = hint[1];
    // Non-short-circuit tests: one branch for the whole shape.  The faces
    // start at their smallest corner, and the caller refuses any with a
    // corner repeated: faces (q0, q1, q2) and (q0, q2, q3) that pass it
    // have q0 below the rest and q1, q2, q3 apart except for q1 and q3.
    if (!((q1 != q3) & (h0 >= 0) & (h0 < h1) & (h1 < numf)))
        return false;
    const int32_t* a = faces[h0];
    const int32_t* b = faces[h1];
    // (q0, q1, q2) are the quad's first three corners, (q2, q3) its last two.
    const auto is_first = [&](const int32_t* t) { return (t[0] == q0) & (t[1] == q1) & (t[2] == q2); };
    const auto is_second = [&](const int32_t* t) { return (t[0] == q0) & (t[1] == q2) & (t[2] == q3); };
    if (is_first(a) && is_second(b))
        return sides[0] = 2, sides[1] = 0, true;
    if (is_first(b) && is_second(a))
        return sides[0] = 0, sides[1] = 2, true;
    return false;
}

// The quads' triangles as the full build finds them (into quad_tris, which
// the caller has released), with per face the side that is its quad's
// diagonal (or -1) and the diagonals' ends.
struct quad_diagonals
{
    lib_array<int8_t> side;
    lib_array<std::array<int32_t, 2>> ends;
    // The part's faces were strictly canonical (part hints only): each
    // lookup had one answer.
    bool strict = false;
    // The triangles are the hints, read off a source the split vouches for
    // (source_quads).
    bool from_source = false;
    // Table hints only: whether no face has the corners of the one before
    // it (neighbours_differ), where that was asked.
    bool neighbours_tested = false, distinct = false;

    // not_served for a quad whose triangles are missing or a triangle of
    // two quads' diagonals.  hints (optional) are per quad the two faces
    // that may be its triangles, each taken only where the lookup is shown
    // to find the same.  With lists_current they are a part's, from its
    // source's quad table, and the mesh's vert_faces are current: where the
    // faces are strictly canonical and sorted, so that a lookup has one
    // answer, a quad whose hints are its (q0, q1, q2) and (q2, q3, q0)
    // takes them, and the other quads look among the faces of a corner.
    // Otherwise they are a table the mesh had, on faces in canonical order,
    // and the answers hold only where the caller goes on to refuse any face
    // with a corner repeated (first_diagonal_exact leaves that to it).
    part_tables find(tri_mesh* mesh, const int32_t (*hints)[2] = nullptr, bool lists_current = false)
    {
        const uint64_t nq = hvec_size(mesh->quads);
        // Every path below writes its quad's ends before the next quad.
        if (!side.resize(size_t(mesh->numf), -1) || !ends.resize_for_overwrite(nq) ||
            (nq > 0 && !(mesh->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(nq * sizeof(int32_t[2]))))))
            return part_tables::failed;
        const bool part_hints = hints && lists_current && faces_strictly_canonical(mesh);
        strict = part_hints;
        const bool table_hints = hints && !lists_current;
        neighbours_tested = table_hints;
        distinct = table_hints && neighbours_differ(mesh);
        // There a face is found among the faces of its first corner.
        const auto at_vertex = [mesh](int32_t a, int32_t b, int32_t c)
        {
            if (uint32_t(a) >= uint32_t(mesh->numv))
                return -1;
            const int32_t* list = mesh->vert_faces[a];
            for (uint64_t k = 0, n = shvec_size(list); k < n; ++k)
                if (face_is(mesh, list[k], a, b, c))
                    return list[k];
            return -1;
        };
        face_runs runs;
        bool runs_built = false;
        // The tables in locals for the exact hints' path: its stores could
        // otherwise be taken to move them.
        const int32_t(*const faces)[3] = mesh->faces;
        const int32_t(*const quads)[4] = mesh->quads;
        int32_t(*const quad_tris)[2] = mesh->quad_tris;
        const int32_t numf = mesh->numf;
        int8_t* const at = side.data();
        for (uint64_t q = 0; q < nq; ++q)
        {
            int32_t* d = ends[q].data();
            int sides[2];
            bool hinted = false;
            if (part_hints)
            {
                if (!first_diagonal_hinted(mesh, mesh->quads[q], hints[q], mesh->quad_tris[q], d))
                    quad_find_tris_by(mesh->quads[q], mesh->quad_tris[q], d, at_vertex);
            }
            else if (distinct && first_diagonal_exact(faces, numf, quads[q], hints[q], sides))
            {
                // Two faces (the hints ascend), each taken once.
                const int32_t t0 = hints[q][0], t1 = hints[q][1];
                quad_tris[q][0] = t0, quad_tris[q][1] = t1;
                d[0] = quads[q][0], d[1] = quads[q][2];
                if (at[t0] >= 0 || at[t1] >= 0)
                    return part_tables::not_served;
                at[t0] = int8_t(sides[0]);
                at[t1] = int8_t(sides[1]);
                continue;
            }
            else if (!(hinted = table_hints && hinted_tris(mesh, mesh->quads[q], hints[q], mesh->quad_tris[q], d,
                                                            sides, distinct)))
            {
                if (!runs_built && !(runs_built = runs.build(mesh)))
                    return part_tables::failed;
                quad_find_tris_by(mesh->quads[q], mesh->quad_tris[q], d, runs);
            }
            // The triangles read once: a store to side could otherwise be
            // taken to change them.
            const int32_t* tris = mesh->quad_tris[q];
            const int32_t t0 = tris[0], t1 = tris[1];
            if (t0 < 0 || t1 < 0)
                return part_tables::not_served;
            const int k0 = hinted ? sides[0] : diagonal_side(mesh->faces[t0], d[0], d[1]);
            if (k0 < 0 || at[t0] >= 0)
                return part_tables::not_served;
            at[t0] = int8_t(k0);
            const int k1 = hinted ? sides[1] : diagonal_side(mesh->faces[t1], d[0], d[1]);
            if (k1 < 0 || at[t1] >= 0)
                return part_tables::not_served;
            at[t1] = int8_t(k1);
        }
        return part_tables::read;
    }

    // The same answers for a part whose split vouches for its source's
    // table (see part_tables_from_source): where the part's faces are
    // strictly canonical the hints are the triangles the lookups find, and
    // each one's diagonal is the side its source row names no edge for.
    // The hints are then the quads' triangles as they stand: where read,
    // their block becomes the mesh's quad_tris (hints left null) where it
    // has quads.  not_served, nothing kept, where the faces or a hint show
    // otherwise.  The rows are not read here: side marks each quad's
    // triangle with quad_triangle, and the caller, reading every row once
    // as it fills the part's, takes the diagonal there and refuses a row
    // that names no edge at a side other than a quad's triangle's.  The
    // diagonals' ends are left out: a part read this way has its tables
    // known, whose completion asks no diagonal again.
    static constexpr int8_t quad_triangle = 3;
    part_tables source_quads(tri_mesh* mesh, int32_t (*&hints)[2], bool faces_strict)
    {
        const uint64_t nq = hvec_size(mesh->quads);
        if (!faces_strict && !faces_strictly_canonical(mesh))
            return part_tables::not_served;
        if (!side.resize(size_t(mesh->numf), -1))
            return part_tables::failed;
        for (uint64_t q = 0; q < nq; ++q)
        {
            const int32_t a = hints[q][0], b = hints[q][1];
            if (!(0 <= a && a < b && b < mesh->numf) || side[size_t(a)] >= 0 || side[size_t(b)] >= 0)
            {
                side.clear();
                return part_tables::not_served;
            }
            side[size_t(a)] = side[size_t(b)] = quad_triangle;
        }
        if (nq > 0)
            mesh->quad_tris = std::exchange(hints, nullptr);
        strict = true;
        from_source = true;
        return part_tables::read;
    }

private:
    // Every face starts at its smallest corner, the others larger, and
    // each face sorts strictly after the one before (unsigned).
    static bool faces_strictly_canonical(const tri_mesh* mesh)
    {
        for (int32_t f = 0; f < mesh->numf; ++f)
        {
            const auto* t = reinterpret_cast<const uint32_t*>(mesh->faces[f]);
            if (t[1] <= t[0] || t[2] <= t[0])
                return false;
            const auto* s = f > 0 ? reinterpret_cast<const uint32_t*>(mesh->faces[f - 1]) : nullptr;
            if (s && !(s[0] < t[0] || (s[0] == t[0] && (s[1] < t[1] || (s[1] == t[1] && s[2] < t[2])))))
                return false;
        }
        return true;
    }
    // Whether face f is the triangle (a, b, c) in some rotation.
    static bool face_is(const tri_mesh* mesh, int32_t f, int32_t a, int32_t b, int32_t c)
    {
        const int32_t* t = mesh->faces[f];
        return (t[0] == a && t[1] == b && t[2] == c) || (t[0] == b && t[1] == c && t[2] == a) ||
               (t[0] == c && t[1] == a && t[2] == b);
    }
    // The lookups' answer when the hinted faces are the quad's triangles on
    // its (q0, q2) diagonal: with every face once, each lookup finds it.
    static bool first_diagonal_hinted(const tri_mesh* mesh, const int32_t q[4], const int32_t hint[2], int32_t tris[2],
                                      int32_t diagonal[2])
    {
        const int32_t a = hint[0], b = hint[1];
        if (uint32_t(a) >= uint32_t(mesh->numf) || uint32_t(b) >= uint32_t(mesh->numf) || a == b)
            return false;
        const bool straight = face_is(mesh, a, q[0], q[1], q[2]) && face_is(mesh, b, q[2], q[3], q[0]);
        if (!straight && !(face_is(mesh, b, q[0], q[1], q[2]) && face_is(mesh, a, q[2], q[3], q[0])))
            return false;
        tris[0] = std::min(a, b);
        tris[1] = std::max(a, b);
        diagonal[0] = q[0];
        diagonal[1] = q[2];
        return true;
    }
};

// The rest of the pruned build's tables once edges, nume and face_edges
// are known to be the mesh's sides less its quads' diagonals: the keys must
// ascend, no edge may join a diagonal's ends, and no vertex come near the
// neighbour limit (the full build counts the diagonals, and says so);
// otherwise not_served.  The caller has filled edge_faces (where it makes
// them) while checking the sides.  Without neighbour_lists vert_verts stay
// null, the limit checked all the same.  With known, the caller knows all three already
// (and, for quads read off the source, the face flags: see below).
part_tables complete_read_tables(tri_mesh* mesh, const quad_diagonals& quads, bool neighbour_lists,
                                 bool known = false)
{
    // Per vertex, the keys whose second end it is: with its run of keys
    // (where it is the first end) and the diagonals at it, its neighbours.
    // Unless known, the same pass checks that the keys ascend.
    lib_array<int32_t> smaller;
    edge_rows rows;
    bool ascending = true;
    if (!rows.build_counting_second(mesh, smaller, known ? nullptr : &ascending))
        return part_tables::failed;
    if (!known)
    {
        if (!ascending)
            return part_tables::not_served;
        assert(!quads.from_source && quads.ends.size() == hvec_size(mesh->quads));
        for (const auto& d : quads.ends)
            if (rows.find_side(d[0], d[1]) >= 0)
                return part_tables::not_served;
        // The diagonals counted in for the limit only, then taken out
        // again where the lists are made from the counts.
        for (const auto& d : quads.ends)
            ++smaller[size_t(d[0])], ++smaller[size_t(d[1])];
        for (int32_t v = 0; v < mesh->numv; ++v)
            if (rows.end(v) - rows.begin(v) + smaller[size_t(v)] > max_vertex_neighbours)
                return part_tables::not_served;
        for (const auto& d : quads.ends)
            if (neighbour_lists)
                --smaller[size_t(d[0])], --smaller[size_t(d[1])];
    }
    if (neighbour_lists && build_vert_verts(mesh, rows, &smaller) != 0)
        return part_tables::failed;
    // A known part whose quads were read off the source got its face flags
    // with its faces from that source, whose own build set them from its
    // quads' triangles: the part's quads and their triangles are the images
    // of those, so the flags are the ones set_polygon_flags would give.
    if (!(known && quads.from_source))
        set_polygon_flags(mesh);
    mesh->flags = (mesh->flags & ~uint32_t(TM_EDGES | TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) | TM_EDGES;
    return part_tables::read;
}

// The pruned build's tables of a part (part face i is source face faces[i],
// its vertices numbered in the source's order) read off the source's
// current table.  The part's edges are the sides of its faces less the
// diagonals of its quads: the source edges its sides name, in the source's
// order, which the part's numbering keeps.  Each side is checked against
// the source table: a side of the part names the source edge of its ends,
// or no edge (the source pruned it) exactly where it is its quad's
// diagonal; the part's keys ascend and no part edge joins a quad's
// diagonal ends.  Where any of that fails, or the part is small beside the
// source (reading a table of the whole source would cost more than the
// part's own build), not_served: the tables are left for the full build,
// which releases them.  Where the split vouches for the source's table
// (part_edge_slots::source_read) and the part's faces are strictly
// canonical, so that its quads' triangles and diagonals are the source's,
// every one of those checks holds already: the part's sides name the
// source edges of their ends and its diagonals none, its keys ascend as
// the source's do, its edges are among the source's, which join no
// diagonal's ends, and its vertices have all the edges and diagonals they
// have in the source.  They are not made again.
part_tables part_tables_from_source(tri_mesh* part, const tri_mesh* source, const int32_t* faces,
                                    const part_edge_slots* slots, bool* known_tables)
{
    const int32_t nf = part->numf;
    if (!(source->flags & TM_EDGES) || !source->edges || !source->face_edges || source->nume <= 0 || nf == 0 ||
        part->numv == 0 || part->kind > 3 || shvec_size(part->ngons) > 0 || part->edge_curves ||
        int64_t(nf) * 16 < int64_t(source->numf))
        return part_tables::not_served;
    tri_mesh_free_adjacency(part);
    lib_free(part->edges);
    lib_free(part->edge_faces);
    vertex_lists_free(part->vert_verts);
    lib_free(part->face_edges);
    // The quad table the part came with names its quads' triangles where
    // the source's did: hints for the lookups.
    struct hints_owner
    {
        int32_t (*hints)[2];
        ~hints_owner() { lib_free(hints); }
    } old_quad_tris{part->quad_tris};
    const bool lists_current = (part->flags & TM_VERT_FACES) && part->vert_faces;
    part->edges = nullptr;
    part->edge_faces = nullptr;
    part->vert_verts = nullptr;
    part->quad_tris = nullptr;
    part->face_edges = static_cast<int32_t(*)[3]>(lib_malloc(size_t(nf) * sizeof(int32_t[3])));
    quad_diagonals quads;
    if (!part->face_edges)
        return part_tables::failed;
    const bool vouched = slots && slots->source_read && lists_current && old_quad_tris.hints;
    part_tables found =
        vouched ? quads.source_quads(part, old_quad_tris.hints, slots->faces_strict)
                : part_tables::not_served;
    if (found == part_tables::not_served)
        found = quads.find(part, lists_current ? old_quad_tris.hints : nullptr, true);
    if (found != part_tables::read)
        return found;
    const lib_array<int8_t>& diagonal_side = quads.side;
    const bool known = slots && slots->source_read && quads.strict;
    // The source edges the sides name, marked, then numbered in order,
    // unless the split numbered them already.
    const int32_t pruned = source->nume;
    lib_array<int32_t> index;
    if (!slots && !index.resize(size_t(pruned), -1))
        return part_tables::failed;
    for (int32_t i = 0; !known && i < nf; ++i)
    {
        const int32_t* c = part->faces[i];
        const int32_t* s = source->faces[faces[i]];
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            return part_tables::not_served;
        for (int k = 0; k < 3; ++k)
        {
            const int32_t e = source->face_edges[faces[i]][k];
            if (k == diagonal_side[size_t(i)])
            {
                if (e != pruned)
                    return part_tables::not_served;
                continue;
            }
            const int32_t a = s[k], b = s[(k + 1) % 3];
            if (e < 0 || e >= pruned || source->edges[e][0] != std::min(a, b) || source->edges[e][1] != std::max(a, b))
                return part_tables::not_served;
            if (!slots)
                index[size_t(e)] = 0;
            else if (slots->part_of[e] != slots->part)
                return part_tables::not_served;
        }
    }
    int32_t nume = slots ? slots->count : 0;
    for (int32_t& e : index)
        if (e == 0)
            e = nume++;
    const int32_t* slot_of = slots ? slots->slot : index.data();
    part->edges = static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(nume, 1)) * sizeof(edge_key)));
    part->edge_faces = static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(nume, 1)) * sizeof(edge_key)));
    if (!part->edges || !part->edge_faces)
        return part_tables::failed;
    part->nume = nume;
    // Known tables key each edge at its first side, found by its unset
    // face; other keys are compared with before they are set.
    if (!known)
        std::fill_n(&part->edges[0][0], 2 * size_t(nume), -1);
    std::fill_n(&part->edge_faces[0][0], 2 * size_t(nume), -1);
    // edge_faces filled as tri_mesh_fill_edge_faces fills them, side by
    // side as each is keyed.
    // The tables in locals: the stores below could otherwise be taken to
    // move them.
    const int32_t(*part_faces)[3] = part->faces;
    const int32_t(*source_rows)[3] = source->face_edges;
    int32_t(*keys)[2] = part->edges;
    int32_t(*rows)[3] = part->face_edges;
    int32_t(*edge_faces)[2] = part->edge_faces;
    const int8_t* diagonals = diagonal_side.data();
    // Where the tables are known, every side naming an edge names the same
    // source ends, numbered alike: the key is written at the edge's first
    // side (where its first face is set) and not checked again.  Where the
    // quads were read off the source, a face's diagonal is the first side
    // its row names no edge for, and only a quad's triangle may have one.
    // False where two sides of one edge give different keys, or a row and
    // the quads disagree.
    const auto fill = [&](auto known_tables, auto sides_in_rows)
    {
        constexpr bool vouched = decltype(known_tables)::value;
        constexpr bool from_rows = decltype(sides_in_rows)::value;
        for (int32_t i = 0; i < nf; ++i)
        {
            const int32_t* c = part_faces[i];
            const int32_t* from = source_rows[faces[i]];
            int diagonal = diagonals[i];
            if (from_rows)
            {
                const int k = from[0] == pruned ? 0 : from[1] == pruned ? 1 : from[2] == pruned ? 2 : -1;
                if ((k >= 0) != (diagonal == quad_diagonals::quad_triangle))
                    return false;
                diagonal = k;
            }
            for (int k = 0; k < 3; ++k)
            {
                if (k == diagonal)
                {
                    rows[i][k] = nume;
                    continue;
                }
                const int32_t e = slot_of[size_t(from[k])];
                const int32_t a = c[k], b = c[k == 2 ? 0 : k + 1];
                int32_t* key = keys[e];
                if (!vouched && key[0] >= 0 && (key[0] != std::min(a, b) || key[1] != std::max(a, b)))
                    return false;
                rows[i][k] = e;
                int32_t* ef = edge_faces[e];
                const bool first = ef[0] == -1;
                if (!vouched || first)
                    key[0] = std::min(a, b), key[1] = std::max(a, b);
                if (first)
                    ef[0] = i;
                else if (i != ef[0] && ef[1] == -1)
                    ef[1] = i;
            }
        }
        return true;
    };
    const bool filled = quads.from_source ? fill(std::true_type{}, std::true_type{})
                        : known           ? fill(std::true_type{}, std::false_type{})
                                          : fill(std::false_type{}, std::false_type{});
    if (!filled)
        return part_tables::not_served;
    const part_tables read = complete_read_tables(part, quads, true, known);
    if (known_tables)
        *known_tables = read == part_tables::read && known;
    return read;
}

// The pruned build's tables of a mesh whose edges, nume and face_edges were
// carried over from an earlier table of it (its faces since sorted, some
// corners renamed): each side is checked to name the edge of its ends, or
// nume exactly where it is its quad's diagonal, every edge to be some
// side's, then the rest is read as for a part.  not_served, the tables left
// for the full build, where a check fails or the build would say more than
// its tables (the orientation line it logs).  Without adjacency neither
// vert_verts nor edge_faces is made: a bit per edge then tells that some
// side names it.
part_tables carried_tables_checked(tri_mesh* mesh, bool adjacency, bool& strict)
{
    strict = false;
    const int32_t nf = mesh->numf, nume = mesh->nume;
    if (log_level != 0 || !mesh->edges || !mesh->face_edges || nume <= 0 || nf == 0 || mesh->numv == 0 ||
        mesh->kind > 3 || shvec_size(mesh->ngons) > 0 || mesh->edge_curves || mesh->edge_hash)
        return part_tables::not_served;
    lib_free(mesh->edge_faces);
    vertex_lists_free(mesh->vert_verts);
    mesh->edge_faces = nullptr;
    mesh->vert_verts = nullptr;
    // The mesh's quad table, carried with its quads, serves as hints.
    int32_t(*hints)[2] = mesh->quad_tris;
    mesh->quad_tris = nullptr;
    quad_diagonals quads;
    const part_tables found = quads.find(mesh, hints);
    lib_free(hints);
    if (found != part_tables::read)
        return found;
    // edge_faces filled as tri_mesh_fill_edge_faces fills them, side by
    // side as each is checked; an edge left without a face is no side's.
    lib_array<uint64_t> named;
    if (adjacency)
    {
        mesh->edge_faces = static_cast<int32_t(*)[2]>(lib_malloc(size_t(nume) * sizeof(edge_key)));
        if (!mesh->edge_faces)
            return part_tables::failed;
        for (int32_t e = 0; e < nume; ++e)
            mesh->edge_faces[e][0] = mesh->edge_faces[e][1] = -1;
    }
    else if (!named.resize((size_t(nume) + 63) / 64, 0))
        return part_tables::failed;
    // Each key compared as one word: its two ends as they lie in memory.
    const auto key_word = [](int32_t lo, int32_t hi)
    {
        const int32_t key[2] = {lo, hi};
        uint64_t w;
        std::memcpy(&w, key, sizeof w);
        return w;
    };
    for (int32_t f = 0; f < nf; ++f)
    {
        const int32_t* v = mesh->faces[f];
        const int32_t* row = mesh->face_edges[f];
        const int diagonal = quads.side[size_t(f)];
        for (int k = 0; k < 3; ++k)
        {
            const int32_t a = v[k], b = v[k == 2 ? 0 : k + 1];
            const int32_t e = row[k];
            // The quads' exact test counts on this refusal.
            if (a == b)
                return part_tables::not_served;
            if (k == diagonal)
            {
                if (e != nume)
                    return part_tables::not_served;
                continue;
            }
            uint64_t found;
            if (uint32_t(e) >= uint32_t(nume))
                return part_tables::not_served;
            std::memcpy(&found, mesh->edges[e], sizeof found);
            if (found != key_word(std::min(a, b), std::max(a, b)))
                return part_tables::not_served;
            if (!adjacency)
            {
                named[uint32_t(e) >> 6] |= uint64_t(1) << (uint32_t(e) & 63);
                continue;
            }
            int32_t* ef = mesh->edge_faces[e];
            if (ef[0] == -1)
                ef[0] = f;
            else if (f != ef[0] && ef[1] == -1)
                ef[1] = f;
        }
    }
    if (adjacency)
    {
        for (int32_t e = 0; e < nume; ++e)
            if (mesh->edge_faces[e][0] == -1)
                return part_tables::not_served;
    }
    else
    {
        // Every word full but the last, which holds the table's last edges.
        const size_t full = size_t(nume) / 64;
        for (size_t w = 0; w < full; ++w)
            if (named[w] != ~uint64_t(0))
                return part_tables::not_served;
        if (nume % 64 != 0 && named[full] != (uint64_t(1) << (nume % 64)) - 1)
            return part_tables::not_served;
    }
    // Canonical, with no corner repeated (checked above) and no two
    // neighbours alike, the faces ascend strictly.
    strict = quads.neighbours_tested ? quads.distinct : neighbours_differ(mesh);
    return complete_read_tables(mesh, quads, adjacency);
}
} // namespace

int32_t tri_mesh_build_edges(tri_mesh* mesh, int32_t option)
{
    // Every face, deleted or not, becomes edges here.
    if (!tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_do_edges"))
        return TOPO_FAILED;
    return tri_mesh_build_edges_sound(mesh, option);
}



int32_t tri_mesh_build_edges_sound(tri_mesh* mesh, int32_t option)
{
    assert(tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_build_edges_sound"));
    return build_edges(mesh, option, false, true);
}

int32_t tri_mesh_build_edges_pruned(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_do_edges"))
        return TOPO_FAILED;
    return build_edges(mesh, 1, true, true);
}

bool tri_mesh_build_edge_tables_pruned(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_do_edges"))
        return false;
    return build_edges(mesh, 1, true, false) != TOPO_FAILED;
}

bool tri_mesh_build_part_edges_pruned(tri_mesh* part, const tri_mesh* source, const int32_t* faces,
                                      const part_edge_slots* slots, bool* tables_known)
{
    if (tables_known)
        *tables_known = false;
    if (!tri_mesh_check(part, CHECK_ALL_FACES_LIVE, "tri_mesh_do_edges"))
        return false;
    return tri_mesh_build_part_edges_pruned_sound(part, source, faces, slots, tables_known);
}

bool tri_mesh_build_part_edges_pruned_sound(tri_mesh* part, const tri_mesh* source, const int32_t* faces,
                                            const part_edge_slots* slots, bool* tables_known)
{
    assert(tri_mesh_check(part, CHECK_ALL_FACES_LIVE, "tri_mesh_build_part_edges_pruned_sound"));
    if (tables_known)
        *tables_known = false;
    const part_tables read = part_tables_from_source(part, source, faces, slots, tables_known);
    return read == part_tables::read ||
           (read == part_tables::not_served && build_edges(part, 1, true, false) != TOPO_FAILED);
}

bool tri_mesh_build_carried_edges_pruned(tri_mesh* mesh, bool adjacency, bool* carried)
{
    if (carried)
        *carried = false;
    if (!tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_do_edges"))
        return false;
    return tri_mesh_build_carried_edges_pruned_sound(mesh, adjacency, carried);
}

bool tri_mesh_build_carried_edges_pruned_sound(tri_mesh* mesh, bool adjacency, bool* carried)
{
    assert(tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_build_carried_edges_pruned_sound"));
    if (carried)
        *carried = false;
    bool strict = false;
    const part_tables read = carried_tables_checked(mesh, adjacency, strict);
    if (carried)
        *carried = read == part_tables::read && strict;
    return read == part_tables::read ||
           (read == part_tables::not_served && build_edges(mesh, 1, true, true) != TOPO_FAILED);
}

int32_t tri_mesh_build_neighbours(tri_mesh* mesh)
{
    edge_rows rows;
    return rows.build(mesh) ? tri_mesh_build_neighbours_by_rows(mesh, rows) : -1;
}

int32_t tri_mesh_build_neighbours_by_rows(tri_mesh* mesh, const edge_rows& rows)
{
    vertex_lists_free(mesh->vert_verts);
    mesh->vert_verts = nullptr;
    return build_vert_verts(mesh, rows);
}

bool tri_mesh_fill_edge_faces(tri_mesh* mesh)
{
    // Through locals: a pair stored could otherwise be the mesh's own
    // counts, read again after every store.
    const int32_t nume = mesh->nume, nf = mesh->numf;
    const int32_t(*const face_edges)[3] = mesh->face_edges;
    int32_t(*const edge_faces)[2] = mesh->edge_faces;
    bool third = false;
    for (int32_t e = 0; e < nume; ++e)
        edge_faces[e][0] = edge_faces[e][1] = -1;
    for (int32_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t e = face_edges[f][k];
            if (e < 0 || e >= nume)
                continue;
            int32_t* ef = edge_faces[e];
            if (ef[0] == -1)
                ef[0] = f;
            else if (f != ef[0] && ef[1] == -1)
                ef[1] = f;
            else if (f != ef[0] && f != ef[1])
                third = true;
        }
    return third;
}

int32_t tri_mesh_do_edges(tri_mesh* mesh)
{
    return tri_mesh_build_edges(mesh, 1);
}

int32_t tri_mesh_find_edge(const tri_mesh* mesh, int32_t v, int32_t w)
{
    if (!mesh)
        return -1;
    const uint32_t lo = uint32_t(std::min(v, w)), hi = uint32_t(std::max(v, w));
    if (!mesh->edge_hash)
    {
        if (!mesh->edges || mesh->nume <= 0)
            return -1;
        return find_key(mesh->edges, mesh->nume, int32_t(lo), int32_t(hi));
    }
    return tri_mesh_edge_hash_find(mesh, lo, hi);
}

int32_t tri_mesh_find_side_edge(const tri_mesh* mesh, int32_t f, int32_t v, int32_t w)
{
    if (!mesh || mesh->edge_hash || !mesh->edges || !mesh->face_edges || mesh->nume <= 0 || uint32_t(f) >= uint32_t(mesh->numf))
        return tri_mesh_find_edge(mesh, v, w);
    const int32_t nume = mesh->nume;
    const int32_t(*const keys)[2] = mesh->edges;
    const int32_t key[2] = {std::min(v, w), std::max(v, w)};
    const uint64_t target = edge_key_word(key);
    const auto below = [&](int32_t e) { return edge_key_word(keys[e]) < target; };
    int32_t from = -1;
    for (const int32_t e : mesh->face_edges[f])
        if (uint32_t(e) < uint32_t(nume) && keys[e][0] == key[0])
        {
            if (keys[e][1] == key[1] && (e == 0 || below(e - 1)))
                return e;
            from = e;
        }
    if (from < 0)
        return tri_mesh_find_edge(mesh, v, w);
    // The first key not below the target, walked to within the run of keys
    // starting at its lower end: a key outside the run lies on the same
    // side of the target as the whole run beyond it.
    int32_t at = from;
    if (below(at))
        for (++at; at < nume && keys[at][0] == key[0] && below(at); ++at)
        {
        }
    else
        for (; at > 0 && keys[at - 1][0] == key[0] && !below(at - 1); --at)
        {
        }
    return at < nume && keys[at][0] == key[0] && keys[at][1] == key[1] ? at : -1;
}

int32_t tri_edge_keys_lookup(const int32_t a[3], const int32_t b[3])
{
    int32_t keys[3][2];
    for (int k = 0; k < 3; ++k)
    {
        keys[k][0] = std::min(b[k], b[(k + 1) % 3]);
        keys[k][1] = std::max(b[k], b[(k + 1) % 3]);
    }
    for (int i = 0; i < 3; ++i)
    {
        const int32_t lo = std::min(a[i], a[(i + 1) % 3]), hi = std::max(a[i], a[(i + 1) % 3]);
        for (int k = 0; k < 3; ++k)
            if (keys[k][0] == lo && keys[k][1] == hi)
                return i;
    }
    return -1;
}

void tri_mesh_free_adjacency(tri_mesh* mesh)
{
    if (!mesh->edges)
        return;
    if (mesh->vert_verts)
    {
        vertex_lists_free(mesh->vert_verts);
        lib_free(mesh->face_edges);
        lib_free(mesh->edges);
        lib_free(mesh->edge_faces);
        mesh->vert_verts = nullptr;
        mesh->face_edges = nullptr;
        mesh->edges = nullptr;
        mesh->edge_faces = nullptr;
        return;
    }
    lib_free(mesh->edges);
    mesh->edges = nullptr;
    lib_free(mesh->edge_hash);
    mesh->edge_hash = nullptr;
    mesh->edge_hash_size = 0;
    mesh->edge_hash_count = 0;
}

int32_t tri_mesh_build_vertex_faces(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, 0, "tri_mesh_build_vertex_faces"))
        return -1;
    return tri_mesh_build_vertex_faces_sound(mesh);
}

namespace
{
// The face lists; with AllLive every face is known live and naming
// vertices of the mesh, so neither is asked per face.
template <bool AllLive> int32_t build_vertex_faces(tri_mesh* mesh)
{
    if (mesh->numf == 0 || mesh->numv == 0 || mesh->kind > 3)
        return 0;
    vertex_lists_free(mesh->vert_faces);
    mesh->vert_faces = nullptr;
    // The tables through locals: an entry stored could otherwise be the
    // mesh's own counts or pointers, read again after every store.
    const int32_t nf = mesh->numf, nv = mesh->numv;
    const int32_t(*const faces)[3] = mesh->faces;
    const uint8_t* const flags = mesh->face_flags;
    lib_array<int32_t> count;
    if (!count.resize(size_t(nv), 0))
        return -1;
    int32_t* const n = count.data();
    const uint32_t unv = uint32_t(nv);
    const auto used = [&](int32_t f) { return AllLive || flags[f] != FACE_DELETED; };
    const auto named = [&](int32_t v) { return AllLive || uint32_t(v) < unv; };
    for (int32_t f = 0; f < nf; ++f)
    {
        if (!used(f))
            continue;
        for (const int32_t v : faces[f])
            if (named(v))
                ++n[v];
    }
    // The cursors first, so that the mesh never holds lists left unfilled.
    lib_array<int32_t*> ends;
    if (!ends.resize_for_overwrite(size_t(nv)))
        return -1;
    // Each list filled from its end, the faces taken last to first, through
    // a cursor per list, set as the lists are laid out.
    int32_t** const end = ends.data();
    const auto cursors = [&](int32_t** lists, int32_t first, int32_t last)
    {
        for (int32_t v = first; v < last; ++v)
            end[v] = lists[v] + n[v];
    };
    if (!(mesh->vert_faces = vertex_lists_new_filled(nv, n, cursors)))
        return -1;
    for (int32_t f = nf - 1; f >= 0; --f)
    {
        if (!used(f))
            continue;
        for (const int32_t v : faces[f])
            if (named(v))
                *--end[v] = f;
    }
    mesh->flags |= TM_VERT_FACES;
    return 0;
}
} // namespace

int32_t tri_mesh_build_vertex_faces_sound(tri_mesh* mesh)
{
    assert(tri_mesh_check(mesh, 0, "tri_mesh_build_vertex_faces_sound"));
    return build_vertex_faces<false>(mesh);
}

int32_t tri_mesh_build_vertex_faces_of_live_faces(tri_mesh* mesh)
{
    assert(tri_mesh_check(mesh, CHECK_ALL_FACES_LIVE, "tri_mesh_build_vertex_faces_of_live_faces"));
    assert(std::find(mesh->face_flags, mesh->face_flags + mesh->numf, uint8_t(FACE_DELETED)) ==
           mesh->face_flags + mesh->numf);
    return build_vertex_faces<true>(mesh);
}

int32_t tri_mesh_compute_normals(tri_mesh* mesh, int32_t orient)
{
    // Normals of a grid are not computed from faces; a position at infinity
    // or NaN has no direction to give.
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_FINITE, "tri_mesh_compute_normals"))
        return -1;
    return tri_mesh_compute_normals_sound(mesh, orient);
}

int32_t tri_mesh_compute_normals_sound(tri_mesh* mesh, int32_t orient)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_FINITE,
                          "tri_mesh_compute_normals_sound"));
    if (orient != 0 && orient_faces(mesh) != 0)
        return -1;
    if (!mesh->normals || !mesh->vert_faces)
        return mesh->numv > 0 && mesh->numf > 0 ? -1 : 0;
    // Each vertex sums over the faces of its vert_faces list, which are the
    // live faces that use it in ascending order: walking the faces in order
    // and adding each corner to its vertex gives the same sums, term by term,
    // without following the lists.  (A face that names a vertex twice has
    // a vanishing side at both corners and adds nothing either way.)
    for (int32_t v = 0; v < mesh->numv; ++v)
        mesh->normals[v][0] = mesh->normals[v][1] = mesh->normals[v][2] = 0;
    add_face_normals(mesh, nullptr, mesh->numf, nullptr);
    for (int32_t v = 0; v < mesh->numv; ++v)
        normalise(mesh->normals[v]);
    return 0;
}

int32_t tri_mesh_compute_normals_at(tri_mesh* mesh, const int32_t* vertices, int32_t count)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_FINITE, "tri_mesh_compute_normals_at"));
    if (count <= 0)
        return 0;
    if (!mesh->vert_faces)
        return -1;
    // The faces at the vertices, ascending: their corners at listed
    // vertices are summed in face order, as the full build sums them.
    lib_array<uint8_t> wanted;
    lib_array<int32_t> faces;
    if (!wanted.resize(size_t(mesh->numv), 0))
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t v = vertices[i];
        wanted[size_t(v)] = 1;
        for (uint64_t j = 0; j < shvec_size(mesh->vert_faces[v]); ++j)
            if (!faces.push_back(mesh->vert_faces[v][j]))
                return -1;
    }
    std::sort(faces.begin(), faces.end());
    faces.truncate(size_t(std::unique(faces.begin(), faces.end()) - faces.begin()));
    // A mesh made without normals (its caller reads only these) gets them
    // here, the ones not asked for zero.
    if (!mesh->normals &&
        !(mesh->normals = static_cast<double(*)[3]>(lib_calloc(size_t(mesh->numv), sizeof(double[3])))))
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        double* n = mesh->normals[vertices[i]];
        n[0] = n[1] = n[2] = 0;
    }
    add_face_normals(mesh, faces.data(), int32_t(faces.size()), wanted.data());
    for (int32_t i = 0; i < count; ++i)
        normalise(mesh->normals[vertices[i]]);
    return 0;
}

void tri_meshv_build_edges(tri_mesh** meshes)
{
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        if (meshes[i])
            tri_mesh_build_edges(meshes[i], 1);
}

void tri_meshv_build_vertex_faces(tri_mesh** meshes)
{
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        if (meshes[i])
            tri_mesh_build_vertex_faces(meshes[i]);
}
