#include "mesh/mesh_check.h"

#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "mesh/tri_mesh.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// One unsigned comparison: v - lo wraps around past end - lo when v < lo.
bool in(int64_t v, int64_t lo, int64_t end)
{
    return uint64_t(v - lo) < uint64_t(end - lo);
}

// Every entry of n records of width w lies in [lo, end).  Every check
// walks whole tables of a sound mesh, so the loops run to the end without
// a branch per entry, in 32-bit lanes: an entry is an int32_t, so v - lo
// stays below 2^32 and a range reaching past it admits every entry from lo
// up.  v - lo >= span unsigned is v - (lo + 2^31) > span - 1 - 2^31 signed,
// one subtraction and one signed comparison per lane.
bool all_in(const int32_t* v, uint64_t n, int w, int64_t lo, int64_t end)
{
    if (end <= lo)
        return n == 0 || w == 0;
    const auto base = uint32_t(lo) ^ 0x80000000u;
    const auto limit = (uint32_t(std::min<int64_t>(end - lo, UINT32_MAX)) - 1) ^ 0x80000000u;
    const uint64_t count = n * uint64_t(w);
    uint64_t i = 0;
    uint32_t bad = 0;
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi32(int32_t(base)), l = _mm_set1_epi32(int32_t(limit));
    const auto out = [&](uint64_t at)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + at));
        return _mm_cmpgt_epi32(_mm_sub_epi32(x, b), l);
    };
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(out(i), out(i + 4)), _mm_or_si128(out(i + 8), out(i + 12))));
    for (; i + 4 <= count; i += 4)
        any = _mm_or_si128(any, out(i));
    bad = uint32_t(_mm_movemask_epi8(any));
#endif
    for (; i < count; ++i)
        bad |= uint32_t(int32_t(uint32_t(v[i]) - base) > int32_t(limit));
    return bad == 0;
}

template <class R> const int32_t* flat(const R* records)
{
    return reinterpret_cast<const int32_t*>(records);
}

const char* face_problem(const tri_mesh* m, uint32_t options)
{
    if (m->numf > 0 && (!m->faces || !m->face_flags))
        return "faces without their arrays";
    const bool all_live = options & CHECK_ALL_FACES_LIVE;
    // Every corner a vertex: no face is deleted with -1 corners, so one
    // pass over the whole table settles it.
    if (all_in(flat(m->faces), uint64_t(m->numf), 3, 0, m->numv))
        return nullptr;
    if (all_live)
        return "a face names a vertex outside the mesh";
    bool ok = true;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        const int64_t lo = !all_live && m->face_flags[f] == FACE_DELETED ? -1 : 0;
        for (int k = 0; k < 3; ++k)
            ok &= in(m->faces[f][k], lo, m->numv);
    }
    return ok ? nullptr : "a face names a vertex outside the mesh";
}

const char* polygon_problem(const tri_mesh* m)
{
    const uint64_t nq = hvec_size(m->quads);
    if (!all_in(flat(m->quads), nq, 4, -1, m->numv))
        return "a quad names a vertex outside the mesh";
    const uint64_t ng = shvec_size(m->ngons);
    if (ng > 0 && !m->ngon_tris)
        return "n-gons without their triangles";
    for (uint64_t g = 0; g < ng; ++g)
    {
        const uint64_t n = shvec_size(m->ngons[g]);
        if (!all_in(m->ngons[g], n, 1, -1, m->numv))
            return "an n-gon names a vertex outside the mesh";
        if (n >= 3 && (!m->ngon_tris[g] || !all_in(m->ngon_tris[g], n - 2, 1, -1, m->numf)))
            return "an n-gon names a face outside the mesh";
    }
    const uint64_t nr = shvec_size(m->ngon_faces);
    for (uint64_t i = 0; i < nr; ++i)
        if (!in(m->ngon_faces[i][0], -1, m->numf) || !in(m->ngon_faces[i][1], 0, int64_t(ng)))
            return "an n-gon record names a face or n-gon outside the mesh";
    return nullptr;
}

// The lists of the vertices at(0) ... at(walked - 1) of a table of count
// lists, each entry in [0, end).
template <class At>
const char* lists_problem_at(int32_t* const* lists, int32_t count, int64_t end, size_t walked, const At& at)
{
    if (!lists)
        return nullptr;
    if (shvec_size(lists) != uint64_t(count))
        return "a per-vertex list table of the wrong size";
    // all_in(list, size, 1, 0, end) per vertex, written out: the lists are
    // a few entries each, too short for its lanes to pay.  A walk that stops
    // at the first entry out of range is left scalar by the vectoriser, whose
    // set-up, lanes and tail would cost several times a compare per entry.
    const auto span = uint32_t(std::clamp<int64_t>(end, 0, UINT32_MAX));
    for (size_t i = 0; i < walked; ++i)
    {
        const int32_t* entry = lists[at(i)];
        for (const int32_t* const stop = entry + shvec_size_inline(entry); entry != stop; ++entry)
            if (uint32_t(*entry) >= span)
                return "a per-vertex list names an entry outside the mesh";
    }
    return nullptr;
}

const char* lists_problem(int32_t* const* lists, int32_t count, int64_t end)
{
    return lists_problem_at(lists, count, end, size_t(std::max(count, 0)), [](size_t v) { return v; });
}

const char* quad_table_problem(const tri_mesh* m)
{
    const uint64_t nq = hvec_size(m->quads);
    if (m->quad_tris && !all_in(flat(m->quad_tris), nq, 2, -1, m->numf))
        return "a quad names a face outside the mesh";
    if (m->face_quads)
    {
        bool ok = true;
        for (uint64_t i = 0; i < 2 * nq; ++i)
            ok &= in(m->face_quads[i][0], -1, m->numf) & in(m->face_quads[i][1], 0, int64_t(nq));
        if (!ok)
            return "the face-to-quad table names a face or quad outside the mesh";
    }
    return nullptr;
}

const char* edge_problem(const tri_mesh* m)
{
    if (m->edges)
    {
        if (!all_in(flat(m->edges), uint64_t(m->nume), 2, 0, m->numv))
            return "an edge names a vertex outside the mesh";
        if (m->edge_faces && !all_in(flat(m->edge_faces), uint64_t(m->nume), 2, -1, m->numf))
            return "an edge names a face outside the mesh";
        // A side that lost its edge (a quad or n-gon diagonal) holds nume.
        if (m->face_edges && !all_in(flat(m->face_edges), uint64_t(m->numf), 3, -1, int64_t(m->nume) + 1))
            return "a face names an edge outside the mesh";
    }
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        if (!m->edges || !in(m->creases[i].edge, 0, m->nume))
            return "a crease names an edge outside the mesh";
    return lists_problem(m->vert_verts, m->numv, m->numv);
}

const char* problem(const tri_mesh* m, uint32_t options)
{
    // A grid record ends after grid_rows: nothing beyond it is read for kinds 4 to 7.
    if (m->numv < 0 || m->numf < 0)
        return "a negative count";
    if (m->kind > 7)
        return "an unknown kind";
    if ((options & CHECK_TRIANGLES) && m->kind > 3)
        return "a grid where triangles are needed";
    if (m->numv > 0 && !m->verts)
        return "vertices without positions";
    if (options & CHECK_FINITE)
    {
        // |x| <= the largest double fails for infinities and NaN alike.
        bool finite = true;
        for (int32_t v = 0; v < m->numv; ++v)
            for (int k = 0; k < 3; ++k)
                finite &= std::fabs(m->verts[v][k]) <= std::numeric_limits<double>::max();
        if (!finite)
            return "a vertex position that is not finite";
    }
    if (m->kind > 3)
        return nullptr; // a grid: only its vertex arrays are read
    if (m->nume < 0)
        return "a negative count";
    if (const char* p = face_problem(m, options))
        return p;
    if (const char* p = polygon_problem(m))
        return p;
    if (options & CHECK_QUAD_TABLES)
        if (const char* p = quad_table_problem(m))
            return p;
    if (options & CHECK_VERT_FACES)
        if (const char* p = lists_problem(m->vert_faces, m->numv, m->numf))
            return p;
    return (options & CHECK_EDGES) ? edge_problem(m) : nullptr;
}
} // namespace

bool tri_mesh_check(const tri_mesh* mesh, uint32_t options, const char* caller)
{
    if (!mesh)
    {
        print_warning("%s(): invalid mesh: null\n", caller);
        return false;
    }
    if (const char* p = problem(mesh, options))
    {
        print_warning("%s(): invalid mesh: %s\n", caller, p);
        return false;
    }
    return true;
}

bool tri_mesh_check_vertex_faces(const tri_mesh* mesh, const int32_t* vertices, size_t count,
                                 const char* caller)
{
    assert(std::all_of(vertices, vertices + count, [&](int32_t v) { return v >= 0 && v < mesh->numv; }));
    if (const char* p = lists_problem_at(mesh->vert_faces, mesh->numv, mesh->numf, count,
                                         [vertices](size_t i) { return vertices[i]; }))
    {
        print_warning("%s(): invalid mesh: %s\n", caller, p);
        return false;
    }
    return true;
}
