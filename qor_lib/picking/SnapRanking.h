#pragma once

// The ranking of the equally near object snaps a search collected: only the snaps at one point stay (the
// point nearest the eye, then the one nearest the mouse), ordered by kind so that the first one names the
// picked point.  The selection drag ranks its own snap lists the same way.  Main thread only.

#include "script/OsnapPoint.h"

#include <vector>

class Viewport;

// Orders by ascending kind number ("Origin" before "End" before "Int" before "On").
bool SortOsnapPointByType(const OsnapPoint& a, const OsnapPoint& b);

// Reduces the snaps to those at one point and sorts them by kind.  Points closer than 1e-11 (squared
// distance below 1e-22) share a place; without a viewport every group counts as equally deep.
void ProcessClosestSnaps(const Viewport* viewport, std::vector<OsnapPoint>& snaps);
