#pragma once

// The drawing aids' object-snap switches (section "Drawing Aids"), read on every snap search and every
// frame that draws snap markers, so that a change applies at the next mouse move.  Main thread only.

struct ObjectSnapSwitches
{
    bool objectSnap = true;
    bool showMarkers = true;
    bool origin = true, axis = true, end = true, mid = true, cen = true, intersection = true, quad = true,
         point = true, on = true, onSrf = true, perp = true, tan = true, perpPerp = true, tanTan = true;
    bool useApparentIntersections = true;
    int radius = 15;
    int markerDisplayRadius = 100;
    // Alpha 0 to 255.
    int markerOpacity = 80;
    bool snapToPickedPoints = false;
    bool snapToLockedObjects = true;
    bool onSnapOnlyToSelected = false;
    bool disableOnSrfInOrtho = true;
    bool disableOnSrfInOrthoWhenGridSnap = true;
    bool disableOnSrfWhenGridSnap = false;
};

ObjectSnapSwitches GetObjectSnapSwitches();
