/*
 * Builds one spline from a varying number of point inputs. Screen positions decide only whether
 * the sketch closes; the geometry comes from the world points, which are thinned, smoothed,
 * splined and relieved of extra knots, in that order. A closed sketch then has its seam reworked
 * into periodic form before the curve is appended. An unusable point, or fewer than two distinct
 * ones, yields no curve.
 */
#include "factories/drawing/SketchCurveFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelResults.h"
#include "kernel/NLibRecords.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveInterpolation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "script/PickedPointOM.h"
#include "script/Variant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
const bool c_Registered = RegisterDrawingFactory<SketchCurveFactory>();

// The ends must lie closer than this many pixels for the sketch to close.
constexpr double c_MaxClosingGap = 25;

BasePoint2D<double> Unit(const BasePoint2D<double>& v)
{
    const double length = v.Length();
    return length > 0 ? v * (1 / length) : BasePoint2D<double>{0, 0};
}

// Interior knots close to both ends give the periodic form room to round the seam off.
void InsertSeamKnots(IwBSplineCurve* curve)
{
    // The knots are copied before any insertion, so all four values refer to the original end
    // spans. With knots 0, 1, ..., 8, 9 the inserted values are 0.5, 0.25, 8.5 and 8.75.
    IwTArray<double> knots;
    curve->GetKnots(knots);
    if (knots.GetSize() < 2)
        return;
    const double k0 = knots[0], k1 = knots[1];
    const double kL = knots[knots.GetSize() - 1], kL1 = knots[knots.GetSize() - 2];
    for (double value : {k0 + 0.5 * (k1 - k0), k0 + 0.25 * (k1 - k0), kL + 0.5 * (kL1 - kL), kL + 0.25 * (kL1 - kL)})
        curve->InsertOneKnot(value, 1);
}
} // namespace

bool IsSketchClosed(const std::vector<BasePoint2D<double>>& p)
{
    const size_t m = p.size();
    if (m < 5)
        return false;
    const double gapSq = (p.back() - p.front()).LengthSq();
    // The limit itself is excluded: ends 15 pixels apart in x and 20 in y are exactly 25 apart and
    // stay open. The negated test also turns away a gap that is not a number.
    if (!(gapSq < c_MaxClosingGap * c_MaxClosingGap))
        return false;
    // Turns are summed with their sign, so the opposite bends of an S cancel while those of a loop
    // add up. Only interior points count: a regular 12-sided loop ending near its start sums to 11
    // × 30 = 330 degrees and closes.
    double turning = 0;
    for (size_t i = 1; i + 1 < m; ++i)
    {
        const BasePoint2D<double> d1 = Unit(p[i] - p[i - 1]), d2 = Unit(p[i + 1] - p[i]);
        // Rounding can push the dot product just past 1, where acos has no result; hence the
        // clamp.
        const double angle = std::acos(std::clamp(d1.Dot(d2), -1.0, 1.0));
        turning += d1.Cross(d2) > 0 ? -angle : angle;
    }
    const double degrees = std::abs(turning) * 180 / std::numbers::pi;
    if (degrees > 300)
        return true;
    // From 60 to 300 degrees the sketch stays open, however close its ends are.
    if (degrees >= 60)
        return false;
    // Hardly turning: an S-shape closes only when it strays well away from the gap between its ends.
    const double gap = std::sqrt(gapSq);
    const BasePoint2D<double> middle = (p.front() + p.back()) * 0.5;
    // With a gap of 20 pixels, some point must lie more than 60 pixels from the middle of the gap.
    for (size_t i = 1; i + 1 < m; ++i)
        if ((p[i] - middle).Length() > 3 * gap)
            return true;
    return false;
}

void SketchCurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    // No input is named here; ProcessObjects counts the points with GetNumInputs.
    AnswerEmptyInputTable(table, count);
}

void SketchCurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    const size_t count = GetNumInputs();
    std::vector<BasePoint2D<double>> screen;
    bool allPicked = true;
    // A single input that is not a picked point has no screen position, which leaves the sketch
    // open but does not stop the curve.
    for (size_t i = 0; i < count && allPicked; ++i)
    {
        CRefPtr<PickedPoint> picked;
        if ((allPicked = GetPickedPointInput(i, picked)))
            screen.push_back({picked->get_screenX().ToDouble(), picked->get_screenY().ToDouble()});
    }
    const bool closed = allPicked && IsSketchClosed(screen);

    std::vector<BasePoint3D<double>> points;
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint3D<double> point;
        if (!GetFinitePointInput(*this, i, point))
            return;
        // Compares with the last point kept, so a run of points within 1e-12 of it collapses into
        // one.
        if (points.empty() || (point - points.back()).LengthSq() >= 1e-24)
            points.push_back(point);
    }
    if (points.size() < 2)
        return;
    // The closed form below relies on the last point repeating the first, and leaves that repeat
    // out by passing one point fewer.
    if (closed && !(points.back() == points.front()))
        points.push_back(points.front());
    SmoothPoints(points, 0.15, 15, false, true);

    // A closed list too short for the closed form is drawn open.
    const bool periodic = closed && points.size() >= 4;
    std::unique_ptr<IwBSplineCurve> spline(periodic ? CreateClosedUniformSpline(points.data(), points.size() - 1, 3)
                                                    : CreateUniformSpline(points.data(), points.size(), 3));
    if (!spline)
        return;
    if (points.size() >= 6)
    {
        // The knot tolerance follows the tightest point spacing: a smallest spacing of 0.4 gives
        // 0.2 for 12 points and 0.4 for 30. Below six points all knots are kept.
        double smallest = std::numeric_limits<double>::max();
        for (size_t i = 1; i < points.size(); ++i)
            smallest = std::min(smallest, points[i].DistanceTo(points[i - 1]));
        spline->RemoveExtraKnots(points.size() < 20 ? smallest / 2 : smallest);
    }
    if (periodic)
    {
        // The seam knots go in first, and the curve is clamped again only after it has been made
        // periodic.
        InsertSeamKnots(spline.get());
        UnclampCurve(spline.get());
        MakePeriodic(spline.get(), false);
        ClampCurve(spline.get());
    }
    AppendCurve(spline.release(), created);
}
