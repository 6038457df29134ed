// The point of a curved edge nearest to a given point.
#pragma once

struct cedge;
struct cedge_point_rec;

// Finds the point of the cedge (edge is any of its segments) nearest to
// (px, py, pz).  mode < 0: Newton's method on (C(t) - P) . C'(t) = 0 only,
// from t_start on every segment, or from the start, middle and end of the
// cedge's parameter range when t_start lies below it; mode 0: then a
// sampling search over every segment with its end points as candidates
// when Newton found nothing or an end point lies nearer; mode > 0: the
// sampling search alone.  tol ends a Newton iteration, eps accepts it (its
// last step, the window ends, the comparison with the end points); the
// Newton window is the parameter range widened by margin on both sides.
// out: the final point, spare 0, t and seg of the point found, deriv_flag
// 1; nothing found: x = +infinity, the rest 0.
void cedge_distance_query(cedge_point_rec* out, const cedge* edge, int mode, double px, double py, double pz,
                          double tol, double eps, double t_start, double margin);
