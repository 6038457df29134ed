// shvec_size without the call, for loops over every vertex's lists, where
// the call costs more than the read.
#pragma once

#include <cstdint>

inline uint64_t shvec_size_inline(const void* v)
{
    return v ? static_cast<const uint64_t*>(v)[-1] : 0;
}
