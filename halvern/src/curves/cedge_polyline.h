// A curved edge of straight segments through points.
#pragma once

#include "curves/cedge.h"

#include <cstdint>

// n - 1 LIN segments (planar set) from point k to point k + 1 (n with a closed flag, the
// last back to point 0), each with its unit direction as both tangents.
// Null for a null point array, no segment or no memory.
cedge* cedge_polyline_3d(const double (*points)[3], int32_t n, int32_t closed);
