// Read-only queries on the quads of a triangle mesh whose triangles are
// paired into quads (face_quads built): quads at an edge or a vertex, the
// quad with a directed side, shared sides and corner tests.  Every lookup is
// a bisection in the mesh's sorted tables.
#pragma once

#include "conversion/quad_shared_side.h"
#include "halvern.h"

#include <cstdint>

// The quad that contains triangle f, or -1 (no table, nquad 0, f not in a quad).
int32_t quad_of_face(const tri_mesh* mesh, int32_t nquad, int32_t f);

// Number of distinct quads among the triangles at v: 0 for a vertex without
// triangles or nquad 0; -1 when memory runs out or the arguments do not fit
// the mesh.
int32_t vertex_quad_count(const tri_mesh* mesh, int32_t v, int32_t nquad);

// Neighbours of v joined to it by an edge (neighbour lists may still name
// quad diagonals).
int32_t vertex_edge_neighbours(const tri_mesh* mesh, int32_t v);
// v has an edge whose second face is missing.
bool vertex_on_boundary(const tri_mesh* mesh, int32_t v);

// vertex_quad_count of every vertex at once, for a mesh whose quads have
// distinct corners: a plain array of numv counts from the allocator hooks,
// null when memory runs out.
int32_t* quad_valences(const tri_mesh* mesh);

// The quads on the two sides of the edge whose vertices the key packs (first
// vertex in the low 32 bits): both found, the smaller in the low half and
// the larger in the high half (a quad's diagonal gives the quad twice);
// one found, that quad in the low half and -1 in the high half.  -1 (all
// bits set) when the edge does not exist or no side lies in a quad.
int64_t edge_quads(const tri_mesh* mesh, uint64_t edge_key, int32_t nquad);
// The same for edge e of the mesh's edge table.
int64_t edge_index_quads(const tri_mesh* mesh, int32_t e, int32_t nquad);

// tri_mesh_find_edge(mesh, a, b) for a side {a, b} of quad q: read off the
// edge indices of q's triangles where one of them names that edge (the first
// of its key in the sorted table, as the search finds it), searched for
// otherwise.  q may be any quad index or -1.
int32_t quad_side_edge(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b);
// edge_index_quads of that edge, in one call.
int64_t quad_side_edge_quads(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b, int32_t nquad);

// The quad with the directed side a -> b, with in *side the position k of a
// (corner k + 1 mod 4 is b); -1 when neither quad on the edge has it.
int32_t quad_with_side(const tri_mesh* mesh, int32_t a, int32_t b, int32_t* side);
// The same where the caller has found the edge {a, b} already: e, its
// index in the table (or -1).
int32_t quad_with_edge_side(const tri_mesh* mesh, int32_t e, int32_t a, int32_t b, int32_t* side);

// The quads around v in rotational order (each shares with the next the side
// from v to the corner that precedes v in it), as an shvec; a vertex with
// fewer than two quads gives them as they are.  Null for a vertex without
// triangles, a fan broken by a face that is not a quad, more than two
// boundary edges, or no memory.
int32_t* quads_at_vertex(const tri_mesh* mesh, int32_t v);
// The same list for a vertex that vertex_on_boundary found off the
// boundary, without asking each of its edges again.
int32_t* quads_at_interior_vertex(const tri_mesh* mesh, int32_t v);

// 1 when no corner of quad q is in the ascending shvec of vertices (null:
// none), else 0; -1 for a quad outside the mesh.
int32_t quad_avoids_vertices(const tri_mesh* mesh, int32_t q, const int32_t* vertices);
