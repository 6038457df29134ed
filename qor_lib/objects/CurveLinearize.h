#pragma once

// Display polylines of curve objects: the spans of a segment, or of every segment of a curve in order,
// through the common display linearization (see kernel/LinearizeDisplay.h for the buffers and runs).

#include "kernel/LinearizeDisplay.h"

class Curve;
class CurveSegment;

void LinearizeCurveSegment(const CurveSegment& segment, Buffer<BasePoint3D<double>>& points,
                           Buffer<uint64_t>& breaks, double tolerance, const ViewProjection& view,
                           const BaseMatrix<double>& lineData, LinearizationClipInfo* clipInfo,
                           const BaseMatrix<double>* transform);
void LinearizeCurve(const Curve& curve, Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks,
                    double tolerance, const ViewProjection& view, const BaseMatrix<double>& lineData,
                    LinearizationClipInfo* clipInfo, const BaseMatrix<double>* transform);
