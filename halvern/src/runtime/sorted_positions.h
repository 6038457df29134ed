// Positions in an ascending list of values, -1 for a value not in it (a
// repeated value gives its first position).  A list that covers much of its
// range gets a table over the span of its values, one pass over the span; a
// short one is searched, so that a small part of a large mesh costs its own
// size.
#pragma once

#include "runtime/lib_array.h"

#include <algorithm>
#include <cstdint>

class sorted_positions
{
public:
    // range: the values lie in [0, range).  False when memory runs out.
    bool init(const int32_t* sorted, int32_t n, int32_t range)
    {
        sorted_ = sorted;
        n_ = n;
        tabled_ = false;
        table_.clear();
        if (range <= 0 || int64_t(n) * 16 < int64_t(range))
            return true;
        // Values outside [0, range) are not listed in the table.
        first_ = std::max(sorted[0], 0);
        const int32_t last = std::min(sorted[n - 1], range - 1);
        if (last >= first_ && !table_.resize(size_t(last - first_) + 1, -1))
            return false;
        tabled_ = true;
        for (int32_t i = n - 1; i >= 0; --i)
            if (sorted[i] >= first_ && sorted[i] <= last)
                table_[size_t(sorted[i] - first_)] = i;
        return true;
    }
    int32_t operator()(int32_t value) const
    {
        if (tabled_)
        {
            const uint32_t at = uint32_t(value) - uint32_t(first_);
            return at < table_.size() ? table_[at] : -1;
        }
        const int32_t* it = std::lower_bound(sorted_, sorted_ + n_, value);
        return it != sorted_ + n_ && *it == value ? int32_t(it - sorted_) : -1;
    }

private:
    const int32_t* sorted_ = nullptr;
    int32_t n_ = 0;
    bool tabled_ = false;
    int32_t first_ = 0; // the value of the table's first entry
    lib_array<int32_t> table_;
};
