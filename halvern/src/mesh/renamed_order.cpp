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
    const uint32_t first_renamed = uint32_t(std::max(old_numv, 0));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* v = lists[i];
        // Every corner is in range, so one is renamed exactly where the
        // largest is.
        const uint32_t hi = largest_corner<N>(v);
        if (hi >= uint32_t(numv))
            return placed::declined;
        if (hi >= first_renamed)
        {
            record r{};
            std::copy(v, v + N, r.begin());
            const int turn = rotate_canonical(r.data(), N);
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

// Scratch for the placing, taken before anything changes.
struct scratch
{
    lib_array<std::array<int32_t, 3>> faces;
    lib_array<uint8_t> flags;
    lib_array<std::array<int32_t, 4>> quads;
    lib_array<std::array<int32_t, 2>> quad_tris;
    // The face_edges rows in their new places, when the mesh has rows.
    int32_t (*rows)[3] = nullptr;

    scratch() = default;
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() { lib_free(rows); }

    bool take(const tri_mesh* m)
    {
        const size_t nq = hvec_size(m->quads);
        return faces.assign(reinterpret_cast<const std::array<int32_t, 3>*>(m->faces), size_t(m->numf)) &&
               flags.assign(m->face_flags, size_t(m->numf)) &&
               quads.assign(reinterpret_cast<const std::array<int32_t, 4>*>(m->quads), nq) &&
               (!m->quad_tris ||
                quad_tris.assign(reinterpret_cast<const std::array<int32_t, 2>*>(m->quad_tris), nq)) &&
               (!m->face_edges ||
                (rows = static_cast<int32_t(*)[3]>(lib_malloc(size_t(std::max(m->numf, 1)) * sizeof(int32_t[3])))));
    }
};

// The faces and quads merged into canonical order, with the faces' flags,
// rows and map; quad_tris move with their quads, renumbered through the
// map (lower first, a face not in the mesh -1).
void place(tri_mesh* m, const lib_array<record>& faces, const lib_array<int32_t>& faces_at,
           const lib_array<record>& quads, const lib_array<int32_t>& quads_at, scratch& old, int32_t* face_map)
{
    const int32_t nf = m->numf;
    int32_t g = 0;
    merge<3>(
        reinterpret_cast<const int32_t(*)[3]>(old.faces.data()), nf, faces_at, faces,
        [&](int32_t first, int32_t count)
        {
            std::memcpy(m->faces[g], old.faces[size_t(first)].data(), size_t(count) * sizeof(int32_t[3]));
            std::memcpy(m->face_flags + g, old.flags.data() + first, size_t(count));
            if (old.rows)
                std::memcpy(old.rows[g], m->face_edges[first], size_t(count) * sizeof(int32_t[3]));
            for (int32_t k = 0; k < count; ++k)
                face_map[first + k] = g + k;
            g += count;
        },
        [&](const int32_t* v, int32_t f, int turn)
        {
            std::memcpy(m->faces[g], v, 3 * sizeof(int32_t));
            m->face_flags[g] = old.flags[size_t(f)];
            if (old.rows)
            {
                const int32_t* row = m->face_edges[f];
                old.rows[g][0] = row[turn];
                old.rows[g][1] = row[turn == 2 ? 0 : turn + 1];
                old.rows[g][2] = row[turn == 0 ? 2 : turn - 1];
            }
            face_map[f] = g++;
        });
    if (old.rows)
    {
        lib_free(m->face_edges);
        m->face_edges = old.rows;
        old.rows = nullptr;
    }
    const auto through = [&](int32_t f) { return f >= 0 && f < nf ? face_map[f] : -1; };
    int32_t q = 0;
    const auto tris = [&](int32_t from)
    {
        if (!m->quad_tris)
            return;
        const int32_t a = through(old.quad_tris[size_t(from)][0]);
        const int32_t b = through(old.quad_tris[size_t(from)][1]);
        m->quad_tris[q][0] = a >= 0 && b >= 0 ? std::min(a, b) : -1;
        m->quad_tris[q][1] = a >= 0 && b >= 0 ? std::max(a, b) : -1;
    };
    merge<4>(
        reinterpret_cast<const int32_t(*)[4]>(old.quads.data()), int32_t(old.quads.size()), quads_at, quads,
        [&](int32_t first, int32_t count)
        {
            std::memcpy(m->quads[q], old.quads[size_t(first)].data(), size_t(count) * sizeof(int32_t[4]));
            for (int32_t k = 0; k < count; ++k, ++q)
                tris(first + k);
        },
        [&](const int32_t* v, int32_t from, int)
        {
            std::memcpy(m->quads[q], v, 4 * sizeof(int32_t));
            tris(from);
            ++q;
        });
}

placed sort_renamed_faces(tri_mesh* m, int32_t old_numv, int32_t* face_map)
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
    scratch old;
    if (!old.take(m))
        return placed::failed;
    place(m, faces, faces_at, quads, quads_at, old, face_map);
    return placed::done;
}
} // namespace

int tri_mesh_sort_renamed_faces(tri_mesh* mesh, int32_t old_numv, int32_t* face_map)
{
    switch (sort_renamed_faces(mesh, old_numv, face_map))
    {
    case placed::done:
        assert(tri_mesh_faces_canonical(mesh));
        return 0;
    case placed::failed:
        return -1;
    case placed::declined:
        break;
    }
    const int32_t nf = mesh->numf;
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
