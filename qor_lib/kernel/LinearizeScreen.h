#pragma once

// Display polylines of rational Bezier spans in pixel clip space (x and y in pixels
// about the viewport's centre, y up, z the clip-space depth), refined until they
// leave the curve by no more than a pixel tolerance, and clipped against the
// viewport or a selection window and the depth range.
//
// lineData is the view's matrix from world space to pixel clip space (the matrix
// of its line-drawing data), applied to homogeneous points as a BaseMatrix. Every
// output point is Euclidean.

#include "kernel/Bezier.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/ViewVolume.h"

// True when the renderer's clip-space depth runs from −1 to 1 (OpenGL), false when
// it runs from 0 to 1. The renderer sets it before calling InitLinearizeBezier.
extern bool g_UseOpenGLClipSpace;

// Fixes the depth convention: the near end of the visible depth range and the
// largest depth deviation tolerated on long segments (doubled when the depth range
// is twice as deep). Called once the renderer has chosen its convention.
void InitLinearizeBezier();

struct LinearizationClipInfo
{
    // Output: set when any part of the linearized geometry was cut away.
    bool clipped = false;
    // Two opposite corners, in screen pixels, of the window clipped against
    // instead of the viewport.
    BasePoint2D<double> corner1;
    BasePoint2D<double> corner2;
};

// Appends the polyline of the span without clipping. transform, when given, moves
// the control points before projection.
void LinearizeUnclipped(const RationalBezier& bezier, const BaseMatrix<double>& lineData, double tolerance,
                        Buffer<BasePoint3D<double>>& points, bool includeStart,
                        const BaseMatrix<double>* transform);

// Appends the clipped polyline of the span; breaks receives the index in points at
// which each run starts. startRun says that the span does not continue a run left
// open by the previous span. startInside and endInside receive whether the span's
// ends lie inside the clip volume. Without clipInfo the clip rectangle is the
// viewport enlarged by 10 % on each side.
void LinearizeClipped(const RationalBezier& bezier, const ViewProjection& view,
                      const BaseMatrix<double>& lineData, double tolerance,
                      Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, bool startRun,
                      bool& startInside, bool& endInside, LinearizationClipInfo* clipInfo,
                      const BaseMatrix<double>* transform);
