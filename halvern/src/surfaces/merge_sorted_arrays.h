// Merging two sorted arrays into one.
#pragma once

#include <cstdint>

// Writes the elements of a (na) and b (nb), each sorted by compare, merged in
// compare order into out (room for na + nb elements; an element of a comes
// before an equal one of b).  Returns na + nb.
int64_t merge_sorted_arrays(const void* a, int64_t na, const void* b, int64_t nb, int32_t size,
                            int (*compare)(const void*, const void*), void* out);
