#pragma once

// The drawing-aids settings the snap search reads on every search, so that a change applies at once.

// "ObjectSnapRadius": how far from the cursor, in pixels, a snap point is taken (default 15).
int GetObjectSnapRadius();
// "SnapToLockedObjects": whether locked objects offer snap points (default on).
bool GetSnapToLockedObjects();
// "ObjectSnapMarkerDisplayRadius": how far from the cursor, in pixels, snap markers show (default 100).
int GetObjectSnapMarkerDisplayRadius();
// "ObjectSnapUseApparentIntersections": whether plan views offer the crossings seen on the screen of
// curves at different depths (default on).
bool GetObjectSnapUseApparentIntersections();
// "ObjectSnapOn": whether "On" snaps are offered (default on).
bool GetObjectSnapOn();
