// A bit per slot of a few positions, for a pass over many more that asks of
// each whether one of the few lies exactly there: most positions fail the
// bit at a glance and skip the full lookup.  Equal positions share their
// slot (adding 0 turns -0 into +0).
#pragma once

#include "runtime/lib_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class position_filter
{
public:
    // Marks the n points (three coordinates each) in 2^bits slots
    // (6 <= bits <= 32); false when memory runs out.
    bool build(const double* points, size_t n, int bits)
    {
        bits_ = bits;
        marked_.clear();
        if (!marked_.resize(size_t(1) << (bits - 6), 0))
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t s = slot(&points[3 * i]);
            marked_[s >> 6] |= uint64_t(1) << (s & 63);
        }
        return true;
    }
    // False when no marked point lies exactly at p; true tells only maybe.
    bool may_hold(const double* p) const
    {
        const uint32_t s = slot(p);
        return marked_.data()[s >> 6] >> (s & 63) & 1;
    }

private:
    uint32_t slot(const double* p) const
    {
        uint64_t h = 0;
        for (int k = 0; k < 3; ++k)
        {
            const double c = p[k] + 0.0;
            uint64_t b;
            std::memcpy(&b, &c, sizeof b);
            h = (h ^ b) * 0x9e3779b97f4a7c15ull;
        }
        return uint32_t(h >> (64 - bits_));
    }

    int bits_ = 6;
    lib_array<uint64_t> marked_;
};
