// Splitting a four-sided transfinite region at the one junction of its
// boundaries where the carrying surface changes: a cutting strip from the
// junction to the opposite boundary or to a corner, and a transfinite patch
// mesh for each of the two parts.
#pragma once

#include <cstdint>

struct cedge;
struct tri_mesh;

// b: the four boundaries in the arrangement of tfi_boundary4 (read only).
// order (clamped to 2..4): derivatives of this order and higher are
// compared at junctions.  continuity (<= 0 counts as 1, > 2 as 2): 1 the
// cut matches the surface normals at its ends, 2 also their curvature
// data, and the match is told on the information channel.  mode: 0 cut to
// the point of the opposite boundary farthest from its chord; 2 cut at the
// same relative arc length in the parameter square of the whole region;
// any other value cut to the nearer corner away from the junction's
// boundary.  out receives the two meshes (either null when its builder
// refuses a side) on success.
// Returns 1 on success, 0 when no boundary has a junction whose derivatives
// differ, 2 when more than one has, -1 for invalid input (a segment of a
// boundary of two or more segments without surface data, a junction's
// surface not parametric, normals the cut cannot match) and, with a
// message, for mode 2 (its parts are cross-boundary chunk surfaces, not
// available yet), a corner cut whose junction point is stored in another
// space than the corners (a transformed or parameter-plane segment), and a
// farthest point that the search does not find.  Nothing is written to out
// unless the result is 1.
int32_t tfi_split_at_junction(cedge* const b[4], int32_t order, tri_mesh* out[2], int32_t continuity,
                              int32_t mode);
