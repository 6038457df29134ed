// The numeric plane search of segments without a closed form.
#pragma once

#include "runtime/lib_array.h"

struct cedge;

// Parameters where the one-segment cedge seg meets the plane (n, d), unit
// normal: search_mode 0 Newton's method from the chord estimate (at most one
// root), otherwise 50 samples refined by Newton's method (every crossing
// and tangential contact, none within 1e-12 of an end).  e is the extension
// margin (a fraction of the range), the end tolerance when not 0.  Appends
// to roots; false when memory runs out.
bool seg_plane_search(const cedge* seg, int search_mode, double e, const double plane[4], lib_array<double>& roots);
