#pragma once

// One rational Bezier patch of a surface on homogeneous control points, stored row
// by row: row j (v index) holds the orderU points of increasing u index, so point
// (i, j) is element j × orderU + i. Orders are at most 33 in each direction.

#include "runtime/Point.h"

#include <cstdint>

struct RationalBezierSurface
{
    RationalBezierSurface() = default;
    ~RationalBezierSurface() { delete[] points; }
    RationalBezierSurface(const RationalBezierSurface&) = delete;
    RationalBezierSurface& operator=(const RationalBezierSurface&) = delete;
    RationalBezierSurface(RationalBezierSurface&& other) noexcept;
    RationalBezierSurface& operator=(RationalBezierSurface&& other) noexcept;

    // A new array of orderU × orderV points, contents undefined; the previous one is freed.
    void Allocate(uint32_t pointsU, uint32_t pointsV);

    // The Euclidean point; always true.
    bool Evaluate(double u, double v, BasePoint3D<double>& point) const;
    // Point and unit normal. Across a collapsed edge the degenerate direction is
    // taken 0.01 further inside. False when no normal can be formed.
    bool Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal) const;

    // The common evaluator on a scratch net of at least orderU × orderV points. The
    // directions are chords of the last de Casteljau level, not derivatives scaled
    // by the degree; either may be null.
    void DeCasteljauEvaluate(BasePoint4D<double>* scratch, double u, double v, BasePoint3D<double>& point,
                             BasePoint3D<double>* uDirection, BasePoint3D<double>* vDirection) const;
    // With a scratch of 36 points on the stack: both orders at most 6.
    void DeCasteljauEvaluateLowOrder(double u, double v, BasePoint3D<double>& point,
                                     BasePoint3D<double>* uDirection, BasePoint3D<double>* vDirection) const;
    // With a scratch of 33 × 33 points on the stack: any order.
    void DeCasteljauEvaluateHighOrder(double u, double v, BasePoint3D<double>& point,
                                      BasePoint3D<double>* uDirection, BasePoint3D<double>* vDirection) const;

    // Split at one parameter; left and right must already be allocated with this
    // patch's orders. Left may be this patch itself: each row (column) is read
    // whole before its halves are written.
    void SubdivideU(double u, RationalBezierSurface& left, RationalBezierSurface& right) const;
    void SubdivideV(double v, RationalBezierSurface& left, RationalBezierSurface& right) const;

    BasePoint4D<double>* points = nullptr;
    uint32_t orderU = 0;
    uint32_t orderV = 0;
};
