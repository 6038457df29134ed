/*
 * Applies operations to the viewports of all view panels. A view read from a file passes through
 * SetOrthoView or Set3DView into SetView, which validates the numbers before it touches a
 * viewport. Repaint requests are either carried out directly or kept in a flag until
 * InvalidateViewportsIfGeometryChanged runs, which also compares the database revision with the
 * last one it acted on.
 */
#include "views/ViewportOperations.h"

#include "database/GeometryDatabase.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

// Set by DeferInvalidateViewports and cleared by the next geometry check, so many requests between
// two checks cost one repaint.
bool s_DeferInvalidate = false;

// A return inside f skips only that one viewport; the loop itself cannot be stopped early.
template <typename F> void ForEachViewport(F f)
{
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            f(viewport);
}

bool IsFinite(const P3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Puts a view read from a file into the viewport of the type in every panel.
bool SetView(Viewport_Type type, const BaseParamPlane<double>& frame, const P3& camera, const P3& direction,
             const P3& up, const P3* target, double scale, const bool* perspective)
{
    // Filled by MakeConstructionPlane in the check below. All checks come before the panel loop,
    // so a refused view leaves every panel as it was.
    BaseParamPlane<double> plane;
    // A file view that cannot be shown would corrupt the viewport: the whole view is refused.
    if (!IsFinite(camera) || !IsFinite(direction) || !IsFinite(up) || (target && !IsFinite(*target)) ||
        !std::isfinite(scale) || !(scale > 0) || !MakeConstructionPlane(frame, plane))
        return false;
    const double directionLength = direction.Length(), upLength = up.Length();
    // The cross product's length is both lengths times the sine of the angle, so this refuses an
    // up vector nearly parallel to the direction at any length. Direction (0,0,-2) with up (0,3,0)
    // gives 6 against 6e-6 and passes; up (0,0,3) gives 0 and fails. The negated comparisons
    // refuse NaN too.
    if (!(directionLength > 1e-12) || !(upLength > 1e-12) ||
        !(direction.Cross(up).Length() > 1e-6 * directionLength * upLength))
        return false;
    for (ViewPanel* panel : GetViewPanels())
    {
        Viewport* viewport = panel->GetViewport(type);
        // A panel without this viewport is skipped and does not turn the result into false.
        if (!viewport)
            continue;
        viewport->CancelPendingFit();
        viewport->SetCPlane(plane);
        viewport->GridChanged();
        View& view = viewport->GetView();
        // Remembered because the switch below makes the two values equal, while the notification
        // waits until the end. A null perspective leaves the projection alone.
        const bool projectionChanged = perspective && view.Perspective != *perspective;
        if (projectionChanged)
        {
            if (*perspective)
                view.SwitchToPerspective();
            else
                view.SwitchToParallel();
        }
        // Set after the projection switch, so the file's camera and scale are the last values
        // written.
        view.SetCameraAndDir(camera, direction, up);
        view.SetScale(scale);
        const P3 axis = view.DirectionAxis;
        // Fallback pivot, 10 units ahead of the eye, for a missing or unusable target.
        P3 pivot = camera + axis * 10.0;
        if (target)
        {
            // The target is projected onto the line of sight, so its sideways offset is dropped.
            // Camera (0,0,10), axis (0,0,-1) and target (3,0,4) give a distance of 6 and the pivot
            // (0,0,4).
            const P3 nearest = camera + axis * (*target - camera).Dot(axis);
            // A target on or behind the eye gives no usable pivot.
            if ((nearest - camera).Dot(axis) > 1e-12)
                pivot = nearest;
        }
        viewport->SetRotationPivot(pivot);
        viewport->update();
        if (projectionChanged)
            viewport->GetScriptObject()->ProjectionChanged();
    }
    return true;
}
// An ortho view read from a file: always parallel, without a target; a reversed one shows on the tabs.
bool SetOrthoView(Viewport_Type type, const BaseParamPlane<double>& plane, const P3& camera, const P3& direction,
                  const P3& up, double scale, bool reversed)
{
    // The tabs are touched only after the view was accepted.
    if (!SetView(type, plane, camera, direction, up, nullptr, scale, nullptr))
        return false;
    if (reversed)
        SetViewTabButtonReversed(type);
    return true;
}
} // namespace

void InvalidateViewports()
{
    for (ViewPanel* panel : GetViewPanels())
        panel->InvalidateViewports();
}

void RedrawViewports(Viewport* viewport)
{
    // repaint() paints within this call, whereas update() would only queue the work.
    if (viewport)
        viewport->repaint();
    for (ViewPanel* panel : GetViewPanels())
        panel->RedrawViewports(viewport);
}

void DeferInvalidateViewports()
{
    s_DeferInvalidate = true;
}

void InvalidateViewportsIfGeometryChanged()
{
    static uint64_t s_PreviousCallGeometryRevision = 0;
    // Handled before the database test, so a deferred repaint happens without a database too. The
    // flag is cleared first, so a request made during the repaint stays for the next check.
    if (s_DeferInvalidate)
    {
        s_DeferInvalidate = false;
        InvalidateViewports();
    }
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    const uint64_t revision = database->GetRevision();
    // Revision 1 returns without being remembered. For the revisions 1, 4, 4, 5 on successive
    // calls, the viewports are asked at the first 4 and at 5.
    if (revision == 1 || revision == s_PreviousCallGeometryRevision)
        return;
    s_PreviousCallGeometryRevision = revision;
    ForEachViewport([](Viewport* viewport) { viewport->InvalidateIfGeometryChanged(); });
}

void InvalidateViewControlsTexture()
{
    ForEachViewport([](Viewport* viewport) { viewport->ClearViewControlsRect(); });
}

// Appends to the list without clearing it.
void GetDisplayedViewports(std::vector<Viewport*>& list)
{
    ForEachViewport(
        [&](Viewport* viewport)
        {
            if (viewport->isVisible())
                list.push_back(viewport);
        });
}

void ResetViewports(int mode)
{
    if (mode == ResetMode_HardDefault)
        ResetCPlane();
    for (ViewPanel* panel : GetViewPanels())
        panel->ResetViewports(mode);
}

void FitToGeometryOnLoad(bool topSet, bool frontSet, bool rightSet, bool threeDSet)
{
    if (!topSet && !frontSet && !rightSet && !threeDSet)
    {
        ResetViewports(ResetMode_All);
        return;
    }
    // With only topSet true, the front, right and 3D viewports are reset in each panel.
    const std::pair<Viewport_Type, bool> order[] = {
        {Viewport_Top, topSet}, {Viewport_Front, frontSet}, {Viewport_Right, rightSet}, {Viewport_3D, threeDSet}};
    for (ViewPanel* panel : GetViewPanels())
        for (const auto& [type, set] : order)
            if (!set)
                panel->GetViewport(type)->Reset(ResetMode_All, nullptr, nullptr);
}

bool Set3DView(const BaseParamPlane<double>& plane, const P3& camera, const P3& direction, const P3& up,
               const P3* target, double scale, bool perspective)
{
    // Passing the address makes SetView apply the projection; the ortho views pass null there.
    return SetView(Viewport_3D, plane, camera, direction, up, target, scale, &perspective);
}

bool SetTopBottomView(const BaseParamPlane<double>& plane, const P3& camera, const P3& direction, const P3& up,
                      double scale, bool reversed)
{
    return SetOrthoView(Viewport_Top, plane, camera, direction, up, scale, reversed);
}

bool SetFrontBackView(const BaseParamPlane<double>& plane, const P3& camera, const P3& direction, const P3& up,
                      double scale, bool reversed)
{
    return SetOrthoView(Viewport_Front, plane, camera, direction, up, scale, reversed);
}

bool SetRightLeftView(const BaseParamPlane<double>& plane, const P3& camera, const P3& direction, const P3& up,
                      double scale, bool reversed)
{
    return SetOrthoView(Viewport_Right, plane, camera, direction, up, scale, reversed);
}

void RemoveAllTags()
{
    ForEachViewport([](Viewport* viewport) { viewport->RemoveTags(false); });
}

Viewport* ViewportWithActiveTag()
{
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            if (viewport->HasActiveTag())
                return viewport;
    return nullptr;
}

void SynchronizeOrthoViews(Viewport* viewport)
{
    if (!GetViewSettings().linkOrthoViews || !viewport || viewport->GetView().Perspective)
        return;
    const P3 pivot = viewport->GetRotationPivot();
    const double scale = viewport->GetView().Scale;
    bool anyVisible = false;
    ForEachViewport(
        [&](Viewport* other)
        {
            View& view = other->GetView();
            if (other == viewport || view.Perspective)
                return;
            // Must be measured before the pivot is replaced. With pivot (0,0,0) and camera
            // (0,0,50) the distance is 50; a new pivot (5,5,0) and axis (0,0,-1) then put the
            // camera at (5,5,50).
            const double distance = (other->GetRotationPivot() - view.Camera).Length();
            other->SetRotationPivot(pivot);
            view.SetCamera(pivot - view.DirectionAxis * distance, false);
            view.SetScale(scale);
            other->update();
            anyVisible = anyVisible || other->isVisible();
        });
    if (anyVisible)
        viewport->repaint();
}
