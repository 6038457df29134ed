// The B-spline curve record that curved-edge segments of B-spline type carry,
// in the parameters of an IGES entity 126.
#pragma once

#include <cstdint>

struct iges_bspline_curve
{
    int32_t K;         // upper control-point index: K + 1 points
    int32_t M;         // degree
    int32_t PROP1;     // IGES flag: planar
    int32_t PROP2;     // IGES flag: closed
    int32_t PROP3;     // IGES flag: 1 polynomial, 0 rational
    int32_t PROP4;     // IGES flag: periodic
    double* knots;     // K + M + 2 knots, owned
    double (*ctrl)[4]; // K + 1 control points x, y, z, w, owned; x, y, z not multiplied by w
    double extra[3];   // three values that copies and files carry along unread
};
