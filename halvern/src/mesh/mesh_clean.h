// Cleaning of a triangle mesh in place before it is turned into surfaces:
// edges opposite very large angles are flipped, short edges or edges facing
// very small angles are collapsed, and vertices lying on a face they do not
// belong to are merged away.  Removed faces and vertices only get their
// deletion flags; a later rebuild compacts the mesh.  Only live faces (flag
// 0) are looked at.
#pragma once

#include "halvern.h"

#include <cstdint>

// Repeats the flip, small-angle and overlap passes until nothing changes,
// the counts repeat, or six iterations have run (angles in radians):
// allow_boundary lets boundary edges and vertices be collapsed; length_mode
// selects short edges by length (else small angles); verbose prints the
// passes' statistics and timings; small_threshold is the length or angle of
// the small-angle pass; flip_angle the smallest angle the flip pass aims
// at; the overlap pass runs when overlap > 0.  The number of iterations; 0
// for a wire mesh, left alone; -1 when no live face is left or the mesh is
// invalid or memory runs out.
int32_t advanced_clean(tri_mesh* mesh, int32_t allow_boundary, int32_t length_mode, int32_t verbose,
                       double small_threshold, double flip_angle, double overlap);
// Collapses edges shorter than threshold (length mode: only edges without
// two live faces) or facing an angle below threshold, keeping whichever end
// moves the neighbouring faces least and never moving a boundary vertex
// onto an interior one.  The number of collapses; -1 when in length mode
// more edges than faces are short, or when memory runs out.
int32_t eliminate_small_angles(tri_mesh* mesh, int32_t allow_boundary, int32_t length_mode, double threshold);
// The cost of moving vertex v to (x, y, z), in [0, 1], lower is better: the
// largest |cosine| among the angles of its moved faces (faces that collapse
// are passed over), 1 when a face normal turns by more than 90 degrees or
// its faces lie on different surfaces.
double vertex_move_quality(const tri_mesh* mesh, int32_t v, double x, double y, double z);
// Merges every live vertex that lies over a live face it does not belong to
// (projecting into it, close to its plane) into its nearest neighbour,
// sweep after sweep while vertices go.  The number of vertices removed; -1
// when memory runs out.
int32_t remove_overlapping_vertices(tri_mesh* mesh, int32_t allow_boundary, int32_t verbose);
