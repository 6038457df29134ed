#pragma once

// Which viewport the user means: the viewport at a screen point or under the cursor, the last clicked one,
// and the active one (a fixed order of fallbacks); and the construction plane for a normal direction, which
// gives planar faces a well-oriented frame.  The viewport lookups run on the main thread.

#include "runtime/ParamPlane.h"

#include <QPoint>

class QWidget;
class Viewport;

bool IsViewport(const QWidget* widget);
// The viewport at a point in global screen coordinates: the widget there, its parent or its grandparent,
// the first of them that is a viewport; else null.
Viewport* GetViewport(const QPoint& globalPoint);
Viewport* GetViewportUnderMouse();
// The viewport of the last left press, or null once it is gone.
Viewport* GetLastClickedViewport();
void SetLastClickedViewport(Viewport* viewport);
// The viewport under the cursor; else the last clicked one when it is visible; else the main panel's
// viewport shown alone, or its 3D viewport; else null.
Viewport* GetActiveViewport();
// Viewports numbered by their place among the viewports of all view panels, in panel order (how editors
// that sit below the views name a viewport); -1 and null when there is no such viewport.
int GetViewportNumber(const Viewport* viewport);
Viewport* GetNumberedViewport(int number);
// The active viewport's construction plane, or the world plane without one.
BaseParamPlane<double> GetActiveViewportCPlane();

// A construction plane whose Z axis lies within 1° of the unit normal (of either sign when eitherSign): the
// global plane, its front and right side planes, the world planes, in that order; else the plane through
// the world origin with that normal, its Y axis never pointing down.
BaseParamPlane<double> GetCPlaneForNormal(const BasePoint3D<double>& normal, bool eitherSign);
