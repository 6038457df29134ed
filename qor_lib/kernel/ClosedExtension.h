#pragma once

// Closing by extension: a closed list (its first item repeated as its last) is
// interpolated open after it has been continued around at both ends, and the
// result is cut back and made periodic.

#include <cstddef>
#include <vector>

// The items of a closed list (first repeated as last) extended at both ends by
// `extra` items that continue it around.
template <class T>
std::vector<T> ExtendClosed(const std::vector<T>& items, std::size_t extra)
{
    const long distinct = static_cast<long>(items.size()) - 1;
    std::vector<T> front, back;
    for (long k = 0; k < static_cast<long>(extra); ++k)
    {
        front.push_back(items[((distinct - 1 - k) % distinct + distinct) % distinct]);
        back.push_back(items[1 + k % distinct]);
    }
    std::vector<T> extended(front.rbegin(), front.rend());
    extended.insert(extended.end(), items.begin(), items.end());
    extended.insert(extended.end(), back.begin(), back.end());
    return extended;
}

// Parameters extended by the differences of the items they continue.
inline std::vector<double> ExtendClosedParameters(const std::vector<double>& t, std::size_t extra)
{
    const long distinct = static_cast<long>(t.size()) - 1;
    std::vector<double> front, back;
    double first = t.front(), last = t.back();
    for (long k = 0; k < static_cast<long>(extra); ++k)
    {
        const long before = ((distinct - 1 - k) % distinct + distinct) % distinct;
        first -= t[before + 1] - t[before];
        front.push_back(first);
        const long after = 1 + k % distinct;
        last += t[after] - t[after - 1];
        back.push_back(last);
    }
    std::vector<double> extended(front.rbegin(), front.rend());
    extended.insert(extended.end(), t.begin(), t.end());
    extended.insert(extended.end(), back.begin(), back.end());
    return extended;
}
