/*
 * Approximates circles, ellipses and their arcs by cubics, working in the plane's own 2D
 * coordinates and lifting the control points to 3D last. Whole quarters come from fixed control
 * points scaled by the two radii. Any other arc is measured on a circle first: its ends give the
 * angles, its middle the direction of travel, and one canonical piece is then rotated into each
 * position. An arc that starts on the x axis and spans whole quarters goes through the quarter
 * function instead.
 */
#include "objects/CurveArcSegs.h"

#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
// The quarter pieces keep the long-standing constant of the quarter-circle cubic.
constexpr double c_QuarterHandle = 0.551784;
constexpr double c_MinRadius = 1e-12;
// Compared with radians in PolarAngle, but with degrees in CreateArcSegs, where the angles have
// already been converted.
constexpr double c_AngleSnap = 1e-6;
constexpr double c_TwoPi = 2 * std::numbers::pi;

using Point2 = BasePoint2D<double>;

// A cubic that cannot be made is left out without notice, so a caller learns only from the size of
// pieces whether something was added.
void AppendCubic(const BaseParamPlane<double>& plane, const std::array<Point2, 4>& points,
                 std::vector<IwBSplineCurve*>& pieces)
{
    std::array<BasePoint3D<double>, 4> placed;
    for (size_t i = 0; i < points.size(); ++i)
        placed[i] = plane.Evaluate(points[i].x, points[i].y, 0);
    if (IwBSplineCurve* cubic = CreateUniformSpline(placed.data(), placed.size(), 3))
        pieces.push_back(cubic);
}

// The angle of a point about the origin in [0, 2π), snapped to 0 next to either end.
double PolarAngle(const Point2& p)
{
    const double length = std::sqrt(p.x * p.x + p.y * p.y);
    // acos answers only 0 to π, so a point below the x axis is mirrored: (0, -1) gives π/2 here
    // and 3π/2 after the next test. The clamp keeps rounding from pushing the quotient outside the
    // domain of acos, and a point at the origin gets 0.
    double angle = length > 0 ? std::acos(std::clamp(p.x / length, -1.0, 1.0)) : 0.0;
    if (p.y < 0)
        angle = c_TwoPi - angle;
    if (angle < 0)
        angle += c_TwoPi;
    // Rounding can leave a point of the x axis just below it, at almost 2π; without the snap, an
    // arc starting there would miss the whole-quarter case.
    if (std::abs(angle) < c_AngleSnap || std::abs(angle - c_TwoPi) < c_AngleSnap)
        angle = 0;
    return angle;
}

Point2 Rotate(const Point2& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
} // namespace

void Create90DegreeArcSegs(const BaseParamPlane<double>& plane, double radiusX, double radiusY, int quarters,
                           std::vector<IwBSplineCurve*>& pieces)
{
    static constexpr std::array<Point2, 4> c_Signs = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
    const int count = std::min(quarters, 4);
    for (int q = 0; q < count; ++q)
    {
        // Quarter 1 has the signs (-1, 1) and is laid out from (-rx, 0) to (0, ry); reversed, it
        // starts at (0, ry), where quarter 0 ended.
        const double sx = c_Signs[q].x, sy = c_Signs[q].y;
        std::array<Point2, 4> points = {{{sx * radiusX, 0},
                                         {sx * radiusX, sy * c_QuarterHandle * radiusY},
                                         {sx * c_QuarterHandle * radiusX, sy * radiusY},
                                         {0, sy * radiusY}}};
        // The sign pattern walks the axes outwards in odd quarters; reversing keeps every piece
        // counter-clockwise.
        if (q % 2 == 1)
            std::reverse(points.begin(), points.end());
        AppendCubic(plane, points, pieces);
    }
}

void CreateArcSegs(const CurveSegment* segment, const BaseParamPlane<double>& plane, double radiusX,
                   double radiusY, std::vector<IwBSplineCurve*>& pieces)
{
    if (!segment || radiusX < c_MinRadius || radiusY < c_MinRadius)
        return;
    // An ellipse is worked on as the circle of radius rx and stretched back at the end.
    const auto onCircle = [&](const BasePoint3D<double>& point)
    {
        Point2 p = plane.ConvertCoordinateBasis2D(point);
        if (radiusY != radiusX)
            p.y *= radiusX / radiusY;
        return p;
    };
    const IwExtent1d domain = segment->GetDomain();
    Point2 start = onCircle(segment->GetStartPoint());
    const Point2 middle = onCircle(segment->EvaluatePoint(0.5 * (domain.min + domain.max)));
    Point2 end = onCircle(segment->GetEndPoint());
    // Positive when start, middle and end turn counter-clockwise: (1, 0), (0.71, 0.71), (0, 1)
    // give about 0.41 and keep their order. Otherwise the ends are swapped, so that the angles can
    // be read as increasing from start to end.
    const double turn = (middle.x - start.x) * (end.y - start.y) - (middle.y - start.y) * (end.x - start.x);
    if (turn <= 0)
        std::swap(start, end);

    const double startDegrees = PolarAngle(start) * 180 / std::numbers::pi;
    const double endDegrees = PolarAngle(end) * 180 / std::numbers::pi;
    const size_t before = pieces.size();
    if (std::abs(startDegrees) < c_AngleSnap)
    {
        for (int quarters = 1; quarters <= 3; ++quarters)
        {
            if (std::abs(endDegrees - 90.0 * quarters) < c_AngleSnap)
            {
                Create90DegreeArcSegs(plane, radiusX, radiusY, quarters, pieces);
                if (pieces.size() > before)
                    return;
            }
        }
    }

    double sweep = endDegrees - startDegrees;
    // An arc across the x axis, say from 350 to 20 degrees, gives -330 and becomes a sweep of 30.
    if (endDegrees < startDegrees)
        sweep += 360;
    // An arc whose ends meet closes: it has no sweep to cut into pieces.
    if (!(sweep > 0))
        return;
    const int count = sweep <= 90 ? 1 : sweep <= 180 ? 2 : sweep <= 270 ? 3 : 4;
    // Equal parts of at most 90 degrees: a sweep of 200 takes 3 pieces of about 66.7 each.
    const double theta = sweep / count * std::numbers::pi / 180;
    const double r = radiusX;
    // Equals 4/3 · tan(θ/4) · r, the handle that puts the cubic's midpoint on the circle; for 90
    // degrees it is about 0.5523 r, slightly longer than c_QuarterHandle.
    const double h = 4.0 / 3.0 * (1 - std::cos(theta / 2)) / std::sin(theta / 2) * r;
    const std::array<Point2, 4> canonical = {
        {{r, 0},
         {r, h},
         {r * std::cos(theta) + h * std::sin(theta), r * std::sin(theta) - h * std::cos(theta)},
         {r * std::cos(theta), r * std::sin(theta)}}};
    const double startRadians = startDegrees * std::numbers::pi / 180;
    for (int i = 0; i < count; ++i)
    {
        const double phi = startRadians + i * theta;
        std::array<Point2, 4> points;
        for (size_t k = 0; k < canonical.size(); ++k)
        {
            // Rotation must come before the stretch in y, because only the circle maps onto itself
            // when turned.
            points[k] = Rotate(canonical[k], phi);
            if (radiusY != radiusX)
                points[k].y *= radiusY / radiusX;
        }
        AppendCubic(plane, points, pieces);
    }
}
