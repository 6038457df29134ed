#pragma once

// The view and drawing-aid settings the frame passes read.  The application object model owns them and
// writes them back; until it installs its own values they are read once from the settings store (sections
// "View", "Hidden lines" and "DrawingAids") with the defaults below.  Colours are 0x00RRGGBB unless said.
// Main thread only.

#include <cstdint>

// Line styles are the wide-line code's numbers: 0 "Solid", 1 "Dotted", 2 "Dashed", 3 "Long Dashed".
inline constexpr int c_FrameLineSolid = 0;
inline constexpr int c_FrameLineDotted = 1;
inline constexpr int c_FrameLineDashed = 2;
inline constexpr int c_FrameLineLongDashed = 3;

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
    int hiddenLineStyle = c_FrameLineDashed;
    // Alpha 0 to 255.
    int hiddenLineOpacity = 34;
    bool showAxisIcon = false;
    bool showViewTitles = true;
    int backgroundImageDrawOrder = BackgroundImageDrawOrder_Below;
    float straightSnapLineWidth = 1.0f;
    // 0xAARRGGBB.
    uint32_t straightSnapLineColor = 0x67000000;
    int straightSnapLineStyle = c_FrameLineLongDashed;
};

FrameSettings& GetFrameSettings();
// "Solid", "Dotted", "Dashed" or "Long Dashed" (case ignored); Solid for any other.
int ParseFrameLineStyle(const wchar_t* name);
