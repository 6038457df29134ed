/*
 * Tells which snaps carry a direction, and has missing curve parameters computed through a
 * replaceable service.
 */
#include "factories/drawing/SnapTangents.h"

bool SnapGivesTangent(ObjectSnap_Type kind)
{
    return kind != 0 && kind != 1 && kind != 5 && kind != 11 && kind != 14;
}

bool CompleteSnapParameters(OsnapPoint& snap)
{
    // The second parameter matters only when the snap involves a second object.
    if (snap.parameter != c_UnsetOsnapParameter && (!snap.otherObject || snap.otherParameter != c_UnsetOsnapParameter))
        return true;
    const auto complete = GetObjectSnapServices().calculateOsnapParameters;
    return complete && complete(snap);
}
