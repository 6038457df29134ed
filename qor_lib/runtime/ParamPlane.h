#pragma once

// Coordinate frames: an origin and three axes, in normal use unit length, pairwise
// perpendicular and right-handed (z = x × y). Where a file or message stores a
// frame it stores these twelve doubles in this order.

#include "runtime/Matrix.h"
#include "runtime/Plane.h"

// Directions within 1° count as parallel, and within 1° of a right angle as
// perpendicular.
inline constexpr double c_CosOneDegree = 0.9998476951563913;
inline constexpr double c_SinOneDegree = 0.01745240643728351;

template <typename T> struct BaseParamPlane
{
    BasePoint3D<T> origin{0, 0, 0};
    BasePoint3D<T> xaxis{1, 0, 0};
    BasePoint3D<T> yaxis{0, 1, 0};
    BasePoint3D<T> zaxis{0, 0, 1};

    // The world frame.
    constexpr BaseParamPlane() = default;
    constexpr BaseParamPlane(const BasePoint3D<T>& o, const BasePoint3D<T>& x, const BasePoint3D<T>& y,
                             const BasePoint3D<T>& z)
        : origin(o), xaxis(x), yaxis(y), zaxis(z)
    {
    }
    // The frame at origin whose z axis is the normalised normal; x = z × world z
    // (or world y × z when the normal is parallel to world z), y = z × x. A zero
    // normal gives three zero axes.
    BaseParamPlane(const BasePoint3D<T>& o, const BasePoint3D<T>& normal);

    BasePoint3D<T> Evaluate(T x, T y, T z) const { return origin + xaxis * x + yaxis * y + zaxis * z; }
    BasePoint3D<T> EvaluateVector(const BasePoint3D<T>& v) const
    {
        return xaxis * v.x + yaxis * v.y + zaxis * v.z;
    }

    // A world point's coordinates in the frame, each the difference of two dot
    // products (p·X − o·X, ...).
    BasePoint3D<T> ConvertCoordinateBasis(const BasePoint3D<T>& p) const
    {
        return {p.Dot(xaxis) - origin.Dot(xaxis), p.Dot(yaxis) - origin.Dot(yaxis),
                p.Dot(zaxis) - origin.Dot(zaxis)};
    }
    BasePoint2D<T> ConvertCoordinateBasis2D(const BasePoint3D<T>& p) const
    {
        return {p.Dot(xaxis) - origin.Dot(xaxis), p.Dot(yaxis) - origin.Dot(yaxis)};
    }
    BasePoint3D<T> ConvertVectorBasis(const BasePoint3D<T>& v) const
    {
        return {v.Dot(xaxis), v.Dot(yaxis), v.Dot(zaxis)};
    }
    // Another frame expressed in this one; its z axis is recomputed from the
    // converted x and y axes (the other frame's z axis is not read).
    BaseParamPlane ConvertBasis(const BaseParamPlane& other) const
    {
        const BasePoint3D<T> x = ConvertVectorBasis(other.xaxis);
        const BasePoint3D<T> y = ConvertVectorBasis(other.yaxis);
        return {ConvertCoordinateBasis(other.origin), x, y, x.Cross(y)};
    }

    // The point moved along z onto the frame's plane.
    BasePoint3D<T> ProjectZ(const BasePoint3D<T>& p) const
    {
        return p - zaxis * (p.Dot(zaxis) - origin.Dot(zaxis));
    }

    // The frame's plane (Z, −Z·o).
    BasePlane<T> GetPlane() const { return BasePlane<T>(origin, zaxis); }
    bool IntersectLine(const BaseLine3D<T>& line, BasePoint3D<T>& point) const
    {
        return GetPlane().IntersectLine(line, point);
    }
    bool IntersectRay(const BaseLine3D<T>& ray, BasePoint3D<T>& point) const
    {
        return GetPlane().IntersectRay(ray, point);
    }

    // Makes the axes orthonormal again, keeping the plane of x and y.
    void Normalize();
    // Turns x and y about z by a multiple of 90° to match the world axes: a
    // horizontal frame gets y along +world y, a vertical frame containing world x
    // gets x along ±world x with y up, any other frame the quarter turn whose y
    // points most upward.
    void OrientXYAxes();
    // A half turn about z when y points downward.
    void OrientUpwards()
    {
        if (yaxis.z < 0)
        {
            xaxis = -xaxis;
            yaxis = -yaxis;
        }
    }

    // Exact: all twelve values in field order; −0 equals 0, a NaN is never equal.
    friend bool operator==(const BaseParamPlane&, const BaseParamPlane&) = default;
};

inline constexpr BaseParamPlane<double> c_WorldPlane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
inline constexpr BaseParamPlane<double> c_TopPlane = c_WorldPlane;
inline constexpr BaseParamPlane<double> c_XYPlane = c_WorldPlane;
inline constexpr BaseParamPlane<double> c_FrontPlane{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
inline constexpr BaseParamPlane<double> c_XZPlane = c_FrontPlane;
inline constexpr BaseParamPlane<double> c_RightPlane{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
inline constexpr BaseParamPlane<double> c_YZPlane = c_RightPlane;

// The frame carried by the transform: origin as a point (no projective part), x and
// y as vectors, each normalised, z = x × y. y is not made perpendicular to x again.
BaseParamPlane<double> TransformParamPlane(const BaseMatrix<double>& matrix,
                                           const BaseParamPlane<double>& frame);
// The frame turned by angle (radians, right-hand rule) about the axis direction
// through the world origin; the origin turns with it. A zero axis changes nothing.
BaseParamPlane<double> RotateParamPlane(const BasePoint3D<double>& axis, double angle,
                                        const BaseParamPlane<double>& frame);
// v turned by angle about the axis by the right-hand rule.
BasePoint3D<double> RotateVectorAroundVector(const BasePoint3D<double>& v, const BasePoint3D<double>& axis,
                                             double angle);
// Turns a rectangle's base frame upright for a point that has no extent along its x axis (x becomes the old
// y, z the old x) or else along its y axis (z becomes minus the old y); y = z × x.  The origin stays; any
// other point leaves the frame unchanged.
void ReorientDegenerateRectFrame(BaseParamPlane<double>& frame, const BasePoint3D<double>& point);
// Whether two frames differ only by quarter turns: the same x and y axes exactly
// (origins not compared), or every pair of axes parallel or perpendicular within 1°.
bool AreFramesOrthogonal(const BaseParamPlane<double>& a, const BaseParamPlane<double>& b);
