// Quad grids of bigpatches: rows x cols quad indices, row-major, row 0 at
// the top and column 0 at the left.  In a 1 x 1 grid corner 0 of the quad
// is top-left, 1 top-right, 2 bottom-right and 3 bottom-left, so side 0 is
// its top, 1 its right, 2 its bottom and 3 its left; larger grids grow from
// such a seed and keep its orientation.  The four sides of a grid are one
// case seen in four orientations; this file holds that orientation table and
// what the growth tests share.
#pragma once

#include "conversion/growth_lookups.h"
#include "conversion/quad_topology.h"
#include "halvern.h"

#include <cstdint>

// The sides a grid grows from, in the order of the one-line tests.
enum grid_side : int32_t
{
    SIDE_BELOW = 0,
    SIDE_LEFT = 1,
    SIDE_ABOVE = 2,
    SIDE_RIGHT = 3,
};

// How one side of a grid is seen: the line runs along a row or a column and
// lies at the first or the last one.
struct side_view
{
    bool along_row;
    bool at_last;
    int32_t single_side; // the side of the quad of a 1 x 1 grid
    int32_t first_turn;  // one line thick: outward = shared side + this for the first cell
    int32_t other_turn;  // and + this for the others
};
// By grid_side.
inline constexpr side_view side_views[4] = {
    {true, true, 2, 1, 3},   // below
    {false, false, 3, 1, 3}, // left
    {true, false, 0, 3, 1},  // above
    {false, true, 1, 3, 1},  // right
};

// Regularity value of a regular vertex.
constexpr int32_t regular_valence = 4;

// The quad counts of the mesh as an int (0 when it has none or too many).
int32_t mesh_quad_total(const tri_mesh* mesh);

// True when the grid is present, both counts are positive and every cell
// names a quad of the mesh.  pitch as for side_candidates.
bool grid_fits(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, int32_t pitch = 0);
// The same without the cells, for a grid its caller grew from the mesh's
// quads: the growth then tests a line, not its whole grid, at every step.
bool grid_shape_fits(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols);

// Cells of a grid's line on the given side (cols for a row, rows for a column).
int32_t side_length(grid_side side, int32_t rows, int32_t cols);

// The quad just beyond each cell of the given side, in line order (left to
// right along a row, top to bottom along a column), -1 where the side of the
// cell lies on the boundary or the face beyond is not in a quad.  Returns
// the number of cells without one.  pitch: the cells from one row's start to
// the next, cols when 0 (a growing grid keeps room for lines at its sides).
int32_t side_candidates(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, grid_side side,
                        int32_t* out, int32_t pitch = 0);

// The quad on the other side of side s of quad q, or -1.
int32_t quad_across(const tri_mesh* mesh, int32_t q, int32_t s);

// The same candidates one cell at a time, for a test that stops at the first
// cell it rejects and need not walk the rest of the side.  Inline: asked for
// every cell of every line the growth tests.
class side_cursor
{
public:
    side_cursor(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, grid_side side,
                int32_t pitch = 0);
    // The same with the scope's table for this mesh, as scoped_adjacency_table
    // gives it: a growth step that walks several sides asks for it once.
    // Inline: a step makes two cursors for every direction it tries.
    side_cursor(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, grid_side side,
                int32_t pitch, scoped_table table)
        : mesh_(mesh), table_(table)
    {
        const side_view& v = side_views[side];
        single_side_ = v.single_side;
        first_turn_ = v.first_turn;
        other_turn_ = v.other_turn;
        const int64_t step = pitch == 0 ? cols : pitch;
        length_ = v.along_row ? cols : rows;
        // Row r, column c at grid + r step + c.
        const int64_t inwards = v.along_row ? step : 1;
        along_ = v.along_row ? 1 : step;
        first_ = grid + (v.at_last ? (v.along_row ? (rows - 1) * step : cols - 1) : 0);
        inward_ = (v.along_row ? rows : cols) > 1 ? (v.at_last ? -inwards : inwards) : 0;
    }
    int32_t length() const { return length_; }
    // Whether the scope's table is side-exact: a loop over the side tests
    // it once and asks beyond<sides_exact()> cell by cell.
    bool sides_exact() const { return table_.sides_exact; }
    // The quad beyond cell i (0 <= i < length), or -1.
    template <bool SidesExact> int32_t beyond(int32_t i) const
    {
        const int32_t* at = first_ + int64_t(i) * along_;
        const int32_t q = *at;
        // The outward side: across from the side shared with the cell
        // inwards, or for a line one cell thick turned from the side
        // shared with the cell before (after, for the first).
        int32_t outward = single_side_;
        if (inward_ != 0)
        {
            // A side-exact table names the side towards the cell inwards
            // in q's own row; a quad shares its side 0 with itself.
            const int32_t r = at[inward_];
            const int32_t k = !SidesExact ? quad_shared_side(mesh_->quads[q], mesh_->quads[r])
                              : r == q     ? 0
                                           : first_side_leading_to(table_.adjacency[q], r);
            outward = k < 0 ? -1 : (k + 2) % 4;
        }
        else if (length_ > 1)
        {
            const int32_t k =
                quad_shared_side(mesh_->quads[q], mesh_->quads[i == 0 ? first_[along_] : at[-along_]]);
            outward = k < 0 ? -1 : (k + (i == 0 ? first_turn_ : other_turn_)) % 4;
        }
        return outward < 0                ? -1
               : table_.adjacency ? table_.adjacency[q][outward]
                                  : quad_across(mesh_, q, outward);
    }
    // Hands visit(i, q) the quad beyond each cell i in turn, as beyond
    // gives it, until visit returns false.  The side's state is held in
    // locals: a visit that stores ints would otherwise make the compiler
    // reload the cursor's fields after every store.
    template <class Visit> void walk(Visit&& visit) const
    {
        const int32_t n = length_;
        if (inward_ == 0)
        {
            for (int32_t i = 0; i < n; ++i)
                if (!visit(i, table_.sides_exact ? beyond<true>(i) : beyond<false>(i)))
                    return;
            return;
        }
        const int32_t(*const adjacency)[4] = table_.adjacency;
        const int64_t along = along_, inward = inward_;
        const int32_t* at = first_;
        if (table_.sides_exact)
        {
            for (int32_t i = 0; i < n; ++i, at += along)
            {
                const int32_t q = at[0], r = at[inward];
                const int32_t k = r == q ? 0 : first_side_leading_to(adjacency[q], r);
                if (!visit(i, k < 0 ? -1 : adjacency[q][(k + 2) & 3]))
                    return;
            }
            return;
        }
        const tri_mesh* const mesh = mesh_;
        const int32_t(*const quads)[4] = mesh->quads;
        for (int32_t i = 0; i < n; ++i, at += along)
        {
            const int32_t q = at[0];
            const int32_t k = quad_shared_side(quads[q], quads[at[inward]]);
            const int32_t outward = (k + 2) & 3;
            if (!visit(i, k < 0 ? -1 : adjacency ? adjacency[q][outward] : quad_across(mesh, q, outward)))
                return;
        }
    }

private:
    const tri_mesh* mesh_;
    const int32_t* first_; // the side's first cell
    int64_t along_;        // from one cell of the side to the next
    int64_t inward_;       // from a cell of the side to the one inwards; 0 for a line one cell thick
    int32_t length_;
    int32_t single_side_, first_turn_, other_turn_;
    scoped_table table_;
};

// The first corner (0 to 3) of q whose value is not regular, or -1.  Asked
// for every candidate of every growth step, so the compiler sees it.
inline int32_t first_irregular_corner(const tri_mesh* mesh, int32_t q, const int32_t* regularity)
{
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t v = mesh->quads[q][k];
        if (!(v >= 0 && v < mesh->numv && regularity[v] == regular_valence))
            return k;
    }
    return -1;
}
// Every corner of q has the regular value (corners outside the mesh do not).
inline bool quad_fully_regular(const tri_mesh* mesh, int32_t q, const int32_t* regularity)
{
    return first_irregular_corner(mesh, q, regularity) < 0;
}
// No corner of q is in the excluded list (ascending shvec, or null).
bool quad_usable(const tri_mesh* mesh, int32_t q, const int32_t* excluded);

// Whether a growth may take quad q: quad_usable and, unless exempt,
// quad_fully_regular.  For the many quads a growth step asks about, the
// marks of the thread's growth scope are read in place where it holds this
// mesh and list (and this regularity, which its marks then answer too).
class quad_fit_test
{
public:
    quad_fit_test(const tri_mesh* mesh, const int32_t* excluded, const int32_t* regularity);
    bool operator()(int32_t q, bool exempt) const
    {
        if (marks_ && q >= 0 && q < nquad_)
        {
            const int32_t* c = quads_[q];
            const uint32_t nv = nv_;
            if (uint32_t(c[0]) < nv && uint32_t(c[1]) < nv && uint32_t(c[2]) < nv && uint32_t(c[3]) < nv)
            {
                const unsigned m = marks_[c[0]] | marks_[c[1]] | marks_[c[2]] | marks_[c[3]];
                if (m & MARK_EXCLUDED)
                    return false;
                return exempt ||
                       (marks_irregular_ ? !(m & MARK_IRREGULAR) : quad_fully_regular(mesh_, q, regularity_));
            }
        }
        return quad_usable(mesh_, q, excluded_) && (exempt || quad_fully_regular(mesh_, q, regularity_));
    }
    // The first of the n quads that may not be taken, exempt(i) telling
    // whether quad i is exempt, or n when every one may.  The marks' case
    // runs with its fields in registers and leaves every other quad to the
    // full test out of line, which keeps them there.
    template <class Exempt> int32_t first_unfit(const int32_t* quads, int32_t n, Exempt exempt) const
    {
        if (!marks_ || !marks_irregular_)
        {
            for (int32_t i = 0; i < n; ++i)
                if (!fits_out_of_line(quads[i], exempt(i)))
                    return i;
            return n;
        }
        return corners_checked_ ? first_unfit_by_marks<true>(quads, n, exempt)
                                : first_unfit_by_marks<false>(quads, n, exempt);
    }

private:
    bool fits_out_of_line(int32_t q, bool exempt) const;

    // first_unfit where the marks answer.  CornersChecked: every corner is
    // in [-1, numv), so the marks are read without a bound test and corner
    // -1 (MARK_MISSING) sends its quad to the full test.
    template <bool CornersChecked, class Exempt>
    int32_t first_unfit_by_marks(const int32_t* quads, int32_t n, Exempt exempt) const
    {
        const uint8_t* const marks = marks_;
        const int32_t(*const corners)[4] = quads_;
        const uint32_t nv = nv_;
        const int32_t nquad = nquad_;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t q = quads[i];
            if (q >= 0 && q < nquad)
            {
                const int32_t* c = corners[q];
                if (CornersChecked || (uint32_t(c[0]) < nv && uint32_t(c[1]) < nv && uint32_t(c[2]) < nv &&
                                       uint32_t(c[3]) < nv))
                {
                    const unsigned m = marks[c[0]] | marks[c[1]] | marks[c[2]] | marks[c[3]];
                    // A quad without a mark fits, exempt or not: only the
                    // others ask whether they are.
                    if (!(m & (MARK_MISSING | MARK_EXCLUDED | MARK_IRREGULAR)))
                        continue;
                    const unsigned refused =
                        MARK_MISSING | (exempt(i) ? MARK_EXCLUDED : MARK_EXCLUDED | MARK_IRREGULAR);
                    if (!(m & refused))
                        continue;
                    if (!(m & MARK_MISSING))
                        return i;
                }
            }
            if (!fits_out_of_line(q, exempt(i)))
                return i;
        }
        return n;
    }

    const tri_mesh* mesh_;
    const int32_t* excluded_;
    const int32_t* regularity_;
    const uint8_t* marks_ = nullptr; // per vertex, MARK_* bits; null outside a scope
    bool marks_irregular_ = false;   // the marks were made from this regularity
    bool corners_checked_ = false;   // the scope vouches for the corners (see scoped_marks)
    int32_t nquad_ = 0;
    // The mesh's quads and vertex count as the test began.
    const int32_t (*quads_)[4] = nullptr;
    uint32_t nv_ = 0;
};

// Compares a line of n quads with row (is_row 1) or column (is_row 0) index
// of a rows x row_length grid: 0 no quad in common, 1 every quad of the line
// in the grid line, 2 some; -1 for an index outside the grid or no memory.
// pitch as for side_candidates.
int32_t grid_line_overlap(const int32_t* grid, const int32_t* line, int32_t n, int32_t is_row, int32_t index,
                          int32_t rows, int32_t row_length, int32_t pitch = 0);

// A new grid (from the allocator hooks) holding the nr x nc block of a
// rows x cols grid whose top-left cell is (r0, c0); null when memory runs out.
int32_t* grid_crop(const int32_t* grid, int32_t cols, int32_t r0, int32_t c0, int32_t nr, int32_t nc);
