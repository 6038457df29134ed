#pragma once

// What click and window selection need of a viewport: its camera's projections, its size, the pick ray
// under a pixel, the objects its hit-test map finds near a pixel, the mouse waits of a click and of a
// rubber-band rectangle, and repainting.  The viewports implement it; selection sees nothing else of them.
// Main thread only.

#include "runtime/Matrix.h"
#include "runtime/Point.h"
#include "runtime/ViewVolume.h"

#include <QPoint>

#include <vector>

class GeomObjectBase;

// One object drawn near a pixel: a face for surfaces, a curve segment for curves and edges, an annotation or
// a construction line, with its squared pixel distance; occluded when found only behind surfaces.
struct HitTestObjectEntry
{
    GeomObjectBase* object = nullptr;
    double distance = 0;
    bool occluded = false;
};

// How a click wait ended.
enum DragOrUp_Type : int32_t
{
    DragOrUp_Dragged = 0,
    DragOrUp_Released = 1,
    DragOrUp_Cancelled = 2,
};

// The rubber-band styles of the selection rectangle.
enum RubberBand_Type : int32_t
{
    RubberBand_Solid = 0,
    RubberBand_Dashed = 2,
};

class SelectionViewport
{
public:
    using RectCallback = void (*)(SelectionViewport* viewport, QPoint start, QPoint end, void* data);

    virtual ~SelectionViewport() = default;

    virtual const ViewProjection& GetProjection() const = 0;
    // World to pixel clip space, the matrix of the view's line drawing.
    virtual const BaseMatrix<double>& GetLineDrawMatrix() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // In a perspective view: whether the point lies in front of the eye plane by more than margin; always
    // true in a parallel view.
    virtual bool IsInFrontOfEye(const BasePoint3D<double>& point, double margin) const = 0;
    // A point on the ray under the pixel and its unit direction.
    virtual void CreateScreenRay(double x, double y, BasePoint3D<double>& origin,
                                 BasePoint3D<double>& direction) const = 0;

    // The hit-test map's entries within radius pixels of (x, y), nearest first, removed objects left out;
    // false when the map cannot be made.  The default projects the visible objects on the processor.
    virtual bool FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries);

    // Waits after a press until the mouse moves farther than threshold pixels, the button goes up, or the
    // wait is cancelled.
    virtual DragOrUp_Type WaitForDragOrUp(const QPoint& start, unsigned threshold) = 0;
    // Draws the rubber-band rectangle from start, calling back on every move; true when completed by
    // release, with end the release point.
    virtual bool DragScreenRect(QPoint& start, QPoint& end, RectCallback callback, void* data) = 0;
    virtual void SetRubberBandStyle(RubberBand_Type style) = 0;
    // The cursor position when it lies inside the viewport.
    virtual bool GetCursorInside(QPoint& position) const = 0;
    // Repaints this viewport at once, then the others.
    virtual void RedrawNow() = 0;
};
