// Sorted integer sets and the thinning of sorted arrays.
#pragma once

#include <cstdint>

// Writes the members of the sorted set a that are not in the sorted set b,
// ascending, to out (which may be a or b); every repeat of a member of b is
// skipped.  The count written, or -1 when scratch memory runs out.
int32_t int_set_difference(const int32_t* a, int32_t na, const int32_t* b, int32_t nb, int32_t* out);
// Sorts a, drops its repeats, and writes the members not in the sorted set
// b to out and to the start of a.  The count, or -1 when memory runs out.
int32_t int_set_unique_difference(int32_t* a, int32_t na, const int32_t* b, int32_t nb, int32_t* out);

// Decides whether element stays next to the last element that stayed.
using unique_predicate = int (*)(const void* element, const void* last_kept, int32_t iarg, double darg);
// Walks the array from its second element and keeps (moves down behind the
// last kept one) every element for which the predicate is non-zero; returns
// the number kept.
int32_t array_unique_adjacent(void* array, int32_t n, int32_t size, unique_predicate keep, int32_t iarg,
                              double darg);
