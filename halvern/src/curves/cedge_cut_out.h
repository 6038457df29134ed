// The part of a curved edge between two points on it.
#pragma once

struct cedge;
struct cedge_point_rec;

// A new cedge: on an open curve the part between the two points in the
// curve's own direction; on a closed curve the shorter arc between them,
// running from p1 to p2 (at a tie of exactly opposite points, the arc that
// does not pass the closure).  eps_p: relative per-coordinate tolerance of
// equal points (absolute in the closure tests), eps_t: absolute tolerance
// of parameters.  Null when the points coincide, when p2 cannot be found on
// the curve (with a message) or without memory; the input is unchanged.
cedge* cedge_cut_out(const cedge* c, const cedge_point_rec& p1, const cedge_point_rec& p2, double eps_p,
                     double eps_t);
cedge* cedge_cut_out_default(const cedge* c, const cedge_point_rec& p1, const cedge_point_rec& p2);
// cedge_cut_out between the curve points nearest to a and b; null when
// either is not found.
cedge* cedge_cut_out_near(const cedge* c, const double a[3], const double b[3]);
