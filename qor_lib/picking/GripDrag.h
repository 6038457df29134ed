#pragma once

// Pressing a highlighted grip of the object edit frame: dragging a corner scales the frame's objects
// ("objectframescale"), dragging the rotation grip turns them ("objectframerotate"), clicking the rotation
// grip opens the rotation wheels, and clicking a corner switches scaling between about the centre and from
// the opposite corner.  Each drag is a point pick feeding the factory's "RefPt" and one undo step, opened
// only once the drag has really started.  Main thread only; every wait runs a nested event loop.

#include "picking/GripData.h"
#include "runtime/Matrix.h"
#include "script/RefCounted.h"

#include <vector>

struct GripDragRecord;
class ObjectList;
class PointPicker;
class Viewport;

// Handles a press at (x, y) on the grip highlighted in the viewport; nothing happens without one.
void ObjectFrameGripsLButtonDown(Viewport* viewport, int x, int y);

// Runs one grip drag through the named factory as the undo step undoName; false, with nothing changed and
// no undo step, when the factory does not exist or the press ray misses the frame plane.
bool DragGrip(Viewport* viewport, int x, int y, const wchar_t* factoryName, const wchar_t* undoName, bool makeCopies,
              const GripData& data, int grip);

// The objects a frame edit acts on, in database order: every visible object showing its points with a
// selected edit point, and every other visible selected object.  anyWholeObject tells whether any was taken
// because it is selected itself.
CRefPtr<ObjectList> GatherFrameEditObjects(bool* anyWholeObject);

// The dragged corner reflected across the opposite vertical side (first) and the opposite horizontal side
// (second); each is flagged when the frame is not flat along that side's axis.
void CalcMirrorSnapPoints(const BaseParamPlane<double>& frame, double width, double height, int grip,
                          BasePoint3D<double>& first, BasePoint3D<double>& second, bool& firstValid,
                          bool& secondValid);
// The mirror plane across the side opposite the corner: axis 0 the vertical side (normal along x), 1 the
// horizontal one (normal along y).
void CalcMirror(const BaseParamPlane<double>& frame, double width, double height, int grip, int axis,
                BasePoint3D<double>& point, BasePoint3D<double>& normal);

// The fixed point of a corner drag: the frame's centre, or the opposite corner when scaling from a corner.
BasePoint3D<double> GripScaleCenter(const GripData& data, int grip);
// Where dragging corner `grip` from pressPoint flattens the objects onto the frame's x line (0) or y line
// (1) through the fixed point; a side of no length offers none.
void CalcFlatSnapPoints(const GripData& data, int grip, const BasePoint3D<double>& pressPoint,
                        BasePoint3D<double> points[2], bool active[2]);
// A point a corner drag snaps to: a mirror point or another corner, or a flat snap.
struct GripSnapPoint
{
    BasePoint3D<double> point;
    bool flat = false;
};
// The snap points of the recorded corner drag in the order they are offered: the flagged mirror points
// (whole objects only), the other corners apart from the dragged one (scaling about the centre), then the
// active flat snaps.  None for a rotation-grip drag.
std::vector<GripSnapPoint> CornerDragSnapPoints(const GripDragRecord& record);
// The restriction plane of a drag: the frame plane turned a quarter turn for the rotation grip; for a
// corner the frame plane, moved onto the construction plane's grid when both lie along the same axes.
BaseParamPlane<double> GripDragPlane(const GripData& data, int grip, const BaseParamPlane<double>& cplane);

// Turns the frame with a rotation-grip drag by the matrix (the rotate factory calls it while it previews).
void UpdateGripsRotation(const BaseMatrix<double>& matrix);
