#include "conversion/bigpatch_growth.h"

#include "conversion/bigpatch_square.h"
#include "conversion/quad_hash_set.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <utility>

namespace
{
// A grid whose cells come from the allocator hooks.
class owned_grid
{
public:
    owned_grid() = default;
    owned_grid(int32_t* cells, int32_t rows, int32_t cols) : cells_(cells), rows_(rows), cols_(cols) {}
    owned_grid(const owned_grid&) = delete;
    owned_grid& operator=(const owned_grid&) = delete;
    owned_grid(owned_grid&& other) noexcept
        : cells_(std::exchange(other.cells_, nullptr)), rows_(other.rows_), cols_(other.cols_)
    {
    }
    owned_grid& operator=(owned_grid&& other) noexcept
    {
        lib_free(cells_);
        cells_ = std::exchange(other.cells_, nullptr);
        rows_ = other.rows_;
        cols_ = other.cols_;
        return *this;
    }
    ~owned_grid() { lib_free(cells_); }

    const int32_t* cells() const { return cells_; }
    int32_t* cells() { return cells_; }
    int32_t rows() const { return rows_; }
    int32_t cols() const { return cols_; }
    int32_t* release() { return std::exchange(cells_, nullptr); }

private:
    int32_t* cells_ = nullptr;
    int32_t rows_ = 0;
    int32_t cols_ = 0;
};

// A row-major grid read in place: pitch cells from one row's start to the next.
struct grid_ref
{
    const int32_t* cells;
    int32_t rows;
    int32_t cols;
    int32_t pitch;
};

grid_ref ref_of(const owned_grid& g)
{
    return {g.cells(), g.rows(), g.cols(), g.cols()};
}

// The rectangle of the line phase, kept in a block with room for lines on
// both sides of its growth axis: adding a line writes that line only, where
// a new grid per line would copy the whole rectangle every time.
class growing_rect
{
public:
    // False when memory runs out.
    bool start(const owned_grid& g, bool by_rows)
    {
        rows_ = g.rows();
        cols_ = g.cols();
        return place(ref_of(g), by_rows);
    }
    grid_ref ref() const
    {
        return {block_.cells() + int64_t(r0_) * block_.cols() + c0_, rows_, cols_, block_.cols()};
    }
    int32_t rows() const { return rows_; }
    int32_t cols() const { return cols_; }
    // The line (cols cells for a row, rows for a column) added on the side.
    bool add(grid_side side, const int32_t* line)
    {
        const bool row = side == SIDE_BELOW || side == SIDE_ABOVE;
        const bool room = side == SIDE_ABOVE  ? r0_ > 0
                          : side == SIDE_BELOW ? r0_ + rows_ < block_.rows()
                          : side == SIDE_LEFT  ? c0_ > 0
                                               : c0_ + cols_ < block_.cols();
        if (!room && !place(ref(), row))
            return false;
        int32_t at = 0;
        if (side == SIDE_ABOVE)
            --r0_;
        else if (side == SIDE_LEFT)
            --c0_;
        else
            at = row ? rows_ : cols_;
        (row ? rows_ : cols_) += 1;
        const int32_t pitch = block_.cols();
        int32_t* first = block_.cells() + int64_t(r0_) * pitch + c0_;
        if (row)
            std::copy_n(line, cols_, first + int64_t(at) * pitch);
        else
            for (int32_t r = 0; r < rows_; ++r)
                first[int64_t(r) * pitch + at] = line[r];
        return true;
    }

private:
    // A new block holding g (rows_ x cols_) in the middle of twice its extent
    // along the axis and some lines more.
    bool place(grid_ref g, bool by_rows)
    {
        const int64_t extent = by_rows ? rows_ : cols_, across = by_rows ? cols_ : rows_;
        const int64_t room = std::min<int64_t>(extent + 16, INT32_MAX / across - extent);
        if (room < 1)
            return false;
        const auto block_rows = int32_t(by_rows ? extent + room : across);
        const auto block_cols = int32_t(by_rows ? across : extent + room);
        owned_grid block(static_cast<int32_t*>(array4_new(block_rows * block_cols)), block_rows, block_cols);
        if (!block.cells())
            return false;
        r0_ = by_rows ? int32_t(room / 2) : 0;
        c0_ = by_rows ? 0 : int32_t(room / 2);
        for (int32_t r = 0; r < rows_; ++r)
            std::copy_n(g.cells + int64_t(r) * g.pitch, cols_,
                        block.cells() + int64_t(r0_ + r) * block_cols + c0_);
        block_ = std::move(block);
        return true;
    }

    owned_grid block_;
    int32_t r0_ = 0, c0_ = 0, rows_ = 0, cols_ = 0;
};

// The nr x nc block of g whose top-left cell is (r0, c0), as a grid of its own.
owned_grid crop(grid_ref g, int32_t r0, int32_t c0, int32_t nr, int32_t nc)
{
    return {grid_crop(g.cells, g.pitch, r0, c0, nr, nc), nr, nc};
}

enum class growth_axis
{
    none,
    columns,
    rows,
};

// Where square S(k) lies in S(k + 1) for each growth direction.
constexpr int32_t square_offset[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Open-side table of a 1 x 1 type-1 rectangle by the seed's first irregular
// corner, in grid_side order (below, left, above, right).
constexpr bool single_open[4][4] = {
    {true, false, false, true}, // top-left: right and bottom
    {true, true, false, false}, // top-right: left and bottom
    {false, true, true, false}, // bottom-right: left and top
    {false, false, true, true}, // bottom-left: right and top
};

struct open_sides
{
    bool open[4] = {true, true, true, true}; // by grid_side
    int32_t count = 4;
    int32_t corner = -1; // the one irregular corner (0 top-left .. 3 bottom-left), or -1
};

open_sides sides_of(const tri_mesh* mesh, const int32_t* regularity, grid_ref g, int32_t bigpatch_type)
{
    open_sides s;
    if (bigpatch_type == 0)
        return s;
    const int32_t rows = g.rows, cols = g.cols, pitch = g.pitch;
    const int32_t* c = g.cells;
    if (rows == 1 && cols == 1)
    {
        s.corner = first_irregular_corner(mesh, c[0], regularity);
        if (s.corner >= 0)
            std::copy_n(single_open[s.corner], 4, s.open);
    }
    else
    {
        const int32_t corner_quads[4] = {c[0], c[cols - 1], c[int64_t(rows - 1) * pitch + cols - 1],
                                         c[int64_t(rows - 1) * pitch]};
        bool regular[4];
        int32_t irregular = 0;
        for (int32_t k = 0; k < 4; ++k)
            if (!(regular[k] = quad_fully_regular(mesh, corner_quads[k], regularity)))
            {
                ++irregular;
                s.corner = k;
            }
        if (irregular != 1)
            s.corner = -1;
        s.open[SIDE_ABOVE] = regular[0] && regular[1];
        s.open[SIDE_RIGHT] = regular[1] && regular[2];
        s.open[SIDE_BELOW] = regular[2] && regular[3];
        s.open[SIDE_LEFT] = regular[0] && regular[3];
    }
    s.count = int32_t(std::count(s.open, s.open + 4, true));
    return s;
}

// The square `back` steps before the n x n square, from the directions of
// the steps that built it; an empty grid when that is size 0 or less.
owned_grid square_before(const owned_grid& square, int32_t n, const lib_array<uint8_t>& directions,
                         int32_t back, bool& failed)
{
    const int32_t size = n - back;
    if (size <= 0)
        return {};
    int32_t r0 = 0, c0 = 0;
    for (int32_t i = 0; i < back; ++i)
    {
        const uint8_t d = directions[directions.size() - 1 - size_t(i)];
        r0 += square_offset[d][0];
        c0 += square_offset[d][1];
    }
    int32_t* cells = grid_crop(square.cells(), n, r0, c0, size, size);
    failed = !cells;
    return {cells, size, size};
}

// The rectangle without the last two lines the line phase added.
owned_grid without_last_lines(grid_ref g, const lib_array<uint8_t>& sides)
{
    int32_t r0 = 0, c0 = 0, rows = g.rows, cols = g.cols;
    for (size_t i = sides.size() - 2; i < sides.size(); ++i)
    {
        const auto side = grid_side(sides[i]);
        r0 += side == SIDE_ABOVE;
        c0 += side == SIDE_LEFT;
        rows -= side == SIDE_BELOW || side == SIDE_ABOVE;
        cols -= side == SIDE_LEFT || side == SIDE_RIGHT;
    }
    return crop(g, r0, c0, rows, cols);
}

// Whether the trimming scan of a side runs from the line's first cell:
// when the irregular corner lies at that end of the side.
bool scan_forward(grid_side side, int32_t corner)
{
    switch (side)
    {
    case SIDE_LEFT:
        return corner == 1;
    case SIDE_RIGHT:
    case SIDE_BELOW:
        return corner == 0;
    case SIDE_ABOVE:
        return corner == 3;
    }
    return false;
}

bool touches_irregular(const tri_mesh* mesh, int32_t q, const int32_t* regularity)
{
    return !quad_fully_regular(mesh, q, regularity);
}

// Everything one growth reads.
struct growth_inputs
{
    const tri_mesh* mesh;
    const int32_t* regularity;
    const int32_t* excluded;
    int32_t type;
    const int32_t* barriers; // null when there are none
    int32_t* counts;
};

// members: a set holding at least the quads of g.
int32_t line_test(const growth_inputs& in, grid_side side, grid_ref g, const quad_hash_set& members,
                  int32_t line_type, int32_t* line, int32_t* flag)
{
    return bigpatch_next_line_of_grown_grid(side, in.mesh, g.cells, g.rows, g.cols, in.regularity, in.excluded,
                                            line_type, line, flag, nullptr, in.barriers, in.counts, &members,
                                            g.pitch);
}

struct trim_result
{
    bool found = false;
    grid_side side = SIDE_BELOW;
    int32_t first = 0; // kept range of rows (left, right) or columns (top, bottom)
    int32_t last = 0;
};

// Lines a type-1 square's far corners up with the irregular vertices beyond
// its open sides.  False on failure.
bool find_trim(const growth_inputs& in, const owned_grid& square, const quad_hash_set& members,
               const open_sides& sides, trim_result& out)
{
    const int32_t n = square.rows();
    lib_array<int32_t> line;
    if (!line.resize(size_t(n)))
        return false;
    for (const grid_side side : {SIDE_LEFT, SIDE_RIGHT, SIDE_ABOVE, SIDE_BELOW})
    {
        if (!sides.open[side])
            continue;
        const int32_t r = line_test(in, side, ref_of(square), members, LINE_ANY, line.data(), nullptr);
        if (r < 0)
            return false;
        if (r == 0)
            continue;
        // The cell in line with the irregular corner is skipped.
        const bool forward = scan_forward(side, sides.corner);
        int32_t p = -1;
        if (forward)
        {
            for (int32_t i = std::min(1, n - 1); i < n && p < 0; ++i)
                if (touches_irregular(in.mesh, line[size_t(i)], in.regularity))
                    p = i;
        }
        else
        {
            for (int32_t i = std::max(n - 2, 0); i >= 0 && p < 0; --i)
                if (touches_irregular(in.mesh, line[size_t(i)], in.regularity))
                    p = i;
        }
        if (p >= 0)
            out = {true, side, forward ? 0 : p, forward ? p : n - 1};
    }
    return true;
}

int32_t* finish(owned_grid g, int32_t* rows, int32_t* cols)
{
    *rows = g.rows();
    *cols = g.cols();
    return g.release();
}
} // namespace

int32_t* grow_bigpatch(const tri_mesh* mesh, const int32_t* regularity, int32_t seed, const int32_t* excluded,
                       int32_t bigpatch_type, int32_t* rows, int32_t* cols, const int32_t* barriers)
{
    if (!rows || !cols)
        return nullptr;
    *rows = *cols = -1;
    if (!mesh || !regularity || (bigpatch_type != 0 && bigpatch_type != 1) || seed < 0 ||
        seed >= mesh_quad_total(mesh))
    {
        print_warning("grow_bigpatch(): seed %d or bigpatch type %d does not fit the mesh\n", seed,
                      bigpatch_type);
        return nullptr;
    }
    const uint64_t nbarriers = shvec_size(barriers);
    lib_array<int32_t> counts;
    if (!counts.resize(size_t(nbarriers), 0))
        return nullptr;
    const growth_inputs in{
        mesh, regularity, excluded, bigpatch_type, nbarriers > 0 ? barriers : nullptr, counts.data()};
    bigpatch_count_barrier_edges(mesh, &seed, 1, in.barriers, in.counts);

    // Square phase; the directions taken give back every smaller square.
    owned_grid square(static_cast<int32_t*>(array4_new(1)), 1, 1);
    if (!square.cells())
        return nullptr;
    square.cells()[0] = seed;
    // Every quad the square has held: the steps back leave theirs in, which
    // only costs a few exact comparisons.
    quad_hash_set square_members;
    if (!square_members.insert(&seed, 1))
        return nullptr;
    int32_t n = 1;
    lib_array<uint8_t> directions;
    for (;;)
    {
        int32_t flag = 0, direction = 0;
        int32_t* next = bigpatch_grow_square_step_of_grown_grid(mesh, square.cells(), n, regularity, excluded,
                                                                bigpatch_type, &flag, in.barriers, in.counts,
                                                                &direction, &square_members);
        if (next)
        {
            square = owned_grid(next, n + 1, n + 1);
            ++n;
            if (!directions.push_back(uint8_t(direction)))
                return nullptr;
            continue;
        }
        if (flag < 0)
            return nullptr;
        if (flag == 1)
        {
            bool failed = false;
            owned_grid smaller = square_before(square, n, directions, 2, failed);
            if (failed)
                return nullptr;
            n -= 2;
            if (n <= 0)
                return finish(owned_grid(), rows, cols);
            directions.truncate(size_t(n - 1));
            square = std::move(smaller);
        }
        break;
    }

    // Trimming (type 1), then the axis.
    open_sides sides = sides_of(mesh, regularity, ref_of(square), bigpatch_type);
    owned_grid rect(grid_crop(square.cells(), n, 0, 0, n, n), n, n);
    if (!rect.cells())
        return nullptr;
    growth_axis axis = growth_axis::none;
    if (bigpatch_type == 1 && sides.count == 2)
    {
        trim_result trim;
        if (!find_trim(in, square, square_members, sides, trim))
            return nullptr;
        if (trim.found)
        {
            const bool by_rows = trim.side == SIDE_LEFT || trim.side == SIDE_RIGHT;
            axis = by_rows ? growth_axis::columns : growth_axis::rows;
            const int32_t kept = trim.last - trim.first + 1;
            if (kept < n)
            {
                rect = by_rows ? owned_grid(grid_crop(square.cells(), n, trim.first, 0, kept, n), kept, n)
                               : owned_grid(grid_crop(square.cells(), n, 0, trim.first, n, kept), n, kept);
                if (!rect.cells())
                    return nullptr;
            }
        }
    }
    if (axis == growth_axis::none)
    {
        for (const grid_side side : {SIDE_RIGHT, SIDE_LEFT, SIDE_BELOW, SIDE_ABOVE})
        {
            if (!sides.open[side])
                continue;
            const int32_t r = line_test(in, side, ref_of(square), square_members, bigpatch_type, nullptr, nullptr);
            if (r < 0)
                return nullptr;
            if (r == 1)
            {
                axis = side == SIDE_RIGHT || side == SIDE_LEFT ? growth_axis::columns : growth_axis::rows;
                break;
            }
        }
        if (axis == growth_axis::none)
            return finish(std::move(rect), rows, cols);
    }

    // Line phase.
    const grid_side first = axis == growth_axis::rows ? SIDE_BELOW : SIDE_RIGHT;
    const grid_side second = axis == growth_axis::rows ? SIDE_ABOVE : SIDE_LEFT;
    lib_array<int32_t> line;
    lib_array<uint8_t> added;
    quad_hash_set members;
    if (!members.insert(rect.cells(), size_t(rect.rows()) * size_t(rect.cols())))
        return nullptr;
    growing_rect grown;
    if (!grown.start(rect, axis == growth_axis::rows))
        return nullptr;
    rect = owned_grid();
    bool back_off = false;
    for (;;)
    {
        if (bigpatch_type == 1)
            sides = sides_of(mesh, regularity, grown.ref(), bigpatch_type);
        const int32_t length = side_length(first, grown.rows(), grown.cols());
        if (!line.resize(size_t(length)))
            return nullptr;
        const auto stops = [&](int32_t flag)
        { return flag == OVERLAP_PARTIAL || (flag == OVERLAP_FULL && bigpatch_type == 1); };
        int32_t taken = -1;
        for (const grid_side side : {first, second})
        {
            if (!sides.open[side])
                continue;
            int32_t flag = 0;
            const int32_t r = line_test(in, side, grown.ref(), members, bigpatch_type, line.data(), &flag);
            if (r < 0)
                return nullptr;
            if (stops(flag))
            {
                back_off = true;
                break;
            }
            if (r == 1 && !members.any_of(line.data(), length))
            {
                taken = side;
                break;
            }
        }
        if (!back_off && taken < 0 && !sides.open[first] && !sides.open[second])
        {
            int32_t flag = 0;
            if (line_test(in, first, grown.ref(), members, bigpatch_type, line.data(), &flag) < 0)
                return nullptr;
            back_off = stops(flag);
        }
        if (back_off)
            break;
        if (taken < 0)
        {
            if (bigpatch_type == 1)
            {
                const owned_grid whole = crop(grown.ref(), 0, 0, grown.rows(), grown.cols());
                if (!whole.cells())
                    return nullptr;
                const int32_t share = bigpatch_corners_share_irregular_vertex(mesh, whole.cells(), whole.rows(),
                                                                              whole.cols(), regularity);
                if (share < 0)
                    return nullptr;
                back_off = share == 1;
            }
            break;
        }
        bigpatch_count_barrier_edges(mesh, line.data(), length, in.barriers, in.counts);
        if (!grown.add(grid_side(taken), line.data()) || !added.push_back(uint8_t(taken)) ||
            !members.insert(line.data(), line.size()))
            return nullptr;
    }
    if (!back_off)
    {
        owned_grid whole = crop(grown.ref(), 0, 0, grown.rows(), grown.cols());
        return whole.cells() ? finish(std::move(whole), rows, cols) : nullptr;
    }

    // The grid from two growth steps before; a trim is no step.
    if (added.size() >= 2)
    {
        owned_grid before = without_last_lines(grown.ref(), added);
        return before.cells() ? finish(std::move(before), rows, cols) : nullptr;
    }
    bool failed = false;
    owned_grid before = square_before(square, n, directions, 2 - int32_t(added.size()), failed);
    return failed ? nullptr : finish(std::move(before), rows, cols);
}
