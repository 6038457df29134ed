#include "conversion/bigpatch_growth.h"

#include "conversion/bigpatch_lines.h"
#include "conversion/bigpatch_square.h"
#include "conversion/growth_lookups.h"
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

// A growing grid kept in a block with room for lines round it: a step
// writes the cells it adds, where a new grid per step would copy the whole
// grid every time.  Room is kept along the axes the grid grows on.
class growing_grid
{
public:
    // False when memory runs out.
    bool start(grid_ref g, bool rows_grow, bool cols_grow)
    {
        rows_ = g.rows;
        cols_ = g.cols;
        rows_grow_ = rows_grow;
        cols_grow_ = cols_grow;
        return place(g);
    }
    grid_ref ref() const
    {
        return {block_.cells() + int64_t(r0_) * block_.cols() + c0_, rows_, cols_, block_.cols()};
    }
    int32_t rows() const { return rows_; }
    int32_t cols() const { return cols_; }

    // The line (cols cells for a row, rows for a column) added on the side.
    bool add_line(grid_side side, const int32_t* line)
    {
        const bool row = side == SIDE_BELOW || side == SIDE_ABOVE;
        const int32_t at = side == SIDE_ABOVE || side == SIDE_LEFT ? -1 : row ? rows_ : cols_;
        if (!make_room(row ? at : 0, row ? 0 : at))
            return false;
        if (row)
        {
            r0_ -= at < 0;
            ++rows_;
            std::copy_n(line, cols_, cell(at < 0 ? 0 : at, 0));
        }
        else
        {
            c0_ -= at < 0;
            ++cols_;
            // The cells are ints as the grid's counts are: the loop keeps
            // its place and step apart from them.
            int32_t* to = cell(0, at < 0 ? 0 : at);
            const int64_t pitch = block_.cols();
            for (int32_t r = 0, rows = rows_; r < rows; ++r, to += pitch)
                *to = line[r];
        }
        return true;
    }

    // One square step: the new column, row and corner quad (2n + 1 cells)
    // of the direction's step round the n x n grid.
    bool add_square_step(int32_t direction, const int32_t* added)
    {
        const int32_t n = rows_;
        const square_step_places at = square_step_places_of(direction, n);
        if (!make_room(at.row == 0 ? -1 : n, at.column == 0 ? -1 : n))
            return false;
        r0_ -= at.square_row;
        c0_ -= at.square_col;
        ++rows_;
        ++cols_;
        int32_t* const column = cell(at.square_row, at.column);
        const int64_t pitch = block_.cols();
        for (int32_t i = 0; i < n; ++i)
            column[i * pitch] = added[i];
        std::copy_n(added + n, n, cell(at.row, at.square_col));
        *cell(at.row, at.column) = added[2 * n];
        return true;
    }

private:
    int32_t* cell(int32_t r, int32_t c) { return block_.cells() + int64_t(r0_ + r) * block_.cols() + c0_ + c; }

    // Room for a row at index row and a column at index col of the grid
    // (-1 before the first, rows or cols after the last, 0 for none).
    bool make_room(int32_t row, int32_t col)
    {
        const bool room = (row >= 0 || r0_ > 0) && (row < rows_ || r0_ + rows_ < block_.rows()) &&
                          (col >= 0 || c0_ > 0) && (col < cols_ || c0_ + cols_ < block_.cols());
        return room || place(ref());
    }

    // A new block holding g (rows_ x cols_) in the middle of about twice
    // its extent along each growing axis.
    bool place(grid_ref g)
    {
        const int64_t rows = rows_, cols = cols_;
        const int64_t room_rows = rows_grow_ ? std::min<int64_t>(rows + 4, INT32_MAX / 2 / cols - rows) : 0;
        const int64_t block_rows = rows + room_rows;
        const int64_t room_cols = cols_grow_ ? std::min<int64_t>(cols + 4, INT32_MAX / block_rows - cols) : 0;
        if ((rows_grow_ && room_rows < 2) || (cols_grow_ && room_cols < 2))
            return false;
        const auto block_cols = int32_t(cols + room_cols);
        owned_grid block(static_cast<int32_t*>(array4_new(int32_t(block_rows) * block_cols)),
                         int32_t(block_rows), block_cols);
        if (!block.cells())
            return false;
        const int32_t r0 = int32_t(room_rows / 2), c0 = int32_t(room_cols / 2);
        for (int32_t r = 0; r < rows_; ++r)
            std::copy_n(g.cells + int64_t(r) * g.pitch, cols_, block.cells() + (r0 + r) * int64_t(block_cols) + c0);
        // g may lie in the old block: it goes only now.
        block_ = std::move(block);
        r0_ = r0;
        c0_ = c0;
        return true;
    }

    owned_grid block_;
    int32_t r0_ = 0, c0_ = 0, rows_ = 0, cols_ = 0;
    bool rows_grow_ = false, cols_grow_ = false;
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
owned_grid square_before(grid_ref square, int32_t n, const lib_array<uint8_t>& directions, int32_t back,
                         bool& failed)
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
    owned_grid before = crop(square, r0, c0, size, size);
    failed = !before.cells();
    return before;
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

// members: a set holding at least the quads of g; meets and valid (or
// null) as for bigpatch_next_line_of_grown_grid.
int32_t line_test(const growth_inputs& in, grid_side side, grid_ref g, const quad_hash_set& members,
                  int32_t line_type, int32_t* line, int32_t* flag, bool* meets = nullptr,
                  bool* valid = nullptr)
{
    return bigpatch_next_line_of_grown_grid(side, in.mesh, g.cells, g.rows, g.cols, in.regularity,
                                            in.excluded, line_type, line, flag, nullptr, in.barriers,
                                            in.counts, &members, g.pitch, meets, valid);
}

// What the line phase last found beyond each of its two sides: the
// candidates and whether they may be taken, which hold while the side's
// cells stand.  A line added on the other side leaves them standing where
// the grid was two or more lines deep, so that the cells inwards of the
// side stand too (one line deep, the candidates are read another way).
// With barriers nothing is kept: their counts change with every line.
struct side_verdicts
{
    lib_array<int32_t> lines; // the two sides' candidates, one after the other
    size_t length = 0;
    bool known[2] = {false, false};
    bool valid[2] = {false, false};

    // False when memory runs out.
    bool init(int32_t n)
    {
        length = size_t(n);
        return lines.resize(2 * length);
    }
    int32_t* line(int k) { return lines.data() + size_t(k) * length; }
};

struct trim_result
{
    bool found = false;
    grid_side side = SIDE_BELOW;
    int32_t first = 0; // kept range of rows (left, right) or columns (top, bottom)
    int32_t last = 0;
};

// Lines a type-1 square's far corners up with the irregular vertices beyond
// its open sides.  False on failure.
bool find_trim(const growth_inputs& in, grid_ref square, const quad_hash_set& members, const open_sides& sides,
               trim_result& out)
{
    const int32_t n = square.rows;
    lib_array<int32_t> line;
    if (!line.resize(size_t(n)))
        return false;
    for (const grid_side side : {SIDE_LEFT, SIDE_RIGHT, SIDE_ABOVE, SIDE_BELOW})
    {
        if (!sides.open[side])
            continue;
        const int32_t r = line_test(in, side, square, members, LINE_ANY, line.data(), nullptr);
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
    growing_grid grown_square;
    if (!grown_square.start({&seed, 1, 1, 1}, true, true))
        return nullptr;
    // Every quad the square has held: the steps back leave theirs in, which
    // only costs a few exact comparisons.
    quad_hash_set square_members(scoped_quad_stamps(mesh));
    if (!square_members.insert(&seed, 1))
        return nullptr;
    int32_t n = 1;
    lib_array<uint8_t> directions;
    lib_array<int32_t> step_cells;
    owned_grid smaller; // the square after a step back
    bool stepped_back = false;
    grid_ref square = grown_square.ref();
    for (;;)
    {
        // Room for the step's cells, grown in doublings as the square grows.
        const size_t need = size_t(2 * n + 1);
        if (step_cells.size() < need && !step_cells.resize_for_overwrite(std::max<size_t>(2 * need, 16)))
            return nullptr;
        int32_t flag = 0;
        const int32_t direction = bigpatch_square_step_of_grown_grid(
            mesh, square.cells, n, square.pitch, regularity, excluded, bigpatch_type, &flag, in.barriers,
            in.counts, &square_members, step_cells.data());
        if (direction >= 0)
        {
            if (!grown_square.add_square_step(direction, step_cells.data()) ||
                !directions.push_back(uint8_t(direction)))
                return nullptr;
            ++n;
            square = grown_square.ref();
            continue;
        }
        if (flag < 0)
            return nullptr;
        if (flag == 1)
        {
            bool failed = false;
            smaller = square_before(square, n, directions, 2, failed);
            if (failed)
                return nullptr;
            n -= 2;
            if (n <= 0)
                return finish(owned_grid(), rows, cols);
            directions.truncate(size_t(n - 1));
            square = ref_of(smaller);
            stepped_back = true;
        }
        break;
    }

    // Trimming (type 1), then the axis.
    open_sides sides = sides_of(mesh, regularity, square, bigpatch_type);
    owned_grid rect = crop(square, 0, 0, n, n);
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
                rect = by_rows ? crop(square, trim.first, 0, kept, n) : crop(square, 0, trim.first, n, kept);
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
            const int32_t r = line_test(in, side, square, square_members, bigpatch_type, nullptr, nullptr);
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
    side_verdicts seen;
    lib_array<uint8_t> added;
    // The line phase's set holds the rectangle's quads: where the rectangle
    // is the whole square, never stepped back, the square's set holds
    // exactly those and goes on.
    const bool whole_square = !stepped_back && rect.rows() == n && rect.cols() == n;
    quad_hash_set rect_members(whole_square ? quad_stamps{} : scoped_quad_stamps(mesh));
    if (!whole_square && !rect_members.insert(rect.cells(), size_t(rect.rows()) * size_t(rect.cols())))
        return nullptr;
    quad_hash_set& members = whole_square ? square_members : rect_members;
    // The rectangle moves into a block with room once a line is added:
    // most growths of an irregular mesh add none.
    growing_grid grown;
    bool growing = false;
    const auto current = [&] { return growing ? grown.ref() : ref_of(rect); };
    bool back_off = false;
    // The lines are as long as the sides along the axis, which stay.
    const int32_t length = side_length(first, current().rows, current().cols);
    if (!seen.init(length))
        return nullptr;
    // The one-line test of side k (0 first, 1 second), its candidates left
    // in seen.line(k).
    const auto test = [&](int k, int32_t* flag, bool* meets)
    {
        const grid_side side = k == 0 ? first : second;
        const grid_ref g = current();
        if (seen.known[k])
            return line_against_grid(side, g.cells, g.rows, g.cols, seen.line(k), seen.valid[k], flag,
                                     &members, g.pitch, meets);
        bool valid = false;
        const int32_t r = line_test(in, side, g, members, bigpatch_type, seen.line(k), flag, meets, &valid);
        const int32_t depth = side == SIDE_BELOW || side == SIDE_ABOVE ? g.rows : g.cols;
        seen.known[k] = r >= 0 && !in.barriers && depth >= 2;
        seen.valid[k] = valid;
        return r;
    };
    for (;;)
    {
        if (bigpatch_type == 1)
            sides = sides_of(mesh, regularity, current(), bigpatch_type);
        const auto stops = [&](int32_t flag)
        { return flag == OVERLAP_PARTIAL || (flag == OVERLAP_FULL && bigpatch_type == 1); };
        int32_t taken = -1;
        for (int k = 0; k < 2; ++k)
        {
            if (!sides.open[k == 0 ? first : second])
                continue;
            int32_t flag = 0;
            bool meets = false;
            const int32_t r = test(k, &flag, &meets);
            if (r < 0)
                return nullptr;
            if (stops(flag))
            {
                back_off = true;
                break;
            }
            if (r == 1 && !meets)
            {
                taken = k;
                break;
            }
        }
        if (!back_off && taken < 0 && !sides.open[first] && !sides.open[second])
        {
            int32_t flag = 0;
            if (test(0, &flag, nullptr) < 0)
                return nullptr;
            back_off = stops(flag);
        }
        if (back_off)
            break;
        if (taken < 0)
        {
            if (bigpatch_type == 1)
            {
                const grid_ref g = current();
                const int32_t share =
                    bigpatch_corners_share_irregular_vertex(mesh, g.cells, g.rows, g.cols, regularity, g.pitch);
                if (share < 0)
                    return nullptr;
                back_off = share == 1;
            }
            break;
        }
        const int32_t* line = seen.line(taken);
        const grid_side side = taken == 0 ? first : second;
        bigpatch_count_barrier_edges(mesh, line, length, in.barriers, in.counts);
        if (!growing)
        {
            if (!grown.start(ref_of(rect), axis == growth_axis::rows, axis == growth_axis::columns))
                return nullptr;
            growing = true;
            rect = owned_grid();
        }
        if (!grown.add_line(side, line) || !added.push_back(uint8_t(side)) ||
            !members.insert(line, size_t(length)))
            return nullptr;
        seen.known[taken] = false;
    }
    if (!back_off && !growing)
        return finish(std::move(rect), rows, cols);
    if (!back_off)
    {
        owned_grid whole = crop(grown.ref(), 0, 0, grown.rows(), grown.cols());
        return whole.cells() ? finish(std::move(whole), rows, cols) : nullptr;
    }

    // The grid from two growth steps before; a trim is no step.
    if (added.size() >= 2)
    {
        owned_grid before = without_last_lines(current(), added);
        return before.cells() ? finish(std::move(before), rows, cols) : nullptr;
    }
    bool failed = false;
    owned_grid before = square_before(square, n, directions, 2 - int32_t(added.size()), failed);
    return failed ? nullptr : finish(std::move(before), rows, cols);
}
