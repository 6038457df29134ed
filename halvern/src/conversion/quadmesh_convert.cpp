#include "conversion/quadmesh_convert.h"

#include "conversion/basis_table_scope.h"
#include "conversion/basis_path.h"
#include "conversion/bigpatch_cover.h"
#include "conversion/bigpatch_surfaces.h"
#include "conversion/coefficient_form.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_solve_cache.h"
#include "conversion/ex_vertex_surfaces.h"
#include "conversion/face_list_siblings.h"
#include "conversion/face_regions.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_set_grid.h"
#include "conversion/quad_topology.h"
#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/edge_rows.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr const char* caller = "convert_quadmesh_to_curved_surface";

int32_t quad_count(const tri_mesh* m)
{
    return int32_t(hvec_size(m->quads));
}

// A block from the allocator hooks, released with the holder.
template <class T> struct block_ptr
{
    T* p;
    explicit block_ptr(T* block) : p(block) {}
    block_ptr(const block_ptr&) = delete;
    block_ptr& operator=(const block_ptr&) = delete;
    ~block_ptr() { lib_free(p); }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    T& operator[](int32_t i) const { return p[i]; }
};

bool in_set(const int32_t* set, int32_t x)
{
    const uint64_t n = shvec_size(set);
    return set && std::binary_search(set, set + n, x);
}

// Whether every quad starts at its smallest corner and the quads ascend by
// their corners, as order_quads sorts them.
bool quads_in_order(const tri_mesh* m)
{
    const int32_t n = quad_count(m);
    uint64_t last[2] = {0, 0};
    for (int32_t q = 0; q < n; ++q)
    {
        const int32_t* c = m->quads[q];
        const uint32_t c0 = uint32_t(c[0]);
        if (uint32_t(c[1]) < c0 || uint32_t(c[2]) < c0 || uint32_t(c[3]) < c0)
            return false;
        const uint64_t key[2] = {int_pair_order_key(c[0], c[1]), int_pair_order_key(c[2], c[3])};
        if (q > 0 && (key[0] != last[0] ? key[0] < last[0] : key[1] < last[1]))
            return false;
        last[0] = key[0];
        last[1] = key[1];
    }
    return true;
}

// Quads rotated to start at their smallest corner and sorted, with their
// triangles carried along; face_quads rebuilt.  The mesh is changed only
// once everything is allocated.  *moved: whether a quad was rotated or
// moved.  keep_standing: quads that stand keep their tables, which the
// caller vouches for; ordered: so does their order.
bool order_quads(tri_mesh* m, bool keep_standing, bool ordered, bool* moved)
{
    // The quads the caller vouches for mostly stand in order already: one
    // read shows it, without the copies the sort works on.
    if (keep_standing && (ordered || quads_in_order(m)))
        return tri_mesh_tri_to_quad_sound(m) == 0;
    const int32_t n = quad_count(m);
    // Each quad's rotated corners as two order keys and its index: the sort
    // compares words, not corner by corner through a comparison function.
    struct keyed_quad
    {
        uint64_t key[2];
        uint64_t q;
    };
    lib_array<keyed_quad> order;
    lib_array<int32_t> rotated;
    if (!order.resize_for_overwrite(size_t(n)) || !rotated.resize_for_overwrite(4 * size_t(n)))
        return false;
    for (int32_t q = 0; q < n; ++q)
    {
        int32_t* r = &rotated[4 * size_t(q)];
        std::copy(m->quads[q], m->quads[q] + 4, r);
        // Most quads start at their smallest corner already (the
        // refinement makes them so): the rotation is left out for them.
        const uint32_t r0 = uint32_t(r[0]);
        if (uint32_t(r[1]) < r0 || uint32_t(r[2]) < r0 || uint32_t(r[3]) < r0)
            rotate_canonical(r, 4), *moved = true;
        order[size_t(q)] = {{int_pair_order_key(r[0], r[1]), int_pair_order_key(r[2], r[3])}, uint64_t(q)};
    }
    const auto before = [](const keyed_quad& a, const keyed_quad& b)
    {
        return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] != b.key[1] ? a.key[1] < b.key[1] : a.q < b.q;
    };
    // The steps before mostly leave their quads in this order already.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before), *moved = true;
    if (keep_standing && !*moved)
        return tri_mesh_tri_to_quad_sound(m) == 0;
    auto tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * size_t(std::max(n, 1))));
    if (!tris)
        return false;
    for (int32_t i = 0; i < n; ++i)
    {
        const size_t q = size_t(order[size_t(i)].q);
        std::copy(&rotated[4 * q], &rotated[4 * q] + 4, m->quads[i]);
        tris[i][0] = m->quad_tris[q][0];
        tris[i][1] = m->quad_tris[q][1];
    }
    lib_free(m->quad_tris);
    m->quad_tris = tris;
    lib_free(m->face_quads);
    m->face_quads = nullptr;
    return tri_mesh_tri_to_quad_sound(m) == 0;
}

// The edges on the border of any group of faces with one value (the
// mesh's boundary edges included), ascending; null when memory runs out.
int32_t* material_edges(const tri_mesh* m, const int32_t* face_values, bool* failed)
{
    lib_array<int32_t> edges;
    *failed = false;
    for (int32_t e = 0; e < m->nume; ++e)
    {
        const int32_t f0 = m->edge_faces[e][0], f1 = m->edge_faces[e][1];
        const bool border = f1 < 0 || (f0 >= 0 && face_values[f0] != face_values[f1]);
        const bool valued = (f0 >= 0 && face_values[f0] >= 0) || (f1 >= 0 && face_values[f1] >= 0);
        if (border && valued && !edges.push_back(e))
        {
            *failed = true;
            return nullptr;
        }
    }
    auto out = static_cast<int32_t*>(shvec_new(edges.size(), sizeof(int32_t)));
    if (!out)
        *failed = true;
    else
        std::copy(edges.begin(), edges.end(), out);
    return out;
}

// Every vertex lists exactly the live faces at it, ascending: the lists
// need no rebuild.  The faces are walked in order, each corner's list
// cursor expected to stand at the face; every list must then be used up.
bool vert_faces_current(const tri_mesh* m)
{
    if (!m->vert_faces)
        return false;
    struct cursor
    {
        uint32_t at, count;
    };
    lib_array<cursor> lists;
    if (!lists.resize_for_overwrite(size_t(m->numv)))
        return false;
    for (int32_t v = 0; v < m->numv; ++v)
        lists[size_t(v)] = {0, uint32_t(shvec_size(m->vert_faces[v]))};
    for (int32_t f = 0; f < m->numf; ++f)
    {
        if (m->face_flags[f] == FACE_DELETED)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            // The live faces of a checked mesh name its vertices.
            const int32_t v = m->faces[f][k];
            cursor& c = lists[size_t(v)];
            if (c.at == c.count || m->vert_faces[v][c.at] != f)
                return false;
            ++c.at;
        }
    }
    for (const cursor& c : lists)
        if (c.at != c.count)
            return false;
    return true;
}

// The edge table is current, in the build's form (keys ascending, each
// from its lower end) and holds no quad diagonal (option 1).  vouched: the
// caller built it so.  False, for the build to run, also when memory for
// the check runs out.
bool edges_current(const tri_mesh* m, bool vouched)
{
    if (!(m->flags & TM_EDGES) || !m->edges || !m->edge_faces || !m->face_edges || !m->vert_verts)
        return false;
    if (vouched)
        return true;
    // Each key as one number (lo high, hi low): ascending keys ascend.
    uint64_t least = 0;
    for (int32_t e = 0; e < m->nume; ++e)
    {
        const uint32_t lo = uint32_t(m->edges[e][0]), hi = uint32_t(m->edges[e][1]);
        const uint64_t k = uint64_t(lo) << 32 | hi;
        if (lo >= hi || hi >= uint32_t(m->numv) || k < least)
            return false;
        least = k + 1;
    }
    edge_rows rows;
    if (!rows.build(m))
        return false;
    const int32_t nquad = quad_count(m);
    const auto joined = [&](int32_t a, int32_t b)
    { return uint32_t(a) < uint32_t(m->numv) && uint32_t(b) < uint32_t(m->numv) && rows.find_side(a, b) >= 0; };
    for (int32_t q = 0; q < nquad; ++q)
        if (joined(m->quads[q][0], m->quads[q][2]) || joined(m->quads[q][1], m->quads[q][3]))
            return false;
    return true;
}

// An edge build that ran out of memory leaves its tables half made: the
// mesh goes back without them rather than with stale indices.
void drop_edge_tables(tri_mesh* m)
{
    tri_mesh_free_adjacency(m);
    lib_free(m->edges);
    lib_free(m->edge_faces);
    lib_free(m->face_edges);
    vertex_lists_free(m->vert_verts);
    m->edges = nullptr;
    m->edge_faces = nullptr;
    m->face_edges = nullptr;
    m->vert_verts = nullptr;
    m->nume = 0;
    m->flags &= ~uint32_t(TM_EDGES | TM_STALE_NBRS);
}

void tidy_mesh(tri_mesh* m)
{
    if (m->sfcdata)
    {
        sfcdata_free(m->sfcdata);
        m->sfcdata = nullptr;
    }
    m->kind = 2;
    m->format = 1;
    lib_free(m->colors);
    lib_free(m->values);
    lib_free(m->vectors);
    m->colors = nullptr;
    m->values = nullptr;
    m->vectors = nullptr;
}

// Converts the quads of one left-over component of a type 1 conversion
// with one ring of faces around it, whose own vertices are excluded.
bool convert_component(tri_mesh* m, const int32_t* component, const int32_t* excluded_vertices,
                       const int32_t* excluded_faces, const int32_t* face_values, surface_output& out)
{
    // One layer of faces through the component's vertices, then whole quads.
    int32_t* layer = nullptr;
    const face_growth_params one_ring = {1, nullptr, nullptr, nullptr, -1};
    errno = 0;
    grow_face_regions(m, component, &layer, 1, &one_ring);
    if (!layer || errno == ENOMEM || face_list_add_quad_ngon_triangles(&layer, m) != 0)
    {
        shvec_free(layer);
        return false;
    }
    const int32_t nlayer = int32_t(shvec_size(layer));
    lib_array<int32_t> vmap;
    bool ok = vmap.resize(size_t(m->numv), -1);
    // The conversion checked the mesh on entry.
    tri_mesh* part = ok ? tri_mesh_extract_faces_of_checked_mesh(m, layer, vmap.data()) : nullptr;
    lib_array<uint8_t> inner; // per part vertex: used by the component itself
    lib_array<int32_t> ex_v, ex_f, values, to_part;
    ok = part && inner.resize(size_t(part->numv), 0) && values.resize(size_t(part->numf), -1) &&
         to_part.resize(size_t(m->numv), -1);
    for (int32_t v = 0; ok && v < part->numv; ++v)
        to_part[size_t(vmap[size_t(v)])] = v;
    for (uint64_t i = 0; ok && i < shvec_size(component); ++i)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = to_part[size_t(m->faces[component[i]][k])];
            if (v >= 0)
                inner[size_t(v)] = 1;
        }
    for (int32_t v = 0; ok && v < part->numv; ++v)
        if (!inner[size_t(v)] || in_set(excluded_vertices, vmap[size_t(v)]))
            ok = ex_v.push_back(v);
    for (int32_t f = 0; ok && f < nlayer; ++f)
    {
        if (in_set(excluded_faces, layer[f]))
            ok = ex_f.push_back(f);
        if (face_values)
            values[size_t(f)] = face_values[layer[f]];
    }
    auto exv = ok ? static_cast<int32_t*>(shvec_new(ex_v.size(), sizeof(int32_t))) : nullptr;
    auto exf = exv ? static_cast<int32_t*>(shvec_new(ex_f.size(), sizeof(int32_t))) : nullptr;
    ok = exf != nullptr;
    if (ok)
    {
        std::copy(ex_v.begin(), ex_v.end(), exv);
        std::copy(ex_f.begin(), ex_f.end(), exf);
        int32_t* sub_values = nullptr;
        errno = 0;
        iges_bspline_sfc** records = convert_quadmesh_of_checked_mesh(part, exv, exf, 0, nullptr, 0, 0, 0,
                                                                      face_values ? values.data() : nullptr,
                                                                      face_values ? &sub_values : nullptr);
        ok = records || errno != ENOMEM;
        surface_output sub;
        for (uint64_t i = 0; ok && i < shvec_size(records); ++i)
            ok = sub.add(records[i], sub_values ? sub_values[i] : -1);
        ok = ok && out.append(sub);
        shvec_free(records);
        shvec_free(sub_values);
    }
    shvec_free(exv);
    shvec_free(exf);
    shvec_free(layer);
    tri_mesh_destroy(part, TM_FREE_ALL);
    return ok;
}

// The quads of a type 1 mesh that no grown bigpatch holds and that touch no
// excluded vertex, converted component by component with type 0.
bool convert_left_over(tri_mesh* m, const lib_array<uint8_t>& grown, const int32_t* quad_class,
                       const int32_t* excluded_vertices, const int32_t* excluded_faces,
                       const int32_t* face_values, surface_output& out)
{
    lib_array<int32_t> faces;
    const int32_t nquad = quad_count(m);
    for (int32_t q = 0; q < nquad; ++q)
        if (!grown[size_t(q)] && !quad_touches_excluded(m, q, quad_class))
            for (int k = 0; k < 2; ++k)
                if (m->quad_tris[q][k] >= 0 && !faces.push_back(m->quad_tris[q][k]))
                    return false;
    if (faces.empty())
        return true;
    std::sort(faces.begin(), faces.end());
    // Components through shared vertices, by union over the faces' corners.
    lib_array<int32_t> parent;
    if (!parent.resize(faces.size()))
        return false;
    for (size_t i = 0; i < faces.size(); ++i)
        parent[i] = int32_t(i);
    const auto root = [&](int32_t i)
    {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    lib_array<int32_t> first_at; // per vertex, the first listed face at it
    if (!first_at.resize(size_t(m->numv), -1))
        return false;
    for (size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            int32_t& f = first_at[size_t(m->faces[faces[i]][k])];
            if (f < 0)
                f = int32_t(i);
            else
                parent[size_t(root(int32_t(i)))] = root(f);
        }
    lib_array<uint64_t> keyed;
    for (size_t i = 0; i < faces.size(); ++i)
        if (!keyed.push_back(uint64_t(uint32_t(root(int32_t(i)))) << 32 | uint32_t(faces[i])))
            return false;
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size();)
    {
        size_t j = i;
        while (j < keyed.size() && keyed[j] >> 32 == keyed[i] >> 32)
            ++j;
        auto component = static_cast<int32_t*>(shvec_new(j - i, sizeof(int32_t)));
        if (!component)
            return false;
        for (size_t k = i; k < j; ++k)
            component[k - i] = int32_t(uint32_t(keyed[k]));
        std::sort(component, component + (j - i));
        const bool ok = convert_component(m, component, excluded_vertices, excluded_faces, face_values, out);
        shvec_free(component);
        if (!ok)
            return false;
        i = j;
    }
    return true;
}

// Each bigpatch's quads as triangles: two per quad and none twice.  A
// triangle met twice is found by a stamp per face, the bigpatch's number;
// a bigpatch naming a triangle outside the faces is sorted.
bool quad_arrays_sound(const tri_mesh* m, const bigpatch_list& list)
{
    lib_array<int32_t> tris;
    lib_array<uint32_t> stamp;
    if (!stamp.resize(size_t(std::max(m->numf, 0)), 0))
        return false;
    // The tables through locals: a stamp could change the mesh's and the
    // list's fields as far as the compiler knows, and have them read again.
    const int32_t(*const quad_tris)[2] = m->quad_tris;
    const int32_t numf = m->numf;
    uint32_t* const stamps = stamp.data();
    for (size_t b = 0; b < list.size(); ++b)
    {
        const int32_t* const grid = list[b].grid;
        const int32_t n = list[b].rows * list[b].cols;
        const uint32_t mark = uint32_t(b) + 1;
        bool inside = true, repeated = false, missing = n < 1;
        for (int32_t i = 0; i < n; ++i)
            for (const int32_t t : quad_tris[grid[i]])
            {
                // One unsigned comparison passes every triangle of the mesh.
                if (uint32_t(t) < uint32_t(numf))
                {
                    repeated |= stamps[t] == mark;
                    stamps[t] = mark;
                }
                else if (t < 0)
                    missing = true;
                else
                    inside = false;
            }
        if (!inside)
        {
            tris.clear();
            for (int32_t i = 0; i < n; ++i)
                for (int k = 0; k < 2; ++k)
                    if (!tris.push_back(m->quad_tris[list[b].grid[i]][k]))
                        return false;
            std::sort(tris.begin(), tris.end());
            repeated = std::adjacent_find(tris.begin(), tris.end()) != tris.end();
        }
        if (missing || repeated)
        {
            print_warning("convert_quadmesh_to_curved_surface(): error in quad array 2\n");
            return false;
        }
    }
    return true;
}

// Whether every quad names two triangles and no triangle is in two quads:
// the face-to-quad table lists the quads' triangles by face, a missing one
// (-1) last, so its faces then ascend strictly from 0 or more.
bool quad_triangles_distinct(const tri_mesh* m)
{
    const int32_t(*const records)[2] = m->face_quads;
    if (!records)
        return false;
    const size_t n = 2 * size_t(quad_count(m));
    if (n == 0)
        return true;
    bool ascending = records[0][0] >= 0;
    size_t i = 1;
#if defined(__SSE2__)
    // Four records a round, each face against the one before: a load of
    // records i - 1 and i against one of records i and i + 1 compares the
    // faces in lanes 0 and 2 (the quads, in lanes 1 and 3, are left out).
    const int32_t* const flat = records[0];
    const auto at = [&](size_t r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(flat + 2 * r)); };
    __m128i after = _mm_set1_epi32(-1);
    for (; i + 4 <= n; i += 4)
        after = _mm_and_si128(
            after, _mm_and_si128(_mm_cmpgt_epi32(at(i), at(i - 1)), _mm_cmpgt_epi32(at(i + 2), at(i + 1))));
    ascending &= (_mm_movemask_ps(_mm_castsi128_ps(after)) & 5) == 5;
#endif
    for (; i < n; ++i)
        ascending &= records[i - 1][0] < records[i][0];
    return ascending;
}

// Whether every bigpatch holds a cell.
bool no_empty_grid(const bigpatch_list& list)
{
    for (size_t b = 0; b < list.size(); ++b)
        if (list[b].rows < 1 || list[b].cols < 1)
            return false;
    return true;
}

// Names the quads that touch no excluded vertex and got no surface.
void warn_uncovered(const tri_mesh* m, const lib_array<uint8_t>& covered, const int32_t* quad_class)
{
    const int32_t nquad = quad_count(m);
    const uint8_t* const marks = covered.data(); // 0 or 1 per quad
    const auto uncovered = [&](int32_t q) { return !marks[q] && !quad_touches_excluded(m, q, quad_class); };
    // Nearly every quad is covered: eight marks are read as one word, and
    // only a word that holds an uncovered quad is looked into.
    int32_t count = 0, q = 0;
    for (; q + 8 <= nquad; q += 8)
    {
        uint64_t word;
        std::memcpy(&word, marks + q, sizeof word);
        if (word != 0x0101010101010101u)
            for (int32_t k = q; k < q + 8; ++k)
                count += uncovered(k);
    }
    for (; q < nquad; ++q)
        count += uncovered(q);
    if (count == 0)
        return;
    print_warning("convert_quadmesh_to_curved_surface(): %d quads without a surface:", count);
    int32_t shown = 0;
    for (q = 0; q < nquad && shown < 20; ++q)
        if (uncovered(q))
        {
            print_warning(" %d", q);
            ++shown;
        }
    print_warning(count > shown ? " ...\n" : "\n");
}

// The counts that size a type 0 result: bigpatches that are not a lone
// quad at an extraordinary vertex, and the patches expected around
// extraordinary vertices.
void print_size_counts(const tri_mesh* m, const bigpatch_list& patches, const int32_t* quad_class)
{
    int32_t nextraordinary = 0, num_non_trivial = 0;
    for (int32_t v = 0; v < m->numv; ++v)
        if (quad_class[v] >= 0 && quad_class[v] != 4)
            nextraordinary += quad_class[v];
    for (size_t b = 0; b < patches.size(); ++b)
    {
        const bigpatch& p = patches[b];
        bool lone_regular = p.rows * p.cols == 1;
        for (int k = 0; k < 4 && lone_regular; ++k)
        {
            const int32_t v = m->quads[p.grid[0]][k];
            lone_regular = vertex_on_boundary(m, v) || shvec_size(m->vert_verts[v]) == 4;
        }
        num_non_trivial += !p.invalid && (p.rows > 1 || p.cols > 1 || lone_regular);
    }
    print_info("num_non_trivial=%d, nextraordinary=%d\n", num_non_trivial, nextraordinary);
}

bool type_supported(int32_t bigpatch_type)
{
    if (bigpatch_type == 0 || bigpatch_type == 1)
        return true;
    print_warning("convert_quadmesh_to_curved_surface(): bigpatch_type %d is not supported\n", bigpatch_type);
    return false;
}

// A bigpatch of one quad with a corner of quad valence other than 4.
bool one_quad_extraordinary(const tri_mesh* m, const bigpatch& b, const int32_t* valence)
{
    if (b.rows * b.cols != 1)
        return false;
    for (int k = 0; k < 4; ++k)
        if (valence[m->quads[b.grid[0]][k]] != 4)
            return true;
    return false;
}
} // namespace

iges_bspline_sfc** convert_quadmesh_to_curved_surface(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                      const int32_t* excluded_faces, int32_t bigpatch_type,
                                                      quad_progress_fn progress_cb, int32_t progress_base,
                                                      int32_t progress_range, int32_t progress_total,
                                                      const int32_t* face_values, int32_t** surface_values)
{
    if (surface_values)
        *surface_values = nullptr;
    if (!type_supported(bigpatch_type))
        return nullptr;
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, caller))
        return nullptr;
    return convert_quadmesh_of_checked_mesh(mesh, excluded_vertices, excluded_faces, bigpatch_type, progress_cb,
                                            progress_base, progress_range, progress_total, face_values,
                                            surface_values);
}

iges_bspline_sfc** convert_quadmesh_of_checked_mesh(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                    const int32_t* excluded_faces, int32_t bigpatch_type,
                                                    quad_progress_fn progress_cb, int32_t progress_base,
                                                    int32_t progress_range, int32_t progress_total,
                                                    const int32_t* face_values, int32_t** surface_values,
                                                    const int32_t (*adjacency)[4], const int32_t* valences,
                                                    bool tables_built)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, caller));
    if (surface_values)
        *surface_values = nullptr;
    if (!type_supported(bigpatch_type))
        return nullptr;
    if (quad_count(mesh) == 0 || !mesh->quad_tris)
        return nullptr;
    int32_t type = bigpatch_type;
    const conversion_progress progress{progress_cb, progress_base, progress_range, progress_total};
    const ex_solve_scope solves;
    const basis_table_scope basis_scope;

    // A caller handing its adjacency made the mesh's tables with it; one
    // vouching for them made them as the builds do.
    const bool vouched = adjacency != nullptr || tables_built;
    bool moved = false;
    if (!order_quads(mesh, vouched, tables_built, &moved) ||
        (!(vouched && mesh->vert_faces) && !vert_faces_current(mesh) && tri_mesh_build_vertex_faces(mesh) != 0))
        return nullptr;
    // The edge build also rewrites quad_tris; a failure part-way restores
    // the copy.  A current table without quad diagonals is kept.
    const size_t quad_tris_bytes = sizeof(int32_t[2]) * size_t(quad_count(mesh));
    const bool rebuild = !edges_current(mesh, vouched);
    auto saved_quad_tris = rebuild ? static_cast<int32_t(*)[2]>(lib_malloc(quad_tris_bytes)) : nullptr;
    if (rebuild && !saved_quad_tris)
        return nullptr;
    if (rebuild)
        std::memcpy(saved_quad_tris, mesh->quad_tris, quad_tris_bytes);
    if (rebuild && tri_mesh_build_edges_pruned(mesh) < 0)
    {
        drop_edge_tables(mesh);
        lib_free(mesh->quad_tris);
        mesh->quad_tris = saved_quad_tris;
        return nullptr;
    }
    lib_free(saved_quad_tris);
    tri_mesh_prune_neighbours(mesh);
    const int32_t nquad = quad_count(mesh);

    bool failed = false;
    int32_t* barriers = face_values ? material_edges(mesh, face_values, &failed) : nullptr;
    if (failed)
        return nullptr;
    // The caller's tables hold while the quads and their edges stand as they came.
    const bool given = adjacency && !moved && !rebuild;
    lib_array<int32_t> quad_class;
    const block_ptr<int32_t> own_valence(given && valences ? nullptr : quad_valences(mesh));
    const int32_t* const valence = given && valences ? valences : own_valence.get();
    if (!valence || !quad_class.resize_for_overwrite(size_t(mesh->numv)))
    {
        shvec_free(barriers);
        return nullptr;
    }
    // The vertices ascend, as the excluded list does: one cursor walks it,
    // and the runs of vertices between excluded ones are classed in a loop
    // without branches.  A vertex in a single quad fails the conversion.
    const int32_t* excluded = excluded_vertices;
    const int32_t* const excluded_end = excluded + shvec_size(excluded_vertices);
    int32_t* const classes = quad_class.data();
    // The lone vertices are counted in an int: a run then goes in lanes.
    int32_t lone = 0;
    for (int32_t v = 0; v < mesh->numv;)
    {
        while (excluded != excluded_end && *excluded < v)
            ++excluded;
        const int32_t stop = excluded != excluded_end ? std::min(*excluded, mesh->numv) : mesh->numv;
        for (; v < stop; ++v)
        {
            const int32_t k = valence[v];
            lone += k == 1;
            classes[v] = k == 2 ? 4 : k;
        }
        if (v < mesh->numv)
            classes[v++] = -1;
    }
    if (lone > 0)
    {
        print_warning_line("convert_quadmesh_to_bigpatches", 108335, "Invalid boundary topology");
        shvec_free(barriers);
        return nullptr;
    }

    // The keys' order was checked above where the table was neither vouched
    // for nor rebuilt, and is the build's where the tables are.
    bool own_exact = false;
    const block_ptr<int32_t[4]> own(
        given ? nullptr : quad_adjacency(mesh, &own_exact, (tables_built || !vouched) && !rebuild));
    const int32_t(*const quad_nbrs)[4] = given ? adjacency : own.get();
    if (!quad_nbrs)
    {
        shvec_free(barriers);
        return nullptr;
    }
    cover_inputs cover_in{quad_class.data(), valence, excluded_vertices, barriers, type, &progress,
                          quad_nbrs, given || own_exact};
    bigpatch_list patches;
    lib_array<uint8_t> grown; // read by the left-over conversion of type 1 only
    bool quads_distinct = false;
    int32_t covered_result =
        cover_quads_with_bigpatches(mesh, cover_in, patches, type == 1 ? &grown : nullptr, &quads_distinct);
    // A type 1 cover that finds no seed gives way to the type 0 cover of the
    // same mesh, whose tables above stand as they are.
    if (covered_result == COVER_NO_SEED && type == 1)
    {
        type = cover_in.bigpatch_type = 0;
        covered_result = cover_quads_with_bigpatches(mesh, cover_in, patches, nullptr, &quads_distinct);
    }
    shvec_free(barriers);
    if (covered_result == COVER_FAILED || covered_result == COVER_NO_SEED)
        return nullptr;
    tidy_mesh(mesh);
    // Bigpatches that share no quad share no triangle where no triangle is
    // in two quads, which the face-to-quad table shows in one read where it
    // is the one made from the quads' triangles as they stand.
    const bool triangles_distinct = quads_distinct && !rebuild && quad_triangles_distinct(mesh);
    if (!(triangles_distinct && no_empty_grid(patches)) && !quad_arrays_sound(mesh, patches))
        return nullptr;

    char path_buf[basis_path_size];
    const char* path = get_kp_bi6_basis_functions_fname(path_buf);
    basis_tables basis;
    if (!path || !basis_tables_of(path, type == 0, &basis))
        return nullptr;
    double*** const table = basis.table;
    double*** const bezier_table = basis.bezier;
    const ex_inputs ex_in{mesh,           quad_class.data(), valence,      excluded_vertices,
                          excluded_faces, face_values,       table,        bezier_table,
                          quad_nbrs,      cover_in.sides_exact};
    surface_output out;
    lib_array<uint8_t> covered;
    bool ok = covered.resize(size_t(nquad), 0);
    if (type == 0)
    {
        if (log_level.load() >= 1)
            print_size_counts(mesh, patches, quad_class.data());
        ok = ok && append_ex_vertex_records(ex_in, out, covered);
        for (size_t b = 0; ok && b < patches.size(); ++b)
        {
            if (patches[b].invalid || one_quad_extraordinary(mesh, patches[b], valence))
                continue;
            bool invalid = false;
            iges_bspline_sfc* record =
                bigpatch_bicubic_record(mesh, patches[b], int32_t(b), &invalid, quad_nbrs);
            if (invalid)
                continue;
            const int32_t value =
                face_values ? bigpatch_value(mesh, patches[b], int32_t(b), face_values) : -1;
            ok = record && out.add(record, value);
            if (ok)
                mark_cells(covered.data(), patches[b].grid, patches[b].rows * patches[b].cols);
        }
    }
    else
    {
        if (log_level.load() >= 1)
            print_info("nbigpatch3=%d\n", int(patches.size()));
        ex_patch_cache cache;
        ok = ok && cache.init(mesh, patches);
        for (size_t b = 0; ok && b < patches.size(); ++b)
        {
            if (!patches[b].invalid)
            {
                iges_bspline_sfc* surface = nullptr;
                const int32_t r = bigpatch_ex_surface(ex_in, patches[b], cache, &surface);
                ok = r != EX_SURFACE_FAILED;
                if (r == EX_SURFACE_MADE)
                {
                    const int32_t value =
                        face_values ? bigpatch_value(mesh, patches[b], int32_t(b), face_values) : -1;
                    ok = out.add(surface, value);
                    mark_cells(covered.data(), patches[b].grid, patches[b].rows * patches[b].cols);
                }
                cache.done(mesh, patches, b);
            }
            if (ok && b % 1000 == 0 && progress.cancelled(double(b) / double(patches.size()) * 0.25 + 0.75))
                ok = false;
        }
        surface_output rest;
        ok = ok && convert_left_over(mesh, grown, quad_class.data(), excluded_vertices, excluded_faces,
                                     face_values, rest);
        for (int32_t q = 0; ok && q < nquad; ++q)
            if (!grown[size_t(q)])
                covered[size_t(q)] = 1; // reported by the conversion of its component
        ok = ok && out.append(rest);
    }
    basis_tables_release(&basis);
    if (!ok)
        return nullptr;
    warn_uncovered(mesh, covered, quad_class.data());
    iges_bspline_sfc** records = nullptr;
    if (out.size() == 0 || !out.release(&records, face_values ? surface_values : nullptr))
        return nullptr;
    return records;
}

double*** convert_quadmesh_to_coefficient_patches(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                  const int32_t* excluded_faces, quad_progress_fn progress_cb,
                                                  int32_t progress_base, int32_t progress_range,
                                                  int32_t progress_total, const int32_t* face_values,
                                                  int32_t** surface_values)
{
    if (surface_values)
        *surface_values = nullptr;
    int32_t* values = nullptr;
    iges_bspline_sfc** records = convert_quadmesh_to_curved_surface(
        mesh, excluded_vertices, excluded_faces, 0, progress_cb, progress_base, progress_range,
        progress_total, face_values, face_values ? &values : nullptr);
    lib_array<double**> patches;
    lib_array<int32_t> patch_values;
    bool ok = records != nullptr;
    for (uint64_t r = 0; ok && r < shvec_size(records); ++r)
    {
        double*** grid = bspline_sfc_to_coefficient_patches(records[r]);
        double*** spans = grid ? select_nondegenerate_span_patches(records[r], grid) : nullptr;
        hvecvv_free(grid);
        ok = spans != nullptr && patches.reserve(patches.size() + hvec_size(spans)) &&
             patch_values.reserve(patch_values.size() + hvec_size(spans));
        for (uint64_t k = 0; k < hvec_size(spans); ++k)
        {
            // Polynomial records: the weight net is 1 and goes.
            hvec_free(spans[k][3]);
            hvec_set_size(spans[k], 3);
            if (ok)
            {
                patches.push_back(spans[k]);
                patch_values.push_back(values ? values[r] : -1);
            }
            else
                patch_free(spans[k]);
        }
        hvec_free(spans);
    }
    for (uint64_t r = 0; r < shvec_size(records); ++r)
        iges_bspline_sfc_free(records[r]);
    shvec_free(records);
    shvec_free(values);
    auto out = ok ? static_cast<double***>(hvec_new(patches.size(), sizeof(double**))) : nullptr;
    auto out_values =
        ok && face_values ? static_cast<int32_t*>(shvec_new(patch_values.size(), sizeof(int32_t))) : nullptr;
    if (!out || (face_values && !out_values))
    {
        for (double** p : patches)
            patch_free(p);
        hvec_free(out);
        shvec_free(out_values);
        return nullptr;
    }
    std::copy(patches.begin(), patches.end(), out);
    if (out_values)
    {
        std::copy(patch_values.begin(), patch_values.end(), out_values);
        *surface_values = out_values;
    }
    return out;
}
