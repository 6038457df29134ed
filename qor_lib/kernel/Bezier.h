#pragma once

// One rational Bezier span of a curve, on homogeneous control points (w·x, w·y,
// w·z, w), with evaluation and subdivision by de Casteljau's algorithm. Spans made
// by decomposition have 2 ≤ order ≤ 33.

#include "runtime/Point.h"

#include <cstdint>

inline constexpr uint32_t c_MaxBezierOrder = 33;

struct RationalBezier
{
    RationalBezier() = default;
    // A span over points that belong to somebody else (owned is false).
    RationalBezier(BasePoint4D<double>* borrowedPoints, uint32_t pointCount)
        : points(borrowedPoints), order(pointCount)
    {
    }
    ~RationalBezier();
    RationalBezier(const RationalBezier&) = delete;
    RationalBezier& operator=(const RationalBezier&) = delete;
    // Moving hands over the array and the ownership.
    RationalBezier(RationalBezier&& other) noexcept;
    RationalBezier& operator=(RationalBezier&& other) noexcept;

    // A new owned array of order points, contents undefined; an owned previous
    // array is freed.
    void Allocate(uint32_t pointCount);
    // The Euclidean point at t (normally 0 … 1).
    void Evaluate(double t, BasePoint3D<double>& point) const;

    // False once a span that borrows decomposition scratch has been overwritten by
    // a later decomposition on its thread. Owned spans and spans over a caller's
    // own storage are always current.
    bool IsCurrent() const { return !lender || *lender == loan; }

    BasePoint4D<double>* points = nullptr;
    uint32_t order = 0;
    bool owned = false;
    // The generation counter of the scratch the points are borrowed from, and its
    // value when they were lent.
    const uint64_t* lender = nullptr;
    uint64_t loan = 0;
};

// Splits a span at t into left (from the start to the split point) and right (from
// the split point to the end), each of order points written stride points apart so
// that a column of a patch can be written in place. Reads points contiguously and
// overwrites them: callers pass a scratch copy.
void SubdivideBezier(BasePoint4D<double>* points, uint32_t order, double t, BasePoint4D<double>* left,
                     BasePoint4D<double>* right, uint32_t stride);
// Closed forms for order 4 and 3; they read points with the same stride and leave
// them unchanged.
void SubdivideCubicBezier(const BasePoint4D<double>* points, double t, BasePoint4D<double>* left,
                          BasePoint4D<double>* right, uint32_t stride);
void SubdivideQuadraticBezier(const BasePoint4D<double>* points, double t, BasePoint4D<double>* left,
                              BasePoint4D<double>* right, uint32_t stride);
// Splits a span of any order at its middle into contiguous halves, by the closed
// forms where they exist; scratch holds order points for the general case.
void SubdivideBezierAtMiddle(const BasePoint4D<double>* points, uint32_t order, BasePoint4D<double>* left,
                             BasePoint4D<double>* right, BasePoint4D<double>* scratch);

// The middle control point of the quadratic Bezier from p0 to p2 through p1, p1
// taken at the parameter given by the ratio of its distances to the ends.
BasePoint3D<double> ComputeInterpolatingQuadraticControlPoint(const BasePoint3D<double>& p0,
                                                              const BasePoint3D<double>& p1,
                                                              const BasePoint3D<double>& p2);
