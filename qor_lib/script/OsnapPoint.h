#pragma once

// One object-snap record as the point pickers find it.  The record sits below the pickers so that
// picked points handed to scripts can carry it; the pickers fill it, and install the services that
// label a snap and complete its curve parameters.

#include "runtime/Point.h"
#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <cstdint>
#include <string>

// Kinds 1 to 19 label real snaps ("Origin", "On axis", "End", "Mid", "Cen", "Int", "CPlane Int",
// "Quad", "Pt", "On", "On srf", "Perp", "Tan", "Perp/Perp", "Tan/Tan", "Div"); 0 is none.  The number is
// also the priority among coincident snaps: a smaller one comes first.
using ObjectSnap_Type = int32_t;

// "On axis", "On" and "On srf": snaps anywhere along an object rather than at a distinguished point.
inline bool IsOnObjectSnapType(ObjectSnap_Type type)
{
    return type == 2 || type == 13 || type == 14;
}

// A parameter that has not been computed yet.
inline constexpr double c_UnsetOsnapParameter = 1.7976931348623157e308;

struct OsnapPoint
{
    OsnapPoint() = default;
    // A snap of the kind at the point, its parameters not computed yet.
    OsnapPoint(ObjectSnap_Type snapKind, const BasePoint3D<double>& snapPoint)
        : parameter(c_UnsetOsnapParameter), otherParameter(c_UnsetOsnapParameter), kind(snapKind),
          point(snapPoint)
    {
    }
    // A snap on one object; no other object, whose parameter is then 0.
    OsnapPoint(double distanceSq, QorScriptable* snapObject, double snapParameter, ObjectSnap_Type snapKind,
               const BasePoint3D<double>& snapPoint)
        : screenDistanceSq(distanceSq), object(snapObject), parameter(snapParameter), kind(snapKind),
          point(snapPoint)
    {
    }
    // A snap between two objects.
    OsnapPoint(double distanceSq, QorScriptable* snapObject, QorScriptable* snapOtherObject, double snapParameter,
               double snapOtherParameter, ObjectSnap_Type snapKind, const BasePoint3D<double>& snapPoint)
        : screenDistanceSq(distanceSq), object(snapObject), otherObject(snapOtherObject), parameter(snapParameter),
          otherParameter(snapOtherParameter), kind(snapKind), point(snapPoint)
    {
    }

    // The parameter on the object, completed first when it is unset (the record keeps it); 0 without an
    // object, for a kind without parameters, or before the pickers installed their services.
    double GetParameter();
    double GetOtherParameter();

    // Squared distance of the snap from the cursor on the screen.
    double screenDistanceSq = 0;
    // The document objects the snap lies on; the other one for snaps between two objects.
    CRefPtr<QorScriptable> object;
    CRefPtr<QorScriptable> otherObject;
    // Curve parameters on the object and on the other object.
    double parameter = 0;
    double otherParameter = 0;
    ObjectSnap_Type kind = 0;
    BasePoint3D<double> point;
};

// What the pickers provide: the translated label of a kind (false for a kind without one), and the
// completion of the unset parameters of snaps on curve segments (false for kinds without a curve
// parameter).  Until installed, no kind has a label and no parameter can be completed.
struct ObjectSnapServices
{
    bool (*getObjectSnapText)(ObjectSnap_Type kind, std::wstring& text) = nullptr;
    bool (*calculateOsnapParameters)(OsnapPoint& snap) = nullptr;
};
void SetObjectSnapServices(const ObjectSnapServices& services);
const ObjectSnapServices& GetObjectSnapServices();
