#pragma once

// Fine polylines of curves with the curve parameter of every point, for arc-length
// tables, trim edges and software rasterization. A span part is split while its
// chord is longer than a length, its control points lie farther than a deviation
// from its chord, or its control polygon turns by more than an angle; a final check
// keeps the parameter nearly proportional to the position along each segment.
//
// The forms without buffers of their own fill the calling thread's buffers, which
// are overwritten by the thread's next call: results must not be held across a
// call that may linearize again. The forms with buffers fill the caller's.

#include "kernel/Bezier.h"
#include "runtime/Buffer.h"

class IwBSplineCurve;

// Limits below 1e-12 count as 0 and switch their test off. A curve that cannot be
// decomposed still yields its end points with the ends of its interval. points and
// params, when not null, receive the addresses of the thread's buffers.
void LinearizeCurveHighDensity(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                               double maxAngleDegrees, Buffer<BasePoint3D<double>>** points,
                               Buffer<double>** params);
void LinearizeCurveHighDensity(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                               double maxAngleDegrees, Buffer<BasePoint3D<double>>& points,
                               Buffer<double>& params);
// The parameters alone of the form above, the same values, found faster: a
// span that is a circular arc is cut where the subdivision would cut it, told
// from its parts' angles without subdividing it.
void LinearizeCurveHighDensityParams(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                                     double maxAngleDegrees, Buffer<double>& params);

// One span with parameters 0 … 1, under the length test alone (off for 0) and the
// parametrization check. Parts are split at least minDepth times, at least
// minDepthFirst times for a part at the span's start and minDepthLast times for one
// at its end.
void LinearizeBezierHighDensity(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                                uint32_t minDepthLast, double maxLength, Buffer<BasePoint3D<double>>** points,
                                Buffer<double>** params);
void LinearizeBezierHighDensity(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                                uint32_t minDepthLast, double maxLength, Buffer<BasePoint3D<double>>& points,
                                Buffer<double>& params);

// Releases the storage of the calling thread's buffers.
void CompactLinearizeCurveHighDensityBuffers();
