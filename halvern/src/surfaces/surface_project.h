// Newton projection of a point onto a surface from a start pair, accepted
// inside a parameter window (closed directions wrapped), with the rescue of
// points at a collapsed edge of the domain; and the two small queries it
// rests on: closedness of a direction and the collapsed edges of a
// parameter rectangle.
#pragma once

#include "numerics/geom.h"

#include <cstdint>

struct typed_data;

// 1 when the surface of that code is closed in direction dir (0 u, 1 v).
int sfcdata_is_closed(uint32_t code, const void* body, int dir);
// The edges k (0 v = vmin, 1 u = umax, 2 v = vmax, 3 u = umin; edge k joins
// corner k and corner k + 1 mod 4) along which the surface collapses to one
// point: its end points and midpoint coincide within 1e-9 relative.
// Written in increasing order into edges; returns their count (0 to 4).
int sfc_degenerate_edges(const typed_data* sfc, const double corners[4][2], int edges[4]);
// The foot of the perpendicular from (x, y, z), by Newton from (us, vs)
// within window (umin, umax, vmin, vmax); umax <= umin switches the window
// off.  (+inf, +inf) on failure.
point2 sfcdata_project_point(const typed_data* sfc, double x, double y, double z, double us, double vs,
                             const double window[4]);
