// The methods of the view object: view resets, screenshots, background images, the construction plane and
// the interactive spin.

#include "objectmodel/ViewObjectModel.h"

#include "database/Selection.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "render/ImageOM.h"
#include "render/Screenshot.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/BackgroundImage.h"
#include "views/ConstructionPlaneCommand.h"
#include "views/ConstructionPlanes.h"
#include "views/MouseWaits.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace
{
// The signed angle in degrees that the mouse sweeps about the centre from one position to the next;
// screen y points down, so a sweep that turns clockwise on screen is negative.  Zero when either position
// lies on the centre.
double SweptDegrees(const QPoint& centre, const QPoint& from, const QPoint& to)
{
    const double x1 = from.x() - centre.x(), y1 = from.y() - centre.y();
    const double x2 = to.x() - centre.x(), y2 = to.y() - centre.y();
    const double l1 = x1 * x1 + y1 * y1, l2 = x2 * x2 + y2 * y2;
    if (l1 < 1e-24 || l2 < 1e-24)
        return 0;
    double angle = std::acos(std::clamp((x1 * x2 + y1 * y2) / std::sqrt(l1 * l2), -1.0, 1.0));
    if (x1 * y2 - y1 * x2 > 0)
        angle = -angle;
    return angle * 57.29577951308232;
}

bool EndsSpin(MouseWait_Type wait)
{
    return wait == MouseWait_LButtonUp || wait == MouseWait_MButtonUp || wait == MouseWait_RButtonUp ||
           wait == MouseWait_Cancelled;
}

// Spins the viewport about the pixel while the mouse moves, until a button goes up or the wait is
// cancelled.  The picked point joins the picked-point history only for the spin.
void SpinAbout(Viewport* viewport, const QPoint& centre, const BasePoint3D<double>& picked)
{
    const QPointer<Viewport> guard(viewport);
    viewport->RemoveTags(false);
    if (ClearSelectionTransition())
        InvalidateViewports();
    viewport->SetCapture();
    PointPickerData& history = GetPointPickerData();
    history.Push();
    history.AddPickedPoint(picked, {});
    QPoint previous = centre;
    for (;;)
    {
        QPoint at;
        const MouseWait_Type wait = viewport->WaitForMouseEvent(&at, 0, nullptr);
        if (EndsSpin(wait) || !guard)
            break;
        if (wait != MouseWait_Move)
            continue;
        if (const double degrees = SweptDegrees(centre, previous, at); degrees != 0)
            viewport->Spin(centre, degrees);
        if (at != centre)
            previous = at;
    }
    history.Pop();
    InvalidateViewports();
    if (guard)
    {
        viewport->ReleaseCapture();
        viewport->ClearViewControlsIfMouseOutsideViewPanel();
    }
}
} // namespace

QorVariant ViewObjectModel::resetAll(MethodArgs& args)
{
    std::wstring text;
    args.GetArg(0, text);
    const ResetMode_Type mode = ParseResetMode(text);
    ResetViewports(mode);
    if (mode == ResetMode_HardDefault)
        ResetCPlane();
    return QorVariant();
}

QorVariant ViewObjectModel::screenshot(MethodArgs& args)
{
    std::wstring area;
    if (!args.GetArg(0, area))
        return ThrowRequiredArgMissing(0, area);
    // The flag is read for callers that pass it; it changes nothing.
    bool flag = false;
    args.GetArg(1, flag);
    ImageOM* image = new ImageOM;
    TakeScreenshot(ParseScreenshotArea(area.c_str()), flag, image->GetImage());
    return QorVariant(static_cast<QorScriptable*>(image));
}

QorVariant ViewObjectModel::getBackgroundImages(MethodArgs&)
{
    QorList* list = CreateList();
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
        list->Items().emplace_back(static_cast<QorScriptable*>(image.Get()));
    return QorVariant(static_cast<QorScriptable*>(list));
}

QorVariant ViewObjectModel::setCPlane(MethodArgs& args)
{
    // A frame that makes no plane (parallel or zero axes, numbers that are not finite) counts as missing.
    BaseParamPlane<double> frame;
    bool applyToAll = true, orientOrthoViews = true;
    args.GetArg(1, applyToAll);
    args.GetArg(2, orientOrthoViews);
    if (!args.GetArg(0, frame) || !SetCPlane(frame, applyToAll, orientOrthoViews))
        return ThrowRequiredArgMissing(0, frame);
    return QorVariant();
}

QorVariant ViewObjectModel::getCPlane(MethodArgs&)
{
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(GetGlobalCPlane())));
}

QorVariant ViewObjectModel::setCPlaneInteractive(MethodArgs&)
{
    SetCPlaneInteractive();
    return QorVariant();
}

QorVariant ViewObjectModel::resetCPlane(MethodArgs&)
{
    ResetCPlane();
    return QorVariant();
}

QorVariant ViewObjectModel::spinInteractive(MethodArgs&)
{
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->disableObjectSnap = true;
    picker->finishOnMouseDown = true;
    if (!picker->WaitForFinishedOrCancel())
        return QorVariant();
    Viewport* viewport = picker->GetViewport();
    if (!viewport)
        return QorVariant();
    const QPoint centre(int(std::lround(picker->screenPt.x)), int(std::lround(picker->screenPt.y)));
    SpinAbout(viewport, centre, picker->pt);
    return QorVariant();
}
