// A point on a curved edge, as the curve code reports it.
#pragma once

#include <cstdint>

struct cedge_point_rec
{
    double p[3];        // the point
    double spare;       // 0 at a segment's start and 1 at its end where built from end points
    double t;           // parameter local to the segment, normally 0 to 1
    int32_t seg;        // index of the segment in its curved edge
    int32_t deriv_flag; // 1: derivatives scaled by the parameter ranges; 0: by the arc length
};
