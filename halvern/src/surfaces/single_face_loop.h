// The boundary of a single-face mesh, the patch whose one face is the
// trimmed domain of its surface: its vertex loop, the loop as one closed
// curve in the surface's parameter plane, and the distance of a point from
// such a closed planar curve.
#pragma once

#include "halvern.h"

#include <cstdint>

struct cedge;
struct cedge_point_rec;

// The face's vertex loop in its own orientation, an shvec of int32 owned by
// the caller: the first triangle of a 3-vertex mesh, the quad of a 4-vertex
// mesh with one quad, the n-gon that holds every vertex, else the chain of
// the curved edges turned along the face that its first edge bounds (the
// edge table must be built).  Null, with "tmesh must have at least 3
// points" for fewer vertices, when the chain's first edge is not in the
// edge table, or when memory runs out.
int32_t* get_face_from_single_face_tmesh(const tri_mesh* mesh);

// The face loop as one closed curve in the parameter plane, running
// counter-clockwise: per loop side the copy of its curved edge mapped into
// the parameter plane and turned to run along the loop, or a straight
// segment between the two vertices' (u, v) where the side has none.  Null
// when there is no loop or surface, or memory runs out.
cedge* single_face_param_loop(const tri_mesh* mesh);

// The smallest distance in the (x, y) plane from (x, y) to the closed
// planar curve; nearest, when given, receives the nearest point's record
// with its segment index.  +inf for a curve without segments; 0, with "curve
// is not planar", at a segment that is not in a parameter plane (a nearest
// record filled for earlier segments keeps its contents).
double distance_of_point_from_closed_planar_curve(const cedge* curve, cedge_point_rec* nearest, double x,
                                                  double y);
