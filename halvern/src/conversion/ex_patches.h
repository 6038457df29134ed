// Patches of bi-degree at most 6 on the quads around a vertex where other
// than four quads meet.
#pragma once

#include "halvern.h"

#include <cstdint>

// The patch set of vertex v (one patch record per quad around it): for an
// interior vertex of valence 3 or 5 to 8, the basis table's linear maps of
// its 2-ring (7 x 7 nets, entry t for the t-th quad of quads_at_vertex);
// for 9 or more neighbours, a boundary vertex, or a vertex next to one of
// the ascending excluded_vertices (restricted to a neighbourhood without
// them and without excluded_faces), the constraint system; always in the
// order of quads_at_vertex, a quad the restricted neighbourhood left out
// with a null entry.  Null, with a
// message where the cause is not memory, when the 2-ring is incomplete, the
// table has no entry for the valence, a step fails or memory runs out.
double*** create_ex_patches(tri_mesh* mesh, int32_t v, const int32_t* excluded_vertices,
                            const int32_t* excluded_faces, double*** table);

// The 6q + 1 ring points of an interior vertex of valence q, as an shvec of
// vertex indices: v, then per sector t (the t-th quad of quads_at_vertex)
// its grid points (1,0), (2,0), (1,1), (2,1), (1,2), (2,2).  Null when the
// quads at v cannot be listed, a side has no quad beyond it, or memory runs
// out.
int32_t* vertex_ring_points(const tri_mesh* mesh, int32_t v);
