// Installs what the lower subsystems ask of the viewports: the active construction plane, the viewport
// entries of the command link, the base points of a selection drag, repaints for selection, objects and the
// orientation editor, view resets for the file commands, the repaint after every event, and the native
// viewport of a viewport script object.

#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "database/DragObjects.h"
#include "database/DocumentFileServices.h"
#include "database/SelectionServices.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "objects/OrientationEditor.h"
#include "runtime/ActiveCPlane.h"
#include "script/PickedPointOM.h"
#include "views/ActiveViewport.h"
#include "views/CurveMousePick.h"
#include "views/ViewPanel.h"
#include "views/ViewStateSnapshot.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"
#include "views/ViewportOperations.h"

namespace
{
bool VisibleViewControlsRect(Viewport* viewport, QRect& rect)
{
    const QWidget* panel = viewport->GetViewControlsPanel();
    if (!viewport->IsViewControlsEnabled() || !panel || !panel->isVisible())
        return false;
    rect = viewport->GetViewControlsRect();
    return true;
}

// The point of the object under the press in the last clicked viewport: on a curve segment the point of its
// curve nearest the pointer, on a face the point the pointer's ray meets.
bool PointUnderPress(GeomObjectBase* object, int x, int y, BasePoint3D<double>& point)
{
    const Viewport* viewport = GetLastClickedViewport();
    if (!viewport || !object)
        return false;
    const View& view = viewport->GetView();
    if (object->GetType() == GeomObject_CurveSegment)
    {
        double t = 0;
        return FindClosestPointToMouse(static_cast<CurveSegment*>(object)->GetCurve(), view, x, y, t, point);
    }
    if (object->GetType() == GeomObject_Face)
    {
        BaseLine3D<double> ray;
        view.CreateScreenRay(x, y, ray);
        IwPoint2d uv;
        return static_cast<Face*>(object)->IntersectWithScreenRay(ray, view.Perspective, point, uv);
    }
    return false;
}

const bool s_Installed = []
{
    SetActiveCPlaneProvider(&GetActiveViewportCPlane);

    CommandLink& command = GetCommandLink();
    command.asViewport = [](QWidget* widget) { return qobject_cast<Viewport*>(widget); };
    command.viewportWidget = [](Viewport* viewport) { return static_cast<QWidget*>(viewport); };
    command.visibleViewControlsRect = &VisibleViewControlsRect;
    command.redrawViewports = [] { RedrawViewports(); };
    GetCommandUILink().removeViewportTags = &RemoveAllTags;

    // A selection drag starts in the viewport its press made the last clicked one.
    GetDragServices().pointOnConstructionPlane = [](int x, int y, BasePoint3D<double>& point)
    {
        const Viewport* viewport = GetLastClickedViewport();
        return viewport && viewport->CalculateScreenRayPlaneIntersection(x, y, viewport->GetCPlane(), point);
    };
    GetDragServices().pointUnderPress = &PointUnderPress;

    GetSelectionServices().invalidateViewports = &InvalidateViewports;
    GetObjectServices().deferInvalidateViewports = &DeferInvalidateViewports;
    GetOrientationEditorServices().invalidateViewports = &InvalidateViewports;

    DocumentFileServices& files = GetDocumentFileServices();
    files.resetViewports = []
    {
        // A file about to be read sets its own layout, or leaves none for the default one.
        ClearLastSetMainViewMode();
        ResetViewports(ResetMode_HardDefault);
    };
    files.keepViews = &KeepViewState;
    files.setDefaultViewLayoutIfUnset = []
    {
        if (GetLastSetMainViewMode() == ViewPanel::ViewMode_None)
            SetMainViewMode(ViewPanel::ViewMode_Split);
    };
    files.fitViewsToGeometry = [] { FitToGeometryOnLoad(false, false, false, false); };

    SetViewportOfScriptObject(
        [](QorScriptable* object) -> Viewport*
        {
            auto* viewportObject = dynamic_cast<ViewportOM*>(object);
            return viewportObject ? viewportObject->GetViewport() : nullptr;
        });
    return true;
}();
} // namespace
