/*
 * Keeps one shared plane and two switches, and pushes them out to the viewports. A candidate frame
 * is first checked and, if needed, squared up; only then are the three statics replaced, after
 * which each viewport of each panel derives its own plane and ortho camera from them. Because that
 * derivation reads the statics and not arguments, they must be stored before the viewports are
 * visited. Optional links are told last, when the viewports already agree with the new plane.
 */
#include "views/ConstructionPlanes.h"

#include "views/ViewLinks.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <cmath>

namespace
{
BaseParamPlane<double> s_CPlane;
bool s_ApplyGlobalCPlaneToAllViews = false;
bool s_OrientOrthoViews = false;

using P3 = BasePoint3D<double>;

bool IsFinite(const P3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Z must equal X × Y, so a left-handed frame fails even when its axes are unit length and
// perpendicular.
bool IsOrthonormal(const BaseParamPlane<double>& f)
{
    constexpr double tolerance = 1e-12;
    auto unit = [](const P3& v) { return std::abs(v.Dot(v) - 1) <= tolerance; };
    return unit(f.xaxis) && unit(f.yaxis) && std::abs(f.xaxis.Dot(f.yaxis)) <= tolerance &&
           (f.zaxis - f.xaxis.Cross(f.yaxis)).LengthSq() <= tolerance * tolerance;
}

int OrthoViewType(const Viewport* viewport, bool reversed)
{
    switch (viewport->GetType())
    {
    case Viewport_Top:
        return reversed ? View_Bottom : View_Top;
    case Viewport_Front:
        return reversed ? View_Back : View_Front;
    default:
        return reversed ? View_Left : View_Right;
    }
}

// Gives a viewport its own plane from a plane, turning an ortho viewport's camera to it.
void SetViewportLocalCPlane(Viewport* viewport, const BaseParamPlane<double>& plane)
{
    const bool reversed = viewport->IsReversed();
    const P3 &X = plane.xaxis, &Y = plane.yaxis, &Z = plane.zaxis;
    switch (viewport->GetType())
    {
    case Viewport_Front:
        // Both reordered frames stay right-handed: X × Z = -Y here, and Y × Z = X for the right
        // view.
        viewport->SetCPlane({plane.origin, X, Z, -Y});
        break;
    case Viewport_Right:
        viewport->SetCPlane({plane.origin, Y, Z, X});
        break;
    default:
        viewport->SetCPlane(plane);
        break;
    }
    viewport->GridChanged();
    if (!viewport->IsOrthoViewport())
        return;

    View& view = viewport->GetView();
    // Camera, direction and the size flag are read before the view is reset, as the comparison
    // below needs the old values.
    const P3 oldCamera = view.Camera;
    const P3 oldDirection = view.DirectionAxis;
    const bool screenSizeSet = view.ScreenSizeSet;
    view.SetToDefaultView(plane, OrthoViewType(viewport, reversed), false, false);
    viewport->SetRotationPivot(plane.origin);
    // Switching between parallel planes keeps the camera's place over the plane instead of jumping.
    if (screenSizeSet && std::abs(oldDirection.Dot(view.DirectionAxis)) > c_CosOneDegree)
    {
        // The absolute dot product also accepts a view flipped to the opposite side. The camera is
        // then placed 50 units back from the projected point, against the viewing direction.
        const P3 onPlane = viewport->GetCPlane().ProjectZ(oldCamera);
        view.SetCamera(onPlane - view.DirectionAxis * 50.0, false);
    }
    viewport->update();
}
} // namespace

const BaseParamPlane<double>& GetGlobalCPlane()
{
    return s_CPlane;
}

bool GetApplyGlobalCPlaneToAllViews()
{
    return s_ApplyGlobalCPlaneToAllViews;
}

bool GetCPlaneOrientOrthoViews()
{
    return s_OrientOrthoViews;
}

bool IsWorldCPlane()
{
    return s_CPlane == c_WorldPlane;
}

bool ShouldDisplayPointsInCPlaneCoordinates()
{
    return s_ApplyGlobalCPlaneToAllViews && !IsWorldCPlane();
}

BaseParamPlane<double> GetGlobalCPlaneForViewport(const Viewport* viewport)
{
    if (viewport->GetType() == Viewport_3D || (s_ApplyGlobalCPlaneToAllViews && s_OrientOrthoViews))
        return s_CPlane;
    return c_WorldPlane;
}

void SetViewportCPlane(Viewport* viewport)
{
    if (!viewport->IsOrthoViewport() || (s_ApplyGlobalCPlaneToAllViews && s_OrientOrthoViews))
    {
        SetViewportLocalCPlane(viewport, s_CPlane);
        return;
    }
    // The world plane goes in first because this also turns the camera, and the edge-on test below
    // needs that final direction. With a horizontal global plane and a horizontal viewing
    // direction the dot product is 0, so the viewport keeps its world plane.
    SetViewportLocalCPlane(viewport, c_WorldPlane);
    if (!s_ApplyGlobalCPlaneToAllViews)
        return;
    // Drawing happens on the global plane while the camera keeps its world orientation, unless the plane
    // is seen edge-on.
    if (std::abs(s_CPlane.zaxis.Dot(viewport->GetView().DirectionAxis)) >= c_SinOneDegree)
    {
        viewport->SetCPlane(s_CPlane);
        viewport->GridChanged();
    }
}

bool MakeConstructionPlane(const BaseParamPlane<double>& frame, BaseParamPlane<double>& plane)
{
    if (!IsFinite(frame.origin) || !IsFinite(frame.xaxis) || !IsFinite(frame.yaxis) || !IsFinite(frame.zaxis))
        return false;
    // Squaring up a good frame again could change its last bits, so it is copied as it is.
    if (IsOrthonormal(frame))
    {
        plane = frame;
        return true;
    }
    const double xLength = frame.xaxis.Length();
    if (!(xLength > 1e-12) || !(frame.yaxis.Length() > 1e-12))
        return false;
    // The given Z is ignored and rebuilt. X = (2,0,0) with Y = (1,1,0) gives x = (1,0,0), z =
    // (0,0,1) and y = z × x = (0,1,0). As x has unit length, the length of z before scaling is |Y|
    // times the sine of the angle between the axes, which is why the limit below scales with |Y|.
    const P3 x = frame.xaxis / xLength;
    P3 z = x.Cross(frame.yaxis);
    const double zLength = z.Length();
    // Axes within a millionth of a radian of each other span no plane.
    if (!(zLength > 1e-6 * frame.yaxis.Length()))
        return false;
    z = z / zLength;
    plane = {frame.origin, x, z.Cross(x), z};
    return true;
}

bool SetCPlane(const BaseParamPlane<double>& frame, bool applyToAll, bool orientOrthoViews)
{
    // The result goes into a local, so a refused frame leaves the plane and switches untouched.
    BaseParamPlane<double> plane;
    if (!MakeConstructionPlane(frame, plane))
        return false;
    s_CPlane = plane;
    s_ApplyGlobalCPlaneToAllViews = applyToAll;
    s_OrientOrthoViews = orientOrthoViews;
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            SetViewportCPlane(viewport);
    const ViewLinks& links = GetViewLinks();
    if (links.invalidateGrips)
        links.invalidateGrips();
    if (links.updatePropertiesPanelCPlane)
        links.updatePropertiesPanelCPlane();
    return true;
}

void ResetCPlane()
{
    // When the plane is already the world plane, the two switches keep their values too.
    if (!IsWorldCPlane())
        SetCPlane(c_WorldPlane, true, true);
}
