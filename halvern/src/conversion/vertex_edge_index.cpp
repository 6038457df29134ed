#include "conversion/vertex_edge_index.h"

// start_[v] is where the edges of lower end v begin; false (start_ left
// for the general build) where the table is not sorted with lo < hi, or
// when memory runs out.
bool vertex_edge_index::build_rows(const tri_mesh* mesh)
{
    const int32_t nv = mesh->numv, ne = mesh->nume;
    if (!start_.resize(size_t(nv) + 1, 0))
        return false;
    const int32_t(*const edges)[2] = mesh->edges;
    int32_t last_lo = -1, last_hi = -1;
    for (int32_t e = 0; e < ne; ++e)
    {
        const int32_t lo = edges[e][0], hi = edges[e][1];
        if (lo < 0 || lo >= hi || hi >= nv || lo < last_lo || (lo == last_lo && hi <= last_hi))
            return false;
        ++start_[size_t(lo) + 1];
        last_lo = lo, last_hi = hi;
    }
    for (int32_t v = 0; v < nv; ++v)
        start_[size_t(v) + 1] += start_[size_t(v)];
    rows_ = edges;
    return true;
}

bool vertex_edge_index::build(const tri_mesh* mesh)
{
    rows_ = nullptr;
    const int32_t nv = mesh->numv, ne = mesh->edges ? mesh->nume : 0;
    if (ne > 0 && build_rows(mesh))
        return true;
    start_.clear();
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
