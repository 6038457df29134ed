#pragma once

// Script object lists of a B-rep's or a face's edge curves, by kind.

#include "objects/Curve.h"

#include <vector>

class QorScriptable;

enum class EdgeCurveKind
{
    Any,
    // Of a B-rep and bordering more than one face side.
    Joined,
    // Bordering one face only.
    Naked,
    // Used twice by one face.
    Seam,
};

// A new object list (count 0) of the curves of that kind, in the given order.
QorScriptable* EdgeCurveList(const std::vector<CRefPtr<Curve>>& curves, EdgeCurveKind kind);
