#include "fileio/ONViewsWriter.h"

#include "render/FrameSettings.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include "platform/opennurbs/ON_3dmView.h"

#include <cmath>

namespace
{
bool IsFinite(const BasePoint3D<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

ON_3dPoint P(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

ON_3dVector V(const BasePoint3D<double>& v)
{
    return {v.x, v.y, v.z};
}

// Window position in fractions of the main frame: Top, Front, Right, 3D.
struct Position
{
    double left, right, top, bottom;
};
constexpr Position c_Positions[] = {{0, 0.5, 0, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 1, 0.5, 1}, {0.5, 1, 0, 0.5}};
} // namespace

ON_3dmView MakeONView(const ONViewSource& s)
{
    ON_3dmView view;
    ON_Viewport& vp = view.m_vp;
    vp.SetProjection(s.perspective ? ON_Viewport::projection::perspective : ON_Viewport::projection::parallel);
    if (IsFinite(s.camera))
        vp.SetCameraLocation(P(s.camera));
    if (IsFinite(s.direction))
        vp.SetCameraDirection(V(s.direction));
    if (IsFinite(s.up))
        vp.SetCameraUp(V(s.up));
    double left = 0, right = 0, bottom = 0, top = 0, nearDistance = 0.0001, farDistance = 1000;
    vp.GetFrustum(&left, &right, &bottom, &top, &nearDistance, &farDistance);
    const double h = 0.5 * s.scale * (s.perspective ? nearDistance : 1.0);
    vp.SetFrustum(-h, h, -h, h, nearDistance, farDistance);
    // The rotation pivot brought onto the line of sight.
    const BasePoint3D<double> d = s.direction;
    const double length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const BasePoint3D<double> toPivot{s.pivot.x - s.camera.x, s.pivot.y - s.camera.y, s.pivot.z - s.camera.z};
    const double t = length2 > 1e-24 ? (toPivot.x * d.x + toPivot.y * d.y + toPivot.z * d.z) / length2 : 0;
    view.SetTargetPoint({s.camera.x + t * d.x, s.camera.y + t * d.y, s.camera.z + t * d.z});
    view.m_name = s.type == Viewport_3D ? std::wstring(L"Perspective") : s.label;
    const Position& at = c_Positions[s.type >= 0 && s.type < 4 ? s.type : 3];
    view.m_position.m_wnd_left = at.left;
    view.m_position.m_wnd_right = at.right;
    view.m_position.m_wnd_top = at.top;
    view.m_position.m_wnd_bottom = at.bottom;
    view.m_position.m_bMaximized = s.maximized;

    view.m_cplane = ON_3dmConstructionPlane::Default();
    view.m_cplane.m_plane = ON_Plane(P(s.cplane.origin), V(s.cplane.xaxis), V(s.cplane.yaxis));
    const GridSettings& grid = GetGridSettings();
    view.m_cplane.m_grid_spacing = grid.gridSize;
    view.m_cplane.m_snap_spacing = grid.snapSize;
    view.m_cplane.m_grid_line_count = grid.numSections;
    view.m_cplane.m_grid_thick_frequency = grid.accentedFrequency;
    const bool showGrid = GetFrameSettings().grid.showGrid;
    view.m_bShowConstructionGrid = showGrid;
    view.m_bShowConstructionAxes = showGrid;
    view.m_bShowWorldAxes = true;
    return view;
}

void AppendONViews(std::vector<ON_3dmView>& views)
{
    const std::vector<ViewPanel*>& panels = GetViewPanels();
    if (panels.empty() || !panels.front())
        return;
    const ViewPanel& panel = *panels.front();
    views.reserve(views.size() + 4);
    // The panel's view mode that maximizes each, in the order Top, Front, Right, 3D.
    const ViewPanel::ViewMode maximizing[] = {ViewPanel::ViewMode_Top, ViewPanel::ViewMode_Front,
                                              ViewPanel::ViewMode_Right, ViewPanel::ViewMode_3D};
    for (const int type : {Viewport_Top, Viewport_Front, Viewport_Right, Viewport_3D})
    {
        const Viewport* viewport = panel.GetViewport(type);
        if (!viewport)
            continue;
        const View& camera = viewport->GetView();
        ONViewSource source;
        source.type = type;
        source.camera = camera.Camera;
        source.direction = camera.Direction;
        source.up = camera.Up;
        source.perspective = camera.Perspective;
        source.scale = camera.Scale;
        source.pivot = viewport->GetRotationPivot();
        source.cplane = viewport->GetCPlane();
        source.label = viewport->GetDisplayLabel();
        source.maximized = panel.GetViewMode() == maximizing[type];
        views.push_back(MakeONView(source));
    }
}
