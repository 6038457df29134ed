// Regions of an all-quad mesh as grids of quads: extraction of a quad set as
// a mesh, rows and grids of a region, corners and boundary vertices of a
// grid, the quad of a directed edge and the limit position of a vertex.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstdint>

// Region kinds.
enum quad_region_kind : int32_t
{
    REGION_OPEN = 0,   // a boundary with a corner (a vertex of two edges)
    REGION_RING = 1,   // a boundary but no corner: rows close on themselves
    REGION_CLOSED = 2, // no boundary
};

// The listed quads as a mesh of their own; used (optional) receives an
// shvec of the source vertex of each new vertex, ascending.  Null when two
// entries share a triangle or when memory runs out.
tri_mesh* convert_quads_to_tmesh(tri_mesh* mesh, const int32_t* quads, int32_t count, int32_t** used);

// The quads met walking straight from q0 across its side `side`, then across
// the side opposite the one just crossed, until the mesh ends or the row
// closes; an shvec in *row.  Its length, or -1 (no memory, q0 not a quad).
int32_t quad_row_from(const tri_mesh* mesh, int32_t q0, int32_t side, int32_t** row);

// The region's quads as a grid (an shvec of nrows x ncols quads, row-major)
// with its kind.  Null when the quads do not form rows of equal length that
// cover the region once, or when memory runs out.
int32_t* quad_grid_of_region(const tri_mesh* region, int32_t* kind, int32_t* nrows, int32_t* ncols);

// Replaces every grid entry of a region by the full mesh's quad with the
// same corners (region vertex v is full vertex vertex_map[v]), or -1.
void remap_quad_grid(int32_t* grid, int32_t count, const tri_mesh* region, const tri_mesh* full,
                     const int32_t* vertex_map);

// The four corner vertices of a grid in turning order (top-left, top-right,
// bottom-right, bottom-left); 0, or -1 for an empty or unfit grid.
int32_t get_corner_vi(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols, int32_t corners[4]);

// The boundary vertices of a grid: for an open region its loop from the
// first corner (2 (nrows + ncols) vertices), for a ring its first and last
// vertex rows (2 ncols).  An shvec; null for a closed region, an unfit grid
// or no memory.
int32_t* bigpatch_boundary_vertices(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols,
                                    int32_t kind);
// The open boundary loop of a grid whose row neighbours all share a side (as
// quad_set_grid makes them): only the quads along its sides are read.
int32_t* bigpatch_boundary_of_sound_grid(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols);
// The same loop into loop (resized to it); false for an unfit grid or no memory.
bool bigpatch_boundary_of_sound_grid_into(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols,
                                          lib_array<int32_t>& loop);

// The corners of the quad that has the directed side a -> b, with *position
// the corner of a; null when the edge does not have a quad on both sides or
// neither runs that way.
const int32_t* find_quad_of_directed_edge(const tri_mesh* mesh, int32_t a, int32_t b, int32_t* position);
// The index of that quad (or -1), for an edge that is a side of quad beside
// (any quad index or -1): its edge is read off that quad's triangles where
// they name it.
int32_t quad_of_directed_edge_beside(const tri_mesh* mesh, int32_t beside, int32_t a, int32_t b,
                                     int32_t* position);

// Writes the Catmull-Clark limit position of v from the n quads around it
// (an shvec, as quads_at_vertex gives them); valence 3 uses its own weights.
// 0, or -1 (out untouched) when the list does not hold n quads with corner v.
int32_t vertex_limit_point(double out[3], const tri_mesh* mesh, int32_t v, int32_t n, const int32_t* quads);
