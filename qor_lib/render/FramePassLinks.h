#pragma once

// What the frame's pass sequence asks of parts not built with it: the passes of later rows (background
// images and the grid, annotations and selected items, points and markers, grips and the object frame,
// labels, tags, the axis icon, the title, the borders and the rubber band), and the active point picker.
// Each queueing entry selects its own batch state and program and queues its callbacks on the frame's
// renderer view (GetRenderViewId); an entry nobody installed leaves its row empty.  The point picker installs
// its entries when it is built; until then there is no active picker.  Main thread only.

#include "runtime/Line.h"

#include <string>
#include <vector>

class Curve;
class GeomObjectBase;
class Viewport;

// The active point picker as the frame sees it.
struct FramePickerState
{
    // The drawing aids' object snaps and their markers are both on.
    bool showSnapMarkers = false;
    bool disableObjectSnap = false;
    bool drawingConstructionLine = false;
    // Repositioning or reorienting a construction line.
    bool movingConstructionLine = false;
    bool hasCurrentPoint = false;
    bool pickedPointHistoryEmpty = true;
    // The construction line being drawn.
    bool hasLineUnderConstruction = false;
    BaseLine3D<double> lineUnderConstruction;
    // At most two guide lines (a straight snap from the base point or the line the pick is restricted to,
    // then the construction line the current snap lies on), drawn infinite.
    std::vector<BaseLine3D<double>> guideLines;
    // From the snapped point to where it was projected onto the restriction line or the plane.
    bool hasProjectionLine = false;
    BaseLine3D<double> projectionLine;

    // What the snap labels show.  The straight-snap text, shown at the base point when the picker has one
    // and at least one straight-snap line.
    bool hasBasePoint = false;
    BasePoint3D<double> basePoint;
    int straightSnapLineCount = 0;
    std::wstring straightSnapText;
    // The custom snap the last calculation chose, and the point a script snap function set.
    bool hasCustomSnap = false;
    BasePoint3D<double> customSnapPoint;
    std::wstring customSnapText;
    bool hasSnapFunctionPoint = false;
    BasePoint3D<double> snapFunctionPoint;
    std::wstring snapFunctionText;
    // The current object snaps (kind as the object-snap types number them) and their text.
    struct Snap
    {
        BasePoint3D<double> point;
        int kind = 0;
        // The other point of a Perp/Perp or Tan/Tan snap.
        BasePoint3D<double> companion;
    };
    std::vector<Snap> objectSnaps;
    std::wstring objectSnapText;
    // The current point, the picked-point history and, while a construction line is repositioned or
    // reoriented, that line.
    BasePoint3D<double> currentPoint;
    std::vector<BasePoint3D<double>> pickedPoints;
    bool reorientingConstructionLine = false;
    bool hasActiveConstructionLine = false;
    BaseLine3D<double> activeConstructionLine;
    // The point came from a straight snap through an object snap lying off the straight line.
    bool straightSnapThroughOffLineSnap = false;
    // The current point combines a straight snap with the object snaps.
    bool straightSnapWithObjectSnap = false;
};

struct FramePassLinks
{
    // False when no point picker waits without an event pending.
    bool (*getActivePicker)(FramePickerState& state) = nullptr;
    // The snap candidates the active picker has cached for the viewport (tangents, perpendiculars,
    // intersections, tan/tan and perp/perp solutions) whose kinds are switched on: snap-marker candidates.
    void (*getPickerSnapMarkerCandidates)(Viewport& viewport, std::vector<BasePoint3D<double>>& points) = nullptr;
    // The end snap points of an annotation and the snap points the grips offer: snap-marker candidates.
    void (*getAnnotationEndPoints)(const GeomObjectBase* annotation, std::vector<BasePoint3D<double>>& points) =
        nullptr;
    void (*getGripsSnapPoints)(std::vector<BasePoint3D<double>>& points) = nullptr;
    // The hit-test map brought up to date for object snaps (use 2).
    void (*updateSnapHitTestMap)(Viewport& viewport) = nullptr;

    // Rows 1, 4 and 11: the one background-image pass, in the order the view setting gives.
    void (*drawBackgroundImages)() = nullptr;
    void (*drawGrid)() = nullptr;
    void (*drawBackgroundImagesEdges)() = nullptr;
    void (*drawAnnotations)() = nullptr;
    void (*drawSelectedCurvesAndEdges)() = nullptr;
    // Row 14 after the control-polygon hulls: hidden points and points.
    void (*drawPoints)(bool anyPointsOn) = nullptr;
    void (*drawGrips)() = nullptr;
    bool (*areGripsWheelsActive)() = nullptr;
    // The curves of the active grip wheels, drawn with the wireframe.
    void (*getGripsWheels)(Viewport& viewport, std::vector<Curve*>& curves) = nullptr;
    void (*drawOsnapMarkers)() = nullptr;
    void (*drawPickedPoints)() = nullptr;
    void (*drawSprites)() = nullptr;
    void (*drawLabels)() = nullptr;
    void (*drawActivePoint)() = nullptr;
    void (*drawMenuLauncherTags)() = nullptr;
    void (*drawAxisIcon)() = nullptr;
    void (*drawTitleText)() = nullptr;
    void (*drawForegroundBorders)() = nullptr;
    void (*drawDragRect)() = nullptr;
    // After the frame: font textures no frame used any more.
    void (*clearUnusedFontTextures)() = nullptr;
};

FramePassLinks& GetFramePassLinks();
