#pragma once

// The view and drawing-aid settings the frame passes read.  The application object model owns them and
// writes them back; until it installs its own values they are read once from the settings store (sections
// "View", "Hidden lines" and "DrawingAids") with the defaults below.  Colours are 0x00RRGGBB unless said.
// Main thread only.

#include "render/LineStyles.h"

#include <cstdint>

enum BackgroundImageDrawOrder_Type : int
{
    BackgroundImageDrawOrder_Below = 0,
    BackgroundImageDrawOrder_With = 1,
    BackgroundImageDrawOrder_Above = 2,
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
    float straightSnapLineWidth = 1.0f;
    // 0xAARRGGBB.
    uint32_t straightSnapLineColor = 0x67000000;
    int straightSnapLineStyle = LineStyle_LongDashed;
    // The object edit frame and its grips: shown at all, the grips' alpha (0 to 255) and size in pixels.
    bool showEditFrame = true;
    int editFrameOpacity = 45;
    int editFrameGripPixelSize = 24;
};

FrameSettings& GetFrameSettings();
