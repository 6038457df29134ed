// The area of the surface patch a one-quad mesh describes: its four edge
// curves bound a region of the parameter plane of the mesh's surface; a
// Coons map of the unit square onto that region, followed by the surface,
// parameterises the patch, and the area element is integrated over the
// square by nested interval-doubling Gauss-Legendre rules.
#pragma once

struct tri_mesh;

// The area; 0 when the mesh's edge table does not hold exactly four edges,
// and 0 with a message when it has no quad, no surface, or a quad edge
// without a curve.
double tri_mesh_quad_surface_area(const tri_mesh* mesh);

// The double integral of f(p, q, context) over [0, 1] x [0, 1], p inner.
// The outer doublings report their errors at a non-zero log level.
using double_integrand_fn = double (*)(double p, double q, const void* context);
double accurate_double_integral(double_integrand_fn f, const void* context);
