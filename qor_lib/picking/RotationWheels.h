#pragma once

// The rotation wheels: circles about the centre of an edit frame (or a background image) that the user
// drags to rotate about one axis at a time.  A click on a wheel and a drag along it turns the objects by
// the dragged angle; a drag of the centre moves the wheels; with Ctrl the turn makes rotated copies; a
// click beside the wheels, a cancel or a cancelled turn ends them.  The accumulated turn reaches the
// factory as its "Frame" input.  Main thread only; every pick runs a nested event loop.

#include "picking/GripData.h"
#include "runtime/Matrix.h"

#include <vector>

class Curve;
class GeometryFactoryBase;
class View;
class Viewport;

// A click on the edit frame's rotation grip: the wheels about its frame as one undo step "Drag rotation
// wheel"; the frame then follows the turn.
void OpenObjectFrameRotationWheels(Viewport* viewport, const GripData& data);

// Runs the wheels around the frame, driving the factory, until the user leaves them; result receives the
// accumulated transform when given.  The factory is committed when the run turned the objects and cancelled
// otherwise; true when the run changed anything (a turn, or copies).
bool DoRotationWheels(Viewport* viewport, const GripData& data, GeometryFactoryBase* factory, bool allowCopies,
                      BaseMatrix<double>* result);

bool AreGripsWheelsActive();
// The wheels the viewport shows: wheel t in a Top, Front or Right viewport (type t), wheels 3 to 5 in the 3D
// viewport; none while the wheels are inactive.
std::vector<Curve*> GetGripsWheels(const Viewport* viewport);

// The six wheel planes about the centre of the wheel plane, in the wheel order; the first three use the
// axes given.
void CalcWheelPlanes(const BaseParamPlane<double>& wheelPlane, const BaseParamPlane<double>& axes,
                     BaseParamPlane<double> planes[6]);
// The wheel radius of a frame: half its diagonal, or for a frame of no size one sixth of a parallel view's
// scale (0 in perspective).
double CalcWheelRadius(double width, double height, const View& view);
// The plane a wheel drag turns in: at the wheel centre, x towards the clicked point projected onto the
// wheel's plane, z along the wheel's normal; false when the point projects onto the centre.
bool CalcWheelRotationPlane(const BaseParamPlane<double>& wheel, const BasePoint3D<double>& clicked,
                            BaseParamPlane<double>& plane);
// The angle, 0 to 2π counter-clockwise about z, of the point from the plane's x axis.
double CalcWheelAngle(const BaseParamPlane<double>& plane, const BasePoint3D<double>& point);
// The coordinate frame that carries a transform to a wheel factory: origin the translation row, axes the
// first three rows.
BaseParamPlane<double> WheelXFormFrame(const BaseMatrix<double>& matrix);
// Sets the transform as the factory's "Frame" input and updates it.
void ApplyWheelXForm(GeometryFactoryBase* factory, const BaseMatrix<double>& matrix);
