// Sampling a curved edge: its two end records and points spaced evenly by
// arc length or by parameter, or at values the caller gives.
#pragma once

#include <cstdint>

struct cedge;
struct cedge_point_rec;

// n records (lib_malloc, owned by the caller): the start, the points at the
// n - 2 ascending interior values (fractions of the arc length for
// s_or_t 0; global parameters for s_or_t 1, in the explicit domain when the
// head has one, else in (0, 1)), the end.  Mixed explicit and empty segment
// ranges fall back to arc length; every record's deriv_flag tells the mode
// used.  Null, with a message, for s_or_t other than 0 or 1, n below 1,
// values out of order or outside the domain, and null without memory.
cedge_point_rec* cedge_pts(cedge* c, const double* values, int32_t n, int32_t s_or_t);

// k records on one segment (seg fields 0) at the k values (generated evenly
// when null): fractions of the chord for a straight LIN, parameters for
// mode 1, fractions of the segment's arc length for mode 0, with spare the
// arc length from the start divided by L.  Null without memory.
cedge_point_rec* cedge_seg_pts(double L, cedge* seg, const double* values, int32_t k, int32_t mode);
