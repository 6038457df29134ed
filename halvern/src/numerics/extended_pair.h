// Extended-precision values held as two doubles whose sum each is exactly.
// x87 loads and stores of the 80-bit format are slow; a pair loads as one
// double and one added double, and the sum gives the value back bit for bit.
#pragma once

#include <cmath>

// pair[0] and pair[1] receive the double nearest w and the rest; false
// where their sum is not w (w not finite, or so small that the rest falls
// below the doubles' range).
inline bool extended_to_pair(long double w, double* pair)
{
    const auto high = double(w);
    const auto low = double(w - high);
    pair[0] = high;
    pair[1] = low;
    return std::isfinite(w) && (long double)high + low == w;
}

inline long double extended_of_pair(const double* pair)
{
    return (long double)pair[0] + pair[1];
}
