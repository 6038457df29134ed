// General lofted surfaces (SFC_C2_LOFTED, SFC_C1_LOFTED): the gap between
// two surface strips filled along a path.  For each u the plane normal to
// the path at u cuts both strips; the section curve in that plane joins the
// cut on strip 0 (v = 0) to the cut on strip 1 (v = 1), leaving each strip's
// surface with the tangent (C1) or the tangent and curvature (C2) of the
// surface's own plane section.  Point, S_v and S_vv follow from the section;
// S_u, S_uv and S_uu are the exact u-derivatives of the whole construction.
#pragma once

#include <cstdint>

struct cedge;

struct lofted_body
{
    cedge* ss[2];     // the strips: every segment the plane can hit lies on the surface its sfcdata names
    cedge* path;      // u is the normalised parameter of this curve
    void* reserved;   // not read by the evaluators
    double frame[12];
    double* cache;    // null, or a block of at least loft_cache_doubles doubles (zeroed when made)
    int32_t section_mode; // C2 only: 5 = one quintic, else three C2-joined cubics
    int32_t reserved2;
};
static_assert(sizeof(lofted_body) == 144);

// The least size of a section cache block, in doubles (the C2 record's 100
// and the C1 record's 94 both hold it).
constexpr int loft_cache_doubles = 94;

// out: the point; d1: null or (S_u, S_v); d2: null or (S_uu, S_uv, S_vv),
// written only with d1.  flag 1 maps through the body's frame.  An infinite
// v with a cache primes it: the section of u (with the u-derivative orders
// that d1 and d2 ask for) is stored, out becomes (0, 0, 0) and d1, d2 are
// not written.  A finite v uses the cache only when it holds u itself with
// every order the call needs; otherwise the call builds its own section, so
// a cache never gives a stale section.  The cache is written under a lock
// in its block: one record may be evaluated from several threads.  A strip
// the plane misses ("plane does not intersect ss%d"), a path of the wrong
// orientation, end directions opposite each other in the section plane or
// a cut on a segment without a surface give the infinite
// point, the messages only at a non-zero log level; d1, d2 and the cache
// are then not written.
void C2_general_lofted_surface_point(double out[3], const lofted_body* body, double* d1, double* d2, int flag,
                                     double u, double v);
// The C1 variant: a cubic Hermite section, the point and first derivatives.
void C1_general_lofted_surface_point(double out[3], const lofted_body* body, double* d1, int flag, double u,
                                     double v);
// Empties the section cache, for a record whose curves or parameters have
// changed since it was primed.
void lofted_cache_clear(lofted_body* body);
