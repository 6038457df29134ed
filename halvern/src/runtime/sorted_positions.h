// Positions in an ascending list of values, -1 for a value not in it (a
// repeated value gives its first position).  A list that covers much of its
// range gets a table, one pass over the range; a short one is searched, so
// that a small part of a large mesh costs its own size.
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
        table_.clear();
        if (range <= 0 || int64_t(n) * 16 < int64_t(range))
            return true;
        if (!table_.resize(size_t(range), -1))
            return false;
        for (int32_t i = n - 1; i >= 0; --i)
            if (uint32_t(sorted[i]) < uint32_t(range))
                table_[size_t(sorted[i])] = i;
        return true;
    }
    int32_t operator()(int32_t value) const
    {
        if (!table_.empty())
            return uint32_t(value) < table_.size() ? table_[size_t(value)] : -1;
        const int32_t* it = std::lower_bound(sorted_, sorted_ + n_, value);
        return it != sorted_ + n_ && *it == value ? int32_t(it - sorted_) : -1;
    }

private:
    const int32_t* sorted_ = nullptr;
    int32_t n_ = 0;
    lib_array<int32_t> table_;
};
