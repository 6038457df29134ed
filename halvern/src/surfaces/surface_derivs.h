// All partial derivatives of orders 1 to 4 of a surface at (u, v): 14
// vectors in the order S_u, S_v; S_uu, S_uv, S_vv; S_uuu, S_uuv, S_uvv,
// S_vvv; S_uuuu, S_uuuv, S_uuvv, S_uvvv, S_vvvv.
#pragma once

struct typed_data;

// Always writes all 42 values.  Polynomial, rational and coefficient
// patches, height polynomials, tori (through their coefficient patch),
// extrusions, ruled surfaces, uniform B-splines and spheres are
// differentiated exactly; the
// other evaluated codes by differences of their second derivatives
// (step 0.001); codes without an evaluator here give zeros.
void sfcdata_derivs_uv(const typed_data* surface, double out[42], double u, double v);

// The difference form on its own: first and second derivatives at (u, v),
// third and fourth from a 3 x 3 stencil of step 0.001.
void sfcdata_derivs_uv_numeric(const typed_data* surface, double out[42], double u, double v);
