#include "mesh/renamed_order.h"

#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace
{
// A face's or quad's corners, then its index before the sort (and a
// face's turn): compared as the sort compares its records (signed, in
// order), so that equal corners keep the faces' old order.
using record = std::array<int32_t, 5>;

enum class placed
{
    done,
    declined,
    failed,
};

// The largest corner, unsigned: a negative one counts as out of range.
template <int N> uint32_t largest_corner(const int32_t* v)
{
    uint32_t hi = uint32_t(v[0]);
    for (int k = 1; k < N; ++k)
        hi = std::max(hi, uint32_t(v[k]));
    return hi;
}

// rotate_canonical would leave it as it is (corners known not negative).
template <int N> bool starts_smallest(const int32_t* v)
{
    bool ok = true;
    for (int k = 1; k < N; ++k)
        ok &= v[0] <= v[k];
    return ok;
}

template <int N> bool signed_less(const int32_t* a, const int32_t* b)
{
    for (int k = 0; k < N; ++k)
        if (a[k] != b[k])
            return a[k] < b[k];
    return false;
}

// A list's first two corners as one word ordered as the pair (both known
// not negative).
inline uint64_t corner_pair(const int32_t* v)
{
    return uint64_t(uint32_t(v[0])) << 32 | uint32_t(v[1]);
}

// The scan's common case, in a few tests that each go the same way for
// nearly every list: every corner below first_renamed, the first the
// smallest, and the first two above those of the list before (last_pair,
// then updated), which faces of a manifold mesh in canonical order are.
// Such a list is kept and in order.  False otherwise: the full tests
// decide.
template <int N> bool plainly_kept(const int32_t* v, uint32_t first_renamed, uint64_t& last_pair)
{
    const uint32_t first = uint32_t(v[0]);
    for (int k = 1; k < N; ++k)
        if (uint32_t(v[k]) >= first_renamed || first > uint32_t(v[k]))
            return false;
    const uint64_t pair = corner_pair(v);
    if (pair <= last_pair)
        return false;
    last_pair = pair;
    return true;
}

// The first list from i on that plainly_kept does not pass (n where every
// one does), with last and last_pair those of the list before it.  Apart
// from the scan, which would keep them in memory, so that the loop nearly
// every list goes through holds its state in registers.
template <int N>
[[gnu::noinline]] int32_t plainly_kept_run(const int32_t (*lists)[N], int32_t i, int32_t n, uint32_t first_renamed,
                                           uint64_t& last_pair, const int32_t*& last)
{
    uint64_t pair = last_pair;
    const int32_t* kept = last;
    for (; i < n && plainly_kept<N>(lists[i], first_renamed, pair); ++i)
        kept = lists[i];
    last_pair = pair;
    last = kept;
    return i;
}

// The renamed ones of n corner lists (N corners each, canonically ordered
// wherever none is renamed, checked), turned to start at their smallest
// corner, each with its index, and sorted; their indices, ascending, into
// at.
template <int N>
placed renamed_records(const int32_t (*lists)[N], int32_t n, int32_t numv, int32_t old_numv, lib_array<record>& out,
                       lib_array<int32_t>& at)
{
    // Before every list: no corner lies below its first.
    static constexpr int32_t none[N] = {INT32_MIN};
    const int32_t* last = none;
    // The first two corners of last as one word (0 before every list).
    uint64_t last_pair = 0;
    // Held to numv, so that every corner out of range reaches the branch
    // that asks for the range.
    const uint32_t first_renamed = uint32_t(std::min(std::max(old_numv, 0), std::max(numv, 0)));
    for (int32_t i = 0; i < n; ++i)
    {
        if ((i = plainly_kept_run<N>(lists, i, n, first_renamed, last_pair, last)) == n)
            break;
        const int32_t* v = lists[i];
        // Every corner is in range, so one is renamed exactly where the
        // largest is; the range is asked only of the few that reach the
        // renamed vertices.
        const uint32_t hi = largest_corner<N>(v);
        if (hi >= first_renamed)
        {
            if (hi >= uint32_t(numv))
                return placed::declined;
            record r{};
            std::copy(v, v + N, r.begin());
            const int turn = rotate_canonical_fixed<N>(r.data());
            r[N] = i;
            // The turn never decides the order: the index comes first.
            if (N == 3)
                r[4] = turn;
            if (!out.push_back(r) || !at.push_back(i))
                return placed::failed;
            continue;
        }
        if (!starts_smallest<N>(v) || signed_less<N>(v, last))
            return placed::declined;
        last = v;
        last_pair = corner_pair(v);
    }
    std::sort(out.begin(), out.end());
    return placed::done;
}

// The kept lists (in order) and the moved ones merged: kept(first, count)
// for each run of kept lists that no moved one falls between, in their
// new order with moved(corners, old index, turn) for each moved one.  The
// kept lists between two renamed ones ascend with their indices, so the
// place of a moved one among them is found by bisection, and a run that
// no moved one enters goes as one block.
template <int N, class Kept, class Moved>
void merge(const int32_t (*lists)[N], int32_t n, const lib_array<int32_t>& renamed_at,
           const lib_array<record>& moved, const Kept& kept, const Moved& place)
{
    const auto before = [&](const record& m, int32_t i)
    {
        record r{};
        std::copy(lists[i], lists[i] + N, r.begin());
        r[N] = i;
        return signed_less<N + 1>(m.data(), r.data());
    };
    size_t j = 0;
    int32_t start = 0;
    for (size_t r = 0; r <= renamed_at.size(); ++r)
    {
        const int32_t end = r < renamed_at.size() ? renamed_at[r] : n;
        for (int32_t i = start; i < end;)
        {
            int32_t stop = end;
            if (j < moved.size() && before(moved[j], end - 1))
            {
                int32_t lo = i, hi = end - 1; // the first kept list moved[j] precedes lies in [lo, hi]
                while (lo < hi)
                {
                    const int32_t mid = lo + (hi - lo) / 2;
                    if (before(moved[j], mid))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                stop = lo;
            }
            if (stop > i)
                kept(i, stop - i);
            i = stop;
            if (i < end)
            {
                place(moved[j].data(), moved[j][N], N == 3 ? moved[j][4] : 0);
                ++j;
            }
        }
        start = end + 1;
    }
    for (; j < moved.size(); ++j)
        place(moved[j].data(), moved[j][N], N == 3 ? moved[j][4] : 0);
}

// face_edges rows in their faces' new places, turned as the faces turned.
bool move_rows(tri_mesh* m, const int32_t* face_map, const uint8_t* turns)
{
    auto* rows = static_cast<int32_t(*)[3]>(lib_malloc(size_t(std::max(m->numf, 1)) * sizeof(int32_t[3])));
    if (!rows)
        return false;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        int32_t* row = rows[face_map[f]];
        const int32_t* from = m->face_edges[f];
        for (int k = 0; k < 3; ++k)
            row[k] = from[(k + turns[f]) % 3];
    }
    lib_free(m->face_edges);
    m->face_edges = rows;
    return true;
}

// The tables in their new order, made before anything changes and filled
// from the mesh's own, which they then replace: the old ones are read
// where they lie instead of being copied aside first.
struct placed_tables
{
    int32_t (*faces)[3] = nullptr;
    uint8_t* flags = nullptr;
    int32_t (*quads)[4] = nullptr; // an hvec, as the mesh's (when it has one)
    int32_t (*quad_tris)[2] = nullptr;
    int32_t (*rows)[3] = nullptr; // when the mesh has face_edges rows

    placed_tables() = default;
    placed_tables(const placed_tables&) = delete;
    placed_tables& operator=(const placed_tables&) = delete;
    ~placed_tables()
    {
        lib_free(faces);
        lib_free(flags);
        hvec_free(quads);
        lib_free(quad_tris);
        lib_free(rows);
    }

    // Blocks of the sizes tri_mesh_new gives, so that an empty mesh keeps
    // real ones; false when memory runs out.
    bool make(const tri_mesh* m, bool rows_wanted, bool tris_wanted)
    {
        const size_t nf = size_t(m->numf), nq = hvec_size(m->quads);
        faces = static_cast<int32_t(*)[3]>(lib_malloc(nf * sizeof(int32_t[3]) + 1));
        flags = static_cast<uint8_t*>(lib_malloc(nf + 1));
        if (flags)
            flags[nf] = 0;
        if (m->quads)
            quads = static_cast<int32_t(*)[4]>(hvec_new(nq, sizeof(int32_t[4])));
        if (tris_wanted)
            quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(std::max<size_t>(nq, 1) * sizeof(int32_t[2])));
        if (rows_wanted)
            rows = static_cast<int32_t(*)[3]>(lib_malloc(std::max<size_t>(nf, 1) * sizeof(int32_t[3])));
        return faces && flags && (quads || !m->quads) && (quad_tris || !tris_wanted) && (rows || !rows_wanted);
    }

    // The filled tables into the mesh, its old ones released.
    void swap_into(tri_mesh* m)
    {
        std::swap(m->faces, faces);
        std::swap(m->face_flags, flags);
        if (m->quads)
            std::swap(m->quads, quads);
        if (quad_tris)
            std::swap(m->quad_tris, quad_tris);
        if (rows)
            std::swap(m->face_edges, rows);
    }
};

// The faces and quads merged into canonical order, with the faces' flags,
// rows and map; quad_tris (read from from_tris) move with their quads,
// renumbered through the map (lower first, a face not in the mesh -1).
void place(const tri_mesh* m, const lib_array<record>& faces, const lib_array<int32_t>& faces_at,
           const lib_array<record>& quads, const lib_array<int32_t>& quads_at, const row_renumbering* renumbering,
           const int32_t (*from_tris)[2], placed_tables& to, int32_t* face_map)
{
    const int32_t(*const from_rows)[3] = renumbering ? renumbering->rows : m->face_edges;
    const int32_t nf = m->numf;
    int32_t g = 0;
    merge<3>(
        m->faces, nf, faces_at, faces,
        [&](int32_t first, int32_t count)
        {
            std::memcpy(to.faces[g], m->faces[first], size_t(count) * sizeof(int32_t[3]));
            std::memcpy(to.flags + g, m->face_flags + first, size_t(count));
            if (to.rows && !renumbering)
                std::memcpy(to.rows[g], m->face_edges[first], size_t(count) * sizeof(int32_t[3]));
            else if (to.rows)
            {
                const row_renumbering& renumbered = *renumbering;
                const int32_t* from = from_rows[first];
                int32_t* into = to.rows[g];
#pragma GCC unroll 4
                for (size_t k = 0; k < 3 * size_t(count); ++k)
                    into[k] = renumbered(from[k]);
            }
            for (int32_t k = 0; k < count; ++k)
                face_map[first + k] = g + k;
            g += count;
        },
        [&](const int32_t* v, int32_t f, int turn)
        {
            std::memcpy(to.faces[g], v, 3 * sizeof(int32_t));
            to.flags[g] = m->face_flags[f];
            if (to.rows)
            {
                const int32_t* row = from_rows[f];
                const int32_t turned[3] = {row[turn], row[turn == 2 ? 0 : turn + 1], row[turn == 0 ? 2 : turn - 1]};
                for (int k = 0; k < 3; ++k)
                    to.rows[g][k] = renumbering ? (*renumbering)(turned[k]) : turned[k];
            }
            face_map[f] = g++;
        });
    int32_t q = 0;
    // Every face's entry of the map is written above, and none is negative:
    // a pair is renumbered exactly where both its faces are in the mesh.
    const auto tris = [&](int32_t from)
    {
        if (!to.quad_tris)
            return;
        const int32_t s = from_tris[from][0], t = from_tris[from][1];
        int32_t* into = to.quad_tris[q];
        if (uint32_t(s) < uint32_t(nf) && uint32_t(t) < uint32_t(nf))
        {
            const int32_t a = face_map[s], b = face_map[t];
            into[0] = std::min(a, b);
            into[1] = std::max(a, b);
        }
        else
            into[0] = into[1] = -1;
    };
    merge<4>(
        m->quads, int32_t(hvec_size(m->quads)), quads_at, quads,
        [&](int32_t first, int32_t count)
        {
            std::memcpy(to.quads[q], m->quads[first], size_t(count) * sizeof(int32_t[4]));
            for (int32_t k = 0; k < count; ++k, ++q)
                tris(first + k);
        },
        [&](const int32_t* v, int32_t from, int)
        {
            std::memcpy(to.quads[q], v, 4 * sizeof(int32_t));
            tris(from);
            ++q;
        });
}

placed sort_renamed_faces(tri_mesh* m, int32_t old_numv, int32_t* face_map, const row_renumbering* renumbering,
                          const int32_t (*old_quad_tris)[2])
{
    if ((m->ngons && shvec_size(m->ngons) > 0) || sfc_is_per_face(m->sfcdata) || m->kind > 3)
        return placed::declined;
    lib_array<record> faces, quads;
    lib_array<int32_t> faces_at, quads_at;
    const int32_t nq = int32_t(hvec_size(m->quads));
    if (const placed p = renamed_records<3>(m->faces, m->numf, m->numv, old_numv, faces, faces_at); p != placed::done)
        return p;
    if (const placed p = renamed_records<4>(m->quads, nq, m->numv, old_numv, quads, quads_at); p != placed::done)
        return p;
    const int32_t(*const from_tris)[2] = m->quad_tris ? m->quad_tris : old_quad_tris;
    placed_tables to;
    if (!to.make(m, m->face_edges || renumbering, from_tris != nullptr))
        return placed::failed;
    place(m, faces, faces_at, quads, quads_at, renumbering, from_tris, to, face_map);
    to.swap_into(m);
    return placed::done;
}
} // namespace

int tri_mesh_sort_renamed_faces(tri_mesh* mesh, int32_t old_numv, int32_t* face_map, bool* merged,
                                const row_renumbering* renumbering, const int32_t (*old_quad_tris)[2])
{
    if (merged)
        *merged = false;
    switch (sort_renamed_faces(mesh, old_numv, face_map, renumbering, old_quad_tris))
    {
    case placed::done:
        assert(tri_mesh_faces_canonical(mesh));
        if (merged)
            *merged = true;
        return 0;
    case placed::failed:
        return -1;
    case placed::declined:
        break;
    }
    const int32_t nf = mesh->numf;
    // Lent quads' triangles are left behind: the full sort finds the
    // mesh's own, which the edge build checks as it would moved ones.
    // The full sort moves the mesh's own rows: they are renumbered first,
    // in place where they are its own.
    if (renumbering)
    {
        if (!mesh->face_edges &&
            !(mesh->face_edges = static_cast<int32_t(*)[3]>(lib_malloc(size_t(std::max(nf, 1)) * sizeof(int32_t[3])))))
            return -1;
        const int32_t* from = &renumbering->rows[0][0];
        int32_t* into = &mesh->face_edges[0][0];
        for (size_t i = 0; i < 3 * size_t(nf); ++i)
            into[i] = (*renumbering)(from[i]);
    }
    lib_array<uint8_t> turns;
    if (mesh->face_edges && !turns.resize(size_t(nf)))
        return -1;
    for (int32_t f = 0; f < nf; ++f)
    {
        face_map[f] = f;
        if (mesh->face_edges)
        {
            int32_t corners[3] = {mesh->faces[f][0], mesh->faces[f][1], mesh->faces[f][2]};
            turns[size_t(f)] = uint8_t(rotate_canonical(corners, 3));
        }
    }
    if (tri_mesh_sort_faces(mesh, face_map) != 0)
        return -1;
    return !mesh->face_edges || move_rows(mesh, face_map, turns.data()) ? 0 : -1;
}
