/*
 * Copies and frees two-level arrays; hvec_clone gives a full copy or null, releasing the inner
 * copies already made when one fails.
 */
#include "mesh/hvec_clone.h"

#include "runtime/hvec.h"

#include <cstring>

void* hvec_clone(const void* v)
{
    if (!v)
        return nullptr;
    auto copy = static_cast<void**>(hvec_copy(v));
    if (!copy)
        return nullptr;
    auto items = static_cast<void* const*>(v);
    const uint64_t n = hvec_size(v);
    // The outer copy still holds the source's pointers, cleared here so that it shares no inner
    // array.
    for (uint64_t i = 0; i < n; ++i)
        copy[i] = nullptr;
    for (uint64_t i = 0; i < n; ++i)
        if (items[i] && !(copy[i] = hvec_copy(items[i])))
        {
            for (uint64_t j = 0; j < i; ++j)
                hvec_free(copy[j]);
            hvec_free(copy);
            return nullptr;
        }
    return copy;
}

void hvecv_free(void* v)
{
    auto items = static_cast<void**>(v);
    for (uint64_t i = 0; i < hvec_size(v); ++i)
        hvec_free(items[i]);
    hvec_free(v);
}
