#pragma once

// The model tolerance, in model units: distances below it count as zero, points
// within half of it lie on a plane.
inline double GetTolerance()
{
    return 0.001;
}
