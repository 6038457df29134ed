// Sample search structures over a surface's parameter domain and the
// inversion of a point to its (u, v).  Level 0 is built at creation, sized
// from the surface's measured extents; each further level doubles both
// grid counts and is built the first time an inversion needs it.  Levels
// are built under one library lock and published with release/acquire, so
// concurrent inversions on one record neither race nor build a level twice.
#pragma once

#include "halvern.h"
#include "numerics/geom.h"

struct typed_data;

// A record with `levels` slots whose level 0 is built with grid hint n
// (0 or less: the default 20); null for levels below 1 or no memory.
mesh_search* mesh_search_new(int32_t levels, const typed_data* sfc, int32_t n);
// Fills slot `level` (level - 1 must be built when level > 0; n is used
// for level 0 only).  0, 1 when the slot was already built, -1 for a bad
// slot, a missing previous level or no memory.  Callers that share the
// record with other threads go through sfcdata_invert_point.
int mesh_search_build(const typed_data* sfc, int32_t level, mesh_search* ms, int32_t n);
// Deep copy (arrays and trees); null for null or no memory.  Installed as
// the copy of the searches that code-39 surfaces carry.
mesh_search* mesh_search_copy(const mesh_search* ms);
// The (u, v) of the nearest surface point to (x, y, z) within tol,
// searched level by level; the projection runs on the domain enlarged by
// margin on its open sides.  (inf, inf) when no level gives such a point.
point2 sfcdata_invert_point(const typed_data* sfc, mesh_search* ms, double margin, double tol, double x,
                            double y, double z);
