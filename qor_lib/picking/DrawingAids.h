#pragma once

// The drawing aids the point picker, the snap searches and the grips read on every calculation: grid
// snap, straight snaps with their line, object snaps with their options.  Their home is the drawing-aids
// script object, which reads section "Drawing Aids" once, holds the values here and writes them at
// shutdown; without it (no document) the section is read at every call, so that a change shows at the
// next mouse move.  Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// The switches without a settings key: scripts set them for the session.
struct DrawingAidsSwitches
{
    bool drawPlanar = false;
    bool projectToCPlaneOrtho = false;
    bool projectToCPlaneAll = false;
};
// The switches while no drawing-aids object holds them.
DrawingAidsSwitches& GetDrawingAidsSwitches();

struct DrawingAids
{
    bool gridSnap = false;
    bool straightSnap = true;
    int32_t straightSnapActivateDistance = 6; // pixels
    int32_t straightSnapKeepActiveDistance = 12;
    bool straightSnapVertical = true;
    bool straightSnapTangent = true;
    bool straightSnapPerpendicular = true;
    bool straightSnapSurfaceNormal = true;
    bool straightSnapDisableSurfaceNormalInOrtho = true;
    double straightSnapAngle = 90; // degrees
    float straightSnapLineWidth = 1;
    uint32_t straightSnapLineColor = 0x67000000; // ARGB
    int32_t straightSnapLineStyle = 3;           // LineStyle_Type, "Long Dashed"
    bool objectSnap = true;
    bool objectSnapOrigin = true, objectSnapAxis = true, objectSnapEnd = true, objectSnapMid = true;
    bool objectSnapCen = true, objectSnapInt = true, objectSnapQuad = true, objectSnapPt = true;
    bool objectSnapOn = true, objectSnapOnSrf = true, objectSnapPerp = true, objectSnapTan = true;
    bool objectSnapPerpPerp = true, objectSnapTanTan = true;
    bool objectSnapUseApparentIntersections = true;
    int32_t objectSnapRadius = 15; // pixels
    bool objectSnapShowMarkers = true;
    int32_t objectSnapMarkerOpacity = 80; // 0..255
    int32_t objectSnapMarkerDisplayRadius = 100;
    bool showObjectSnapLabelToLeft = false;
    bool snapToPickedPoints = false;
    bool snapToLockedObjects = true;
    bool objectSnapProjectInOrthoViews = true;
    bool disableOnSrfInOrtho = true;
    bool disableOnSrfInOrthoWhenGridSnap = true;
    bool disableOnSrfWhenGridSnap = false;
    bool onSnapOnlyToSelected = false;
    bool useSurfaceSnapPlanes = true;
    bool allowSnapPlaneChangeInOrtho = false;
    DrawingAidsSwitches switches;
    // Of section "Grid": the grid object's.
    double snapSize = 1.0;
};

// One stored drawing aid: its settings key (null: none), its script name (null: none), its form and where
// it lives.  Read, write and script access all go through this one table.
struct DrawingAidsField
{
    enum Kind
    {
        Bool,
        // Pixels: 0 … 1000000.
        Pixels,
        // 0 … 255.
        Opacity,
        // Finite.
        Double,
        // Finite and above zero.
        Float,
        // 0xAARRGGBB.
        Argb,
        // LineStyle_Type, by name.
        LineStyle,
    };
    const wchar_t* key;
    const wchar_t* script;
    Kind kind;
    void* value;
};

// The fields of the values, in the order they are read and written.
std::vector<DrawingAidsField> GetDrawingAidsFields(DrawingAids& aids);
// Reads section "Drawing Aids" into the values; a missing or unusable key keeps the value it replaces.
// Out-of-range numbers are clamped (an opacity of 300 is 255), numbers that are not finite are ignored.
void ReadDrawingAids(DrawingAids& aids);
void WriteDrawingAids(DrawingAids& aids);

// The values the drawing-aids object holds from now on (null: none, read the settings), and those it holds.
void SetDrawingAidsSource(DrawingAids* aids);
DrawingAids* GetDrawingAidsSource();
// The current values.
DrawingAids GetDrawingAids();
