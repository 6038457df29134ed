// A B-spline surface as polynomial patches in power form, one per knot
// span, and the choice of the spans that carry the surface.
#pragma once

#include "halvern.h"

// Patch records: hvecs of four coefficient nets (w x, w y, w z and w, each
// of degrees (M1, M2) in the span's local parameters on [0, 1]^2).  The
// grid holds (K1 + 1)(K2 + 1) records, span (i, j) at i + (K1 + 1) j for
// the u interval S(M1 + i)..S(M1 + i + 1) and the v interval likewise; its
// two spare header words hold K1 + 1 and K2 + 1.  Spans past the last knot
// interval hold zero nets.  Null when memory runs out.
double*** bspline_sfc_to_coefficient_patches(const iges_bspline_sfc* s);

// Deep copies of the grid's records whose spans lie in the surface's
// parameter range and are not empty, v row by v row; the spare header
// words hold the number of rows kept and the number kept in the first row.
// Null when memory runs out.
double*** select_nondegenerate_span_patches(const iges_bspline_sfc* s, double*** grid);
