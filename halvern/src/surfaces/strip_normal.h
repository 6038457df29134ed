// The unit normal of the surface that carries a surface strip (a curved
// edge lying on a surface) at a position on the strip.
#pragma once

#include "curves/cedge_point_rec.h"

struct cedge;

// normal receives the carrier's unit normal at pos (segment pos.seg, its
// parameter t; the implicit surfaces read the position's point): implicit
// planes, spheres, cylinders, cones, quadrics and superelliptic bodies in
// closed form; parametric surfaces through their normal at the strip's
// (u, v), turned by the segment's xform; (0, 0, 1) for codes without a
// surface; plane curves and projected curves on a mesh's surface through
// their (u, v) there.  The zero vector when there is none to be had: no surface data
// ("surface_strip_normal(): no sfcdata" at a non-zero log level), an
// INTERSECTION segment whose comp names no surface of its list ("set comp
// field of e[%d] to 1 or 2 to specify surface", always), a segment without
// surface data of its own, or a surface point that is not finite.
void surface_strip_normal(double normal[3], const cedge* edge, const cedge_point_rec& pos);
