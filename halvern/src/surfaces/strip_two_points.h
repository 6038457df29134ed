// A straight boundary curve between two points that carries a narrow strip
// of surface whose tangent planes at the ends match given normals, and
// optionally whose curvature data there match given second derivatives:
// the side of a transfinite patch that is known only by its end points.
#pragma once

struct cedge;

// points: P0 and P1; normals: the unit surface normals q0 and q1 there;
// derivs: null, or per end the second derivatives (hxx, hxy, hyy) of the
// surface as a height function over its tangent plane, in the frame that
// frame_from_axis builds around the end's normal.  The result is one LIN
// segment in the (x, y) plane of a height-polynomial surface (cubic in x
// without derivative data, quintic with) placed in the chord's plane, so
// that it runs from P0 to P1 on it.  Null, with "invalid normals", when the
// normals lie on opposite sides of the chord's plane frame, and when memory
// runs out.
cedge* surface_strip_interpolating_two_points_and_derivs(const double points[6], const double normals[6],
                                                         const double* derivs);
