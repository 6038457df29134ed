// The box round a few points, for a scan over many others of which most lie
// outside it: a point is tried along the box's narrowest extent first and
// leaves at the first coordinate outside, so that most cost one test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

class point_box
{
public:
    // Over n points; without any, or with a coordinate that is not finite,
    // the box is all of space.
    point_box(const double (*points)[3], int64_t n)
    {
        const double inf = std::numeric_limits<double>::infinity();
        std::fill(lo_, lo_ + 3, inf);
        std::fill(hi_, hi_ + 3, -inf);
        bool finite = n > 0;
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
            {
                finite &= std::isfinite(points[i][c]);
                lo_[c] = std::min(lo_[c], points[i][c]);
                hi_[c] = std::max(hi_[c], points[i][c]);
            }
        if (!finite)
        {
            std::fill(lo_, lo_ + 3, -inf);
            std::fill(hi_, hi_ + 3, inf);
        }
        std::sort(axes_, axes_ + 3, [this](int a, int b) { return hi_[a] - lo_[a] < hi_[b] - lo_[b]; });
    }
    // Whether p lies more than margin beyond the box in some coordinate (a
    // coordinate that is not a number lies beyond it in none).
    bool outside(const double* p, double margin = 0) const
    {
        for (const int c : axes_)
            if ((p[c] - hi_[c] > margin) | (lo_[c] - p[c] > margin))
                return true;
        return false;
    }

private:
    double lo_[3], hi_[3];
    int axes_[3] = {0, 1, 2};
};
