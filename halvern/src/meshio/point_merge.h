// Collapsing clusters of nearly coincident points.
#pragma once
#include <cstdint>

// Points joined, directly or through a chain of neighbours, by distances of
// at most tol become one point, their centroid, stored at the lowest
// member; the array is compacted in place keeping that order.  Returns the
// number kept: 0 for a null array or n below 1, -1 when memory runs out
// (the array unchanged).
int32_t points_merge_close(double (*points)[3], int32_t n, double tol);
