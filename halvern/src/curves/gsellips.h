// GSELLIPS segments: the trace of a sliding line on the superellipsoid
// |x/a|^p + |y/b|^p + |z/c|^p = 1 (c may be infinite: a superelliptic
// cylinder).  At parameter t the line passes through p0 + t A g, A = (p1 - p0) . g,
// with direction w; the segment's point is the line's intersection with the
// surface nearest to the chord p0 p1.
#pragma once

struct cedge;
struct cedge_point_rec;

// The intersection of the line Q + lambda w with the segment's surface that
// lies nearest to the chord, written to out.  Returns the number of real
// roots; 0 (out untouched) for another segment type or no root; 1 with out
// untouched when, for an odd exponent, the line does not cross the
// surface's bounding box twice.
int line_intersect_sellips(const cedge* seg, double out[3], const double Q[3], const double w[3]);

// Derivatives in t of the segment named by pt.seg (edge is any segment of
// the cedge) at the curve point pt: orders 1 and 2 always, with k > 2 the
// third and fourth (four slots).  0; -1 with the slots set to
// +infinity when pt.seg is not a segment of the cedge or not a GSELLIPS one.
int gsellips_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt);
