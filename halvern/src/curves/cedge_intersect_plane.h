// Where a plane cuts a curved edge: every segment type, closed forms where
// they exist and a Newton or sampling search for the rest.
#pragma once

#include <atomic>
#include <cstdint>

struct cedge;
struct cedge_point_rec;

// Statistics of the plane intersections of all threads, for the
// "cip_iterations=%d, cip_calls=%d, cip_single_calls=%d" line of their
// callers: whole-curve calls, single-segment hit assemblies, and Newton steps
// plus recorded roots of the searches.  Relaxed counters, exact under
// concurrency.
struct cip_counters
{
    std::atomic<int32_t> calls{0}, single_calls{0}, iterations{0};
};
cip_counters& cip_statistics();

// The hits of the plane a x + b y + c z + d = 0 on the cedge (its head), as
// an hvec of records (freed with hvec_free): world point, spare 0, the
// segment's own parameter t, the segment index, deriv_flag 1 for an end of a
// straight segment, else 0; by segment, a joint normally twice.  Interior
// segments whose chord does not reach the plane are skipped when
// skip_by_chord is set.  search_mode selects the search of the types without
// a closed form (0 Newton from the chord estimate, at most one root per
// segment; otherwise 50 samples, every crossing and tangential contact).
// The first and last segment may reach ext times the longest segment's
// length past the curve's ends (0: none, +inf allowed).  Null when no
// segment has a candidate or memory runs out; an empty hvec when every
// candidate was rejected.  Only the segments' length caches are written.
cedge_point_rec* cedge_intersect_plane(cedge* head, int32_t skip_by_chord, int32_t search_mode, double ext,
                                       double a, double b, double c, double d);

// The hits of the plane on one segment alone (a one-segment cedge, seg 0 in
// its records), candidates reaching e (a fraction of its parameter range)
// past its ends; every record is in world coordinates and within
// 1e-12 max(1, |coordinates|) of the plane.  Null when there is no
// candidate, no memory or no plane (a zero normal).
cedge_point_rec* cedge_intersect_plane_single_ext(const cedge* seg, int32_t search_mode, double e, double a,
                                                  double b, double c, double d);
