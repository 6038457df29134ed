#pragma once
// Curves of first-version archives.  Their spline data is a header
// (dimension, rational flag, segment count), a bounding box and one
// container per segment; each segment holds its order, control-point
// count, box, the knots without the repeated end knots, and the control
// points (Euclidean, followed by the weight when rational).
#include <cstddef>
#include <memory>

#include "platform/opennurbs/ON_Geometry.h"

// The curve stored in a curve-data chunk body of a first-version archive:
// a line for one two-point segment of order 2, a NURBS curve for another
// single segment, a polycurve for several.  Null when the data has a
// layout this reader does not know (periodic segments, other dimensions)
// or does not hold together.
std::unique_ptr<ON_Curve> ON_ReadCurveV1(const unsigned char* data, size_t size);
