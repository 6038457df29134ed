/*
 * Computes the frame, signed width and height of a rectangle from corner, centre or three-point
 * inputs, and makes the curves from them. A typed extent wins over a picked one, and zero stands
 * for "not typed", which is why the extents are cleared before they are read. Widths and heights
 * may be negative, meaning that the rectangle extends against the axis; RoundRectRadiusFromPoint
 * therefore normalises them before it measures. Extents below 1e-12 make no rectangle.
 */
#include "factories/drawing/RectangleGeometry.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <algorithm>
#include <cmath>

namespace
{
// The extents that are still 0 measured from the origin to the point along x and y, times the scale; when
// one comes out degenerate the frame is turned upright and those measured extents are taken again.
void MeasureFromPoint(BaseParamPlane<double>& frame, const BasePoint3D<double>& point, double scale, double& width,
                      double& height)
{
    // Remembered before the first measurement, since afterwards the extents are no longer 0 and
    // the second pass could not tell typed from measured ones.
    const bool measureWidth = width == 0, measureHeight = height == 0;
    auto measure = [&]
    {
        if (measureWidth)
            width = scale * (point - frame.origin).Dot(frame.xaxis);
        if (measureHeight)
            height = scale * (point - frame.origin).Dot(frame.yaxis);
    };
    measure();
    if (std::abs(width) < 1e-12 || std::abs(height) < 1e-12)
    {
        // Changes the caller's frame, so the extents measured along the old axes no longer apply
        // and are taken again.
        ReorientDegenerateRectFrame(frame, point);
        measure();
    }
}
} // namespace

bool GetRectCornerParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                         double& height)
{
    if (!GetFiniteFrameInput(factory, 0, frame))
        return false;
    width = height = 0;
    GetFiniteDoubleInput(factory, 2, width);
    GetFiniteDoubleInput(factory, 3, height);
    BasePoint3D<double> corner;
    // With both extents typed the corner point is not consulted. With width 10 typed and the
    // corner at (4,3) in the frame, the width stays 10 and the height becomes 3.
    if ((width == 0 || height == 0) && GetFinitePointInput(factory, 1, corner))
        MeasureFromPoint(frame, corner, 1, width, height);
    return std::abs(width) >= 1e-12 && std::abs(height) >= 1e-12;
}

bool GetRectCenterParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                         double& height)
{
    if (!GetFiniteFrameInput(factory, 0, frame))
        return false;
    width = height = 0;
    GetFiniteDoubleInput(factory, 2, width);
    GetFiniteDoubleInput(factory, 3, height);
    // A negative typed extent has no meaning around a centre; it becomes 0 and is then measured
    // from the point like a missing one.
    width = std::max(width, 0.0);
    height = std::max(height, 0.0);
    BasePoint3D<double> corner;
    if ((width == 0 || height == 0) && GetFinitePointInput(factory, 1, corner))
        MeasureFromPoint(frame, corner, 2, width, height);
    if (std::abs(width) < 1e-12 || std::abs(height) < 1e-12)
        return false;
    // Moves the origin from the centre to a corner, (-4,-3) in that example. A negative measured
    // extent moves it the other way, so the rectangle stays centred.
    frame.origin = frame.origin - frame.xaxis * (width / 2) - frame.yaxis * (height / 2);
    return true;
}

bool RoundRectRadiusFromPoint(BaseParamPlane<double> frame, double w, double h, const BasePoint3D<double>& point,
                              double& radius)
{
    // Shifts the origin to the opposite side so that both extents become positive over the same
    // area. The frame is a copy, so the caller's stays untouched.
    if (w < 0)
        frame.origin = frame.origin + frame.xaxis * w, w = -w;
    if (h < 0)
        frame.origin = frame.origin + frame.yaxis * h, h = -h;
    if (w < 1e-12 || h < 1e-12)
        return false;
    const double largest = std::min(w, h) / 2;
    const BasePoint3D<double> centre = frame.origin + frame.xaxis * (w / 2) + frame.yaxis * (h / 2);
    // Absolute distances from the centre fold the four corners into one, so a single case covers
    // them all.
    const double px = std::abs((point - centre).Dot(frame.xaxis)), py = std::abs((point - centre).Dot(frame.yaxis));
    // A point on or outside the outline gives sharp corners; one inside but away from the corner
    // squares gives the largest radius.
    if (px >= w / 2 || py >= h / 2)
        radius = 0;
    else if (px > w / 2 - largest && py > h / 2 - largest)
    {
        // The arc tangent to both sides through the point: the larger root of r² + 2(u + v)r + u² + v² = 0.
        const double u = px - w / 2, v = py - h / 2;
        // For a 10 by 6 rectangle and a point 4.5 and 2.5 from the centre, u = v = -0.5 and the
        // radius is 1 + sqrt(0.5) = 1.707. The smaller root, 0.293, belongs to a circle that meets
        // the point on its side away from the corner.
        radius = 2 * u * v > 0 ? std::min(largest, -(u + v) + std::sqrt(2 * u * v)) : largest;
    }
    else
        radius = largest;
    return true;
}

bool GetRect3ptParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                      double& height)
{
    BasePoint3D<double> a, b, c;
    if (!GetFinitePointInput(factory, 0, a) || !GetFinitePointInput(factory, 1, b) ||
        !GetFinitePointInput(factory, 2, c))
        return false;
    if (!FrameFromThreePoints(a, b, c, frame))
        return false;
    width = height = 0;
    GetFiniteDoubleInput(factory, 3, width);
    GetFiniteDoubleInput(factory, 4, height);
    if (width == 0)
        width = (b - a).Length();
    if (height == 0)
        height = (c - a).Dot(frame.yaxis);
    return std::abs(width) >= 1e-12 && std::abs(height) >= 1e-12;
}

QorVariant GetRect3ptFrame(const GeometryFactoryBase& factory)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (!GetRect3ptParams(factory, frame, width, height))
        return static_cast<QorScriptable*>(nullptr);
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}

QorVariant GetRect3ptWidth(const GeometryFactoryBase& factory)
{
    double width = 0;
    if (GetFiniteDoubleInput(factory, 3, width))
        return width;
    BasePoint3D<double> a, b;
    if (GetFinitePointInput(factory, 0, a) && GetFinitePointInput(factory, 1, b))
        return a.DistanceTo(b);
    return ThrowOperationFailed();
}

QorVariant GetRect3ptHeight(const GeometryFactoryBase& factory)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (!GetRect3ptParams(factory, frame, width, height))
        return ThrowOperationFailed();
    return height;
}

Curve* CreateRect3ptLine(const GeometryFactoryBase& factory)
{
    BasePoint3D<double> a, b, c;
    // Once c is a valid point no line is made, even if the three points form no rectangle.
    if (!GetFinitePointInput(factory, 0, a) || !GetFinitePointInput(factory, 1, b) ||
        GetFinitePointInput(factory, 2, c) || !((b - a).LengthSq() > 1e-24))
        return nullptr;
    double width = 0;
    // A typed width replaces the picked length but keeps the direction: a = (0,0), b = (4,0) and
    // width 10 end the line at (10,0), and a negative width runs it the other way from a.
    if (GetFiniteDoubleInput(factory, 3, width) && width != 0)
        b = a + (b - a).Normalized() * width;
    return CreateLineCurve(a, b);
}

Curve* CreateRectangleCurve(const GeometryFactoryBase& factory, size_t rounded, const BaseParamPlane<double>& frame,
                            double width, double height)
{
    bool round = false;
    double radius = 0;
    BasePoint3D<double> point;
    // A typed radius is tried before the round point, and a typed 0 also settles it, leaving the
    // corners sharp. If the rounded constructor yields nothing, the plain rectangle is still
    // returned.
    if (factory.GetBoolInput(rounded, round) && round &&
        (GetFiniteDoubleInput(factory, rounded + 2, radius) ||
         (GetFinitePointInput(factory, rounded + 1, point) &&
          RoundRectRadiusFromPoint(frame, width, height, point, radius))) &&
        radius > 1e-12)
        if (Curve* curve = CreateRoundedRectangle(frame, width, height, radius))
            return curve;
    return CreateRectangle(frame, width, height);
}
