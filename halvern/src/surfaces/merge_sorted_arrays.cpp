/*
 * Compares the front elements of both inputs and copies the smaller until one input runs out, then
 * block-copies what is left of the other.
 */
#include "surfaces/merge_sorted_arrays.h"

#include <cstring>

int64_t merge_sorted_arrays(const void* a, int64_t na, const void* b, int64_t nb, int32_t size,
                            int (*compare)(const void*, const void*), void* out)
{
    auto pa = static_cast<const char*>(a);
    auto pb = static_cast<const char*>(b);
    auto po = static_cast<char*>(out);
    int64_t i = 0, j = 0;
    while (i < na && j < nb)
    {
        const bool take_b = compare(pb + j * size, pa + i * size) < 0;
        std::memcpy(po, take_b ? pb + j++ * size : pa + i++ * size, size_t(size));
        po += size;
    }
    if (i < na)
        std::memcpy(po, pa + i * size, size_t(na - i) * size_t(size));
    // Adds nothing when a ran out first; otherwise b is used up and the copy below is skipped.
    po += (na - i) * size;
    if (j < nb)
        std::memcpy(po, pb + j * size, size_t(nb - j) * size_t(size));
    return na + nb;
}
