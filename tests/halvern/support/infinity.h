#pragma once

// Positive infinity, which many halvern results use for "none" (no nearest point, no bound).

#include <limits>

inline constexpr double inf = std::numeric_limits<double>::infinity();
