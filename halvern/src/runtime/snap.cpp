/*
 * Copies the coordinates into records that remember their point's index, then sorts the records
 * along each axis in turn and averages the chains found. The points are written only after the
 * last axis, through the index, because sorting has moved the records.
 */
#include "runtime/snap.h"

#include "runtime/alloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct snap_record
{
    double c[3];
    int32_t index;
};

// Sorts the records by one coordinate and replaces every chain of close
// values by its mean.
void snap_axis(snap_record* r, int32_t n, int axis, double tol)
{
    // NaN coordinates go last, so that the order stays strict and the sort safe.
    std::sort(r, r + n,
              [axis](const snap_record& a, const snap_record& b)
              { return std::isnan(b.c[axis]) ? !std::isnan(a.c[axis]) : a.c[axis] < b.c[axis]; });
    for (int32_t first = 0; first < n;)
    {
        int32_t end = first + 1;
        double sum = r[first].c[axis];
        // Each value is compared with its neighbour, not with the chain's first: 0, 0.6 and 1.2
        // with tol 1 form one chain of mean 0.6, though its ends differ by more than tol. A NaN
        // fails the test and stays alone.
        for (; end < n && r[end].c[axis] - r[end - 1].c[axis] < tol; ++end)
            sum += r[end].c[axis];
        const double mean = sum / double(end - first);
        for (int32_t i = first; i < end; ++i)
            r[i].c[axis] = mean;
        first = end;
    }
}
} // namespace

int snap_points_tol(void* points, int32_t n, int32_t stride, double tol)
{
    if (!points || n < 1)
        return 0;
    if (tol == 0)
        tol = 1.1e-13;
    const int dims = stride <= 16 ? 2 : 3;
    auto work = static_cast<snap_record*>(lib_malloc(size_t(n) * sizeof(snap_record)));
    if (!work)
        return -1;
    auto base = static_cast<char*>(points);
    for (int32_t i = 0; i < n; ++i)
    {
        work[i] = {{0, 0, 0}, i};
        std::memcpy(work[i].c, base + size_t(i) * size_t(stride), sizeof(double) * dims);
    }
    for (int axis = 0; axis < dims; ++axis)
        snap_axis(work, n, axis, tol);
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(base + size_t(work[i].index) * size_t(stride), work[i].c, sizeof(double) * dims);
    lib_free(work);
    return 0;
}
