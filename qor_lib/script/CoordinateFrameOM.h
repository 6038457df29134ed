#pragma once

// The coordinate frame script object: an origin and x and y axes, as scripts pass construction
// planes, orientations and placements.  The z axis is always derived as x × y (not normalised), and
// the axes hold whatever was stored: the object neither normalises them nor makes them
// perpendicular.  Readers of frames accept any script object with origin, xaxis and yaxis points.

#include "runtime/ParamPlane.h"
#include "script/Scriptable.h"

class MethodArgs;
class QorVariant;

class QorCoordinateFrame : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(QorCoordinateFrame)
public:
    QorCoordinateFrame() = default;
    explicit QorCoordinateFrame(const BaseParamPlane<double>& frame) : m_Frame(frame) {}

    // The frame with its z axis derived.
    const BaseParamPlane<double>& GetFrame();
    void SetFrame(const BaseParamPlane<double>& frame) { m_Frame = frame; }

    // Reading origin or an axis gives a live reference onto it that keeps the frame alive.
    QorVariant get_origin();
    void put_origin(QorVariant& value);
    QorVariant get_xaxis();
    void put_xaxis(QorVariant& value);
    QorVariant get_yaxis();
    void put_yaxis(QorVariant& value);
    QorVariant get_zaxis();

    QorVariant set(MethodArgs& args);
    QorVariant distancex(MethodArgs& args);
    QorVariant distancey(MethodArgs& args);
    QorVariant distancez(MethodArgs& args);
    QorVariant evaluate(MethodArgs& args);
    QorVariant top(MethodArgs& args);
    QorVariant front(MethodArgs& args);
    QorVariant right(MethodArgs& args);
    QorVariant projectx(MethodArgs& args);
    QorVariant projecty(MethodArgs& args);
    QorVariant projectz(MethodArgs& args);

private:
    QorVariant PointRef(BasePoint3D<double>& target);
    QorVariant DistanceAlong(const BasePoint3D<double>& axis, MethodArgs& args);
    QorVariant ProjectAlong(const BasePoint3D<double>& axis, MethodArgs& args);

    BaseParamPlane<double> m_Frame;
};

// A new frame object (count 0) holding a copy of the frame.
QorCoordinateFrame* CreateCoordinateFrame(const BaseParamPlane<double>& frame);

// Reads a frame, z = x × y, from a frame object or any object with origin, xaxis and yaxis points.
bool PlaneFromCoordinateFrame(BaseParamPlane<double>& frame, QorScriptable* object);
bool PlaneFromCoordinateFrame(BaseParamPlane<double>& frame, const QorVariant& value);

QorCoordinateFrame* CastToQorCoordinateFrame(QorScriptable* object);
bool IsCoordinateFrame(QorScriptable* object);
// Copies all twelve values into an existing frame object; false for anything else.
bool SetCoordinateFrame(QorScriptable* object, const BaseParamPlane<double>& frame);
