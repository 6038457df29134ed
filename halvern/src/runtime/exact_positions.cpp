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

// Equal positions hash alike: adding 0 turns -0 into +0.  Each coordinate's
// high half is folded into its low half before the multiply carries it up
// again, so that positions differing only in their high bits (small whole
// numbers) still spread over the table's low bits.
uint64_t hash(const double* p)
{
    constexpr uint64_t odd[3] = {0xff51afd7ed558ccdull, 0xc4ceb9fe1a85ec53ull, 0x9e3779b97f4a7c15ull};
    uint64_t h = 0;
    for (int k = 0; k < 3; ++k)
    {
        const double c = p[k] + 0.0;
        uint64_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        h ^= bits;
        h = (h ^ h >> 32) * odd[k];
    }
    return h ^ h >> 29;
}
} // namespace

void exact_positions::build(const double (*points)[3], int32_t n)
{
    points_ = points;
    indexed_ = false;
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
        // A point that is not finite leaves the index unmade.
        if (!finite(points[i]))
            return;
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
