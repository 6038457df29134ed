/*
 * Copies the global construction plane, the panel layouts and the viewport cameras into a value
 * that the returned function carries with it. Putting them back runs from the general to the
 * particular, plane, main layout, panel layouts, then viewports, because the earlier steps can
 * disturb what the later ones set.
 */
#include "views/ViewStateSnapshot.h"

#include "views/ConstructionPlanes.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QPointer>

#include <vector>

namespace
{
struct ViewportState
{
    // Becomes null when the widget is destroyed, which is how the restoring function knows to skip
    // it.
    QPointer<Viewport> viewport;
    BasePoint3D<double> camera, direction, up, pivot;
    bool perspective;
    double scale;
    BaseParamPlane<double> cplane;
};

struct PanelState
{
    QPointer<ViewPanel> panel;
    ViewPanel::ViewMode mode;
};

struct ViewState
{
    BaseParamPlane<double> cplane;
    bool applyToAll, orientOrthoViews;
    ViewPanel::ViewMode lastSetMainMode;
    std::vector<PanelState> panels;
    std::vector<ViewportState> viewports;
};

void Restore(const ViewportState& state)
{
    Viewport& viewport = *state.viewport;
    // A fit still waiting for the first size would otherwise run later and replace the restored
    // camera.
    viewport.CancelPendingFit();
    View& view = viewport.GetView();
    // The projection is switched before the camera and scale are written, so that anything the
    // switch does to them is overwritten.
    if (view.Perspective != state.perspective)
    {
        if (state.perspective)
            view.SwitchToPerspective();
        else
            view.SwitchToParallel();
    }
    view.SetCameraAndDir(state.camera, state.direction, state.up);
    view.SetScale(state.scale);
    viewport.SetRotationPivot(state.pivot);
    viewport.SetCPlane(state.cplane);
    viewport.GridChanged();
    // Comes after the camera and plane are set, since IsReversed compares the two.
    if (viewport.IsOrthoViewport() && viewport.GetPanel())
        SetViewTabText(viewport.GetPanel()->GetViewTabElement(viewport.GetType()), viewport.IsReversed());
    viewport.update();
}
} // namespace

std::function<void()> KeepViewState()
{
    ViewState state{GetGlobalCPlane(), GetApplyGlobalCPlaneToAllViews(), GetCPlaneOrientOrthoViews(),
                    GetLastSetMainViewMode(), {}, {}};
    for (ViewPanel* panel : GetViewPanels())
    {
        state.panels.push_back({panel, panel->GetViewMode()});
        for (Viewport* viewport : panel->GetViewports())
        {
            const View& view = viewport->GetView();
            state.viewports.push_back({viewport, view.Camera, view.Direction, view.Up,
                                       viewport->GetRotationPivot(), view.Perspective, view.Scale,
                                       viewport->GetCPlane()});
        }
    }
    // The state is captured by value, so it does not depend on this call's locals and can be
    // applied more than once.
    return [state]
    {
        // The global plane first: setting it turns the ortho cameras, which are then put back exactly.
        SetCPlane(state.cplane, state.applyToAll, state.orientOrthoViews);
        if (state.lastSetMainMode == ViewPanel::ViewMode_None)
            ClearLastSetMainViewMode();
        else
            SetMainViewMode(state.lastSetMainMode);
        for (const PanelState& panel : state.panels)
            if (panel.panel)
                panel.panel->SetViewMode(panel.mode);
        for (const ViewportState& viewport : state.viewports)
            if (viewport.viewport)
                Restore(viewport);
    };
}
