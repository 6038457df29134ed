/*
 * Exposes a picked point and its object snaps to scripts through two member tables. PickedPoint
 * adds the screen position, viewport and snaps to the common 3D point members, and osnap hands out
 * single snaps as OsnapPointOM objects. The way from the viewport's script object to the native
 * viewport is a function pointer shared by all picked points, which SetViewportOfScriptObject must
 * install first.
 */
#include "script/PickedPointOM.h"

#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <algorithm>
#include <cmath>

namespace
{

ViewportOfScriptObject s_ViewportOfScriptObject = nullptr;

// No kind, and the snaps labelled "Origin", "Cen", "Pt" and "On srf", lie on no curve.
constexpr ObjectSnap_Type c_OffCurveKinds[] = {0, 1, 5, 11, 14};

} // namespace

void SetViewportOfScriptObject(ViewportOfScriptObject lookup)
{
    // Replaces any earlier lookup; passing null makes GetViewport return null again.
    s_ViewportOfScriptObject = lookup;
}

QOR_SCRIPTABLE_MEMBERS(PickedPoint, QorPoint3DObject)
{
    // Enters the members common to 3D points in this class's own table, as QorPoint and
    // QorPointRef also do.
    DeclarePoint3DMembers(table);
    table.Getter(L"numOsnaps", &PickedPoint::get_numOsnaps);
    table.Method(L"osnap", &PickedPoint::osnap);
    table.Getter(L"screenX", &PickedPoint::get_screenX);
    table.Getter(L"screenY", &PickedPoint::get_screenY);
    table.Getter(L"viewport", &PickedPoint::get_viewport);
}

PickedPoint::PickedPoint(const BasePoint3D<double>& point, const BasePoint2D<double>& screenPoint,
                         const std::vector<OsnapPoint>& snaps, QorScriptable* viewport)
    : m_Point(point), m_ScreenPoint(screenPoint), m_Snaps(snaps), m_Viewport(viewport)
{
}

Viewport* PickedPoint::GetViewport() const
{
    if (!m_Viewport || !s_ViewportOfScriptObject)
        return nullptr;
    // Looked up on each call instead of being remembered, so that a viewport closed since the pick
    // is not handed out.
    return s_ViewportOfScriptObject(m_Viewport);
}

QorVariant PickedPoint::get_numOsnaps()
{
    return static_cast<int32_t>(m_Snaps.size());
}

QorVariant PickedPoint::osnap(MethodArgs& args)
{
    unsigned int index = 0;
    if (!args.GetArg(0, index))
        return ThrowRequiredArgMissing(0, index);
    // Indexes count from 0: with three snaps, 0 to 2 are accepted and 3 is an invalid argument.
    // Without snaps every index is refused.
    if (index >= m_Snaps.size())
        return ThrowInvalidArgument(0);
    // Each call makes a new object, so two calls of osnap(0) give scripts two separate copies of
    // the same snap.
    return new OsnapPointOM(m_Snaps[index]);
}

QorVariant PickedPoint::get_screenX()
{
    return m_ScreenPoint.x;
}

QorVariant PickedPoint::get_screenY()
{
    return m_ScreenPoint.y;
}

QorVariant PickedPoint::get_viewport()
{
    return m_Viewport.Get();
}

PickedPoint* CreatePickedPoint(const BasePoint3D<double>& point, const BasePoint2D<double>& screenPoint,
                               const std::vector<OsnapPoint>& snaps, QorScriptable* viewport)
{
    return new PickedPoint(point, screenPoint, snaps, viewport);
}

QOR_SCRIPTABLE_MEMBERS(OsnapPointOM, QorScriptableBase)
{
    using O = OsnapPointOM;
    table.Getter(L"object", &O::get_object);
    table.Getter(L"parameter", &O::get_parameter);
    table.Getter(L"otherObject", &O::get_otherObject);
    table.Getter(L"otherParameter", &O::get_otherParameter);
    table.Getter(L"type", &O::get_type);
    table.Getter(L"typeString", &O::get_typeString);
    table.Getter(L"pt", &O::get_pt);
    table.Getter(L"screenDist", &O::get_screenDist);
    table.Getter(L"isOnCurve", &O::get_isOnCurve);
}

QorVariant OsnapPointOM::get_object()
{
    return m_Snap.object.Get();
}

QorVariant OsnapPointOM::get_parameter()
{
    return m_Snap.GetParameter();
}

QorVariant OsnapPointOM::get_otherObject()
{
    return m_Snap.otherObject.Get();
}

QorVariant OsnapPointOM::get_otherParameter()
{
    return m_Snap.GetOtherParameter();
}

QorVariant OsnapPointOM::get_type()
{
    return m_Snap.kind;
}

QorVariant OsnapPointOM::get_typeString()
{
    std::wstring text;
    const auto label = GetObjectSnapServices().getObjectSnapText;
    // The label service may not be installed, or may not know the kind. Both give an empty string,
    // and clearing drops whatever a failed call left in text.
    if (!label || !label(m_Snap.kind, text))
        text.clear();
    return text;
}

QorVariant OsnapPointOM::get_pt()
{
    return CreatePoint(m_Snap.point);
}

QorVariant OsnapPointOM::get_screenDist()
{
    // The snap stores the squared distance, so a stored 25 is reported as 5.
    return std::sqrt(m_Snap.screenDistanceSq);
}

QorVariant OsnapPointOM::get_isOnCurve()
{
    // Reaching the end of the array means the kind is not listed: 5 is found and gives false, 2 is
    // not and gives true. A new kind therefore counts as lying on a curve until it is added to the
    // array.
    return std::find(std::begin(c_OffCurveKinds), std::end(c_OffCurveKinds), m_Snap.kind) ==
           std::end(c_OffCurveKinds);
}
