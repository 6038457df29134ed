#pragma once

// The display preferences of the view object ("qor.view"): background-image options, lighting, display
// meshing, hidden lines, colours and overlays.  The view object keeps them here and installs them into the
// stores its readers use (the renderer's lighting, frame and text settings, the object colours, the view
// settings and the display mesh settings) after every load, assignment and restore.  Colours are
// 0x00RRGGBB unless said.  Main thread only.

#include "runtime/Point.h"

#include <cstdint>

enum BackgroundImageShowIn_Type : int32_t
{
    BackgroundImageShowIn_AllViews = 0,
    BackgroundImageShowIn_OrthoOnly = 1,
};

struct ViewDisplaySettings
{
    // Runtime: no settings key.  The three background-image options change only by assignment and when a
    // model file is read.
    int32_t backgroundImageDrawOrder = 0;
    int32_t backgroundImageShowIn = BackgroundImageShowIn_AllViews;
    // Percent, 0 to 100.
    int32_t backgroundImageTransparency = 0;
    BasePoint3D<double> lightDirection{1, 1, -1};

    int32_t lightingStyle = 0;
    double customKeyLightLevel = 0.9;
    double customFillLightLevel = 0.4;
    bool specularHighlights = false;
    double specularFocusSize = 0.75;
    double specularBrightness = 0.5;
    bool metallicLighting = false;
    bool fixedLightPositions = false;
    // Degrees, always positive.
    double meshAngle = 10.0;
    bool meshDetailedInflections = true;

    bool showHiddenLines = true;
    bool hiddenLinesSelectedOnly = false;
    int32_t hiddenLineStyle = 2;
    // Alpha, 0 to 255.
    int32_t hiddenLineOpacity = 34;

    bool useThinAntiAliasing = false;
    // Runtime: 0 shaded, 1 hidden-line wireframe.
    int32_t shadeMode = 0;
    uint32_t backgroundColor = 0xD0D5DA;
    bool lockedObjectsUseAlternateColor = true;
    uint32_t lockedObjectsColor = 0xABABAB;
    int32_t surfaceColorMode = 0;
    uint32_t surfaceFixedColor = 0xFFFFFF;
    int32_t edgeColorMode = 0;
    uint32_t edgeFixedColor = 0x000000;
    double edgeLightenFactor = 0.4;
    double edgeDarkenFactor = 0.4;
    int32_t curveColorMode = 0;
    uint32_t curveFixedColor = 0x000000;
    int32_t annotationColorMode = 0;
    uint32_t annotationFixedColor = 0x000000;
    // Pixels, always above zero.
    float lineWidth = 1.0f;
    uint32_t lineUnselectedColor = 0x000000;
    uint32_t lineSelectedColor = 0xFFFF20;
    // Kept and written back; nothing draws with it.
    uint32_t surfaceUnselectedColor = 0xFFFFFF;
    uint32_t surfaceUnselectedTransitionColor = 0xFFFFD0;
    uint32_t surfaceSelectedTransitionColor = 0xFFFF80;
    uint32_t surfaceSelectedColor = 0xEFEF00;
    uint32_t textColor = 0x333333;
    bool showAxisIcon = false;
    // 0xFFRRGGBB once loaded.
    uint32_t axisIconXColor = 0xA0A0A0;
    uint32_t axisIconYColor = 0xA0A0A0;
    uint32_t axisIconZColor = 0xA0A0A0;
    uint32_t axisIconPixelSize = 30;
    uint32_t orientationPickerPixelSize = 150;
    bool showViewControls = true;
    // Runtime.
    bool showViewTitles = true;
    bool showEditFrame = true;
    // Alpha, 0 to 255.
    int32_t editFrameOpacity = 45;
    uint32_t editFrameGripPixelSize = 24;
    bool doRightClickCancel = false;
};

// Copies the settings into the stores their readers use.  The display meshes are not rebuilt.
void InstallViewDisplaySettings(const ViewDisplaySettings& settings);
