#pragma once

// The view and drawing-aid settings the frame passes read.  The application object model owns them and
// writes them back; until it installs its own values they are read once from the settings store (sections
// "View", "Hidden lines", "DrawingAids" and "Grid") with the defaults below.  Colours are 0x00RRGGBB unless said.
// Main thread only.

#include "render/LineStyles.h"

#include <cstdint>

enum BackgroundImageDrawOrder_Type : int
{
    BackgroundImageDrawOrder_Below = 0,
    BackgroundImageDrawOrder_With = 1,
    BackgroundImageDrawOrder_Above = 2,
};

enum BackgroundImageShowIn_Type : int
{
    BackgroundImageShowIn_AllViews = 0,
    BackgroundImageShowIn_OrthoOnly = 1,
};

// How the construction-plane grid is drawn; its extent and spacing are the viewports' (GridSettings).
struct GridDrawSettings
{
    bool showGrid = true;
    bool showGridAxes = true;
    float lineWidth = 1.0f;
    float accentedLineWidth = 1.0f;
    uint32_t lineColor = 0xC0C5CA;
    uint32_t accentedLineColor = 0xC0C5CA;
    int lineStyle = LineStyle_Dashed;
    int accentedLineStyle = LineStyle_Solid;
    uint32_t xAxisColor = 0xB5BABF;
    uint32_t yAxisColor = 0xB5BABF;
    uint32_t zAxisColor = 0xB5BABF;
    bool showGridInOrthoViewsOnly = false;
    bool showGridZAxisIn3DView = false;
    bool useOldStyleGridAxisColors = false;
};

struct FrameSettings
{
    uint32_t surfaceSelectedColor = 0xEFEF00;
    uint32_t surfaceSelectedTransitionColor = 0xFFFF80;
    uint32_t surfaceUnselectedTransitionColor = 0xFFFFD0;
    float lineWidth = 1.0f;
    uint32_t lineUnselectedColor = 0x000000;
    uint32_t lineSelectedColor = 0xFFFF20;
    bool showHiddenLines = true;
    bool hiddenLinesSelectedOnly = false;
    int hiddenLineStyle = LineStyle_Dashed;
    // Alpha 0 to 255.
    int hiddenLineOpacity = 34;
    bool showAxisIcon = false;
    bool showViewTitles = true;
    int backgroundImageDrawOrder = BackgroundImageDrawOrder_Below;
    int backgroundImageShowIn = BackgroundImageShowIn_AllViews;
    // 0 (opaque) to 100 (invisible).
    int backgroundImageTransparency = 0;
    bool useThinAntiAliasing = false;
    float straightSnapLineWidth = 1.0f;
    // 0xAARRGGBB.
    uint32_t straightSnapLineColor = 0x67000000;
    int straightSnapLineStyle = LineStyle_LongDashed;
    GridDrawSettings grid;
    // Locked objects can be snapped to (never selected).
    bool snapToLockedObjects = true;
    // The object edit frame and its grips: shown at all, the grips' alpha (0 to 255) and size in pixels.
    bool showEditFrame = true;
    int editFrameOpacity = 45;
    int editFrameGripPixelSize = 24;
};

FrameSettings& GetFrameSettings();
