/*
 * Resolves a screen point, the last click or a number to a viewport, and a direction to a
 * construction plane. The viewport lookups build on one another: the cursor lookup goes through
 * the point lookup, and the active viewport tries the cursor, the last click and the main panel in
 * turn. The only state kept here is the last clicked viewport. The two numbering functions have to
 * walk the panels in the same order, or a number would no longer lead back to its viewport.
 */
#include "views/ActiveViewport.h"

#include "views/ConstructionPlanes.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <cmath>

namespace
{
// A QPointer becomes null by itself when its widget is destroyed, so nobody has to reset it.
QPointer<Viewport> s_pLastClickedViewport;
} // namespace

bool IsViewport(const QWidget* widget)
{
    return qobject_cast<const Viewport*>(widget) != nullptr;
}

Viewport* GetViewport(const QPoint& globalPoint)
{
    QWidget* widget = QApplication::widgetAt(globalPoint);
    for (int level = 0; level < 3 && widget; ++level, widget = widget->parentWidget())
        if (auto* viewport = qobject_cast<Viewport*>(widget))
            return viewport;
    return nullptr;
}

Viewport* GetViewportUnderMouse()
{
    return GetViewport(QCursor::pos());
}

Viewport* GetLastClickedViewport()
{
    return s_pLastClickedViewport.data();
}

void SetLastClickedViewport(Viewport* viewport)
{
    s_pLastClickedViewport = viewport;
}

Viewport* GetActiveViewport()
{
    if (Viewport* viewport = GetViewportUnderMouse())
        return viewport;
    if (Viewport* viewport = GetLastClickedViewport(); viewport && viewport->isVisible())
        return viewport;
    ViewPanel* panel = GetMainWindowViewPanel();
    if (!panel)
        return nullptr;
    Viewport* alone = panel->GetSingleViewViewport();
    return alone ? alone : panel->Get3DViewport();
}

BaseParamPlane<double> GetActiveViewportCPlane()
{
    const Viewport* viewport = GetActiveViewport();
    return viewport ? viewport->GetCPlane() : c_WorldPlane;
}

BaseParamPlane<double> GetCPlaneForNormal(const BasePoint3D<double>& normal, bool eitherSign)
{
    const BaseParamPlane<double>& g = GetGlobalCPlane();
    // Entries are origin, x, y and z axis. With g on the world axes, the second has z = (0, -1, 0)
    // and the third z = (1, 0, 0). The first match wins, so the global planes go ahead of the
    // world ones.
    const BaseParamPlane<double> candidates[] = {
        g,
        {g.origin, g.xaxis, g.zaxis, -g.yaxis},
        {g.origin, g.yaxis, g.zaxis, g.xaxis},
        c_WorldPlane,
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const BaseParamPlane<double>& candidate : candidates)
    {
        const double d = candidate.zaxis.Dot(normal);
        // With eitherSign, a normal of (0, 0, -1) gives d = -1 against a plane facing up and still
        // matches; the plane returned keeps its own z axis, opposite to the normal.
        if ((eitherSign ? std::abs(d) : d) > c_CosOneDegree)
            return candidate;
    }
    BaseParamPlane<double> plane({0, 0, 0}, normal);
    if (plane.yaxis.z < 0)
    {
        // Negating both axes is a half turn about the normal: z and the handedness stay as they
        // were.
        plane.xaxis = -plane.xaxis;
        plane.yaxis = -plane.yaxis;
    }
    return plane;
}

int GetViewportNumber(const Viewport* viewport)
{
    int number = 0;
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* candidate : panel->GetViewports())
        {
            if (candidate == viewport)
                return number;
            ++number;
        }
    return -1;
}

Viewport* GetNumberedViewport(int number)
{
    if (number < 0)
        return nullptr;
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* candidate : panel->GetViewports())
            if (number-- == 0)
                return candidate;
    return nullptr;
}
