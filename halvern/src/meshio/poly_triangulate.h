// Ear clipping of the small polygons of mesh files, and the two 2-D
// predicates it rests on.
#pragma once
#include <cstdint>

// One 2-D segment: start x, y then end x, y.
struct segment2d
{
    double a[2];
    double b[2];
};

// 0 when the closed segments do not meet; otherwise 2, with a meeting point
// written to point.
int segment2d_intersect_test(const segment2d* s, const segment2d* t, double point[2]);

// q against triangle (a, b, c): 0 outside, 1 strictly inside, 2 on an edge,
// 3 at a corner.  Each argument is one 2-D point.
int point_in_triangle2d(const double a[2], const double b[2], const double c[2], const double q[2]);

// n - 2 triangles (an hvec of int32[3] indices into the points) that keep the
// orientation of the outline; null with a message for a self-intersecting
// outline (when check is set) or one that admits no ear, and null for n < 3.
int32_t (*triangulate_small_poly(const double (*points)[2], int32_t n, int32_t check))[3];

// The same for 3-D corners lying in a plane with the given normal: the
// corners are laid out in a frame with p1 - p0 as its x axis.
int32_t (*triangulate_small_poly3d(const double (*points)[3], int32_t n, int32_t check,
                                   const double normal[3]))[3];
