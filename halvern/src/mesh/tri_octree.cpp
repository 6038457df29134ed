/*
 * Files the triangles of a large mesh into a uniform grid over its bounding box, keeping face
 * lists for the finest grid and only the occupied cells for the coarser ones.
 * tri_mesh_octree_create picks the depth and widens the box, then has file_faces turn the mesh
 * into sorted (cell, face) pairs, once per level. fill_cells and fill_level read those pairs as
 * runs of equal codes. Tree and levels are attached to the mesh only when all of them are
 * complete. The lists hold face indices, so they go stale when faces are renumbered or moved;
 * tri_mesh_prepare_search rebuilds them after such a change.
 */
#include "mesh/tri_octree.h"

#include "curves/tri_mesh_bbox.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/open_table.h"
#include "mesh/tri_mesh.h"
#include "mesh/wire_mesh.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/sort.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace
{
// More (cell, face) pairs than this mean faces of wildly different sizes.
constexpr uint64_t max_pairs = 1000000000;

// The mesh record releases octrees through this hook, installed as soon as
// this file is part of the program.
const bool free_installed = (set_tri_octree_free_fn(tri_mesh_octree_free), true);

// Hashes a slot key, which is the cell code plus 1. Zero marks an empty slot, so a result that
// wraps round to 0 is given as 1.
uint32_t cell_hash(int32_t key)
{
    const uint32_t h = 1u + uint32_t(key) * 2654435761u;
    return h != 0 ? h : 1u;
}

// Grid index of a coordinate, held within 0 to cells - 1. With lo 0, hi 10 and 8 cells, 2.6 gives
// 2, while 10 gives t = 8 and is brought back to 7.
int32_t axis_index(double c, double lo, double hi, int32_t cells)
{
    const double t = (c - lo) / (hi - lo) * cells;
    // The negated test also catches NaN, which 0 / 0 yields where the box has no extent: a flat
    // mesh lands in layer 0 of that axis.
    if (!(t >= 0))
        return 0;
    return t >= cells ? cells - 1 : int32_t(t);
}

bool face_usable(const tri_mesh* mesh, const int32_t* t)
{
    for (int k = 0; k < 3; ++k)
        if (t[k] < 0 || t[k] >= mesh->numv)
            return false;
    return true;
}

enum class filing : int
{
    ok,
    too_many,
    no_memory,
};

// The (cell code, face) pairs of every face at level L, as records with the
// code in the low half, sorted by code and then face.
filing file_faces(const tri_mesh* mesh, const double box[6], int32_t level, lib_array<uint64_t>& pairs)
{
    const int32_t cells = 1 << level;
    pairs.clear();
    // Six cells per face is only a first estimate; the loop enlarges it when needed.
    uint64_t room = std::min<uint64_t>(6 * uint64_t(mesh->numf), max_pairs);
    if (!pairs.reserve(size_t(room)))
        return filing::no_memory;
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        const int32_t* t = mesh->faces[f];
        if (!face_usable(mesh, t))
            continue;
        // The ranges cover the face's bounding box, not the triangle itself, so a cell may list a
        // face that only passes near it. Ranges 2 to 3, 3 to 3 and 0 to 1 give k = 2 x 1 x 2 = 4
        // cells.
        int32_t first[3], last[3];
        uint64_t k = 1;
        for (int a = 0; a < 3; ++a)
        {
            const double* p = mesh->verts[t[0]];
            const double* q = mesh->verts[t[1]];
            const double* r = mesh->verts[t[2]];
            const double lo = fmin_va(3, p[a], q[a], r[a]);
            const double hi = fmax3(p[a], q[a], r[a]);
            first[a] = axis_index(lo, box[2 * a], box[2 * a + 1], cells);
            last[a] = std::max(first[a], axis_index(hi, box[2 * a], box[2 * a + 1], cells));
            k *= uint64_t(last[a] - first[a] + 1);
        }
        const uint64_t count = pairs.size();
        // k is known before any pair of this face is written, so one oversized face is refused
        // without filling memory first.
        if (count + k > max_pairs)
            return filing::too_many;
        if (count + k >= room)
        {
            // Adding half the old room keeps reallocations rare: 11990 pairs, 27 more and a room
            // of 12000 give 18017.
            room = std::min(count + k + room / 2, max_pairs);
            if (!pairs.reserve(size_t(room)))
                return filing::no_memory;
        }
        for (int32_t z = first[2]; z <= last[2]; ++z)
            for (int32_t y = first[1]; y <= last[1]; ++y)
                for (int32_t x = first[0]; x <= last[0]; ++x)
                {
                    // At level 3, cell (2, 3, 1) has code 2 + 24 + 64 = 90. Level 10, the deepest,
                    // needs 30 bits, so code and code + 1 both fit an int32_t.
                    const uint32_t code = uint32_t(x) + (uint32_t(y) << level) + (uint32_t(z) << (2 * level));
                    pairs.push_back(uint64_t(code) | (uint64_t(uint32_t(f)) << 32)); // within the room
                }
    }
    // max_pairs lies below 2^31, so the count survives the cast to int32_t.
    if (pairs.size() >= 2 && radix_sort_records(pairs.data(), int32_t(pairs.size())) != 0)
        return filing::no_memory;
    return filing::ok;
}

int32_t code_of(uint64_t pair)
{
    return int32_t(uint32_t(pair));
}
int32_t face_of(uint64_t pair)
{
    return int32_t(pair >> 32);
}

uint8_t* occupancy_bits(int32_t level)
{
    // One bit per cell, 8^level in all: 64 bytes at level 3, 128 MiB at level 10.
    const uint64_t bits = uint64_t(1) << (3 * level);
    return static_cast<uint8_t*>(lib_calloc(size_t((bits + 7) / 8), 1));
}

void set_bit(uint8_t* bits, int32_t code)
{
    // Code 13 sets bit 5 of byte 1.
    bits[code / 8] = uint8_t(bits[code / 8] | (1u << (code % 8)));
}

// Called on half-built trees too; the zeroed allocation leaves fields not yet set at null.
void octree_release(tri_octree* tree)
{
    if (!tree)
        return;
    shvecv_free(tree->cell_faces);
    lib_free(tree->cells);
    lib_free(tree->occupied);
    lib_free(tree);
}

void levels_release(tri_octree_level* levels)
{
    const uint64_t n = hvec_size(levels);
    for (uint64_t i = 0; i < n; ++i)
    {
        shvec_free(levels[i].codes);
        lib_free(levels[i].occupied);
    }
    hvec_free(levels);
}

// The finest level from its sorted pairs.
bool fill_cells(tri_octree* tree, const lib_array<uint64_t>& pairs)
{
    // The pairs are sorted by code, so each change of code starts a new cell. Counting first gives
    // the exact size for the table and the lists.
    int32_t cells = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (i == 0 || code_of(pairs[i]) != code_of(pairs[i - 1]))
            ++cells;
    tree->cell_count = cells;
    tree->table_size = open_table_size(uint32_t(2 * cells));
    tree->cells = static_cast<tri_octree_cell_slot*>(
        lib_calloc(size_t(tree->table_size) + 1, sizeof(tri_octree_cell_slot)));
    tree->occupied = occupancy_bits(tree->depth);
    tree->cell_faces = static_cast<int32_t**>(shvec_new(uint64_t(cells), sizeof(int32_t*)));
    if (!tree->cells || !tree->occupied || !tree->cell_faces)
        return false;
    // An early return below leaves the remaining entries null, not indeterminate, when the caller
    // releases the tree.
    std::fill(tree->cell_faces, tree->cell_faces + cells, nullptr);
    int32_t position = 0;
    // position advances once per run of equal codes, so cell_faces is ordered by ascending cell
    // code.
    for (size_t i = 0; i < pairs.size(); ++position)
    {
        const int32_t code = code_of(pairs[i]);
        size_t end = i;
        while (end < pairs.size() && code_of(pairs[end]) == code)
            ++end;
        auto faces = static_cast<int32_t*>(shvec_new(uint64_t(end - i), sizeof(int32_t)));
        if (!faces)
            return false;
        int32_t n = 0;
        for (size_t j = i; j < end; ++j)
            if (n == 0 || faces[n - 1] != face_of(pairs[j]))
                faces[n++] = face_of(pairs[j]);
        shvec_set_size(faces, uint64_t(n));
        tree->cell_faces[position] = faces;
        set_bit(tree->occupied, code);
        const uint32_t h = cell_hash(code + 1);
        // Each code forms a single run, so its key is not in the table yet and the probe yields
        // the slot to fill.
        const open_table_probe p = open_table_find(
            tree->table_size, h, [&](uint32_t s) { return tree->cells[s].hash; },
            [&](uint32_t s) { return tree->cells[s].key == code + 1; });
        tree->cells[p.slot] = {code + 1, position, h}; // 2C slots for C cells: never full
        ++tree->table_count;
        i = end;
    }
    return true;
}

bool fill_level(tri_octree_level* level, int32_t l, const lib_array<uint64_t>& pairs)
{
    int32_t n = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (i == 0 || code_of(pairs[i]) != code_of(pairs[i - 1]))
            ++n;
    level->codes = static_cast<int32_t*>(shvec_new(uint64_t(n), sizeof(int32_t)));
    level->occupied = occupancy_bits(l);
    if (!level->codes || !level->occupied)
        return false;
    n = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (i == 0 || code_of(pairs[i]) != code_of(pairs[i - 1]))
        {
            level->codes[n++] = code_of(pairs[i]);
            set_bit(level->occupied, code_of(pairs[i]));
        }
    return true;
}
} // namespace

// std::fmin returns the other operand when one is NaN, so the result is NaN only if every value
// is. Arguments must be passed as doubles: an int literal such as 0 would be read with the wrong
// type.
double fmin_va(int n, ...)
{
    va_list args;
    va_start(args, n);
    double m = va_arg(args, double);
    for (int i = 1; i < n; ++i)
        m = std::fmin(m, va_arg(args, double));
    va_end(args);
    return m;
}

// 768 faces give sqrt(64) = 8 cells and depth 3; 12000 give about 31.6 cells and depth 5. The cap
// of 10 keeps cell codes within 30 bits.
int32_t tri_octree_depth(int32_t numf)
{
    const double cells = std::max(std::sqrt(double(numf) / 12.0), 8.0);
    return std::min(int32_t(std::ceil(std::log2(cells))), 10);
}

void tri_mesh_octree_free(tri_mesh* mesh)
{
    octree_release(mesh->octree);
    levels_release(mesh->octree_levels);
    mesh->octree = nullptr;
    mesh->octree_levels = nullptr;
}

// Must hash and compare code + 1 exactly as fill_cells stored it. The code is one of the finest
// level; coarser levels have no table.
int32_t tri_octree_find_cell(const tri_octree* tree, int32_t code)
{
    const open_table_probe p = open_table_find(
        tree->table_size, cell_hash(code + 1), [&](uint32_t s) { return tree->cells[s].hash; },
        [&](uint32_t s) { return tree->cells[s].key == code + 1; });
    return p.found ? tree->cells[p.slot].position : -1;
}

int32_t tri_mesh_octree_create(tri_mesh* mesh)
{
    (void)free_installed;
    if (!mesh || mesh->kind > 3 || mesh->numv < 1000 || mesh->numv > 1000000000)
        return 0;
    // Checked before the old octree is released, so a mesh that fails here keeps the one it had.
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_octree_create"))
        return -1;
    tri_mesh_octree_free(mesh);
    auto tree = static_cast<tri_octree*>(lib_calloc(1, sizeof(tri_octree)));
    if (!tree)
        return -1;
    tree->depth = tri_octree_depth(mesh->numf);
    if (tri_mesh_bbox(tree->box, mesh, 1, 0, 0) != 0)
        std::fill(tree->box, tree->box + 6, 0.0);
    // Widens each axis by 1% about its middle so that extreme vertices fall inside the box: 0 to
    // 10 becomes -0.05 to 10.05. An axis without extent stays that way, which axis_index handles.
    for (int a = 0; a < 3; ++a)
    {
        const double mid = 0.5 * (tree->box[2 * a] + tree->box[2 * a + 1]);
        const double half = 0.5 * (tree->box[2 * a + 1] - tree->box[2 * a]) * 1.01;
        tree->box[2 * a] = mid - half;
        tree->box[2 * a + 1] = mid + half;
    }
    lib_array<uint64_t> pairs;
    const filing filed = file_faces(mesh, tree->box, tree->depth, pairs);
    if (filed == filing::too_many)
        print_warning("tri_mesh_octree_create(): triangle sizes vary too widely or depth is too high\n");
    if (filed != filing::ok || !fill_cells(tree, pairs))
    {
        octree_release(tree);
        return -1;
    }
    if (log_level != 0)
    {
        uint64_t listed = 0;
        for (int32_t c = 0; c < tree->cell_count; ++c)
            listed += shvec_size(tree->cell_faces[c]);
        print_info("avg faces per cell = %g\n", double(listed) / double(std::max(tree->cell_count, 1)));
    }
    auto levels =
        static_cast<tri_octree_level*>(hvec_new(uint64_t(tree->depth - 1), sizeof(tri_octree_level)));
    if (!levels)
    {
        octree_release(tree);
        return -1;
    }
    // Entries start out null so that levels_release can run when a later level fails.
    std::fill(levels, levels + tree->depth - 1, tri_octree_level{nullptr, nullptr});
    // The faces are filed afresh for each level in the same box, reusing the pairs buffer; the
    // finest level's pairs are no longer needed by then.
    for (int32_t l = 1; l < tree->depth; ++l)
        if (file_faces(mesh, tree->box, l, pairs) != filing::ok || !fill_level(&levels[l - 1], l, pairs))
        {
            octree_release(tree);
            levels_release(levels);
            return -1;
        }
    mesh->octree = tree;
    mesh->octree_levels = levels;
    return 0;
}

int32_t tri_mesh_prepare_search(tri_mesh* mesh, int32_t a, int32_t b)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_prepare_search"))
        return -1;
    if (tri_mesh_is_wire(mesh))
        return 0;
    const int32_t r = tri_mesh_rebuild_derived(mesh, a, b, 1, 0.0);
    // An octree is only renewed here, never introduced. The rebuild above may change the faces, so
    // it has to come first.
    if (mesh->octree)
        tri_mesh_octree_create(mesh);
    return r;
}
