// One surface patch as a mesh of one face: a quad (two triangles) or a
// triangle over the surface, its vertices on the surface at the corners'
// parameters, its edges carrying the boundary curves mapped onto it.
#pragma once

#include "halvern.h"

#include <cstdint>

struct cedge;

// The quad form over a parametric surface (codes 9, 10, 17 to 20 and 22 to
// 39).  boundary is null or four cedges in the surface's parameter plane,
// side k running from corner k to corner k + 1 (mod 4); corner k is the
// start of side k, or without curves the domain corner (umin, vmin),
// (umax, vmin), (umax, vmax), (umin, vmax).  The mesh owns a copy of the
// payload and of each curve; the curves borrow the mesh's surface, the last
// one is turned to run from corner 0 to corner 3, and the edge records are
// sorted by their vertices.  Null, with nothing allocated, for a null
// payload or another code, and when memory runs out.
tri_mesh* single_face_tmesh_new(uint32_t code, const void* payload, cedge* const* boundary);
// The triangle form: three boundary cedges are required; the last is turned
// to run from corner 0 to corner 2.  Null for a null payload or boundary, a
// code above 39, or when memory runs out.
tri_mesh* single_tri_tmesh_new(uint32_t code, const void* payload, cedge* const* boundary);

// Sorts n records ascending by (lo, hi), signed; records with equal keys
// keep no particular order.  Null records or n below 2: nothing.
void sort_fixed_edges(tri_mesh_edge_curve* records, int64_t n);
