// Coefficient nets: one coordinate of a polynomial patch on [0, 1]^2 in power
// form, stored as a bipoly (numerics/bipoly.h): entry r (du + 1) + j is the
// coefficient of u^(du - j) v^r, the degrees in the two spare header words.
// A patch record is an hvec of three nets (x, y, z); a patch set an hvec of
// patch records.
#pragma once

#include "conversion/expansion_terms.h"

#include <cstdint>

// A patch record of three zeroed nets of degrees (du, dv); null when memory runs out.
double** patch_new(int du, int dv);
// Releases the three nets and the record; null is ignored.
void patch_free(double** patch);
// Releases every record of a patch set, then the set; null is ignored.
void patch_set_free(double*** set);

// Drops the leading powers of u and v whose coefficients all lie below
// 1e-13, keeping at least degrees (mu, mv) where p has them.  Returns the
// new net and releases p; null when memory runs out (p is then kept).
double* bipoly_trim(double* p, int mu, int mv);
// P(a0 + a1 x + a2 y, b0 + b1 x + b2 y) as a new net of degrees (du + dv,
// du + dv), not trimmed; p unchanged.  A turn or flip of the unit square
// is substituted one variable at a time, any other map by the full
// expansion.  Null when memory runs out.
double* bipoly_affine_substitute(const double* p, double a0, double a1, double a2, double b0, double b1,
                                 double b2);
// The map of bipoly_affine_substitute prepared for many nets: which terms
// of its expansion are not 0 depends on the map and a net's degrees only
// (and on whether it keeps every term), so they are listed once for each
// run of nets of the same degrees instead of once per net.
class bipoly_substitution
{
public:
    bipoly_substitution(double a0, double a1, double a2, double b0, double b1, double b2)
        : map_{a0, a1, a2, b0, b1, b2}
    {
    }
    // bipoly_affine_substitute(p, the map), to the bit.
    double* apply(const double* p);

private:
    // The terms for nets of degrees (du, dv), without or with every term.
    struct listed
    {
        int du = -1, dv = -1;
        expansion_terms a, b;
    };
    double map_[6];
    listed lists_[2];
};
// The same substitution for a turn or flip of the unit square only (u and
// v each follow one of x and y as t or 1 - t), as a net of P's degrees,
// swapped where u follows y; the coefficients are those of
// bipoly_affine_substitute to the bit.  Null for any other map, for a
// degree above 31 or when memory runs out.
double* bipoly_square_substitute(const double* p, double a0, double a1, double a2, double b0, double b1,
                                 double b2);
// P Q, trimmed with minimum degrees (0, 0); null when memory runs out.
double* bipoly_mul(const double* p, const double* q);
// P^k for k >= 0 (k = 0: the constant 1); null when memory runs out or k < 0.
double* bipoly_power(const double* p, int k);
// Replaces every net P (degrees at most 3) of the count patch records by
// P(U, W) truncated to degree d in each variable.  0, or -1 when memory runs
// out or a net is missing or of higher degree: then no net is replaced.
int bipoly_compose_patches(double*** records, int32_t count, const double* U, const double* W, int d);
