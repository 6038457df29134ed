#pragma once

// The direction a picked point's object snap gives: the tangent of the curve it snapped onto.

#include "script/OsnapPoint.h"

// Snaps whose point says nothing about a tangent: none, "Origin", "Cen", "Pt" and "On srf".
bool SnapGivesTangent(ObjectSnap_Type kind);
// Fills in the snap's curve parameters when they were not computed yet; false when they cannot be.
bool CompleteSnapParameters(OsnapPoint& snap);
