// The first of n ascending entries for which below(entry) is false, found
// by halving the range with a conditional move instead of a branch: for
// lookups whose keys follow no pattern the processor could guess, a
// branch would be guessed wrong about every other step.
#pragma once

#include <cstdint>

template <class Entry, class Below> const Entry* branchless_lower_bound(const Entry* first, int64_t n, Below below)
{
    if (n <= 0)
        return first;
    const Entry* base = first;
    for (int64_t len = n; len > 1;)
    {
        // The first entry not below lies in [base, base + len].
        const int64_t half = len / 2;
        base = below(base[half]) ? base + half : base;
        len -= half;
    }
    return base + below(*base);
}
