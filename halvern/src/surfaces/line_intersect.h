// Where a straight line Q + t d meets a surface, by a two-equation Newton
// iteration that pulls the surface point onto the line.  A line within 5
// degrees of the tangent plane hands over to the tangent-point iteration;
// a diverging start restarts once from the best sample of a 10 x 10 grid.
#pragma once

#include "numerics/geom.h"

struct typed_data;

// (u, v) of the intersection nearest the start (us, vs); (inf, inf) when
// none is found.
point2 sfcdata_intersect_line(const typed_data* sfc, double us, double vs, const double q[3], const double d[3]);
// (u, v) where the line touches the surface (the surface point in the
// plane through the line with normal e1, the normal perpendicular to d),
// from (u, v); (inf, inf) when the iteration is not accepted.
point2 sfcdata_line_tangent_point(const typed_data* sfc, const double q[3], const double d[3], double u,
                                  double v);
// The unit vector perpendicular to d that both iterations measure along.
point3 line_normal_e1(const double d[3]);
