#pragma once

// The drawing aids the point picker reads on every calculation: the grid snap, the straight snaps, the
// projections and the surface snap planes.  The keyed ones are read from section "Drawing Aids" (the snap size is the grid's) of the
// settings, so that a change shows at the next mouse move; the switches without a key live here until the
// drawing-aids script object takes them over.  Main thread only.

// The switches without a settings key.
struct DrawingAidsSwitches
{
    bool drawPlanar = false;
    bool projectToCPlaneOrtho = false;
    bool projectToCPlaneAll = false;
};
DrawingAidsSwitches& GetDrawingAidsSwitches();

struct DrawingAids
{
    bool gridSnap = false;
    double snapSize = 1.0;
    bool straightSnap = true;
    double straightSnapActivateDistance = 6;
    double straightSnapKeepActiveDistance = 12;
    double straightSnapAngle = 90; // degrees
    bool straightSnapVertical = true;
    bool straightSnapTangent = true;
    bool straightSnapPerpendicular = true;
    bool objectSnapProjectInOrthoViews = true;
    bool useSurfaceSnapPlanes = true;
    DrawingAidsSwitches switches;
};

// The current values.
DrawingAids GetDrawingAids();

