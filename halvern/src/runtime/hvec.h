// Counted arrays.  Both kinds are handed around as a pointer to their first
// element; the header lies directly before it.  hvec_size, hvec_free,
// shvec_size, shvec_free and shvecv_free are exported (see halvern.h).
#pragma once

#include "halvern.h"

#include <cstdint>

// The four words in front of an hvec's first element.
struct hvec_header
{
    uint64_t count;     // number of elements
    uint64_t elem_size; // bytes per element
    int64_t extra1;     // 0 unless a user gives it a meaning (e.g. a degree of a coefficient array)
    int64_t extra2;     // likewise
};

inline hvec_header* hvec_header_of(void* v)
{
    return static_cast<hvec_header*>(v) - 1;
}

inline const hvec_header* hvec_header_of(const void* v)
{
    return static_cast<const hvec_header*>(v) - 1;
}

// A new hvec of n elements of the given size, data uninitialised, spare
// words 0; null at 2^40 elements or more or when memory runs out.
void* hvec_new(uint64_t n, uint64_t elem_size);
// An independent copy with the same header and data; null for null input.
void* hvec_copy(const void* v);
// Resized to n elements (leading data and header words kept); null on
// failure, leaving the old hvec valid.
void* hvec_resize(void* v, uint64_t n);
// Overwrites the count without reallocating; null is ignored.
void hvec_set_size(void* v, uint64_t n);
// Free an hvec of hvecs of hvecs (of hvecs); null entries are skipped.
void hvecvv_free(void* v);
void hvecvvv_free(void* v);

// The count of an shvec (0 for null), as the exported shvec_size gives it, without the call: for loops over
// every vertex's lists, where the call costs more than the read.
inline uint64_t shvec_size_inline(const void* v)
{
    return v ? static_cast<const uint64_t*>(v)[-1] : 0;
}

// A new shvec of n elements, data uninitialised; null at 2^40 elements or
// more or when memory runs out.
void* shvec_new(uint64_t n, int32_t elem_size);
// Resized to n elements of the given size; null on failure, leaving the old
// shvec valid.
void* shvec_resize(void* v, uint64_t n, int32_t elem_size);
void shvec_set_size(void* v, uint64_t n);
// Frees the block behind the first pointer of the block that element 0
// names, that block, then the shvec: a three-level array whose lower levels
// are single blocks.
void shvec_free_3d(void* v);
