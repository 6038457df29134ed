// Implicit and polynomial curve data re-expressed for moved frames.
#pragma once

struct cedge;

// Rewrites a x^2 + b xy + c xz + d y^2 + e yz + f z^2 + g x + h y + i z + k
// (quad = a..f, lin = g, h, i) so that q'(z) = q(R (z - T)); R null is the
// identity.
void quadric_transform(double quad[6], double lin[3], double* k, const double* r, double tx, double ty,
                       double tz);
// Applies the linear part m (row-vector convention) to every coefficient
// triple (X[j], Y[j], Z[j]), j = 0..n; nothing for n < 0.
void poly_coeffs_transform(const double m[9], double* x, double* y, double* z, int n);
// Gives a curve-on-surface segment's surface the (u, v) of its two end
// points (through pre_xform when present) as its parameter pairs.
void cedge_seg_reset_vparams(cedge* seg);
