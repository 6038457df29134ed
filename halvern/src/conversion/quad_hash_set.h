// The quads of a growing bigpatch, hashed: whether a line of candidates
// meets the grid is seen in time proportional to the line, however large
// the grid.
#pragma once

#include "runtime/lib_array.h"

#include <cstddef>
#include <cstdint>

class quad_hash_set
{
public:
    // Adds the n quads (indices 0 or more); false when memory runs out.
    bool insert(const int32_t* quads, size_t n);
    bool contains(int32_t q) const;
    // Whether one of the n quads is in the set; entries below 0 name no
    // quad and are never in it.
    bool any_of(const int32_t* quads, int32_t n) const;

private:
    size_t slot(int32_t q) const { return size_t(uint32_t(q) * 2654435761u) & (slots_.size() - 1); }
    void place(int32_t q);

    lib_array<int32_t> slots_; // -1 where empty
    size_t count_ = 0;
};
