// Whether two points are one and the same.
#pragma once

// 1 when every coordinate difference is below 1e-13 x max(1, the largest
// finite absolute coordinate of the two points); a non-finite coordinate
// never coincides.
int points_coincide(double ax, double ay, double az, double bx, double by, double bz);
