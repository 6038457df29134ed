// Topological edits of a triangle mesh through its per-vertex face lists:
// the fast unsorted edge list, the boundary edges and one-ring of a vertex,
// the link condition, edge collapse and edge flip.  Nothing is compacted: a
// removed face or vertex only gets its deletion flag.
//
// Vertex pairs are packed into 64 bits, first vertex in the low half.  An
// edge key holds the smaller vertex low; a collapse pair holds the vertex
// that stays low and the vertex that goes high.
#pragma once

#include "halvern.h"

#include <cstdint>

inline uint64_t vertex_pair(int32_t low, int32_t high)
{
    return uint64_t(uint32_t(low)) | (uint64_t(uint32_t(high)) << 32);
}
inline int32_t pair_low(uint64_t pair)
{
    return int32_t(uint32_t(pair));
}
inline int32_t pair_high(uint64_t pair)
{
    return int32_t(uint32_t(pair >> 32));
}
inline uint64_t edge_key(int32_t v, int32_t w)
{
    return v < w ? vertex_pair(v, w) : vertex_pair(w, v);
}

// No edge: the result of a flip that could not be made.
constexpr uint64_t no_edge = ~uint64_t(0);

// Lists every edge of the live faces (flag 0) once, in order of first
// appearance, in edges and nume, through the edge hash table; sets the
// hashed-list bit and clears the sorted-table bit of flags.  A full table
// grows, so no edge is lost.  0, or -1 when memory runs out (edges and the
// table are then released).
int32_t tri_mesh_do_edges_fast(tri_mesh* mesh);
// Releases the edge hash table and clears its size and count.
void tri_mesh_free_edge_hash(tri_mesh* mesh);

// The boundary edges at a vertex: a neighbour that occurs in exactly one of
// its faces.  At most two are reported (in table order); -1 and face 0 for
// the missing ones, so an interior vertex has neighbour[0] == -1.
struct vertex_bdry_edges
{
    int32_t neighbour[2];
    int32_t face[2];
};
vertex_bdry_edges tri_mesh_vertex_bdry_edges(int32_t v, const int32_t* faces_of_v, const int32_t (*faces)[3]);
inline bool is_boundary_vertex(const vertex_bdry_edges& b)
{
    return b.neighbour[0] != -1;
}

// The first two faces in v's face list that also use w; -1 for missing ones.
void vertex_edge_faces(const tri_mesh* mesh, int32_t v, int32_t w, int32_t faces[2]);

// A new shvec of the distinct neighbours of v over the listed faces,
// ascending, with room for twice the face count; null when memory runs out.
int32_t* vertex_one_ring(const int32_t (*faces)[3], const int32_t* faces_of_v, int32_t v);
// The same, shrunk to its length.
int32_t* vertex_one_ring_compact(const int32_t (*faces)[3], const int32_t* faces_of_v, int32_t v);

// 1 when collapsing the pair's edge keeps the surface manifold (an interior
// edge may share two neighbours between its ends, a boundary edge one), else
// 0 (also when memory runs out).
int32_t edge_collapse_allowed(const tri_mesh* mesh, uint64_t pair);
// Merges the pair's high vertex into its low vertex: the faces on the edge
// are deleted, the other faces of the removed vertex (and its quads and
// n-gons) name the kept vertex, the removed vertex gets flag 1.  Positions
// do not change.  0, or -1 with nothing changed when memory runs out.
int32_t vertex_list_update(tri_mesh* mesh, uint64_t pair);
// Flips the edge to the other diagonal of its two faces, keeping their
// orientation; the new edge key, or no_edge (nothing changed) when the edge
// does not have two consistently oriented faces with distinct opposite
// vertices, or when memory runs out.
uint64_t tri_mesh_flip_edge(tri_mesh* mesh, uint64_t pair);
