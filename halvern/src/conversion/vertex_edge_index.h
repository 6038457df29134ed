// The edges at each vertex, for lookups that walk many vertices: a compact
// per-vertex list built once from the edge table, so that finding the edge
// of two vertices reads a few neighbouring entries instead of bisecting the
// whole table.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstdint>

class vertex_edge_index
{
public:
    // From the mesh's edge table; false when memory runs out.
    bool build(const tri_mesh* mesh);
    // The index of the edge joining a and b, or -1.
    int32_t find(int32_t a, int32_t b) const
    {
        if (a < 0 || size_t(a) + 1 >= start_.size())
            return -1;
        for (int32_t i = start_[size_t(a)]; i < start_[size_t(a) + 1]; ++i)
            if (other_[size_t(i)] == b)
                return edge_[size_t(i)];
        return -1;
    }

private:
    lib_array<int32_t> start_, other_, edge_;
};
