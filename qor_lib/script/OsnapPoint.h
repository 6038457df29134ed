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
// "Quad", "Pt", "On", "On srf", "Perp", "Tan", "Perp/Perp", "Tan/Tan", "Div"); 0 is none.
using ObjectSnap_Type = int32_t;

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
