/*
 * Puts the faces, quads and n-gons of a mesh into a canonical sorted order and derives the tables
 * that lead from a face to its quad or n-gon. Sorting turns each face so that its smallest vertex
 * comes first and yields a map from old to new face numbers, which the per-face data and the n-gon
 * tables then follow. Face lookup is a binary search, so it depends on that order. Dropping
 * degenerate faces uses the same kind of map, with -1 for a face that goes, and then rebuilds the
 * quad and n-gon lists from what is left.
 */
#include "mesh/face_order.h"

#include "curves/typed_data.h"
#include "mesh/face_runs.h"
#include "mesh/hvec_clone.h"
#include "mesh/mesh_check.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/compare.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/sort.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

namespace
{
// Has the layout of a row of N int32 values, so sort_records can view a caller's block as records
// and move whole rows by assignment.
template <int N> struct int_record
{
    int32_t v[N];
};

template <int N> bool record_less(const int_record<N>& a, const int_record<N>& b)
{
    for (int i = 0; i < N; ++i)
        if (a.v[i] != b.v[i])
            return a.v[i] < b.v[i];
    return false;
}

// Ranges this short are left to the final insertion pass.
constexpr int64_t insertion_cutover = 33;

// Large arrays whose first values span at most twice their count (faces
// and sides keyed by a vertex index) are sorted by a counting pass on the
// first value, then each short run by the rest; the order is the same
// total order as the quicksort's, so the result is the same.  False, with
// nothing changed, for other arrays or when scratch memory runs out.
template <int N> bool sort_records_by_first(int_record<N>* r, int64_t n)
{
    if (n < 4096)
        return false;
    // Held in 64 bits so that the difference of two extreme int32 values cannot overflow. With
    // 4096 records, first values 0 to 8191 pass the test below and 0 to 8192 do not.
    int64_t lowest = r[0].v[0], highest = r[0].v[0];
    for (int64_t i = 1; i < n; ++i)
    {
        lowest = std::min<int64_t>(lowest, r[i].v[0]);
        highest = std::max<int64_t>(highest, r[i].v[0]);
    }
    if (highest - lowest >= 2 * n)
        return false;
    lib_array<int64_t> start;
    lib_array<int_record<N>> sorted;
    if (!start.resize(size_t(highest - lowest) + 2, 0) || !sorted.resize(size_t(n)))
        return false;
    // Each count goes one slot above its value, so that the running sum makes start[k] the first
    // place of value lowest + k. First values 5, 3, 5 give start 0, 1, 1, 3: the 3 goes to place
    // 0, the fives to places 1 and 2.
    for (int64_t i = 0; i < n; ++i)
        ++start[size_t(r[i].v[0] - lowest) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    for (int64_t i = 0; i < n; ++i)
        sorted[size_t(start[size_t(r[i].v[0] - lowest)]++)] = r[i];
    // start[k] is now where the run of value k + 1 begins.
    for (size_t k = 0; k + 1 < start.size(); ++k)
    {
        int_record<N>* run = sorted.data() + (k == 0 ? 0 : start[k - 1]);
        const int64_t len = start[k] - (k == 0 ? 0 : start[k - 1]);
        if (len < insertion_cutover)
            for (int64_t i = 1; i < len; ++i)
                for (int64_t j = i; j > 0 && record_less(run[j], run[j - 1]); --j)
                    std::swap(run[j - 1], run[j]);
        else
            std::sort(run, run + len, record_less<N>);
    }
    std::copy(sorted.begin(), sorted.end(), r);
    return true;
}

// Quicksort with an explicit stack (the smaller side is partitioned next,
// so 64 levels hold any array) and a final insertion pass.
template <int N> void sort_records(void* data, uint32_t count)
{
    if (!data || count < 2)
        return;
    auto r = static_cast<int_record<N>*>(data);
    const int64_t n = count;
    if (sort_records_by_first(r, n))
        return;
    if (n >= insertion_cutover)
    {
        std::pair<int64_t, int64_t> stack[64];
        int top = 0;
        int64_t lo = 0, hi = n - 1;
        for (;;)
        {
            const int64_t mid = lo + (hi - lo) / 2;
            if (record_less(r[mid], r[lo]))
                std::swap(r[mid], r[lo]);
            if (record_less(r[hi], r[lo]))
                std::swap(r[hi], r[lo]);
            if (record_less(r[hi], r[mid]))
                std::swap(r[hi], r[mid]);
            // A copy, because the swaps below may move r[mid]. The three exchanges above leave
            // r[lo] <= pivot <= r[hi], which stops both inner scans without a bounds test. Both
            // scans also stop at records equal to the pivot, so long runs of equal records still
            // split near the middle.
            const int_record<N> pivot = r[mid];
            int64_t i = lo, j = hi;
            while (i <= j)
            {
                while (record_less(r[i], pivot))
                    ++i;
                while (record_less(pivot, r[j]))
                    --j;
                if (i <= j)
                    std::swap(r[i++], r[j--]);
            }
            std::pair<int64_t, int64_t> left{lo, j}, right{i, hi};
            if (left.second - left.first > right.second - right.first)
                std::swap(left, right);
            // left is now the smaller side.
            const bool small_big = right.second - right.first + 1 > insertion_cutover;
            const bool small_small = left.second - left.first + 1 > insertion_cutover;
            // Only the larger side is ever stacked, while work goes on with a side of at most half
            // the range; this is what bounds the stack depth. A side of 33 records or fewer is
            // simply dropped here.
            if (small_big && small_small)
            {
                stack[top++] = right;
                lo = left.first;
                hi = left.second;
            }
            else if (small_big)
            {
                lo = right.first;
                hi = right.second;
            }
            else if (top > 0)
            {
                // The first read lowers top and the second uses the lowered value, so the two
                // lines must stay in this order.
                lo = stack[--top].first;
                hi = stack[top].second;
            }
            else
                break;
        }
    }
    // Ranges left unsorted hold at most 33 records and are already in order among themselves, so
    // no record moves more than 32 places. For fewer than 33 records this pass is the whole sort.
    for (int64_t i = 1; i < n; ++i)
    {
        const int_record<N> x = r[i];
        int64_t j = i - 1;
        for (; j >= 0 && record_less(x, r[j]); --j)
            r[j + 1] = r[j];
        r[j + 1] = x;
    }
}

int three_way_unsigned(uint32_t a, uint32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compare_signed(const int32_t* a, const int32_t* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Turns key in place to start with its smallest vertex, as the sorted faces do: (5,2,9) is
// searched as (2,9,5). Rotation keeps the orientation, so a face listed the other way round does
// not match. The faces must be in sorted order.
int32_t find_rotated(const tri_mesh* mesh, int32_t key[3])
{
    rotate_canonical(key, 3);
    return bsearch_index(key, mesh->faces, mesh->numf, sizeof(int32_t[3]), compare_faces);
}

bool has_ngons(const tri_mesh* mesh)
{
    return mesh->ngons && shvec_size(mesh->ngons) > 0;
}

// The n-gon's triangle count as its vertex count implies.
int64_t ngon_tri_count(const tri_mesh* mesh, uint64_t g)
{
    // Six vertices give 4 triangles. The size becomes signed before the subtraction, so that an
    // n-gon of fewer than two vertices gives 0 instead of a huge unsigned count.
    return std::max<int64_t>(int64_t(shvec_size(mesh->ngons[g])) - 2, 0);
}

// A quad kept by the compaction, with its two triangles.
struct quad_record
{
    int32_t corners[4];
    int32_t tris[2];
};

// The face-to-quad table where every face lies in exactly one quad, as the
// counting pass would leave it: face t's record at t, written straight.
// False (records unspecified) where a triangle is missing, out of range or
// in two quads, or when memory runs out.  As many triangles as faces, none
// twice, write every record: a bit per face marks the written ones instead
// of a clearing of the whole table first.
bool records_in_place(const tri_mesh* mesh, int32_t (*records)[2])
{
    // A true result means a full table only if twice the quad count equals numf, which the caller
    // tests first.
    const uint64_t nq = hvec_size(mesh->quads);
    lib_array<uint64_t> written;
    if (!written.resize((size_t(mesh->numf) + 63) / 64, 0))
        return false;
    uint64_t* const bits = written.data();
    const int32_t(*const quad_tris)[2] = mesh->quad_tris;
    const uint32_t nf = uint32_t(mesh->numf);
    for (uint64_t q = 0; q < nq; ++q)
        for (const int32_t f : quad_tris[q])
        {
            // Face 70 is bit 6 of word 1. As unsigned, -1 exceeds every face count, and the range
            // test has to stand before the read of bits, which it guards.
            const uint64_t bit = uint64_t(1) << (uint32_t(f) & 63);
            if (uint32_t(f) >= nf || (bits[uint32_t(f) >> 6] & bit))
                return false;
            bits[uint32_t(f) >> 6] |= bit;
            records[f][0] = f;
            records[f][1] = int32_t(q);
        }
    return true;
}
} // namespace

// Sends every face number in the n-gon tables through map; a number outside the old range becomes
// -1. The rows of ngon_faces stay where they are, so they may be out of order afterwards and the
// callers here sort them again.
void tri_mesh_renumber_ngon_faces(tri_mesh* mesh, const int32_t* map, int32_t old_count)
{
    const auto through = [&](int32_t f) { return f >= 0 && f < old_count ? map[f] : -1; };
    for (uint64_t i = 0; i < shvec_size(mesh->ngon_faces); ++i)
        mesh->ngon_faces[i][0] = through(mesh->ngon_faces[i][0]);
    for (uint64_t g = 0; mesh->ngon_tris && g < shvec_size(mesh->ngons); ++g)
        for (int64_t k = 0; mesh->ngon_tris[g] && k < ngon_tri_count(mesh, g); ++k)
            mesh->ngon_tris[g][k] = through(mesh->ngon_tris[g][k]);
}

int tri_mesh_apply_face_map(tri_mesh* mesh, const int32_t* map, int32_t new_count)
{
    const int32_t nf = mesh->numf;
    // Comes first because it can fail for lack of memory, and up to here the mesh is unchanged.
    if (sfcdata_move_faces(mesh, nf, new_count, map, nullptr) != 0)
        return -1;
    // The faces are moved in place in ascending order, so map must be a compaction that keeps the
    // order: 0 to -1, 1 to 0, 2 to 1 works, whereas sending a face upwards would overwrite one not
    // yet read.
    for (int32_t f = 0; f < nf; ++f)
        if (map[f] >= 0 && map[f] != f)
        {
            std::memmove(mesh->faces[map[f]], mesh->faces[f], 3 * sizeof(int32_t));
            mesh->face_flags[map[f]] = mesh->face_flags[f];
        }
    if (has_ngons(mesh))
    {
        tri_mesh_renumber_ngon_faces(mesh, map, nf);
        tri_mesh_sort_ngons(mesh);
        if (shvec_size(mesh->ngon_faces) >= 2)
            sort_int_pairs(mesh->ngon_faces, uint32_t(shvec_size(mesh->ngon_faces)));
    }
    mesh->numf = new_count;
    return 0;
}

void sort_int_pairs(void* records, uint32_t n)
{
    sort_records<2>(records, n);
}

void sort_int_triples(void* records, uint32_t n)
{
    sort_records<3>(records, n);
}

void sort_int_quads(void* records, uint32_t n)
{
    sort_records<4>(records, n);
}

int compare_int_triples(const void* a, const void* b)
{
    return compare_signed(static_cast<const int32_t*>(a), static_cast<const int32_t*>(b), 3);
}

int compare_int_quads(const void* a, const void* b)
{
    return compare_signed(static_cast<const int32_t*>(a), static_cast<const int32_t*>(b), 4);
}

// Compares as unsigned while the sort compares as signed; the two orders agree as long as no
// vertex index is negative, and the binary search depends on that agreement.
int compare_faces(const void* a, const void* b)
{
    auto x = static_cast<const uint32_t*>(a);
    auto y = static_cast<const uint32_t*>(b);
    for (int i = 0; i < 3; ++i)
        if (int c = three_way_unsigned(x[i], y[i]))
            return c;
    return 0;
}

// The elements are pointers to vertex lists, compared vertex by vertex; of two lists where one
// begins the other, the shorter comes first, so (1,4,6) precedes (1,4,6,8).
int compare_ngons(const void* a, const void* b)
{
    // The elements may sit unaligned in a sort's scratch buffer.
    const uint32_t* x;
    const uint32_t* y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    const uint64_t nx = shvec_size(x), ny = shvec_size(y);
    for (uint64_t i = 0; i < std::min(nx, ny); ++i)
        if (int c = three_way_unsigned(x[i], y[i]))
            return c;
    return nx < ny ? -1 : (nx > ny ? 1 : 0);
}

// Keeps the first of each run of equal elements of a, together with its partner in b, and returns
// how many remain. Only neighbours are compared, so equal elements must already be adjacent. With
// a = 3, 3, 5 and b = 10, 11, 12 the result is 2, with 3, 5 and 10, 12 at the front.
int unique_parallel_arrays_cb(void* a, void* b, int32_t n, int32_t size_a, int32_t size_b,
                              int (*compare)(const void*, const void*))
{
    if (n < 1)
        return 0;
    auto pa = static_cast<char*>(a);
    auto pb = static_cast<char*>(b);
    int32_t kept = 1;
    for (int32_t i = 1; i < n; ++i)
    {
        if (!compare(pa + size_t(i) * size_a, pa + size_t(kept - 1) * size_a))
            continue;
        if (kept != i)
        {
            std::memmove(pa + size_t(kept) * size_a, pa + size_t(i) * size_a, size_t(size_a));
            std::memmove(pb + size_t(kept) * size_b, pb + size_t(i) * size_b, size_t(size_b));
        }
        ++kept;
    }
    return kept;
}

// Returns the old position of the corner that is now first, so new corner k was old corner (k +
// result) % n: (7,2,5) becomes (2,5,7) with result 1. Among equal smallest values the first wins.
// The cyclic order, and with it the orientation, is kept.
int rotate_canonical(int32_t* v, int n)
{
    int first = 0;
    for (int i = 1; i < n; ++i)
        if (uint32_t(v[i]) < uint32_t(v[first]))
            first = i;
    std::rotate(v, v + first, v + n);
    return first;
}

int32_t tri_mesh_find_face(const tri_mesh* mesh, int32_t a, int32_t b, int32_t c)
{
    int32_t key[3] = {a, b, c};
    return find_rotated(mesh, key);
}

void quad_find_tris(const tri_mesh* mesh, const int32_t q[4], int32_t tris[2], int32_t diagonal[2])
{
    quad_find_tris_by(q, tris, diagonal,
                      [mesh](int32_t a, int32_t b, int32_t c) { return tri_mesh_find_face(mesh, a, b, c); });
}

// Rebuilds the per-face entries and the three texture coordinates per face for a new numbering.
// new_index and rotation are indexed by old face; a target outside the new range drops the face,
// and of several faces with the same target the first wins. The new arrays replace the old ones
// only at the end, so -1 leaves the old data in place.
int sfcdata_move_faces(tri_mesh* mesh, int32_t old_count, int32_t new_count, const int32_t* new_index,
                       const uint8_t* rotation)
{
    sfcdata* s = mesh->sfcdata;
    if (!sfc_is_per_face(s))
        return 0;
    auto old_entries = static_cast<void**>(s->payload);
    auto old_uv = s->vertex_uv;
    const uint64_t n_entries = hvec_size(old_entries);
    const uint64_t n_uv = hvec_size(old_uv);
    auto entries = static_cast<void**>(hvec_new(uint64_t(std::max(new_count, 0)), sizeof(void*)));
    double(*uv)[2] =
        old_uv ? static_cast<double(*)[2]>(hvec_new(3 * uint64_t(std::max(new_count, 0)), 2 * sizeof(double)))
               : nullptr;
    if (!entries || (old_uv && !uv))
    {
        hvec_free(entries);
        hvec_free(uv);
        return -1;
    }
    std::fill(entries, entries + new_count, nullptr);
    if (uv)
        std::memset(uv, 0, 3 * size_t(new_count) * 2 * sizeof(double));
    lib_array<uint8_t> filled;
    lib_array<void*> kept;
    lib_array<void*> dropped;
    // Each old entry is pushed at most once to either list, so with this reserve no later push can
    // run out of memory.
    if (!filled.resize(size_t(std::max(new_count, 0)), 0) || !kept.reserve(n_entries) ||
        !dropped.reserve(n_entries))
    {
        hvec_free(entries);
        hvec_free(uv);
        return -1;
    }
    for (int32_t f = 0; f < old_count; ++f)
    {
        const int32_t g = new_index[f];
        if (g < 0 || g >= new_count || filled[size_t(g)])
            continue;
        filled[size_t(g)] = 1;
        if (uint64_t(f) < n_entries)
        {
            entries[g] = old_entries[f];
            kept.push_back(old_entries[f]);
        }
        const int r = rotation ? rotation[f] : 0;
        for (int k = 0; uv && k < 3; ++k)
        {
            // Follows the turn made by rotate_canonical: with rotation 1, new corner 0 takes the
            // coordinates of old corner 1. Corners beyond the old array keep their zeros.
            const uint64_t c = 3 * uint64_t(f) + uint64_t((k + r) % 3);
            if (c < n_uv)
                std::memcpy(uv[3 * g + k], old_uv[c], 2 * sizeof(double));
        }
    }
    // Release the entries no new face holds; an entry may be named by
    // several faces, so each address goes once.
    std::sort(kept.begin(), kept.end());
    for (uint64_t f = 0; f < n_entries; ++f)
        if (old_entries[f] && !std::binary_search(kept.begin(), kept.end(), old_entries[f]))
            dropped.push_back(old_entries[f]);
    std::sort(dropped.begin(), dropped.end());
    dropped.truncate(size_t(std::unique(dropped.begin(), dropped.end()) - dropped.begin()));
    for (void* e : dropped)
        hvecv_free(e);
    hvec_free(old_entries);
    hvec_free(old_uv);
    s->payload = entries;
    s->vertex_uv = uv;
    return 0;
}

// Equal neighbouring faces are accepted, since sorting does not remove duplicates. For quads and
// n-gons only the smallest-vertex-first rule is tested, not their order in the list.
bool tri_mesh_faces_canonical(const tri_mesh* mesh)
{
    const auto starts_smallest = [](const int32_t* v, uint64_t n)
    { return std::all_of(v, v + n, [&](int32_t x) { return uint32_t(v[0]) <= uint32_t(x); }); };
    for (int32_t f = 0; f < mesh->numf; ++f)
        if (!starts_smallest(mesh->faces[f], 3) ||
            (f > 0 && compare_int_triples(mesh->faces[f - 1], mesh->faces[f]) > 0))
            return false;
    for (uint64_t q = 0; q < hvec_size(mesh->quads); ++q)
        if (!starts_smallest(mesh->quads[q], 4))
            return false;
    for (uint64_t g = 0; g < shvec_size(mesh->ngons); ++g)
        if (!starts_smallest(mesh->ngons[g], shvec_size(mesh->ngons[g])))
            return false;
    return true;
}

int tri_mesh_sort_faces(tri_mesh* mesh, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_sort_faces"))
        return -1;
    const int32_t nf = mesh->numf;
    lib_array<uint8_t> rotation;
    lib_array<int_record<4>> records;
    lib_array<int32_t> map;
    lib_array<uint8_t> flags;
    if (!rotation.resize(size_t(nf)) || !records.resize(size_t(nf)) || !map.resize(size_t(nf)) ||
        !flags.assign(mesh->face_flags, size_t(nf)))
        return -1;
    for (int32_t f = 0; f < nf; ++f)
    {
        rotation[size_t(f)] = uint8_t(rotate_canonical(mesh->faces[f], 3));
        // The old face number rides along as the fourth value. It also breaks ties, so identical
        // faces keep their relative order. Faces (7,2,5) and (0,3,1) become (2,5,7,0) and
        // (0,3,1,1); the second sorts first, and map is 1, 0.
        records[size_t(f)] = {{mesh->faces[f][0], mesh->faces[f][1], mesh->faces[f][2], f}};
    }
    for (int32_t f = 0; f < nf; ++f)
        map[size_t(f)] = f;
    if (nf >= 2)
    {
        sort_int_quads(records.data(), uint32_t(nf));
        for (int32_t g = 0; g < nf; ++g)
        {
            const int32_t old = records[size_t(g)].v[3];
            std::memcpy(mesh->faces[g], records[size_t(g)].v, 3 * sizeof(int32_t));
            // Read from the copy, since the mesh's own flags are being overwritten in the new
            // order.
            mesh->face_flags[g] = flags[size_t(old)];
            map[size_t(old)] = g;
        }
        if (face_map)
            std::memcpy(face_map, map.data(), size_t(nf) * sizeof(int32_t));
    }
    if (sfcdata_move_faces(mesh, nf, nf, map.data(), rotation.data()) != 0)
        return -1;
    const uint64_t nq = hvec_size(mesh->quads);
    for (uint64_t q = 0; q < nq; ++q)
        rotate_canonical(mesh->quads[q], 4);
    if (nq >= 2)
        sort_int_quads(mesh->quads, uint32_t(nq));
    if (has_ngons(mesh))
    {
        // Both columns of ngon_faces can change here, the face through map and the n-gon through
        // the sort, hence the pair sort that follows.
        tri_mesh_renumber_ngon_faces(mesh, map.data(), nf);
        tri_mesh_sort_ngons(mesh);
        if (shvec_size(mesh->ngon_faces) >= 2)
            sort_int_pairs(mesh->ngon_faces, uint32_t(shvec_size(mesh->ngon_faces)));
    }
    assert(tri_mesh_faces_canonical(mesh));
    return 0;
}

int tri_mesh_sort_faces_wrap(tri_mesh* mesh)
{
    return tri_mesh_sort_faces(mesh, nullptr);
}

// There is no return value: callers tell a failure from quad_tris being null while quads exist.
// The old table is released before the new one is requested, so a failure does not bring it back.
void tri_mesh_build_quad_tris(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_build_quad_tris"))
        return;
    lib_free(mesh->quad_tris);
    mesh->quad_tris = nullptr;
    const uint64_t nq = hvec_size(mesh->quads);
    if (nq == 0)
        return;
    mesh->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(nq * sizeof(int32_t[2])));
    if (!mesh->quad_tris)
        return;
    // Without memory for the runs each triangle is searched for alone.
    face_runs runs;
    const bool by_runs = runs.build(mesh);
    for (uint64_t q = 0; q < nq; ++q)
    {
        int32_t diagonal[2];
        if (by_runs)
            quad_find_tris_by(mesh->quads[q], mesh->quad_tris[q], diagonal, runs);
        else
            quad_find_tris(mesh, mesh->quads[q], mesh->quad_tris[q], diagonal);
    }
}

int tri_mesh_tri_to_quad(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_tri_to_quad"))
        return -1;
    return tri_mesh_tri_to_quad_sound(mesh);
}

// For callers whose mesh already passes the check, which is repeated here only in builds with
// assertions. An existing face_quads is taken as current and kept, so it has to be released
// whenever faces or quads are renumbered.
int tri_mesh_tri_to_quad_sound(tri_mesh* mesh)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_tri_to_quad_sound"));
    if (mesh->face_quads || hvec_size(mesh->quads) == 0)
        return 0;
    const uint64_t nq = hvec_size(mesh->quads);
    if (!mesh->quad_tris)
    {
        tri_mesh_build_quad_tris(mesh);
        if (!mesh->quad_tris)
            return -1;
    }
    auto records = static_cast<int32_t(*)[2]>(lib_malloc(2 * nq * sizeof(int32_t[2])));
    if (!records)
        return -1;
    // As many triangles as faces: mostly each face in one quad, the table
    // then written without counting.
    if (2 * nq == uint64_t(mesh->numf) && records_in_place(mesh, records))
    {
        mesh->face_quads = records;
        return 0;
    }
    // One counting pass by face (a missing triangle, -1, last): the quads
    // come in ascending order, so each face's records are ordered by quad.
    lib_array<int32_t> start;
    // One slot per face, one for missing triangles and one for the shift by one: with 3 faces, -1
    // falls into bucket 3 and is counted in start[4], the last of five.
    if (!start.resize(size_t(mesh->numf) + 2, 0))
    {
        lib_free(records);
        return -1;
    }
    const auto bucket = [&](int32_t f) { return f < 0 ? size_t(mesh->numf) : size_t(f); };
    for (uint64_t q = 0; q < nq; ++q)
        for (int k = 0; k < 2; ++k)
            ++start[bucket(mesh->quad_tris[q][k]) + 1];
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    // Every record is written here, so whatever a failed attempt at the direct table left behind
    // does not matter. Each placement advances its bucket's start to the next free record.
    for (uint64_t q = 0; q < nq; ++q)
        for (int k = 0; k < 2; ++k)
        {
            const int32_t f = mesh->quad_tris[q][k];
            int32_t* r = records[start[bucket(f)]++];
            r[0] = f;
            r[1] = int32_t(q);
        }
    mesh->face_quads = records;
    return 0;
}

// Does nothing if the table exists, so a rebuild needs ngon_faces released and set to null first.
// Running out of memory also returns 0 and leaves the table null.
int tri_mesh_build_ngon_faces(tri_mesh* mesh)
{
    if (!mesh || mesh->ngon_faces || !has_ngons(mesh) || !mesh->ngon_tris)
        return 0;
    const uint64_t ng = shvec_size(mesh->ngons);
    uint64_t total = 0;
    for (uint64_t g = 0; g < ng; ++g)
        if (shvec_size(mesh->ngons[g]) >= 3)
            total += uint64_t(ngon_tri_count(mesh, g));
    auto records = static_cast<int32_t(*)[2]>(shvec_new(total, 2 * sizeof(int32_t)));
    if (!records)
        return 0;
    uint64_t k = 0;
    for (uint64_t g = 0; g < ng; ++g)
        if (shvec_size(mesh->ngons[g]) >= 3 && mesh->ngon_tris[g])
            for (int64_t t = 0; t < ngon_tri_count(mesh, g); ++t)
            {
                records[k][0] = mesh->ngon_tris[g][t];
                records[k++][1] = int32_t(g);
            }
    // The space was sized as if every n-gon had its triangles; those without an array wrote
    // nothing, so the length is cut to the rows written.
    shvec_set_size(records, k);
    radix_sort_records(reinterpret_cast<uint64_t*>(records), int32_t(k));
    mesh->ngon_faces = records;
    return 0;
}

// Without ngon_tris the n-gons are left unsorted, because the two arrays have to move together.
// Rotating each list first makes n-gons that differ only in their starting vertex compare equal,
// so they count as repeats below.
void tri_mesh_sort_ngons(tri_mesh* mesh)
{
    const uint64_t ng = shvec_size(mesh->ngons);
    if (ng == 0 || !mesh->ngon_tris)
        return;
    for (uint64_t g = 0; g < ng; ++g)
        if (mesh->ngons[g])
            rotate_canonical(mesh->ngons[g], int(shvec_size(mesh->ngons[g])));
    lib_array<int32_t> order;
    lib_array<int32_t*> tris;
    lib_array<int32_t> new_index;
    if (!order.resize(ng) || !tris.resize(ng) || !new_index.resize(ng, -1))
        return;
    for (uint64_t g = 0; g < ng; ++g)
        order[g] = int32_t(g);
    if (sort_parallel_arrays(mesh->ngons, order.data(), int32_t(ng), sizeof(int32_t*), sizeof(int32_t),
                             compare_ngons) != 0)
        return;
    // Carry the triangle arrays along, then drop repeated n-gons.
    for (uint64_t g = 0; g < ng; ++g)
        tris[g] = mesh->ngon_tris[order[g]];
    uint64_t kept = 0;
    for (uint64_t g = 0; g < ng; ++g)
    {
        if (kept > 0 && compare_ngons(&mesh->ngons[kept - 1], &mesh->ngons[g]) == 0)
        {
            shvec_free(mesh->ngons[g]);
            lib_free(tris[g]);
            continue;
        }
        mesh->ngons[kept] = mesh->ngons[g];
        mesh->ngon_tris[kept] = tris[g];
        // Maps the old n-gon number to the new one and stays -1 for a dropped repeat. If the
        // sorted order is 1, 0, 2 and the last two are equal, new_index becomes 1, 0, -1.
        new_index[size_t(order[g])] = int32_t(kept);
        ++kept;
    }
    shvec_set_size(mesh->ngons, kept);
    if (auto faces = mesh->ngon_faces)
    {
        uint64_t k = 0;
        for (uint64_t i = 0; i < shvec_size(faces); ++i)
        {
            const int32_t g = faces[i][1];
            // Rows of a dropped n-gon go with it; they are not redirected to the equal one that
            // was kept.
            if (g < 0 || uint64_t(g) >= ng || new_index[size_t(g)] < 0)
                continue;
            faces[k][0] = faces[i][0];
            faces[k++][1] = new_index[size_t(g)];
        }
        shvec_set_size(faces, k);
    }
}

int tri_mesh_remove_degenerate_faces(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_remove_degenerate_faces"))
        return -1;
    const int32_t nf = mesh->numf;
    if (nf <= 0)
        return 0;
    const uint64_t nq = hvec_size(mesh->quads);
    if (nq > 0 && !mesh->quad_tris)
    {
        // The faces are sorted first because the triangles of a quad are looked up by binary
        // search. Face numbers can therefore change even when the function goes on to remove
        // nothing and returns 0.
        if (tri_mesh_sort_faces(mesh, nullptr) != 0)
            return -1;
        tri_mesh_build_quad_tris(mesh);
        if (!mesh->quad_tris)
            return -1;
    }
    lib_array<int32_t> map;
    lib_array<quad_record> quads;
    lib_array<int32_t> left;
    if (!map.resize(size_t(nf)) || !quads.reserve(nq))
        return -1;
    // Compares positions exactly, without a tolerance. The index tests come first and keep the
    // reads of verts in range.
    const auto same_point = [&](int32_t a, int32_t b)
    {
        return a >= 0 && b >= 0 && a < mesh->numv && b < mesh->numv &&
               mesh->verts[a][0] == mesh->verts[b][0] && mesh->verts[a][1] == mesh->verts[b][1] &&
               mesh->verts[a][2] == mesh->verts[b][2];
    };
    int32_t kept = 0;
    for (int32_t f = 0; f < nf; ++f)
    {
        const int32_t* t = mesh->faces[f];
        const bool degenerate = t[0] == t[1] || t[1] == t[2] || t[2] == t[0] || same_point(t[0], t[1]) ||
                                same_point(t[1], t[2]) || same_point(t[2], t[0]);
        // Numbers the kept faces upwards without gaps, so no face moves to a higher place and the
        // copy below can run in place. If only the second of four faces goes, map is 0, -1, 1, 2
        // and kept is 3.
        map[size_t(f)] = degenerate || mesh->face_flags[f] == FACE_DELETED ? -1 : kept++;
    }
    if (kept == nf)
        return 0;
    if (sfcdata_move_faces(mesh, nf, kept, map.data(), nullptr) != 0)
        return -1;
    for (int32_t f = 0; f < nf; ++f)
        if (map[size_t(f)] >= 0)
        {
            std::memmove(mesh->faces[map[size_t(f)]], mesh->faces[f], 3 * sizeof(int32_t));
            mesh->face_flags[map[size_t(f)]] = mesh->face_flags[f];
        }
    const auto through = [&](int32_t f) { return f >= 0 && f < nf ? map[size_t(f)] : -1; };

    // Quads stay when both triangles stay.
    for (uint64_t q = 0; q < nq; ++q)
    {
        const int32_t a = through(mesh->quad_tris[q][0]), b = through(mesh->quad_tris[q][1]);
        if (a >= 0 && b >= 0)
            quads.push_back(
                quad_record{{mesh->quads[q][0], mesh->quads[q][1], mesh->quads[q][2], mesh->quads[q][3]},
                            {std::min(a, b), std::max(a, b)}});
    }
    // Its face and quad numbers are both out of date now; tri_mesh_tri_to_quad builds it again on
    // demand.
    lib_free(mesh->face_quads);
    mesh->face_quads = nullptr;

    // N-gons keep their remaining triangles and lose repeated vertices; one
    // left with four vertices and two triangles becomes a quad.
    const uint64_t ng = shvec_size(mesh->ngons);
    uint64_t ngons_kept = 0;
    for (uint64_t g = 0; g < ng; ++g)
    {
        // The entry is taken out of its slot first, so that a failure below leaves no list held twice
        // or freed and still held: the slots before the kept ones' end hold the kept, those after g
        // the ones not reached, every other slot null.
        int32_t* verts = mesh->ngons[g];
        int32_t* tris = mesh->ngon_tris ? mesh->ngon_tris[g] : nullptr;
        mesh->ngons[g] = nullptr;
        if (mesh->ngon_tris)
            mesh->ngon_tris[g] = nullptr;
        const int64_t nv = int64_t(shvec_size(verts));
        const int64_t nt = nv >= 3 ? nv - 2 : 0;
        // Never more than nt entries: left's reserve keeps every push in place.
        // On a failure the entry goes back to its slot, to be released with the mesh.
        const auto fail = [&]
        {
            mesh->ngons[g] = verts;
            if (mesh->ngon_tris)
                mesh->ngon_tris[g] = tris;
            return -1;
        };
        left.clear();
        if (!left.reserve(size_t(nt)))
            return fail();
        for (int64_t k = 0; tris && k < nt; ++k)
            if (through(tris[k]) >= 0)
                left.push_back(through(tris[k]));
        // With fewer than two triangles left there is nothing to group: the n-gon goes, and a
        // remaining triangle stays as a plain face.
        if (nv < 3 || left.size() < 2)
        {
            shvec_free(verts);
            lib_free(tris);
            continue;
        }
        int64_t nu = 0;
        // Keeps the first occurrence of each vertex in place; nu never passes k, so no unread
        // vertex is overwritten. The list 1, 4, 4, 6, 7 becomes 1, 4, 6, 7, and with two triangles
        // left it turns into a quad.
        for (int64_t k = 0; k < nv; ++k)
            if (std::find(verts, verts + nu, verts[k]) == verts + nu)
                verts[nu++] = verts[k];
        shvec_set_size(verts, uint64_t(nu));
        if (nu == 4 && left.size() == 2)
        {
            if (!quads.push_back(quad_record{{verts[0], verts[1], verts[2], verts[3]},
                                             {std::min(left[0], left[1]), std::max(left[0], left[1])}}))
                return fail();
            shvec_free(verts);
            lib_free(tris);
            continue;
        }
        // The array keeps its size as the vertex count implies; unused
        // slots hold -1.
        std::fill(tris, tris + std::max<int64_t>(nu - 2, 0), -1);
        // Here tris cannot be null, since left took at least two entries from it. Five vertices
        // with two triangles left give the slots a, b, -1.
        std::copy(left.begin(),
                  left.begin() + std::min<int64_t>(int64_t(left.size()), std::max<int64_t>(nu - 2, 0)), tris);
        mesh->ngons[ngons_kept] = verts;
        mesh->ngon_tris[ngons_kept++] = tris;
    }
    if (mesh->ngons)
        shvec_set_size(mesh->ngons, ngons_kept);

    const uint64_t new_nq = quads.size();
    if (mesh->quads || new_nq > 0)
    {
        void* q = mesh->quads ? hvec_resize(mesh->quads, new_nq) : hvec_new(new_nq, sizeof(int32_t[4]));
        auto t = static_cast<int32_t(*)[2]>(
            lib_realloc(mesh->quad_tris, std::max<uint64_t>(new_nq, 1) * sizeof(int32_t[2])));
        // Each array that was obtained is stored before the failure test, because a resize may
        // have moved the block and made the old pointer invalid.
        if (q)
            mesh->quads = static_cast<int32_t(*)[4]>(q);
        if (t)
            mesh->quad_tris = t;
        if ((!q || !t) && new_nq > 0)
            return -1;
        for (uint64_t i = 0; i < new_nq; ++i)
        {
            std::copy(quads[i].corners, quads[i].corners + 4, mesh->quads[i]);
            std::copy(quads[i].tris, quads[i].tris + 2, mesh->quad_tris[i]);
        }
    }
    // The rows hold old face and n-gon numbers, and the build below returns at once unless the
    // pointer is null.
    shvec_free(mesh->ngon_faces);
    mesh->ngon_faces = nullptr;
    tri_mesh_build_ngon_faces(mesh);
    mesh->numf = kept;
    std::fill(mesh->face_flags, mesh->face_flags + kept, FACE_LIVE);
    return nf - kept;
}
