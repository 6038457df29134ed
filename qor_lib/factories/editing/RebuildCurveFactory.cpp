/*
 * Replaces each input curve with a new one built from B-spline pieces, where the mode decides how
 * the pieces are made. ProcessObjects hides the inputs' control points the first time it runs
 * interactively and remembers their state in savedShowPoints. RestoreInputObjects gives that state
 * back for Cancel, and for Commit when the inputs are to be deleted. A curve that yields no pieces
 * is passed over and the others still go through.
 */
#include "factories/editing/RebuildCurveFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/PointSequences.h"
#include "kernel/CurveRefit.h"
#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"
#include "objects/CurveBlend.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},     {FactoryInput_String, L"Mode"},
    {FactoryInput_Double, L"Tolerance"},       {FactoryInput_Int, L"Point count"},
    {FactoryInput_Bool, L"Delete inputs"},     {FactoryInput_Bool, L"Keep corners"},
    {FactoryInput_Double, L"Break angle"}};

enum class RebuildMode
{
    Refit,
    NumPoints,
    EndPoints,
};

// An absent or unknown mode falls to NumPoints, and case does not matter.
RebuildMode ReadMode(const GeometryFactoryBase& factory)
{
    std::wstring text;
    factory.GetStringInput(1, text);
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    if (text == L"refit")
        return RebuildMode::Refit;
    if (text == L"endpoints")
        return RebuildMode::EndPoints;
    return RebuildMode::NumPoints;
}

size_t ControlPointCount(const IwBSplineCurve* curve)
{
    IwTArray<IwPoint3d> points;
    curve->GetControlPoints(points);
    return points.GetSize();
}

BasePoint3D<double> PointAt(const IwBSplineCurve* curve, double t)
{
    IwPoint3d point;
    curve->EvaluatePoint(t, point);
    return {point.x, point.y, point.z};
}

// "refit" and "numpoints": the pieces rebuilt one by one; a piece the kernel cannot rebuild keeps its shape.
void RebuildPieces(const Curve& curve, RebuildMode mode, double tolerance, int32_t pointCount, bool keepCorners,
                   std::vector<IwBSplineCurve*>& pieces)
{
    IwBSplineCurve* joined = curve.GetJoinedSpline();
    if (!joined)
        return;
    bool closed = false;
    // A refit splits the curve at its corners whatever keepCorners says; the flag only matters for
    // the point count mode.
    if (mode == RebuildMode::Refit || keepCorners)
    {
        BreakIntoG1Segments(joined, pieces);
        // A curve broken into several pieces has open pieces, so only a single periodic piece
        // counts as closed.
        closed = pieces.size() == 1 && pieces.front()->IsPeriodic();
    }
    else if (IwBSplineCurve* copy = NewIwBSplineCurve(joined))
    {
        pieces.push_back(copy);
        closed = curve.IsClosed();
    }
    // At least two points, which also keeps the division by n - 1 below from dividing by zero.
    const uint32_t n = static_cast<uint32_t>(std::max(pointCount, 2));
    for (IwBSplineCurve*& piece : pieces)
    {
        IwBSplineCurve* rebuilt = nullptr;
        if (mode == RebuildMode::Refit)
            rebuilt = RefitCurve(piece, tolerance, true);
        else if (ControlPointCount(piece) == 2)
        {
            // Two control points mean a straight piece, so the points are simply spread evenly
            // between its ends. With n = 5 they lie at 0, 0.25, 0.5, 0.75 and 1 of the way.
            const IwExtent1d interval = piece->GetNaturalInterval();
            const BasePoint3D<double> start = PointAt(piece, interval.GetMin());
            const BasePoint3D<double> end = PointAt(piece, interval.GetMax());
            std::vector<BasePoint3D<double>> points(n);
            for (uint32_t i = 0; i < n; ++i)
                points[i] = start + (end - start) * (static_cast<double>(i) / (n - 1));
            rebuilt = CreateUniformSpline(points.data(), points.size(), 3);
        }
        else
            rebuilt = RebuildByInterpolation(piece, closed ? n + 1 : n, closed);
        if (!rebuilt)
            continue;
        // The list holds the only pointer used for the old piece, so it is deleted just before its
        // slot takes the new one. The loop variable is a reference for this reason.
        delete piece;
        piece = rebuilt;
    }
}

// Takes its argument by value, so normalizing leaves the caller's vector alone.
BasePoint3D<double> Unit(BasePoint3D<double> v)
{
    return v.Normalize();
}

// "endpoints": interpolation through the segment end points, a new piece wherever the polygon turns by
// more than the break angle.
void InterpolateEndPoints(const Curve& curve, double breakAngle, std::vector<IwBSplineCurve*>& pieces)
{
    // One point more than there are segments; on a closed curve the last repeats the first.
    std::vector<BasePoint3D<double>> p{curve.GetStartPoint()};
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
        p.push_back(curve.GetSegment(i)->GetEndPoint());
    const size_t n = p.size();
    std::vector<bool> corner(n, false);
    // The dot product of two unit directions is the cosine of the turn, so a sharper turn gives a
    // smaller value. At 30 degrees the limit is about 0.866: a right angle gives 0 and is a
    // corner, a turn of 20 degrees gives about 0.94 and is not.
    const double c = std::cos(breakAngle * M_PI / 180);
    for (size_t i = 1; i + 1 < n; ++i)
        corner[i] = Unit(p[i] - p[i - 1]).Dot(Unit(p[i + 1] - p[i])) < c;
    // The loop above skips the first and last point. They are corners on an open curve or one with
    // fewer than four points; otherwise the turn across the seam decides, measured from p[n - 2]
    // because p[n - 1] is the same place as p[0].
    if (!curve.IsClosed() || n < 4)
        corner.front() = corner.back() = true;
    else if (Unit(p[0] - p[n - 2]).Dot(Unit(p[1] - p[0])) <= c)
        corner.front() = corner.back() = true;
    else if (const auto first = std::find(corner.begin() + 1, corner.end() - 1, true); first != corner.end() - 1)
    {
        // A smooth seam with a corner elsewhere: the curve starts again at its first corner.
        const size_t at = static_cast<size_t>(first - corner.begin());
        // The repeated end point has to go before the rotation and be added again after it. With A
        // B C D A and the first corner at C, the list becomes A B C D, then C D A B, then C D A B
        // C. The corner flags go through the same steps to stay matched to their points.
        p.pop_back();
        corner.pop_back();
        std::rotate(p.begin(), p.begin() + static_cast<long>(at), p.end());
        std::rotate(corner.begin(), corner.begin() + static_cast<long>(at), corner.end());
        p.push_back(p.front());
        corner.push_back(corner.front());
    }
    std::vector<PointAndCorner> list;
    for (size_t i = 0; i < p.size(); ++i)
    {
        // Leaves out a point within 1e-12 of the last one kept; the limit is squared to match
        // LengthSq.
        if (!list.empty() && (p[i] - list.back().point).LengthSq() < 1e-24)
            continue;
        list.push_back({p[i], corner[i]});
    }
    if (list.size() > 1)
        Interpolate(list, pieces);
}
} // namespace

void RebuildCurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void RebuildCurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::vector<Curve*> curves;
    list->GetCurves(curves);
    // Only the first interactive calculation may save the state. A later one would find the
    // control points already hidden and record that as the original setting.
    if (savedShowPoints.empty() && !IsNonInteractiveCalculation())
    {
        SaveOriginalObjectsSelection(ObjectVector(curves.begin(), curves.end()), true);
        for (Curve* curve : curves)
        {
            savedShowPoints[CRefPtr<Curve>(curve)] = curve->IsShowingPoints();
            curve->SetSelected(false);
            curve->SetShowPoints(false);
        }
    }

    const RebuildMode mode = ReadMode(*this);
    double tolerance = 0;
    // Written as a negated comparison so that NaN is turned away as well. The check applies in
    // every mode, including those that do not use the tolerance.
    if (!GetDoubleInput(2, tolerance) || !(tolerance >= 1e-12))
        return;
    int32_t pointCount = 10;
    GetIntInput(3, pointCount);
    bool deleteInputs = true;
    GetBoolInput(4, deleteInputs);
    bool keepCorners = true;
    GetBoolInput(5, keepCorners);
    double breakAngle = 30;
    GetDoubleInput(6, breakAngle);

    for (Curve* curve : curves)
    {
        std::vector<IwBSplineCurve*> pieces;
        if (mode == RebuildMode::EndPoints)
            InterpolateEndPoints(*curve, breakAngle, pieces);
        else
            RebuildPieces(*curve, mode, tolerance, pointCount, keepCorners, pieces);
        if (pieces.empty())
            continue;
        Curve* rebuilt = CreateCurve(pieces, curve);
        if (!rebuilt)
            continue;
        // The input's own points are hidden by now, so the setting comes from the saved map.
        // Without an entry, as in a calculation that is not interactive, the new curve keeps its
        // own setting.
        if (const auto saved = savedShowPoints.find(CRefPtr<Curve>(curve)); saved != savedShowPoints.end())
            rebuilt->SetShowPoints(saved->second);
        created.emplace_back(rebuilt);
        RelateObjects(curve, rebuilt, deleteInputs ? Relation_Replaces : Relation_MadeFrom);
    }
}

void RebuildCurveFactory::RestoreInputObjects()
{
    CRefPtr<ObjectList> list;
    if (GetObjectListInput(0, list) && list)
        RestoreOriginalObjects(list->GetItems());
    for (const auto& [curve, shown] : savedShowPoints)
        curve->SetShowPoints(shown);
}

void RebuildCurveFactory::Commit()
{
    bool deleteInputs = true;
    GetBoolInput(4, deleteInputs);
    if (deleteInputs)
    {
        RestoreInputObjects();
        // With no originals on record, the curves remembered in savedShowPoints are entered before
        // the base class commits.
        if (GetOriginalObjects().empty())
            for (const auto& entry : savedShowPoints)
                AddOriginalObject(entry.first.Get());
    }
    GeometryFactoryBase::Commit();
}

void RebuildCurveFactory::Cancel()
{
    RestoreInputObjects();
    GeometryFactoryBase::Cancel();
}
