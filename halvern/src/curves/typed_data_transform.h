// Affine maps applied to surface payloads.  A map is 12 values: the images
// of the x, y and z axes, then the origin.  Maps whose linear part has a
// negative determinant mirror; surfaces given by a (u, v) net then exchange
// their directions so that the normal keeps its side.
#pragma once

#include <cstdint>

struct iges_bspline_sfc;

// 1 when the linear part of m mirrors.
bool affine_mirrors(const double m[12]);
// The map "second after first" into out (out may be either input).
void affine_compose(double out[12], const double second[12], const double first[12]);

// Moves the surface of the code's payload by m: planes, points and
// quadrics directly, placement frames by m after the frame, B-spline nets
// and point grids point by point (transposed when m mirrors), nested
// surfaces recursively.  Other codes and a null payload or m: nothing.
// 0, or -1 when memory runs out (the payload is then unchanged).
int typed_data_transform(uint32_t code, void* payload, const double m[12]);
// Control points mapped (weights kept); a mirroring map transposes the
// net.  0, or -1 when memory runs out (the record is then unchanged).
int iges_bspline_sfc_transform(iges_bspline_sfc* s, const double m[12]);
// The three coordinate grids of a code-31 payload, transposed when m
// mirrors.  0, or -1 when memory runs out (the payload is then unchanged).
int grid3_transform(void* payload, const double m[12]);
// The linear map that undoes l (nine values, same layout); false when l is
// singular.
bool linear_inverse(double out[9], const double l[9]);
// Re-expresses the ten quadric coefficients (x^2, xy, xz, y^2, yz, z^2, x,
// y, z, 1) so that they describe the image of the quadric under m.
void quadric_move(double q[10], const double m[12]);
