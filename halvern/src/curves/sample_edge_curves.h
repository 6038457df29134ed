// The bounding box of a mesh.
#pragma once

#include "halvern.h"

#include <cstdint>

// Writes the box of the mesh's finite vertex positions (x min, x max, y min,
// y max, z min, z max) to box and to the mesh's bbox_min, bbox_max and
// center.  With widen_flat set, an axis whose extent is below 0.001 of the
// largest extent has its maximum raised by half the largest extent, so that
// a flat mesh still spans a volume.  A mesh without finite positions gets
// the empty box at the origin.
void sample_edge_curves(double box[6], tri_mesh* mesh, int32_t widen_flat);
