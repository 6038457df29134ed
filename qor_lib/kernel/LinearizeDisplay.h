#pragma once

// Display polylines of whole curves, runs of Bezier spans and polylines: the
// pixel-clip-space points of LinearizeScreen.h plus a break list that divides them
// into runs. Run k is points[breaks[k]] up to, not including, points[breaks[k + 1]];
// the last run ends at the end of points, and points before the first break belong
// to no run. A closed curve clipped at its seam still draws its seam stretch as one
// run. Callers test whether points is empty.

#include "kernel/LinearizeScreen.h"
#include "runtime/BoundingBox.h"

#include <functional>

// Visits the spans of a piece of geometry in order.
using ForEachBezierSpan = std::function<void(const std::function<void(const RationalBezier&)>&)>;

// The common driver. box is the geometry's box; closed says whether the end meets
// the start. Both buffers are emptied first, and clipInfo->clipped is cleared. A box
// inside the view (and inside the window of clipInfo) takes the unclipped path and
// gives one run; otherwise every span is clipped.
void LinearizeCurveSpans(const BoundingBox& box, const ForEachBezierSpan& spans, bool closed,
                         Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, double tolerance,
                         const ViewProjection& view, const BaseMatrix<double>& lineData,
                         LinearizationClipInfo* clipInfo, const BaseMatrix<double>* transform);

// The driver on count spans of one curve; closed when the first span's start equals
// the last span's end exactly. No spans leave both buffers as they were. A run of
// spans is never tested against a window: clipInfo is neither read nor written (it
// is taken so that every drawing call has one form).
void LinearizeBeziers(uint64_t count, const RationalBezier* beziers, Buffer<BasePoint3D<double>>& points,
                      Buffer<uint64_t>& breaks, double tolerance, const ViewProjection& view,
                      const BaseMatrix<double>& lineData, LinearizationClipInfo* clipInfo,
                      const BaseMatrix<double>* transform);

// The driver on a polyline of count vertices, each edge a straight span; closed when
// the first and last vertices are exactly equal. Fewer than two vertices yield nothing.
void LinearizePolyline(uint64_t count, const BasePoint3D<double>* vertices,
                       Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, double tolerance,
                       const ViewProjection& view, const BaseMatrix<double>& lineData,
                       const BaseMatrix<double>* transform);
