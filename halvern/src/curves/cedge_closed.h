// Whether a curved edge closes on itself.
#pragma once

#include <cstdint>

struct cedge;

// 1 when the final start and end points of the cedge (any segment of it)
// coincide, else 0 (also for null).
int32_t cedge_is_closed(const cedge* c);
