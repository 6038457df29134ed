#include "conversion/vertex_edge_index.h"

bool vertex_edge_index::build(const tri_mesh* mesh)
{
    const int32_t nv = mesh->numv, ne = mesh->edges ? mesh->nume : 0;
    // other_ and edge_ are read only within the runs that start_ bounds,
    // each entry of which the fill below writes.
    if (!start_.resize(size_t(nv) + 1, 0) || !other_.resize_for_overwrite(2 * size_t(ne)) ||
        !edge_.resize_for_overwrite(2 * size_t(ne)))
        return false;
    for (int32_t e = 0; e < ne; ++e)
        for (int k = 0; k < 2; ++k)
        {
            const int32_t v = mesh->edges[e][k];
            if (v >= 0 && v < nv)
                ++start_[size_t(v) + 1];
        }
    for (int32_t v = 0; v < nv; ++v)
        start_[size_t(v) + 1] += start_[size_t(v)];
    lib_array<int32_t> fill;
    if (!fill.assign(start_.data(), size_t(nv)))
        return false;
    for (int32_t e = 0; e < ne; ++e)
        for (int k = 0; k < 2; ++k)
        {
            const int32_t v = mesh->edges[e][k];
            if (v < 0 || v >= nv)
                continue;
            const size_t at = size_t(fill[size_t(v)]++);
            other_[at] = mesh->edges[e][1 - k];
            edge_[at] = e;
        }
    return true;
}
