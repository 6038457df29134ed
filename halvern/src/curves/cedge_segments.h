// New curved edges made of copies of the segments of others.
#pragma once

#include "curves/cedge.h"

#include <cstdint>

// Copies of the count consecutive segments from seg on, renumbered from 0,
// the surface data held as in the source; null when count is below 1, fewer
// segments follow or memory runs out.
cedge* cedge_resegment(const cedge* seg, int32_t count);
// One segment as a cedge of its own that owns all its data, its surface
// data included (an INTERSECTION segment keeps its sfcdata_shared byte).
cedge* cedge_seg_clone(const cedge* seg);
// Clones of all segments of the count cedges, in order (null entries
// skipped), neither gaps nor orientation checked; null when there is no
// segment or no memory.
cedge* cedge_concat(cedge* const* cedges, int32_t count);
