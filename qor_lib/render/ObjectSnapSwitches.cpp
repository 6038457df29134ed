/*
 * Collects the object snap settings from one settings section into a single structure. Each call
 * reads them all again and returns its own copy, so a later change of a setting shows only in the
 * next call.
 */
#include "render/ObjectSnapSwitches.h"

#include "runtime/Settings.h"

#include <algorithm>

ObjectSnapSwitches GetObjectSnapSwitches()
{
    ObjectSnapSwitches s;
    const wchar_t* const section = L"Drawing Aids";
    // The field is passed by reference with its own type, so the same helper serves every kind of
    // value in the structure.
    const auto read = [section](const wchar_t* key, auto& value) { Settings.GetValue(section, key, value); };
    read(L"ObjectSnap", s.objectSnap);
    read(L"ObjectSnapShowMarkers", s.showMarkers);
    read(L"ObjectSnapOrigin", s.origin);
    read(L"ObjectSnapAxis", s.axis);
    read(L"ObjectSnapEnd", s.end);
    read(L"ObjectSnapMid", s.mid);
    read(L"ObjectSnapCen", s.cen);
    read(L"ObjectSnapInt", s.intersection);
    read(L"ObjectSnapQuad", s.quad);
    read(L"ObjectSnapPt", s.point);
    read(L"ObjectSnapOn", s.on);
    read(L"ObjectSnapOnSrf", s.onSrf);
    read(L"ObjectSnapPerp", s.perp);
    read(L"ObjectSnapTan", s.tan);
    read(L"ObjectSnapPerpPerp", s.perpPerp);
    read(L"ObjectSnapTanTan", s.tanTan);
    read(L"ObjectSnapUseApparentIntersections", s.useApparentIntersections);
    read(L"ObjectSnapRadius", s.radius);
    read(L"ObjectSnapMarkerDisplayRadius", s.markerDisplayRadius);
    read(L"ObjectSnapMarkerOpacity", s.markerOpacity);
    // The stored number may be anything, so it is limited after reading: 300 becomes 255 and -5
    // becomes 0.
    s.markerOpacity = std::clamp(s.markerOpacity, 0, 255);
    read(L"SnapToPickedPoints", s.snapToPickedPoints);
    read(L"SnapToLockedObjects", s.snapToLockedObjects);
    read(L"OnSnapOnlyToSelected", s.onSnapOnlyToSelected);
    read(L"DisableOnSrfInOrtho", s.disableOnSrfInOrtho);
    read(L"DisableOnSrfInOrthoWhenGridSnap", s.disableOnSrfInOrthoWhenGridSnap);
    read(L"DisableOnSrfWhenGridSnap", s.disableOnSrfWhenGridSnap);
    return s;
}
