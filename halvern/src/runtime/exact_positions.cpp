#include "runtime/exact_positions.h"

#include <cmath>
#include <cstring>

namespace
{
bool finite(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool same(const double* a, const double* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Every bit of k moves about half the bits of the result, so that
// positions differing only in their high bits (small whole numbers) still
// spread over the table.
uint64_t mix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

// Equal positions hash alike: adding 0 turns -0 into +0.
uint64_t hash(const double* p)
{
    uint64_t h = 0;
    for (int k = 0; k < 3; ++k)
    {
        const double c = p[k] + 0.0;
        uint64_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        h = mix(h ^ bits) + uint64_t(k);
    }
    return h;
}
} // namespace

void exact_positions::build(const double (*points)[3], int32_t n)
{
    points_ = points;
    indexed_ = false;
    for (int32_t i = 0; i < n; ++i)
        if (!finite(points[i]))
            return;
    // At most half full, so that probe runs stay short.
    uint64_t size = 16;
    while (size < 2 * uint64_t(n > 0 ? n : 0))
        size *= 2;
    slots_.clear();
    if (!slots_.resize(size_t(size), slot{-1, 0}))
        return;
    mask_ = size - 1;
    for (int32_t i = 0; i < n; ++i)
    {
        for (uint64_t at = hash(points[i]) & mask_;; at = (at + 1) & mask_)
        {
            slot& s = slots_[size_t(at)];
            if (s.point < 0)
            {
                s = {i, 1};
                break;
            }
            if (same(points[s.point], points[i]))
            {
                s.count = 2;
                break;
            }
        }
    }
    indexed_ = true;
}

int32_t exact_positions::find(const double* p) const
{
    if (!indexed_ || !finite(p))
        return several;
    for (uint64_t at = hash(p) & mask_;; at = (at + 1) & mask_)
    {
        const slot& s = slots_[size_t(at)];
        if (s.point < 0)
            return none;
        if (same(points_[s.point], p))
            return s.count == 1 ? s.point : several;
    }
}
