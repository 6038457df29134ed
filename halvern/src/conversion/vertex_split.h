// Separating the fans of triangles that meet only at a vertex, and cutting
// boundary vertices where four quads meet.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// Splits every vertex with 2k (k >= 2) boundary-like edges (a side missing
// or deleted) into one vertex per fan, and in mode 1 every boundary vertex
// of four quads into two vertices of two quads each.  The first fan keeps
// the vertex; the others get new vertices numbered from the old vertex count
// in order.  Afterwards faces are in canonical order and the derived tables
// rebuilt; creased edges are found again by their end positions.
//
// edge_result (optional): what the edge-table rebuild answered.  face_map
// (optional, numf entries): old triangle index -> new.
//
// The number of vertices split, or -1.  Every vertex is classified and every
// fan collected before the mesh changes, so a vertex with an odd number of
// boundary-like edges, fans that do not pair up or a valence-4 vertex
// without its second quad leave the mesh as it was.  -1 after the change
// only when a rebuild runs out of memory or a creased edge is lost.
int32_t split_vertices_internal(tri_mesh* mesh, int32_t mode, int32_t* edge_result, int32_t* face_map);

// split_vertices_internal in mode 1 until nothing is left to split; the
// face map (optional, numf entries) leads from the triangle numbering before
// the first pass to the final one (entry 0 is -1 until a pass ran).  The
// result of the last pass: 0, or -1 at the first failure.
int32_t split_vertices_repeatedly(tri_mesh* mesh, int32_t* face_map);

// Steps shared with other cuts of a vertex into several.  Grows every
// per-vertex block the mesh has to n entries (the new ones unset); false
// when memory runs out (the blocks then keep their data).
bool grow_vertex_arrays(tri_mesh* mesh, int32_t n);
// Copies vertex from's per-vertex data to vertex to and flags it as never
// to be merged.
void copy_vertex(tri_mesh* mesh, int32_t from, int32_t to);
// Gives the n triangles of a fan at v the vertex w instead: the triangles,
// their quads, or their n-gon's first occurrence of v.
void move_fan(tri_mesh* mesh, const int32_t* fan, size_t n, int32_t v, int32_t w);
// Releases the vertex lists and the edge table of a mesh whose faces or
// vertex count changed, so that nothing reads them before they are rebuilt.
void drop_vertex_tables(tri_mesh* mesh);
