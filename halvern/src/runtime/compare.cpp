#include "runtime/compare.h"

#include "curves/cedge_point_rec.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
template <class T> int three_way(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

int32_t load_int(const void* p, int slot)
{
    int32_t v = 0;
    std::memcpy(&v, static_cast<const char*>(p) + 4 * slot, sizeof v);
    return v;
}

int32_t range_start(const void* pair)
{
    const int32_t a = load_int(pair, 0);
    return a <= load_int(pair, 1) ? a : 0;
}

bool near(double a, double b, double tol)
{
    return tol != 0 ? std::fabs(a - b) < tol : a == b;
}

// True when p ends segment i and q starts segment i + 1.
bool ends_where_next_starts(const cedge_point_rec* p, const cedge_point_rec* q, double tol)
{
    return q->seg == p->seg + 1 && near(p->t, 1, tol) && near(q->t, 0, tol);
}
} // namespace

int32_t bsearch_index(const void* key, const void* array, int32_t n, int32_t size, compare_fn compare)
{
    if (!array || n <= 0)
        return -1;
    const void* found = std::bsearch(key, array, size_t(n), size_t(size), compare);
    if (!found)
        return -1;
    return int32_t((static_cast<const char*>(found) - static_cast<const char*>(array)) / size);
}

int int_compare(const void* a, const void* b)
{
    return three_way(load_int(a, 0), load_int(b, 0));
}

int int_pair_compare(const void* a, const void* b)
{
    const int c = three_way(load_int(a, 0), load_int(b, 0));
    return c != 0 ? c : three_way(load_int(a, 1), load_int(b, 1));
}

int int_range_start_compare(const void* a, const void* b)
{
    return three_way(range_start(a), range_start(b));
}

int double_compare(const void* a, const void* b)
{
    const double d = *static_cast<const double*>(a) - *static_cast<const double*>(b);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int curve_point_compare(const void* a, const void* b)
{
    auto p = static_cast<const cedge_point_rec*>(a);
    auto q = static_cast<const cedge_point_rec*>(b);
    const int c = three_way(p->seg, q->seg);
    return c != 0 ? c : three_way(p->t, q->t);
}

int curve_position_compare(const cedge_point_rec* p, const cedge_point_rec* q, int32_t closed_count,
                           double tol)
{
    if (ends_where_next_starts(p, q, tol) || ends_where_next_starts(q, p, tol))
        return 0;
    if (closed_count > 0)
    {
        const int32_t last = closed_count - 1;
        if ((p->seg == 0 && q->seg == last && near(p->t, 0, tol) && near(q->t, 1, tol)) ||
            (q->seg == 0 && p->seg == last && near(q->t, 0, tol) && near(p->t, 1, tol)))
            return 0;
    }
    if (p->seg != q->seg)
        return p->seg < q->seg ? -1 : 1;
    if (near(p->t, q->t, tol))
        return 0;
    return p->t < q->t ? -1 : 1;
}

uint64_t int_pair_pack(int32_t first, int32_t second)
{
    return uint64_t(uint32_t(first)) | uint64_t(uint32_t(second)) << 32;
}

uint32_t u16_pair_pack(int32_t first, int32_t second)
{
    return (uint32_t(first) & 0xffffu) | uint32_t(second) << 16;
}

uint32_t u16_low(int32_t v)
{
    return uint32_t(v) & 0xffffu;
}

int32_t int_max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t int_min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int64_t int_sum(const int32_t* values, int32_t n)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += values[i];
    return sum;
}
