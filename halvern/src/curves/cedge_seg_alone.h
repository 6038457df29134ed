// A segment viewed as a free-standing one-segment curve.
#pragma once

#include "curves/cedge.h"

// A byte copy of seg with last and idx 0 that shares seg's data (it must not
// be freed).  The length caches are read atomically, since other threads
// may be filling them on a shared curve.
cedge cedge_seg_alone(const cedge* seg);
