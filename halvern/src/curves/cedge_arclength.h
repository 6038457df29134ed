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
// to 1e-15 (in the variable of arclength_integrand_clustered when the speed
// is unbounded at an end), summed over the pieces where the speed is
// smooth, with the total panel count kept in arclen_panels.
double cedge_seg_arclength(cedge* seg);

// Whether the speed of a segment whose x runs with its parameter grows
// without bound at an end, as where a conic arc turns across x: the speed
// has a square-root singularity there, which quadrature rules in t resolve
// only slowly.
bool seg_speed_unbounded(const cedge* seg);

// The speed over [a, b] in u of [0, 1] with t = a + (b - a)(3u^2 - 2u^3),
// times |dt/du|: an integrand for accurate_integral, the context being a
// seg_subrange.  dt/du vanishes like u at both ends, which cancels a
// 1/sqrt singularity of the speed there and leaves a smooth integrand.
struct seg_subrange
{
    const cedge* seg;
    double a, b;
};
double arclength_integrand_clustered(const void* range, double u);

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
