// Points found by their exact position, for lookups that would otherwise
// ask a nearest-point tree whether some point lies exactly at a place: one
// hashing pass over the points instead of building the tree.
#pragma once

#include "runtime/lib_array.h"

#include <cstdint>

class exact_positions
{
public:
    // Indexes the points (-0 and +0 count as one coordinate); they must
    // stay in place while the index is used.  When some point is not
    // finite, or memory runs out, nothing is indexed and every lookup
    // answers several.
    void build(const double (*points)[3], int32_t n);
    static constexpr int32_t none = -1;
    static constexpr int32_t several = -2;
    // The index of the only point lying exactly at p, none when no point
    // does, several when more than one does or p is not finite.
    int32_t find(const double* p) const;

private:
    struct slot
    {
        int32_t point; // -1: empty
        int32_t count; // points at this position, counted up to 2
    };
    const double (*points_)[3] = nullptr;
    bool indexed_ = false;
    uint64_t mask_ = 0;
    lib_array<slot> slots_;
};
