// Snapping of nearly equal point coordinates.
#pragma once

#include <cstdint>

// Along each axis in turn, chains of coordinates in which neighbours differ
// by less than tol (0 stands for 1.1e-13) are replaced by the chain's mean,
// so that such points compare exactly equal afterwards.  A stride of at most
// 16 bytes means 2-D points (x, y), a larger one 3-D points.  The points
// keep their places.  0, or -1 with nothing changed when memory runs out.
int snap_points_tol(void* points, int32_t n, int32_t stride, double tol);
