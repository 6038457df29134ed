// Sorting of the library's integer, index-pair, double and keyed arrays.
// Scratch memory comes from the allocator hooks.
#pragma once

#include <cstdint>

// A record sorted by its key: {double key; 64-bit payload}.
struct keyed_record
{
    double key;
    int64_t payload;
};

// Orders keyed records by key, NaN keys last.
bool keyed_record_less(const keyed_record& a, const keyed_record& b);

// Sorts 8-byte records (unsigned key in the low 32 bits, payload in the
// high 32 bits) by key, equal keys by payload.  0, or 1 with the array
// unchanged when scratch memory runs out.
int radix_sort_records(uint64_t* records, int32_t n);
// Ascending, negative values included.  0, or -1 with the array unchanged
// when scratch memory runs out.
int int_sort(int32_t* values, int32_t n);
// Ascending after turning every zero into +0.  0, or -1 with no order
// established when scratch memory runs out.
int sort_doubles(double* values, int32_t n);
// Sorts two parallel arrays by the comparison of the first array's
// elements.  0, or -1 with both unchanged when scratch memory runs out.
int sort_parallel_arrays(void* first, void* second, int32_t n, int32_t size1, int32_t size2,
                         int (*compare)(const void*, const void*));
// Ascending by key; the order of equal keys is not fixed.
void sort_by_key(keyed_record* records, uint32_t n);
