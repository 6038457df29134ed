// The positions at which two curved edges come closest.
#pragma once

#include <cstdint>

struct cedge;

// A position on each of two curved edges: segment parameter and index.
struct cedge_pair_pos
{
    double ta;
    int32_t sega;
    double tb;
    int32_t segb;
};

// The pair of positions, one on each cedge (their heads), where they come
// closest: every segment pair sampled, the nearest samples narrowed and
// polished by Newton's method on the squared distance (eps_step ends it,
// eps_accept accepts its last step and its parameters within their ranges;
// a pair whose polish is not accepted keeps its narrowed samples), then the
// free ends of each cedge checked against the other (not for a closed
// cedge).  out is written only when a pair beats the best so far, so
// a caller that may get none initialises it; always 0.  Only the segments'
// length caches are written.
int32_t cedge_pair_closest_points(cedge* a, cedge* b, cedge_pair_pos* out, double eps_step, double eps_accept);
