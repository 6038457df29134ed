// The point of a surface record at (u, v), with its first and second partial
// derivatives on request: the one entry through which curve code evaluates
// surfaces.  The per-type evaluators belong to the surface code, which
// installs its dispatch here; until it does, no surface type is served and
// every point is (+inf, +inf, +inf), the library's "no point".
#pragma once

#include "numerics/geom.h"

struct typed_data;

// d1: null or 6 values receiving S_u, S_v; d2: null or 9 values receiving
// S_uu, S_uv, S_vv (filled only together with d1).  A type that is not
// served gives the infinite point and leaves d1 and d2 as they were.
using sfcdata_point_fn = point3 (*)(const typed_data* surface, double* d1, double* d2, double u, double v);

// Installs the dispatch; null restores the default that serves no type.
// Safe to call while other threads evaluate.
void set_sfcdata_point_fn(sfcdata_point_fn fn);

// The point of the surface at (u, v); a null surface gives the infinite point.
point3 sfcdata_point(const typed_data* surface, double* d1, double* d2, double u, double v);
