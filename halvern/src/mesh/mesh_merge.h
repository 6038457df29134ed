// Joining meshes: a vector of meshes into one new mesh, one mesh appended to
// another, and the distance below which two vertices count as one point.
#pragma once

#include "halvern.h"

#include <cstdint>

// A new mesh holding every mesh of the hvec (null entries skipped) in turn,
// with the given kind and format; with rebuild set its derived data are
// rebuilt, merging vertices closer than 1.1 x tri_mesh_zerotol when search
// is set.  The inputs are not changed.  Null for a null or empty vector,
// meshes that cannot be joined (one coloured per face, another not), an
// invalid mesh, or when memory runs out.
tri_mesh* tri_meshv_merge(tri_mesh* const* meshes, uint32_t kind, int32_t format, int32_t rebuild,
                          int32_t search);
// Appends source to destination, growing the destination's arrays: vertex
// indices of the appended faces, quads, n-gons and curves move by the
// destination's vertex count, face indices by its face count.  A destination
// without vertices becomes a copy of the source.  0; -1 with the destination
// unchanged when exactly one of the two is coloured per face ("inconsistent
// coloring") or memory runs out.
int32_t tri_mesh_add0(tri_mesh* destination, const tri_mesh* source);
// The distance below which two of the n points are duplicates: the largest
// distance between near-coincident points when it stands clearly apart
// both from a crude bound (1e-9 of the coordinates' size) and from the
// smallest legitimate distance; 0 when there are no near duplicates or no
// tolerance can be told.
double tri_mesh_zerotol(const double (*points)[3], int32_t n);
