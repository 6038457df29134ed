#pragma once

// The point-stream picker, for freehand input: while the user holds the left button down in a viewport it
// keeps every cursor position that moved at least 5 pixels from the last kept one, as a point on that
// viewport's construction plane.  Each kept point can go at once into bound factories as a new point
// input, so their result follows the stroke.  Nothing snaps but the grid.  Scripts get it from the ui
// object, bind factories, wait on it and read the points afterwards.  Main thread only.

#include "commands/WaitableObject.h"
#include "runtime/Point.h"
#include "script/RefCounted.h"

#include <QPoint>
#include <QPointer>

#include <vector>

class Viewport;

class PointStreamPicker : public WaitableObject
{
    QOR_SCRIPTABLE_CLASS(PointStreamPicker)
public:
    PointStreamPicker();
    ~PointStreamPicker() override;

    // A cancel also lets go of the mouse.
    int32_t Cancel(CancelReason_Type reason) override;
    // Starts every wait with no points and no stroke; false only when the wait ended in a cancel.
    bool WaitForEvent() override;
    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportLButtonUp(Viewport* viewport, int x, int y, bool fromTouch) override;
    // The right button does nothing in the viewport from the first press of a wait on.
    bool IgnoreRightMouseButton() override;
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportCancelMouseMode(Viewport* viewport) override;
    void OnExitWait() override;

    // Keeps the point unless it lies within 5 pixels of the last kept one or at its very place; a kept
    // point becomes a new point input of every bound factory, which are then updated once.
    void AddPoint(Viewport* viewport, int x, int y, const BasePoint3D<double>& point);

    const std::vector<QPoint>& GetScreenPoints() const { return m_ScreenPoints; }
    const std::vector<BasePoint3D<double>>& GetWorldPoints() const { return m_WorldPoints; }
    bool IsCapturing() const { return m_Capturing; }

    QorVariant get_numPoints();
    QorVariant getPoint(MethodArgs& args);
    QorVariant getPoint2D(MethodArgs& args);
    QorVariant bind(MethodArgs& args);
    QorVariant clearBindings(MethodArgs& args);

private:
    void ReleaseCapture();
    // The index argument of getPoint and getPoint2D; false with the script error in error.
    bool PointIndex(MethodArgs& args, int& index, QorVariant& error) const;

    // Entry i of both lists belongs to the same point.
    std::vector<QPoint> m_ScreenPoints;
    std::vector<BasePoint3D<double>> m_WorldPoints;
    // The viewport the stroke started in; null once it is destroyed.
    QPointer<Viewport> m_CapturedViewport;
    bool m_Capturing = false;
    std::vector<CRefPtr<QorScriptable>> m_Bound;
};

// A new picker (no reference held yet) with no points and no bindings.
PointStreamPicker* CreatePointStreamPicker();
// The waiting object when it is a point-stream picker without an event yet, else null.
PointStreamPicker* GetActivePointStreamPicker();
