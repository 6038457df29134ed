#include "conversion/bigpatch_cover.h"

#include "conversion/bigpatch_corners.h"
#include "conversion/bigpatch_growth.h"
#include "conversion/bigpatch_lines.h"
#include "conversion/grown_grid_walk.h"
#include "conversion/growth_lookups.h"
#include "conversion/marked_indices.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_region.h"
#include "conversion/quad_set_grid.h"
#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/sorted_positions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

bool conversion_progress::cancelled(double fraction) const
{
    if (!callback)
        return false;
    return callback(base + int32_t(std::lround(fraction * range)), total) != 0;
}

bool quad_touches_excluded(const tri_mesh* mesh, int32_t q, const int32_t* quad_class)
{
    const int32_t* c = mesh->quads[q];
    return quad_class[c[0]] < 0 || quad_class[c[1]] < 0 || quad_class[c[2]] < 0 || quad_class[c[3]] < 0;
}

void mark_cells(uint8_t* marks, const int32_t* grid, int32_t n, uint8_t value)
{
    // The grid and its size as arguments: a byte store could change a
    // patch's fields as far as the compiler knows, and have them read again.
    // Four cells a round: the loop's own count and test would otherwise
    // cost as much as the cell's load and store.
#pragma GCC unroll 4
    for (int32_t i = 0; i < n; ++i)
        marks[grid[i]] = value;
}

bigpatch_list::~bigpatch_list()
{
    for (bigpatch& b : items_)
        lone_.release(b.grid);
}

bool bigpatch_list::add(int32_t* grid, int32_t rows, int32_t cols, int32_t closure, bool invalid,
                        bool sides_checked)
{
    if (items_.push_back({grid, rows, cols, closure, invalid, sides_checked}))
        return true;
    lone_.release(grid);
    return false;
}

void bigpatch_list::truncate(size_t n)
{
    for (size_t i = n; i < items_.size(); ++i)
        lone_.release(items_[i].grid);
    items_.truncate(n);
}

void bigpatch_list::replace(size_t i, const bigpatch& b)
{
    lone_.release(items_[i].grid);
    items_[i] = b;
}

bool bigpatch_list::partition(const lib_array<uint8_t>& first)
{
    lib_array<bigpatch> ordered;
    if (!ordered.reserve(items_.size()))
        return false;
    for (int pass = 1; pass >= 0; --pass)
        for (size_t i = 0; i < items_.size(); ++i)
            if ((first[i] != 0) == (pass == 1))
                ordered.push_back(items_[i]);
    items_ = std::move(ordered);
    return true;
}

namespace
{
// A bigpatch while overlaps are resolved.
struct working_patch
{
    int32_t* grid = nullptr; // rows x cols, from the allocator hooks or the lone-quad table
    int32_t rows = 0, cols = 0;
    // Its quads still held, ascending; not made for a lone quad that no
    // other bigpatch shares, which keeps its quad.
    lib_array<int32_t> set;
    bool shared = false; // in a pair of bigpatches that share a quad
    // Per row and column, 0 while no overlap touched it; left empty (all 0)
    // until an overlap touches the bigpatch.
    lib_array<uint8_t> row_mask, col_mask;
    int32_t irregular_corners = 0, diagonal = 0;
    bool deleted = false;
};

// working_patch holds lib_arrays, so the patches stay where they are made:
// in blocks of chunk patches (a cover makes one per seed, by the hundred
// thousand), listed by pointer.  The grids of lone quads are cells of the
// output list's table.
class working_list
{
public:
    explicit working_list(lone_quad_cells& lone) : lone_(lone) {}
    working_list(const working_list&) = delete;
    working_list& operator=(const working_list&) = delete;
    ~working_list()
    {
        for (working_patch* p : items_)
        {
            lone_.release(p->grid);
            p->~working_patch();
        }
        for (working_patch* block : blocks_)
            lib_free(block);
    }
    working_patch* add()
    {
        if (items_.size() % chunk == 0)
        {
            auto block = static_cast<working_patch*>(lib_malloc(sizeof(working_patch) * chunk));
            if (!block || !blocks_.push_back(block))
            {
                lib_free(block);
                return nullptr;
            }
        }
        auto p = new (blocks_[blocks_.size() - 1] + items_.size() % chunk) working_patch;
        if (!items_.push_back(p))
        {
            p->~working_patch();
            return nullptr;
        }
        return p;
    }
    size_t size() const { return items_.size(); }
    working_patch& operator[](size_t i) { return *items_[i]; }
    lone_quad_cells& lone() { return lone_; }

private:
    static constexpr size_t chunk = 256;
    lone_quad_cells& lone_;
    lib_array<working_patch*> items_;
    lib_array<working_patch*> blocks_;
};

bool contains(const lib_array<int32_t>& set, int32_t q)
{
    return std::binary_search(set.begin(), set.end(), q);
}

// Removes the members of the ascending set c from the ascending set s.
void remove_all(lib_array<int32_t>& s, const lib_array<int32_t>& c)
{
    size_t kept = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!contains(c, s[i]))
            s[kept++] = s[i];
    s.truncate(kept);
}

int32_t quad_count(const tri_mesh* m)
{
    return int32_t(hvec_size(m->quads));
}

// Sides tested and trimmed for the irregular corners of a type 1
// bigpatch (corner positions as bit set: 1 top-left, 2 top-right,
// 4 bottom-right, 8 bottom-left); the sides away from those corners.
struct trim_rule
{
    uint8_t corners;
    grid_side sides[2];
    int count;
};
constexpr trim_rule trim_rules[] = {
    {1 | 2, {SIDE_BELOW, SIDE_BELOW}, 1}, {2 | 4, {SIDE_LEFT, SIDE_LEFT}, 1},
    {4 | 8, {SIDE_ABOVE, SIDE_ABOVE}, 1}, {1 | 8, {SIDE_RIGHT, SIDE_RIGHT}, 1},
    {1, {SIDE_BELOW, SIDE_RIGHT}, 2},     {2, {SIDE_BELOW, SIDE_LEFT}, 2},
    {4, {SIDE_ABOVE, SIDE_LEFT}, 2},      {8, {SIDE_ABOVE, SIDE_RIGHT}, 2},
};

// Drops the outermost line of the grid on the side; false when memory runs out.
bool drop_line(int32_t*& grid, int32_t& rows, int32_t& cols, grid_side side)
{
    const bool row = side == SIDE_BELOW || side == SIDE_ABOVE;
    if ((row ? rows : cols) < 2)
        return true;
    const int32_t r0 = side == SIDE_ABOVE ? 1 : 0, c0 = side == SIDE_LEFT ? 1 : 0;
    const int32_t nr = row ? rows - 1 : rows, nc = row ? cols : cols - 1;
    int32_t* cut = grid_crop(grid, cols, r0, c0, nr, nc);
    if (!cut)
        return false;
    lib_free(grid);
    grid = cut;
    rows = nr;
    cols = nc;
    return true;
}

// Type 1: trims the sides away from the irregular corners where the line
// beyond them could be added.  False when memory runs out or a test fails.
bool trim_type1(const tri_mesh* mesh, const cover_inputs& in, int32_t*& grid, int32_t& rows, int32_t& cols)
{
    int32_t flag = 0, corners[4];
    const int32_t k = bigpatch_irregular_corners(mesh, grid, rows, cols, in.quad_class, &flag, corners);
    if (k > 2 || flag)
        return true;
    uint8_t bits = 0;
    for (int32_t i = 0; i < k; ++i)
        bits |= uint8_t(1 << corners[i]);
    for (const trim_rule& rule : trim_rules)
    {
        if (rule.corners != bits)
            continue;
        for (int i = 0; i < rule.count; ++i)
        {
            lib_array<int32_t> counts;
            const uint64_t nbarrier = shvec_size(in.material_edges);
            if (!counts.resize(size_t(nbarrier), 0))
                return false;
            if (nbarrier > 0)
                bigpatch_count_barrier_edges(mesh, grid, rows * cols, in.material_edges, counts.data());
            const int32_t test = bigpatch_next_line(
                rule.sides[i], mesh, grid, rows, cols, in.quad_class, in.excluded, LINE_ANY, nullptr, nullptr,
                nullptr, nbarrier > 0 ? in.material_edges : nullptr, counts.data());
            if (test < 0)
                return false;
            if (test == 1 && !drop_line(grid, rows, cols, rule.sides[i]))
                return false;
        }
    }
    return true;
}

// Steps 1 of the cover: seeds and growth.  False on failure; *none set when
// no quad seeds.
bool grow_all(tri_mesh* mesh, const cover_inputs& in, working_list& patches, bool* none)
{
    const int32_t nquad = quad_count(mesh);
    lib_array<uint8_t> seed;
    if (!seed.resize(size_t(nquad), in.bigpatch_type == 0 ? 1 : 0))
        return false;
    if (in.bigpatch_type == 1)
        for (int32_t v = 0; v < mesh->numv; ++v)
        {
            if (in.quad_class[v] < 0 || in.valence[v] == 4)
                continue;
            if (vertex_on_boundary(mesh, v))
                continue;
            int32_t* quads = quads_at_vertex(mesh, v);
            for (uint64_t i = 0; i < shvec_size(quads); ++i)
                seed[size_t(quads[i])] = 1;
            shvec_free(quads);
        }
    // A quad at an excluded vertex seeds nothing.  It is passed over where
    // the loop reaches it: most seeds of type 0 are taken up by a grown
    // bigpatch before then and need no test.
    const auto seeds = [&](int32_t q)
    { return seed[size_t(q)] && !quad_touches_excluded(mesh, q, in.quad_class); };
    *none = true;
    for (int32_t q = 0; q < nquad && *none; ++q)
        *none = !seeds(q);
    // The growths read their look-ups through one scope, made only where
    // some quad seeds (a scope without an adjacency table holds nothing).
    // The mesh is a checked one, whose corners the check found in range.
    const growth_lookup_scope lookups(mesh, *none ? nullptr : in.adjacency, in.excluded, in.quad_class,
                                      in.sides_exact, true);
    // Most seeds of type 0 are taken up by the first growths: the seeds
    // left are found eight marks at a time.
    bool ok = true;
    const auto grow_from = [&](int32_t q)
    {
        if (quad_touches_excluded(mesh, q, in.quad_class))
            return true;
        int32_t rows = 1, cols = 1;
        int32_t* grid = nullptr;
        const int32_t* c = mesh->quads[q];
        const bool regular = in.quad_class[c[0]] == 4 && in.quad_class[c[1]] == 4 &&
                             in.quad_class[c[2]] == 4 && in.quad_class[c[3]] == 4;
        if (in.bigpatch_type == 0 && !regular)
            grid = patches.lone().grid_of(q, nquad);
        else
            grid = grow_bigpatch(mesh, in.quad_class, q, in.excluded, in.bigpatch_type, &rows, &cols,
                                 in.material_edges);
        if (!grid && rows != 0 && cols != 0)
            return ok = false;
        if (grid && in.bigpatch_type == 1 && !trim_type1(mesh, in, grid, rows, cols))
        {
            lib_free(grid);
            return ok = false;
        }
        working_patch* p = patches.add();
        if (!p)
        {
            patches.lone().release(grid);
            return ok = false;
        }
        p->grid = grid;
        p->rows = grid ? rows : 0;
        p->cols = grid ? cols : 0;
        if (p->rows == 0 || p->cols == 0)
            print_warning("0 dimension for bigpatch %d\n", int(patches.size() - 1));
        if (in.bigpatch_type == 0)
            mark_cells(seed.data(), grid, p->rows * p->cols, 0);
        seed[size_t(q)] = 0;
        return true;
    };
    for_each_marked(seed.data(), nquad, grow_from);
    if (!ok)
        return false;
    if (log_level.load() >= 1)
        print_info("nbigpatch = %d\n", int(patches.size()));
    return true;
}

// Every (quad, bigpatch) use, ascending.  The uses come in bigpatch order,
// so one counting pass by quad sorts them; a quad index outside [0, 2^24)
// sends them to the general sort.
bool sorted_uses(working_list& patches, lib_array<uint64_t>& uses)
{
    int64_t end = 0;
    size_t total = 0;
    for (size_t b = 0; b < patches.size(); ++b)
        total += size_t(patches[b].rows) * size_t(patches[b].cols);
    if (!uses.reserve(total))
        return false;
    for (size_t b = 0; b < patches.size(); ++b)
        for (int32_t i = 0; i < patches[b].rows * patches[b].cols; ++i)
        {
            const int32_t q = patches[b].grid[i];
            end = q < 0 || q >= (1 << 24) || end < 0 ? -1 : std::max<int64_t>(end, int64_t(q) + 1);
            if (!uses.push_back(uint64_t(uint32_t(q)) << 32 | uint32_t(b)))
                return false;
        }
    lib_array<uint32_t> start;
    lib_array<uint64_t> sorted;
    if (end < 0 || !start.resize(size_t(end) + 1, 0) || !sorted.resize_for_overwrite(uses.size()))
    {
        std::sort(uses.begin(), uses.end());
        return true;
    }
    for (const uint64_t u : uses)
        ++start[size_t(u >> 32) + 1];
    for (size_t q = 1; q < start.size(); ++q)
        start[q] += start[q - 1];
    for (const uint64_t u : uses)
        sorted[start[size_t(u >> 32)]++] = u;
    uses = std::move(sorted);
    return true;
}

// Whether a quad fills two cells of the bigpatches' grids, or one names no
// quad of the mesh: 1 or 0, -1 when memory runs out.  One mark per quad
// answers it where sorting the uses costs several passes over them: the
// number of its bigpatch plus one, so that with the answer 0 owner tells
// each bigpatch's quads.
int32_t quad_used_twice(working_list& patches, int32_t nquad, lib_array<uint32_t>& owner)
{
    if (!owner.resize(size_t(nquad), 0))
        return -1;
    uint32_t* const owners = owner.data();
    for (size_t b = 0; b < patches.size(); ++b)
    {
        // The cells through locals: a store to the table could change the
        // patch's fields as far as the compiler knows, and have them read again.
        const int32_t* const grid = patches[b].grid;
        const int32_t n = patches[b].rows * patches[b].cols;
        const uint32_t mark = uint32_t(b) + 1;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t q = grid[i];
            if (uint32_t(q) >= uint32_t(nquad) || owners[q])
                return 1;
            owners[q] = mark;
        }
    }
    return 0;
}

// The unordered pairs of bigpatches that share a quad, ascending (smaller
// index in the high half).  False when memory runs out or there are more
// than 25 per bigpatch.  *disjoint: no quad fills two cells (and each names
// a quad of the mesh); owner then holds each quad's bigpatch plus one.
bool intersecting_pairs(working_list& patches, int32_t nquad, lib_array<uint64_t>& pairs,
                        lib_array<uint32_t>& owner, bool* disjoint)
{
    const int32_t twice = quad_used_twice(patches, nquad, owner);
    *disjoint = twice == 0;
    if (twice < 0)
        return false;
    if (twice == 0)
    {
        // Bigpatches that share no quad, as on a mesh of long regular runs.
        if (log_level.load() >= 1)
            print_info("npairs = %d\n", 0);
        return true;
    }
    lib_array<uint64_t> uses;
    if (!sorted_uses(patches, uses))
        return false;
    const uint64_t limit = 25 * uint64_t(patches.size());
    for (size_t i = 0; i < uses.size();)
    {
        size_t j = i;
        while (j < uses.size() && uses[j] >> 32 == uses[i] >> 32)
            ++j;
        for (size_t a = i; a < j; ++a)
            for (size_t b = a + 1; b < j; ++b)
            {
                const uint32_t pa = uint32_t(uses[a]), pb = uint32_t(uses[b]);
                if (pa != pb && !pairs.push_back(uint64_t(pa) << 32 | pb))
                    return false;
            }
        if (pairs.size() > 4 * limit)
        {
            std::sort(pairs.begin(), pairs.end());
            pairs.truncate(size_t(std::unique(pairs.begin(), pairs.end()) - pairs.begin()));
            if (pairs.size() > limit)
                break;
        }
        i = j;
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.truncate(size_t(std::unique(pairs.begin(), pairs.end()) - pairs.begin()));
    if (pairs.size() > limit)
    {
        print_warning("too many intersecting pairs\n");
        return false;
    }
    if (log_level.load() >= 1)
        print_info("npairs = %d\n", int(pairs.size()));
    return true;
}

// The smaller of two bigpatches by min(rows, cols), then max(rows, cols);
// ties give b.
working_patch& smaller(working_patch& a, working_patch& b)
{
    const int32_t mina = std::min(a.rows, a.cols), minb = std::min(b.rows, b.cols);
    if (mina != minb)
        return mina < minb ? a : b;
    return std::max(a.rows, a.cols) < std::max(b.rows, b.cols) ? a : b;
}

double aspect(const working_patch& p)
{
    return double(std::max(p.rows, p.cols)) / double(std::max(1, std::min(p.rows, p.cols)));
}

// 1 when the quads of p outside c form cells that no full 2 x 2 block holds.
int32_t thin_outside(const working_patch& p, const lib_array<int32_t>& c, lib_array<uint8_t>& mask)
{
    if (!mask.resize(size_t(p.rows) * size_t(p.cols)))
        return -1;
    for (int32_t i = 0; i < p.rows * p.cols; ++i)
        mask[size_t(i)] = !contains(c, p.grid[i]);
    return grid_mask_has_isolated_cell(mask.data(), p.rows, p.cols);
}

// Which of the two gives up the common quads c (type 1 rules first).
working_patch* loser(working_patch& a, working_patch& b, const lib_array<int32_t>& c, int32_t type,
                     lib_array<uint8_t>& mask)
{
    if (type == 1)
    {
        const bool fa = a.irregular_corners == 4, fb = b.irregular_corners == 4;
        if (fa && fb)
            return aspect(b) > aspect(a) ? &b : &a;
        if (fa != fb)
            return fa ? &b : &a;
        if (a.diagonal && b.diagonal)
            return aspect(b) > aspect(a) ? &b : &a;
        if (a.diagonal != b.diagonal)
            return a.diagonal ? &b : &a;
        const int32_t ta = thin_outside(a, c, mask), tb = thin_outside(b, c, mask);
        if (ta < 0 || tb < 0)
            return nullptr;
        if (ta != tb)
            return ta ? &b : &a;
    }
    return &smaller(a, b);
}

// Sorts quads ascending.  A set of the mesh's quads that fills much of the
// mesh is counted per quad in counts (all zero before and after) instead.
bool sort_quads(lib_array<int32_t>& set, int32_t nquad, lib_array<uint32_t>& counts)
{
    if (set.size() * 4 < size_t(nquad) ||
        !std::all_of(set.begin(), set.end(), [&](int32_t q) { return q >= 0 && q < nquad; }))
    {
        std::sort(set.begin(), set.end());
        return true;
    }
    if (counts.empty() && !counts.resize(size_t(nquad), 0))
        return false;
    for (const int32_t q : set)
        ++counts[size_t(q)];
    size_t at = 0;
    for (int32_t q = 0; q < nquad; ++q)
        for (; counts[size_t(q)] > 0; --counts[size_t(q)])
            set[at++] = q;
    return true;
}

// The line masks of a bigpatch an overlap touches; false when memory runs out.
bool line_masks(working_patch& p)
{
    return (p.row_mask.size() == size_t(p.rows) || p.row_mask.resize(size_t(p.rows), 0)) &&
           (p.col_mask.size() == size_t(p.cols) || p.col_mask.resize(size_t(p.cols), 0));
}

bool resolve_pairs(const tri_mesh* mesh, const cover_inputs& in, working_list& patches,
                   const lib_array<uint64_t>& pairs)
{
    for (const uint64_t pair : pairs)
        patches[size_t(pair >> 32)].shared = patches[size_t(uint32_t(pair))].shared = true;
    // The lone quads at irregular vertices come by the hundred thousand on a
    // scanned mesh, and hardly any is shared.
    lib_array<uint32_t> counts;
    for (size_t b = 0; b < patches.size(); ++b)
    {
        working_patch& p = patches[b];
        if ((p.shared || p.rows * p.cols != 1) &&
            (!p.set.assign(p.grid, size_t(p.rows) * size_t(p.cols)) || !sort_quads(p.set, quad_count(mesh), counts)))
            return false;
        if (in.bigpatch_type == 1 && p.rows > 0)
            p.irregular_corners =
                bigpatch_irregular_corners(mesh, p.grid, p.rows, p.cols, in.quad_class, &p.diagonal, nullptr);
    }
    lib_array<int32_t> common;
    lib_array<uint8_t> mask;
    for (const uint64_t pair : pairs)
    {
        working_patch& a = patches[size_t(pair >> 32)];
        working_patch& b = patches[size_t(uint32_t(pair))];
        if (a.set.empty() || b.set.empty())
            continue;
        common.clear();
        for (int32_t q : a.set)
            if (contains(b.set, q) && !common.push_back(q))
                return false;
        if (common.empty())
            continue;
        if (!line_masks(a) || !line_masks(b))
            return false;
        working_patch* l = loser(a, b, common, in.bigpatch_type, mask);
        if (!l)
            return false;
        const int32_t n = int32_t(common.size());
        if (peel_full_lines(l->grid, l->rows, l->cols, l->row_mask.data(), l->col_mask.data(), common.data(),
                            n) == 0)
        {
            remove_all(l->set, common);
            continue;
        }
        working_patch& s = smaller(a, b);
        flag_touched_lines(s.grid, s.rows, s.cols, s.row_mask.data(), s.col_mask.data(), common.data(), n);
        remove_all(s.set, common);
    }
    return true;
}

// A quad set cut out of a bigpatch.
struct strip
{
    size_t first; // index into the strip quads
    size_t count;
};

// Cuts runs of partly removed lines with equal present cells out of p.
bool cut_strips(working_patch& p, lib_array<int32_t>& quads, lib_array<strip>& strips)
{
    const auto cell = [&](int32_t r, int32_t c) { return p.grid[int64_t(r) * p.cols + c]; };
    // Partly removed lines without a present quad left are removed.
    const auto drop_empty = [&](lib_array<uint8_t>& mask, const lib_array<uint8_t>& across, bool rows)
    {
        for (int32_t line = 0; line < int32_t(mask.size()); ++line)
        {
            bool held = mask[size_t(line)] != 2;
            for (int32_t k = 0; k < int32_t(across.size()) && !held; ++k)
                held = across[size_t(k)] != 1 && contains(p.set, rows ? cell(line, k) : cell(k, line));
            if (!held)
                mask[size_t(line)] = 1;
        }
    };
    drop_empty(p.row_mask, p.col_mask, true);
    drop_empty(p.col_mask, p.row_mask, false);
    const bool rows2 = std::count(p.row_mask.begin(), p.row_mask.end(), uint8_t(2)) > 0;
    const bool cols2 = std::count(p.col_mask.begin(), p.col_mask.end(), uint8_t(2)) > 0;
    if (!rows2 && !cols2)
        return true;
    if (rows2 && cols2)
    {
        // Treated as partly removed rows only.
        for (int32_t r = 0; r < p.rows; ++r)
            for (int32_t c = 0; c < p.cols; ++c)
                if (p.col_mask[size_t(c)] == 2 && contains(p.set, cell(r, c)))
                    p.row_mask[size_t(r)] = 2;
        for (uint8_t& f : p.col_mask)
            if (f == 2)
                f = 0;
    }
    const bool by_rows = rows2;
    const int32_t nline = by_rows ? p.rows : p.cols, nacross = by_rows ? p.cols : p.rows;
    const lib_array<uint8_t>& line_mask = by_rows ? p.row_mask : p.col_mask;
    const lib_array<uint8_t>& across_mask = by_rows ? p.col_mask : p.row_mask;
    const auto at = [&](int32_t line, int32_t k) { return by_rows ? cell(line, k) : cell(k, line); };
    const auto present = [&](int32_t line, int32_t k)
    { return across_mask[size_t(k)] != 1 && contains(p.set, at(line, k)); };
    lib_array<int32_t> taken;
    for (int32_t line = 0; line < nline;)
    {
        if (line_mask[size_t(line)] != 2)
        {
            ++line;
            continue;
        }
        int32_t end = line + 1;
        for (; end < nline && line_mask[size_t(end)] == 2; ++end)
        {
            bool same = true;
            for (int32_t k = 0; k < nacross && same; ++k)
                same = present(line, k) == present(end, k);
            if (!same)
                break;
        }
        const size_t first = quads.size();
        for (int32_t l = line; l < end; ++l)
            for (int32_t k = 0; k < nacross; ++k)
                if (present(l, k) && (!quads.push_back(at(l, k)) || !taken.push_back(at(l, k))))
                    return false;
        if (quads.size() > first && !strips.push_back({first, quads.size() - first}))
            return false;
        line = end;
    }
    std::sort(taken.begin(), taken.end());
    remove_all(p.set, taken);
    return true;
}

// Union-find root.
int32_t root(lib_array<int32_t>& parent, int32_t i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

// Stores one connected piece (ascending) as a bigpatch: its grid, or the
// piece as one invalid row when it is no grid.
bool store_piece(tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* piece, int32_t n, bigpatch_list& out)
{
    int32_t rows = 0, cols = 0, closure = 0;
    bool failed = false;
    int32_t* grid = quad_set_grid(mesh, adjacency, piece, n, &rows, &cols, &closure, &failed);
    if (failed)
        return false;
    if (!grid)
    {
        print_warning("bigpatch %d, quad %d is invalid\n", int(out.size()), piece[0]);
        auto list = static_cast<int32_t*>(array4_new(n));
        if (!list)
            return false;
        std::copy(piece, piece + n, list);
        return out.add(list, 1, n, CLOSURE_OPEN, true);
    }
    return out.add(grid, rows, cols, closure, false);
}

// Stores the connected pieces of a quad set (ascending) as bigpatches.
bool store_quad_set(tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* quads, int32_t n,
                    bigpatch_list& out)
{
    if (n < 1)
        return true;
    lib_array<int32_t> parent;
    if (!parent.resize_for_overwrite(size_t(n)))
        return false;
    for (int32_t i = 0; i < n; ++i)
        parent[size_t(i)] = i;
    sorted_positions position;
    if (!position.init(quads, n, quad_count(mesh)))
        return false;
    for (int32_t i = 0; i < n; ++i)
        for (int s = 0; s < 4; ++s)
        {
            const int32_t at = position(adjacency[quads[i]][s]);
            if (at >= 0)
                parent[size_t(root(parent, i))] = root(parent, at);
        }
    // The pieces by root, each in the order of the list (ascending, as a
    // sorted list's pieces are): a counting pass instead of a sort.
    lib_array<int32_t> start, ordered;
    if (!start.resize(size_t(n) + 1, 0) || !ordered.resize_for_overwrite(size_t(n)))
        return false;
    for (int32_t i = 0; i < n; ++i)
    {
        parent[size_t(i)] = root(parent, i);
        ++start[size_t(parent[size_t(i)]) + 1];
    }
    for (int32_t r = 0; r < n; ++r)
        start[size_t(r) + 1] += start[size_t(r)];
    {
        lib_array<int32_t> fill;
        if (!fill.assign(start.data(), size_t(n)))
            return false;
        for (int32_t i = 0; i < n; ++i)
            ordered[size_t(fill[size_t(parent[size_t(i)])]++)] = quads[i];
    }
    lib_array<int32_t> piece;
    for (int32_t r = 0; r < n; ++r)
    {
        if (start[size_t(r)] == start[size_t(r) + 1])
            continue;
        if (!piece.assign(ordered.data() + start[size_t(r)], size_t(start[size_t(r) + 1] - start[size_t(r)])))
            return false;
        if (!std::is_sorted(piece.begin(), piece.end()))
            std::sort(piece.begin(), piece.end());
        if (!store_piece(mesh, adjacency, piece.data(), int32_t(piece.size()), out))
            return false;
    }
    return true;
}

// A bigpatch that kept every quad of its grid, stored as the grid turned
// the way the walk of its quads would give it, where the grid shows every
// step of that walk: 1 stored, 0 left to the walk, -1 when memory runs out.
// owners: where the bigpatches share no quad, the table of each quad's
// bigpatch, which then stands for the sorted set the patch has not made;
// sides_exact: the adjacency is side-exact (as in cover_inputs).
int32_t store_grown_grid(const tri_mesh* mesh, const int32_t (*adjacency)[4], bool sides_exact,
                         working_patch& p, const grid_owners* owners, bigpatch_list& out)
{
    const size_t n = size_t(p.rows) * size_t(p.cols);
    const bool lone_kept = n == 1 && !p.shared;
    if (n < 1 || (!owners && !lone_kept && p.set.size() != n))
        return 0;
    // The walk of a lone quad is that quad, one open cell.
    if (n == 1)
        return out.add(std::exchange(p.grid, nullptr), 1, 1, CLOSURE_OPEN, false) ? 1 : -1;
    if (!owners && std::adjacent_find(p.set.begin(), p.set.end()) != p.set.end())
        return 0;
    bool failed = false;
    const int32_t turn =
        owners ? grown_grid_turn(mesh, adjacency, p.grid, p.rows, p.cols, *owners, &failed, sides_exact)
               : grown_grid_turn(mesh, adjacency, p.grid, p.rows, p.cols, p.set.data(), &failed, sides_exact);
    if (turn < 0)
        return failed ? -1 : 0;
    int32_t rows = p.rows, cols = p.cols;
    int32_t* grid =
        turn == 0 ? std::exchange(p.grid, nullptr) : grid_turned(p.grid, p.rows, p.cols, turn, &rows, &cols);
    // A quarter turn keeps every cell's neighbours and the corners they meet at.
    return grid && out.add(grid, rows, cols, CLOSURE_OPEN, false, true) ? 1 : -1;
}

// Whether p still holds every quad of its grid and each cell is a neighbour
// of the cells right of and below it: then its set is one connected piece.
bool whole_connected_grid(const int32_t (*adjacency)[4], const working_patch& p)
{
    if (p.set.size() != size_t(p.rows) * size_t(p.cols))
        return false;
    const auto next_to = [&](int32_t a, int32_t b)
    { return adjacency[a][0] == b || adjacency[a][1] == b || adjacency[a][2] == b || adjacency[a][3] == b; };
    for (int32_t r = 0; r < p.rows; ++r)
        for (int32_t c = 0; c < p.cols; ++c)
        {
            const int32_t q = p.grid[int64_t(r) * p.cols + c];
            if ((c + 1 < p.cols && !next_to(q, p.grid[int64_t(r) * p.cols + c + 1])) ||
                (r + 1 < p.rows && !next_to(q, p.grid[int64_t(r + 1) * p.cols + c])))
                return false;
        }
    return true;
}

// Whether merging a bigpatch with the candidates beyond one side would put
// an irregular vertex inside a side of the merged grid, which try_merge
// refuses.  Such tries come by the hundred thousand where the patches
// beyond a side meet at an extraordinary vertex; this finds them without
// walking the union.  The vertices looked at are those of the candidates'
// corner quads (the first few: any others are left to try_merge).  A vertex
// at exactly two quads of the union (ascending, without repeats) that lie
// across a side ending at it is where the walk puts the two next to each
// other, at an end of their shared side: a grid point of two cells, neither
// a corner (one cell) nor inside (four), so on the merged boundary between
// two corners.
bool irregular_vertex_inside_side(const tri_mesh* mesh, const cover_inputs& in, const bigpatch_list& list,
                                  const lib_array<int32_t>& candidates, const lib_array<int32_t>& quads)
{
    constexpr int most = 8;
    int32_t vertex[most], count[most], first[most], second[most];
    int nv = 0;
    for (const int32_t c : candidates)
    {
        const bigpatch& b = list[size_t(c)];
        const int32_t* g = b.grid;
        const int64_t last = int64_t(b.rows) * b.cols - 1;
        const int32_t corner_quads[4] = {g[0], g[b.cols - 1], g[last - (b.cols - 1)], g[last]};
        for (int j = 0; j < 4 && nv < most; ++j)
        {
            // A lone quad is all four corner quads, a line two of them: a
            // quad met again adds no vertex.
            const int32_t q = corner_quads[j];
            if (std::find(corner_quads, corner_quads + j, q) != corner_quads + j)
                continue;
            for (int k = 0; k < 4; ++k)
            {
                const int32_t v = mesh->quads[q][k];
                if (in.quad_class[v] != 4 && std::find(vertex, vertex + nv, v) == vertex + nv && nv < most)
                    vertex[nv++] = v;
            }
        }
        if (nv == most)
            break;
    }
    if (nv == 0)
        return false;
    std::fill(count, count + nv, 0);
    for (const int32_t q : quads)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < nv; ++i)
                if (mesh->quads[q][k] == vertex[i])
                {
                    (count[i] == 0 ? first[i] : second[i]) = q;
                    ++count[i];
                }
    for (int i = 0; i < nv; ++i)
    {
        if (count[i] != 2)
            continue;
        const int32_t a = first[i], b = second[i];
        const int32_t s = quad_shared_side(mesh->quads[a], mesh->quads[b]);
        if (s >= 0 && (mesh->quads[a][s] == vertex[i] || mesh->quads[a][(s + 1) & 3] == vertex[i]) &&
            in.adjacency[a][s] == b)
            return true;
    }
    return false;
}

// Whether a quad set (ascending) is a rectangle that may become one
// bigpatch: an open grid whose sides run through regular vertices between
// its corners and that holds no material edge inside.  On success its grid
// replaces entry b's and loop holds its boundary loop.  1 merged, 0 not, -1
// when memory runs out.
int32_t try_merge(const tri_mesh* mesh, const cover_inputs& in, const lib_array<int32_t>& quads,
                  bigpatch_list& list, size_t b, lib_array<int32_t>& loop)
{
    int32_t rows = 0, cols = 0, closure = 0;
    bool failed = false;
    int32_t* grid = quad_set_grid(mesh, in.adjacency, quads.data(), int32_t(quads.size()), &rows, &cols,
                                  &closure, &failed);
    if (!grid)
        return failed ? -1 : 0;
    bool ok = closure == CLOSURE_OPEN;
    if (ok)
    {
        if (!bigpatch_boundary_of_sound_grid_into(mesh, grid, rows, cols, loop))
        {
            lib_free(grid);
            return -1;
        }
        const int32_t corner_at[4] = {0, cols, cols + rows, 2 * cols + rows};
        for (size_t i = 0; i < loop.size() && ok; ++i)
            ok = std::find(corner_at, corner_at + 4, int32_t(i)) != corner_at + 4 ||
                 in.quad_class[loop[i]] == 4;
    }
    const uint64_t nm = shvec_size(in.material_edges);
    for (int32_t r = 0; ok && nm > 0 && r < rows; ++r)
        for (int32_t c = 0; ok && c < cols; ++c)
        {
            // The sides shared with the right and the lower neighbour.
            const int32_t q = grid[int64_t(r) * cols + c];
            for (const int32_t other : {c + 1 < cols ? grid[int64_t(r) * cols + c + 1] : -1,
                                        r + 1 < rows ? grid[int64_t(r + 1) * cols + c] : -1})
            {
                const int32_t s = other < 0 ? -1 : quad_shared_side(mesh->quads[q], mesh->quads[other]);
                if (s < 0)
                    continue;
                const int32_t e = tri_mesh_find_edge(mesh, mesh->quads[q][s], mesh->quads[q][(s + 1) & 3]);
                ok = !std::binary_search(in.material_edges, in.material_edges + nm, e);
            }
        }
    if (!ok)
    {
        lib_free(grid);
        return 0;
    }
    list.replace(b, {grid, rows, cols, CLOSURE_OPEN, false});
    return 1;
}

// Per-vertex lists of the bigpatches whose boundary passes through a
// regular vertex: a chain of entries per vertex, appended only.
struct vertex_lists
{
    lib_array<int32_t> head, next, patch;

    // Room for `entries` entries up front: the lists of a cover's first
    // loops take one entry per boundary vertex of hundreds of thousands of
    // bigpatches, which growing by doubling would copy again and again.
    bool init(int32_t numv, size_t entries)
    {
        return head.resize(size_t(numv), -1) && next.reserve(entries) && patch.reserve(entries);
    }
    bool add(int32_t v, int32_t b)
    {
        if (!next.push_back(head[size_t(v)]) || !patch.push_back(b))
            return false;
        head[size_t(v)] = int32_t(patch.size() - 1);
        return true;
    }
};

// The boundary loop of every open bigpatch, kept while its grid stands: one
// array, a merged bigpatch's new loop appended behind.
struct boundary_loops
{
    lib_array<int32_t> data;
    lib_array<size_t> start, length;

    // Room for the loops of list's bigpatches, total vertices.
    bool init(const bigpatch_list& list, size_t total)
    {
        return start.resize(list.size(), 0) && length.resize(list.size(), 0) && data.reserve(total);
    }
    bool set(size_t b, const lib_array<int32_t>& loop)
    {
        start[b] = data.size();
        length[b] = loop.size();
        for (const int32_t v : loop)
            if (!data.push_back(v))
                return false;
        return true;
    }
    // A copy: the array may move while the loop is read.
    bool get(size_t b, lib_array<int32_t>& loop) const { return loop.assign(data.data() + start[b], length[b]); }
};

// A bigpatch of one quad: its sides have no vertex between their corners,
// so it never looks for neighbours beyond them and its loop is never read.
bool lone(const bigpatch& p)
{
    return p.grid && p.rows == 1 && p.cols == 1;
}

bool list_boundary(const cover_inputs& in, const int32_t* loop, size_t n, int32_t index, vertex_lists& lists)
{
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i)
        if (in.quad_class[loop[i]] == 4)
            ok = lists.add(loop[i], index);
    return ok;
}

// Lists every open bigpatch at the regular vertices of its boundary and
// keeps the loops the merges read: a lone quad's corners, in the order its
// loop would name them, are only listed.
bool list_open_boundaries(const tri_mesh* mesh, const cover_inputs& in, const bigpatch_list& list,
                          vertex_lists& lists, boundary_loops& loops)
{
    size_t listed = 0, kept = 0;
    for (size_t b = 0; b < list.size(); ++b)
        if (list[b].closure == CLOSURE_OPEN)
        {
            const size_t length = 2 * (size_t(list[b].rows) + size_t(list[b].cols));
            listed += length;
            kept += lone(list[b]) ? 0 : length;
        }
    if (!lists.init(mesh->numv, listed) || !loops.init(list, kept))
        return false;
    lib_array<int32_t> loop;
    for (size_t b = 0; b < list.size(); ++b)
    {
        const bigpatch& p = list[b];
        if (p.invalid || p.closure != CLOSURE_OPEN)
            continue;
        if (lone(p))
        {
            if (!list_boundary(in, mesh->quads[p.grid[0]], 4, int32_t(b), lists))
                return false;
            continue;
        }
        if (!bigpatch_boundary_of_sound_grid_into(mesh, p.grid, p.rows, p.cols, loop) ||
            !loops.set(b, loop) || !list_boundary(in, loop.data(), loop.size(), int32_t(b), lists))
            return false;
    }
    return true;
}

// Marks b and the bigpatches listed at its boundary for the next pass.
void mark_neighbours(const lib_array<int32_t>& loop, int32_t index, const vertex_lists& lists,
                     lib_array<uint8_t>& marks)
{
    marks[size_t(index)] = 1;
    for (const int32_t v : loop)
        for (int32_t e = lists.head[size_t(v)]; e >= 0; e = lists.next[size_t(e)])
            marks[size_t(lists.patch[size_t(e)])] = 1;
}

// Merges neighbours whose union is a rectangle; false on failure or cancel.
bool merge_adjacent(tri_mesh* mesh, const cover_inputs& in, bigpatch_list& list)
{
    const size_t n = list.size();
    if (n < 2)
        return true;
    lib_array<uint8_t> deleted;
    vertex_lists lists;
    boundary_loops loops;
    lib_array<int32_t> loop, merged_loop;
    if (!deleted.resize(n, 0) || !list_open_boundaries(mesh, in, list, lists, loops))
        return false;
    const double rate = in.bigpatch_type == 1 ? 0.4 : 0.025;
    int32_t ndeleted = 0;
    lib_array<int32_t> candidates, quads;
    // A bigpatch is tried again only after a merge next to it.
    lib_array<uint8_t> dirty, next_dirty;
    if (!dirty.resize(n, 1) || !next_dirty.resize(n, 0))
        return false;
    for (bool changed = true; changed;)
    {
        changed = false;
        int32_t live = 0;
        for (size_t b = 0; b < n; ++b)
        {
            bigpatch& p = list[b];
            if (deleted[b] || p.invalid || p.closure != CLOSURE_OPEN || !dirty[b])
                continue;
            if (live++ % 500 == 0 &&
                in.progress->cancelled(std::min(double(ndeleted) / double(n) / rate, 0.95) * 0.75))
                return false;
            if (lone(p))
                continue;
            if (!loops.get(b, loop))
                return false;
            const int32_t corner_at[5] = {0, p.cols, p.cols + p.rows, 2 * p.cols + p.rows,
                                          2 * (p.cols + p.rows)};
            const int32_t nloop = int32_t(loop.size());
            bool merged = false;
            for (int side = 0; side < 4 && !merged; ++side)
            {
                const int32_t c0 = loop[corner_at[side]], c1 = loop[corner_at[side + 1] % nloop];
                if (in.quad_class[c0] != 4 || in.quad_class[c1] != 4)
                    continue;
                candidates.clear();
                for (int32_t i = corner_at[side] + 1; i < corner_at[side + 1]; ++i)
                    for (int32_t e = lists.head[size_t(loop[i])]; e >= 0; e = lists.next[size_t(e)])
                    {
                        const int32_t other = lists.patch[size_t(e)];
                        if (other != int32_t(b) && !deleted[size_t(other)] && !candidates.push_back(other))
                            return false;
                    }
                std::sort(candidates.begin(), candidates.end());
                candidates.truncate(
                    size_t(std::unique(candidates.begin(), candidates.end()) - candidates.begin()));
                if (candidates.empty())
                    continue;
                // The neighbours fill a rectangle beyond the side only when
                // together they are side-length wide and each is as deep as
                // their quads over that length.
                const int32_t side_length = side % 2 == 0 ? p.cols : p.rows;
                int64_t beyond = 0;
                for (int32_t c : candidates)
                    beyond += int64_t(list[size_t(c)].rows) * list[size_t(c)].cols;
                const int64_t depth = beyond / side_length;
                bool fits = beyond % side_length == 0;
                for (size_t k = 0; k < candidates.size() && fits; ++k)
                    fits = list[size_t(candidates[k])].rows == depth ||
                           list[size_t(candidates[k])].cols == depth;
                if (!fits)
                    continue;
                quads.clear();
                bool ok = quads.reserve(size_t(p.rows) * size_t(p.cols) + size_t(beyond)) &&
                          quads.assign(p.grid, size_t(p.rows) * size_t(p.cols));
                for (int32_t c : candidates)
                    for (int32_t i = 0; ok && i < list[size_t(c)].rows * list[size_t(c)].cols; ++i)
                        ok = quads.push_back(list[size_t(c)].grid[i]);
                if (!ok)
                    return false;
                std::sort(quads.begin(), quads.end());
                if (quads.size() < 1 || std::adjacent_find(quads.begin(), quads.end()) != quads.end())
                {
                    print_warning("merge_adjacent_sets_of_quad_arrays(): error in quad array\n");
                    return false;
                }
                if (irregular_vertex_inside_side(mesh, in, list, candidates, quads))
                    continue;
                const int32_t r = try_merge(mesh, in, quads, list, b, merged_loop);
                if (r < 0)
                    return false;
                if (r == 1)
                {
                    merged = changed = true;
                    for (int32_t c : candidates)
                        deleted[size_t(c)] = 1;
                    ndeleted += int32_t(candidates.size());
                    if (!loops.set(b, merged_loop) ||
                        !list_boundary(in, merged_loop.data(), merged_loop.size(), int32_t(b), lists))
                        return false;
                    mark_neighbours(merged_loop, int32_t(b), lists, next_dirty);
                }
            }
        }
        std::swap(dirty, next_dirty);
        std::fill(next_dirty.begin(), next_dirty.end(), uint8_t(0));
    }
    if (log_level.load() >= 1)
        print_info("merge_adjacent_sets_of_quad_arrays fraction deleted=%g\n", double(ndeleted) / double(n));
    lib_array<uint8_t> keep;
    if (!keep.resize(n, 0))
        return false;
    for (size_t b = 0; b < n; ++b)
        keep[b] = !deleted[b];
    // Deleted entries move behind and are released.
    if (!list.partition(keep))
        return false;
    list.truncate(n - size_t(ndeleted));
    return true;
}
} // namespace

int32_t cover_quads_with_bigpatches(tri_mesh* mesh, const cover_inputs& in, bigpatch_list& out,
                                    lib_array<uint8_t>* grown, bool* quads_distinct)
{
    *quads_distinct = false;
    const int32_t nquad = quad_count(mesh);
    working_list patches(out.lone_cells());
    bool none = false;
    if (!grow_all(mesh, in, patches, &none))
        return COVER_FAILED;
    if (none)
        return COVER_NO_SEED;
    if (grown)
    {
        if (!grown->resize(size_t(nquad), 0))
            return COVER_FAILED;
        for (size_t b = 0; b < patches.size(); ++b)
            mark_cells(grown->data(), patches[b].grid, patches[b].rows * patches[b].cols);
    }
    lib_array<uint64_t> pairs;
    lib_array<uint32_t> owner;
    bool disjoint = false;
    if (!intersecting_pairs(patches, nquad, pairs, owner, &disjoint))
        return COVER_FAILED;
    // Bigpatches that share no quad give up none: they keep their grids
    // whole, their sets are only made where the walk must decide, and no
    // line of theirs is cut into strips.
    lib_array<int32_t> strip_quads;
    lib_array<strip> strips;
    if (!disjoint)
    {
        if (!resolve_pairs(mesh, in, patches, pairs))
            return COVER_FAILED;
        for (size_t b = 0; b < patches.size(); ++b)
            if (!cut_strips(patches[b], strip_quads, strips))
                return COVER_FAILED;
    }
    // A bigpatch that gave up no quad is one piece: its grid stands for the
    // walk where it shows every step, and its connected pieces need not be
    // sought.
    lib_array<uint32_t> counts;
    for (size_t b = 0; b < patches.size(); ++b)
    {
        working_patch& p = patches[b];
        const grid_owners owners{owner.data(), owner.size(), uint32_t(b) + 1};
        const int32_t handed =
            store_grown_grid(mesh, in.adjacency, in.sides_exact, p, disjoint ? &owners : nullptr, out);
        if (handed < 0)
            return COVER_FAILED;
        if (handed == 1)
            continue;
        if (disjoint &&
            (!p.set.assign(p.grid, size_t(p.rows) * size_t(p.cols)) || !sort_quads(p.set, nquad, counts)))
            return COVER_FAILED;
        const int32_t n = int32_t(p.set.size());
        const bool whole = n > 0 && whole_connected_grid(in.adjacency, p);
        if (!(whole ? store_piece : store_quad_set)(mesh, in.adjacency, p.set.data(), n, out))
            return COVER_FAILED;
    }
    for (const strip& s : strips)
    {
        int32_t* first = strip_quads.data() + s.first;
        std::sort(first, first + s.count);
        if (!store_quad_set(mesh, in.adjacency, first, int32_t(s.count), out))
            return COVER_FAILED;
    }
    if (in.bigpatch_type == 1)
    {
        lib_array<uint8_t> irregular;
        if (!irregular.resize(out.size(), 0))
            return COVER_FAILED;
        for (size_t b = 0; b < out.size(); ++b)
        {
            int32_t corners[4];
            if (out[b].invalid || get_corner_vi(mesh, out[b].grid, out[b].rows, out[b].cols, corners) != 0)
                continue;
            for (int32_t c : corners)
                irregular[b] = irregular[b] || in.quad_class[c] != 4;
        }
        if (!out.partition(irregular))
            return COVER_FAILED;
    }
    if (!merge_adjacent(mesh, in, out))
        return COVER_FAILED;
    // Disjoint grown grids are stored whole, turned, or split into pieces of
    // their own quads, and a merge joins the quads of bigpatches it deletes.
    *quads_distinct = disjoint;
    return COVER_DONE;
}
