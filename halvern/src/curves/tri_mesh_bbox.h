// The bounding box of a mesh with what it stands for: the copies its
// instance transforms place and the curves on its edges, which may bulge
// beyond the vertices.
#pragma once

#include "halvern.h"

#include <cstdint>

// Writes the box (x min, x max, y min, y max, z min, z max) of the finite
// coordinates of the mesh to out and to its bbox_min, bbox_max and center.
// - inflate: an axis whose extent is below 0.001 of the largest finite
//   extent E has its maximum raised by E / 2 (E below 1e-13 falls back to
//   the largest finite absolute bound), so that a flat mesh spans a volume;
// - curves: the box also holds every edge curve (meshes of kind 0 to 3),
//   found through samples of each segment refined at their extremes;
// - instances (only the value 1): the box becomes the union of the copies
//   placed by the instance records (p' = x a0 + y a1 + z a2 + t), curves
//   included when asked; the untransformed mesh is not part of it.
// Returns 0, or 1 for an empty box (no finite coordinate on some axis): its
// bounds are then +inf and -inf and its centre 0.  A null mesh writes six
// zeros to out and returns 1.
int32_t tri_mesh_bbox(double out[6], tri_mesh* mesh, int32_t inflate, int32_t instances, int32_t curves);
// Every option on.
int32_t tri_mesh_bbox_full(double out[6], tri_mesh* mesh);

// Widens lo, hi by the curve's points mapped through the affine map m (12
// values; null for none).
void cedge_widen_box(double lo[3], double hi[3], const struct cedge* c, const double* m);
