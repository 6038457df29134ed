// Arc length and parameter length of curved-edge segments, both cached in
// the segment record (arclen with arclen_panels, param_len); whoever changes
// a segment's geometry clears them.
#pragma once

struct cedge;

// |C'(t)| of the segment's final point at its own parameter t (an integrand
// for accurate_integral, the context being the segment): the length of the
// raw tangent, so that lengths and tangents agree for every type and every
// map.  OFFSET segments, which have no curve of their own, have speed 0; a
// tangent that cannot be formed gives +infinity.
double arclength_integrand_seg(const void* seg, double t);

// The segment's arc length.  0, not cached, when its stored end points
// coincide (unless it is a TRIGCIRCLE or FUNCTION, which may close on
// themselves); a positive cached value is returned as it is; a straight LIN
// segment takes the chord between its final end points; any other the
// integral of its speed over [t_start, t_end] ([0, 1] for an empty range)
// to 1e-15, summed over the pieces where the speed is smooth, with the total
// panel count kept in arclen_panels.
double cedge_seg_arclength(cedge* seg);

// The end of the piece of [t, b] over which the segment's speed is smooth:
// the first knot of a BSPLINE segment's curve above t and below b, else b.
// Integrals of the speed are formed piece by piece, since a quadrature rule
// converges slowly across a jump in a derivative.
double seg_smooth_until(const cedge* seg, double t, double b);

// Sum of the segment lengths of the cedge any segment of which is given.
double cedge_arclength(cedge* c);

// The share of the global parameter the segment covers: t_end - t_start
// for an explicit range, 1 for the head, otherwise prev (the previous
// segment's value) times the ratio J of the raw tangents at the joint,
// D_start = J D_end, when they are parallel and alike in direction (1
// otherwise).  Cached in param_len.
double cedge_seg_param_length(cedge* seg, double prev);
