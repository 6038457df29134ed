/*
 * Works out square and cube corners while a point is being picked and hands them to the point
 * picker. The two square functions find the active picker themselves, read the factory's inputs
 * afresh on each call, and pass their candidates to a shared helper that offers just the one under
 * the cursor. The box function differs: it gets its picker from the script arguments and registers
 * fixed points on it.
 */
#include "factories/drawing/RectangleSnaps.h"

#include "commands/WaitableObjectManager.h"
#include "factories/drawing/BoxFactoryBase.h"
#include "factories/drawing/DrawingFactory.h"
#include "picking/DrawingAids.h"
#include "picking/PointPicker.h"
#include "script/MethodArgs.h"
#include "ui/StringTables.h"
#include "views/Viewport.h"

#include <cmath>
#include <vector>

namespace
{

// The active point picker while its wait is still open.
PointPicker* WaitingPicker()
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    return picker && picker->GetEventState() == WaitableEvent_None ? picker : nullptr;
}

void SnapToTheOneUnderTheCursor(PointPicker& picker, const std::vector<BasePoint3D<double>>& candidates)
{
    // A negative index means that no candidate was hit, and the picker's snap is then left as it
    // was.
    const int hit = picker.HitTestSnapPoints(candidates.data(), candidates.size());
    if (hit >= 0)
        picker.SetSnapFuncPoint(candidates[size_t(hit)], GetText(L"Square snap"));
}

} // namespace

void RectSquareSnap(const GeometryFactoryBase& factory, bool centre)
{
    PointPicker* picker = WaitingPicker();
    BaseParamPlane<double> frame;
    if (!picker || !GetFiniteFrameInput(factory, 0, frame))
        return;
    // An options page field left empty gives its input 0, which is no typed side, as for the rectangle.
    double width = 0, height = 0;
    const bool hasWidth = GetFiniteDoubleInput(factory, 2, width) && width != 0;
    const bool hasHeight = GetFiniteDoubleInput(factory, 3, height) && height != 0;
    // With both sides typed the rectangle is already fixed, and with neither typed the square's
    // size is unknown.
    if (hasWidth == hasHeight)
        return;
    const BasePoint3D<double> o = frame.origin, x = frame.xaxis, y = frame.yaxis;
    std::vector<BasePoint3D<double>> candidates;
    // The centre form halves the typed side: 10 gives corners 5 away along both axes. The corner
    // form keeps the sign of the typed side and leaves the other side's direction open: width -4
    // offers y at -4 and at 4, both with x at -4.
    if (centre)
    {
        const double t = (hasWidth ? width : height) / 2;
        candidates = {o + x * t + y * t, o + x * t - y * t, o - x * t - y * t, o - x * t + y * t};
    }
    else if (hasWidth)
        candidates = {o + x * width + y * width, o + x * width - y * width};
    else
        candidates = {o + x * height + y * height, o - x * height + y * height};
    SnapToTheOneUnderTheCursor(*picker, candidates);
}

void Rect3ptCustomSnap(const GeometryFactoryBase& factory)
{
    double typedHeight = 0;
    // A typed height fixes the far side, so no square is offered.
    if (GetFiniteDoubleInput(factory, 4, typedHeight) && typedHeight != 0)
        return;
    PointPicker* picker = WaitingPicker();
    Viewport* viewport = picker ? picker->GetViewport() : nullptr;
    BasePoint3D<double> a, b;
    if (!viewport || !GetFinitePointInput(factory, 0, a) || !GetFinitePointInput(factory, 1, b) ||
        (b - a).LengthSq() < 1e-24)
        return;
    const BasePoint3D<double> d = (b - a).Normalized();
    const BaseParamPlane<double>& cplane = viewport->GetCPlane();
    const BasePoint3D<double> zc = cplane.zaxis;
    // Only a side level over the construction plane has squares lying in it.
    if (std::abs((a - cplane.origin).Dot(zc) - (b - cplane.origin).Dot(zc)) >= 1e-12)
        return;
    double side = 0;
    // A typed width below 1e-12, negative ones included, falls back to the distance from A to B.
    if (!GetFiniteDoubleInput(factory, 3, side) || side < 1e-12)
        side = (b - a).Length();
    // The typed width need not reach B: with A and B 7 apart and a width of 3, the corner lies 3
    // from A and the squares extend 3 from there.
    const BasePoint3D<double> corner = a + d * side;
    std::vector<BasePoint3D<double>> candidates;
    BasePoint3D<double> across = d.Cross(zc);
    if (across.LengthSq() >= 1e-24)
    {
        across.Normalize();
        candidates = {corner + across * side, corner - across * side};
    }
    const DrawingAids aids = GetDrawingAids();
    // Upright squares are offered only in a perspective view with both straight snap aids on.
    if (viewport->GetView().Perspective && aids.straightSnap && aids.straightSnapVertical)
    {
        candidates.push_back(corner + zc * side);
        candidates.push_back(corner - zc * side);
    }
    if (!candidates.empty())
        SnapToTheOneUnderTheCursor(*picker, candidates);
}

void SetupBoxSnaps(const BaseParamPlane<double>& frame, double width, double height, MethodArgs& args)
{
    QorScriptable* argument = nullptr;
    // Without a point picker as first argument nothing is added and no error is raised.
    PointPicker* picker = args.GetArg(0, argument) ? AsPointPicker(argument) : nullptr;
    if (!picker)
        return;
    const BoxSnapHeights snaps = GetBoxSnapHeights(width, height);
    const std::wstring label = GetText(snaps.label);
    for (double v : snaps.heights)
    {
        picker->AddSnapPoint(frame.Evaluate(width, height, v), label);
        picker->AddSnapPoint(frame.Evaluate(width, height, -v), label);
    }
}
