#include "curves/edge_network_chain.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "runtime/alloc.h"
#include "runtime/snap.h"

#include <algorithm>
#include <cmath>

namespace
{
struct end_record
{
    double p[3]; // snapped point
    int32_t index;
};

bool descending(const end_record& a, const end_record& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.p[k] != b.p[k])
            return a.p[k] > b.p[k];
    return false;
}

bool within(const double* a, const double* b, double d)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) < d))
            return false;
    return true;
}
} // namespace

int32_t edge_network_chain(edge_network* net)
{
    if (!net)
        return -1;
    lib_free(net->points);
    net->points = nullptr;
    net->point_count = 0;
    const int32_t n = net->cedges ? net->count : 0;
    if (n <= 0)
        return 0;
    if (n > INT32_MAX / 2)
        return -1;
    const int32_t ends = 2 * n;
    auto exact = static_cast<double(*)[3]>(lib_malloc(size_t(ends) * sizeof(double[3])));
    auto snapped = static_cast<double(*)[3]>(lib_malloc(size_t(ends) * sizeof(double[3])));
    auto records = static_cast<end_record*>(lib_malloc(size_t(ends) * sizeof(end_record)));
    bool ok = exact && snapped && records;
    double m = 0;
    for (int32_t i = 0; ok && i < n; ++i)
    {
        const point3 a = cedge_start_point(net->cedges[i]), b = cedge_end_point(net->cedges[i]);
        const double pts[2][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 3; ++k)
            {
                exact[2 * i + e][k] = pts[e][k];
                if (std::isfinite(pts[e][k]))
                    m = std::max(m, std::fabs(pts[e][k]));
            }
    }
    const double d = 5e-11 * std::max(1.0, m);
    if (ok)
    {
        std::copy(&exact[0][0], &exact[0][0] + 3 * size_t(ends), &snapped[0][0]);
        ok = snap_points_tol(snapped, ends, 24, 1.1 * d) == 0;
    }
    if (ok)
    {
        for (int32_t i = 0; i < ends; ++i)
        {
            std::copy(snapped[i], snapped[i] + 3, records[i].p);
            records[i].index = i;
        }
        std::sort(records, records + ends, descending);
        // Every run of points equal to the last one kept counts once.
        int32_t kept = 0;
        for (int32_t i = 0; i < ends; ++i)
            if (kept == 0 || !within(records[i].p, records[kept - 1].p, d))
                records[kept++] = records[i];
        if ((net->points = static_cast<double(*)[3]>(lib_malloc(size_t(kept) * sizeof(double[3])))))
        {
            for (int32_t i = 0; i < kept; ++i)
                std::copy(exact[records[i].index], exact[records[i].index] + 3, net->points[i]);
            net->point_count = kept;
        }
        ok = net->points != nullptr;
    }
    lib_free(exact);
    lib_free(snapped);
    lib_free(records);
    return ok ? 0 : -1;
}
