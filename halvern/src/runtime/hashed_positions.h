// Positions in a short ascending list of values, -1 for a value not in it
// (a repeated value gives its first position), found through an open table
// of positions about twice the list's length.  A small part of a large mesh then
// neither spans the mesh with a table nor searches its list at every
// lookup: a lookup is a hash and a probe or two.
#pragma once

#include "runtime/lib_array.h"

#include <cstdint>

class hashed_positions
{
public:
    // The list is read by every lookup and must outlive the positions.
    // False when memory runs out.
    bool init(const int32_t* sorted, int32_t n)
    {
        sorted_ = sorted;
        int bits = 1;
        while (bits < 31 && (int64_t(1) << bits) < 2 * int64_t(n))
            ++bits;
        shift_ = 32 - bits;
        mask_ = (uint32_t(1) << bits) - 1;
        if (!slots_.resize(size_t(mask_) + 1, -1))
            return false;
        for (int32_t i = 0; i < n; ++i)
        {
            uint32_t at = slot_of(sorted[i]);
            while (slots_[at] >= 0 && sorted[slots_[at]] != sorted[i])
                at = (at + 1) & mask_;
            if (slots_[at] < 0)
                slots_[at] = i;
        }
        return true;
    }
    int32_t operator()(int32_t value) const
    {
        const int32_t* slots = slots_.data();
        for (uint32_t at = slot_of(value);; at = (at + 1) & mask_)
        {
            const int32_t i = slots[at];
            if (i < 0 || sorted_[i] == value)
                return i;
        }
    }

private:
    // Fibonacci hashing: the top bits of the product spread runs of
    // neighbouring values over the table.
    uint32_t slot_of(int32_t value) const { return (uint32_t(value) * 0x9e3779b1u) >> shift_ & mask_; }

    const int32_t* sorted_ = nullptr;
    lib_array<int32_t> slots_; // a position in the list, or -1 for an empty slot
    uint32_t mask_ = 0;
    int shift_ = 31;
};
