// The edges at each vertex, for lookups that walk many vertices: built once
// from the edge table, so that finding the edge of two vertices reads a few
// neighbouring entries instead of bisecting the whole table.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstdint>

class vertex_edge_index
{
public:
    // From the mesh's edge table; false when memory runs out.  A table
    // sorted by (lo, hi) with lo < hi, as the edge build leaves it, is read
    // in place by the rows of its lower ends; another one gets a list of
    // edges per vertex.
    bool build(const tri_mesh* mesh);
    // The index of the edge joining a and b, or -1.
    int32_t find(int32_t a, int32_t b) const
    {
        if (rows_)
        {
            const int32_t lo = std::min(a, b), hi = std::max(a, b);
            if (lo < 0 || size_t(lo) + 1 >= start_.size())
                return -1;
            for (int32_t e = start_[size_t(lo)]; e < start_[size_t(lo) + 1]; ++e)
                if (rows_[e][1] == hi)
                    return e;
            return -1;
        }
        if (a < 0 || size_t(a) + 1 >= start_.size())
            return -1;
        for (int32_t i = start_[size_t(a)]; i < start_[size_t(a) + 1]; ++i)
            if (other_[size_t(i)] == b)
                return edge_[size_t(i)];
        return -1;
    }

private:
    bool build_rows(const tri_mesh* mesh);

    const int32_t (*rows_)[2] = nullptr; // the sorted table itself, else null
    lib_array<int32_t> start_, other_, edge_;
};
