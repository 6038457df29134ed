// Angles of arcs and tangents wrapped into one turn.
#pragma once

#include <cmath>
#include <numbers>

// a wrapped into [0, 2 pi); a value within 1e-13 of a whole turn becomes 0.
inline double wrap_angle(double a)
{
    constexpr double two_pi = 2 * std::numbers::pi;
    while (a < 0)
        a += two_pi;
    while (a >= two_pi)
        a -= two_pi;
    return std::fabs(a - two_pi) < 1e-13 ? 0 : a;
}
