// Covering an all-quad mesh with bigpatches: rectangles of quads grown from
// seed quads, made disjoint where they overlap, cut back to rectangles,
// split into connected pieces and merged with their neighbours where the
// union is still a rectangle.
#pragma once

#include "conversion/lone_quad_cells.h"
#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstdint>

// Progress and cancel of one conversion.
struct conversion_progress
{
    int32_t (*callback)(int32_t done, int32_t total);
    int32_t base;
    int32_t range;
    int32_t total;

    // Reports base + fraction * range (rounded half away from zero); true
    // when the callback asks to cancel.
    bool cancelled(double fraction) const;
};

// Grid closure: open, closed along the rows (the columns wrap), or both.
enum bigpatch_closure : int32_t
{
    CLOSURE_OPEN = 0,
    CLOSURE_ROWS = 1,
    CLOSURE_BOTH = 2,
};

// One bigpatch: rows x cols quads of the converted mesh, row-major, rows
// running the way the quads turn (corner 0 of a grid-oriented quad is its
// top-left).  An invalid bigpatch lists its quads as one row and gets no
// surface.
struct bigpatch
{
    int32_t* grid; // from the allocator hooks or the list's lone-quad table, owned
    int32_t rows;
    int32_t cols;
    int32_t closure;
    bool invalid;
    // Every cell's sides lead through the cover's quad_adjacency to its
    // neighbours there or out of the grid, and neighbours name the same
    // vertices where they meet (grown_grid_turn found it so): the side a
    // cell shares with a neighbour is then the side leading to it.
    bool sides_checked = false;
};

// The bigpatches of a conversion; releases every grid.  The grids of lone
// quads may be cells of its lone-quad table, which outlives them.
class bigpatch_list
{
public:
    bigpatch_list() = default;
    bigpatch_list(const bigpatch_list&) = delete;
    bigpatch_list& operator=(const bigpatch_list&) = delete;
    ~bigpatch_list();

    // Takes the grid; false (grid released) when memory runs out.
    bool add(int32_t* grid, int32_t rows, int32_t cols, int32_t closure, bool invalid,
             bool sides_checked = false);
    size_t size() const { return items_.size(); }
    bigpatch& operator[](size_t i) { return items_[i]; }
    const bigpatch& operator[](size_t i) const { return items_[i]; }
    // Releases the entries from n on.
    void truncate(size_t n);
    // Entry i becomes b, whose grid it takes; its old grid is released.
    void replace(size_t i, const bigpatch& b);
    lone_quad_cells& lone_cells() { return lone_; }
    // Stable reorder: entries for which first is true come first.
    bool partition(const lib_array<uint8_t>& first);

private:
    // Declared first: it goes after the entries that may hold its cells.
    lone_quad_cells lone_;
    lib_array<bigpatch> items_;
};

// Everything the cover reads besides the mesh.
struct cover_inputs
{
    const int32_t* quad_class;     // per vertex: -1 excluded, else quad valence with 2 read as 4
    const int32_t* valence;        // per vertex: quad valence
    const int32_t* excluded;       // ascending shvec of excluded vertices, or null
    const int32_t* material_edges; // ascending shvec of edge indices, or null
    int32_t bigpatch_type;         // 0 or 1
    const conversion_progress* progress;
    const int32_t (*adjacency)[4]; // quad_adjacency of the mesh
    bool sides_exact;              // the adjacency is side-exact (see quad_adjacency)
};

// A corner of quad q has quad class -1 (an excluded vertex).
bool quad_touches_excluded(const tri_mesh* mesh, int32_t q, const int32_t* quad_class);

// marks[q] = value for each of the n quads of grid.
void mark_cells(uint8_t* marks, const int32_t* grid, int32_t n, uint8_t value = 1);

enum cover_result : int32_t
{
    COVER_DONE = 0,
    COVER_FAILED = -1, // no memory, too many pairs, a bad quad set or a cancel
    COVER_NO_SEED = 1,
};

// Covers the mesh (checked with CHECK_TRIANGLES | CHECK_QUAD_TABLES, quads
// in canonical order, edge table, vert_faces and face_quads built,
// neighbour lists pruned) into out, which starts empty.
// grown (per quad, or null when not wanted) receives 1 for every quad some
// grown bigpatch contained before the overlaps were resolved.
// *quads_distinct is set when the grown bigpatches shared no quad: every
// cell of out then names a quad of the mesh, and none names one twice.
int32_t cover_quads_with_bigpatches(tri_mesh* mesh, const cover_inputs& in, bigpatch_list& out,
                                    lib_array<uint8_t>* grown, bool* quads_distinct);
