#pragma once

// An integer rectangle by its left, top, right and bottom edges.

#include <cstdint>

struct QorRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
