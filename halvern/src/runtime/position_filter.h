// A position's slot in a filter of 2^bits slots (1 <= bits <= 32), for a bit
// table that lets most positions that match none of a few pass at a glance.
// Equal positions share their slot (adding 0 turns -0 into +0).
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t position_filter_slot(const double* p, int bits)
{
    uint64_t h = 0;
    for (int k = 0; k < 3; ++k)
    {
        const double c = p[k] + 0.0;
        uint64_t b;
        std::memcpy(&b, &c, sizeof b);
        h = (h ^ b) * 0x9e3779b97f4a7c15ull;
    }
    return uint32_t(h >> (64 - bits));
}
