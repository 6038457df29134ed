#pragma once

// Picked points and their object snaps as script objects.  The pickers hand a script a PickedPoint:
// the 3D point with where it was picked on the screen, in which viewport, and the snaps found
// there; each snap can be taken out as an OsnapPointOM.

#include "runtime/Point.h"
#include "script/OsnapPoint.h"
#include "script/PointOM.h"

#include <vector>

class Viewport;

class PickedPoint : public QorPoint3DObject
{
    QOR_SCRIPTABLE_CLASS(PickedPoint)
public:
    PickedPoint(const BasePoint3D<double>& point, const BasePoint2D<double>& screenPoint,
                const std::vector<OsnapPoint>& snaps, QorScriptable* viewport);

    BasePoint3D<double>& Point3D() override { return m_Point; }
    // The snaps in the order the picker found them.
    const std::vector<OsnapPoint>& GetSnaps() const { return m_Snaps; }
    // The viewport of the pick, or null when there is none or it no longer exists.
    Viewport* GetViewport() const;

    QorVariant get_numOsnaps();
    QorVariant osnap(MethodArgs& args);
    QorVariant get_screenX();
    QorVariant get_screenY();
    QorVariant get_viewport();

private:
    BasePoint3D<double> m_Point;
    BasePoint2D<double> m_ScreenPoint;
    std::vector<OsnapPoint> m_Snaps;
    // The viewport's script object.
    CRefPtr<QorScriptable> m_Viewport;
};

// A new picked point (count 0) with copies of the points and snaps, referencing the viewport's
// script object when one is given.
PickedPoint* CreatePickedPoint(const BasePoint3D<double>& point, const BasePoint2D<double>& screenPoint,
                               const std::vector<OsnapPoint>& snaps, QorScriptable* viewport);

// The native viewport of a viewport script object, null once the viewport is gone.  The views
// install it; until then picked points have no native viewport.
using ViewportOfScriptObject = Viewport* (*)(QorScriptable* viewportObject);
void SetViewportOfScriptObject(ViewportOfScriptObject lookup);

// One snap of a picked point, a copy that completes its own parameters when they are read.
class OsnapPointOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(OsnapPointOM)
public:
    explicit OsnapPointOM(const OsnapPoint& snap) : m_Snap(snap) {}

    QorVariant get_object();
    QorVariant get_parameter();
    QorVariant get_otherObject();
    QorVariant get_otherParameter();
    QorVariant get_type();
    QorVariant get_typeString();
    QorVariant get_pt();
    QorVariant get_screenDist();
    QorVariant get_isOnCurve();

private:
    OsnapPoint m_Snap;
};
