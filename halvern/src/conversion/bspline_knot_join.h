// Joining the Bezier pieces of a B-spline surface at knots where they meet
// with equal boundary points: a knot of multiplicity degree + 1 whose two
// rows of control points coincide becomes a knot of multiplicity degree
// with one row, the same surface written as an ordinary C0 B-spline, as
// IGES and OCCT readers expect.
#pragma once

#include "halvern.h"

// Joins every such knot in both directions; rows count as coinciding when
// no two matching points lie farther apart than tol (weights equal).  The
// control points are compacted in place.  0, or -1 when memory runs out
// (the record then describes the same surface, joined at fewer knots).
int bspline_sfc_join_c0_knots(iges_bspline_sfc* s, double tol);
