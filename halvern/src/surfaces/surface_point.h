// The point of a surface record at (u, v), with its first and second partial
// derivatives on request: the one entry through which the library evaluates
// parametric surfaces.  It selects the evaluator by the surface code and
// maps the results of the evaluators that work in the body's local system
// through the body's frame.
#pragma once

#include "numerics/geom.h"

struct typed_data;

// d1: null or 6 values receiving S_u, S_v; d2: null or 9 values receiving
// S_uu, S_uv, S_vv (filled only together with d1, but for the C1 loft,
// whose differences fill d2 on its own too).  A code that is not
// evaluated here, a null surface or a missing body give the infinite point
// (+inf, +inf, +inf) and leave d1 and d2 as they were.  The code is read
// from the low 16 bits, so a record that carries a version evaluates too.
point3 sfcdata_point(const typed_data* surface, double* d1, double* d2, double u, double v);
