// Comparison functions for qsort and bsearch, binary search by index, and
// small integer helpers.
#pragma once

#include <cstdint>

struct cedge_point_rec;

using compare_fn = int (*)(const void*, const void*);

// Index of an element equal to key in a sorted array, or -1 when none is
// equal, the array is null or the count is 0.
int32_t bsearch_index(const void* key, const void* array, int32_t n, int32_t size, compare_fn compare);

// -1, 0 or 1 by the first int of two records.
int int_compare(const void* a, const void* b);
// -1, 0 or 1 by the first, then the second int of two int pairs.
int int_pair_compare(const void* a, const void* b);
// -1, 0 or 1 by the key of two int pairs (a, b): a when a <= b, else 0.
int int_range_start_compare(const void* a, const void* b);
// -1, 0 or 1; 0 also when either is NaN.
int double_compare(const void* a, const void* b);
// -1, 0 or 1 by segment index, then by local parameter.
int curve_point_compare(const void* a, const void* b);
// -1, 0 or 1 by curve position, the end of one segment and the start of the
// next (and the wrap of a curve closed after closed_count segments) counted
// equal; "near" is a difference below tol, or equality for tol 0.
int curve_position_compare(const cedge_point_rec* p, const cedge_point_rec* q, int32_t closed_count,
                           double tol);

// First int in the low half, second in the high half.
uint64_t int_pair_pack(int32_t first, int32_t second);
// Low 16 bits of first, second shifted left by 16.
uint32_t u16_pair_pack(int32_t first, int32_t second);
uint32_t u16_low(int32_t v);
int32_t int_max(int32_t a, int32_t b);
int32_t int_min(int32_t a, int32_t b);
// Sum of n ints; 0 for n below 1.
int64_t int_sum(const int32_t* values, int32_t n);
