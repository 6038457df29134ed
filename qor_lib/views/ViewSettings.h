#pragma once

// The view and grid settings that the viewports read.  The application object model owns them and writes
// them back; until it installs its own values they are read once from the settings store (sections "View",
// "MultiTouch" and "Grid") with the defaults below.  Main thread only.

#include <cstdint>
#include <string>

enum RotationStyle_Type : int32_t
{
    RotationStyle_World = 0,
    RotationStyle_Free = 1,
    RotationStyle_FirstPerson = 2,
};

struct ViewSettings
{
    // 0x00RRGGBB.
    uint32_t backgroundColor = 0xD0D5DA;
    bool showViewControls = true;
    bool linkOrthoViews = false;
    bool resetAllSyncOrthoZoom = true;
    bool useTrackpadScrollAsMouseWheel = false;

    // Navigation by the mouse and the view-controls joysticks.
    int32_t rotationStyle = RotationStyle_World;
    bool reverseScrollWheel = false;
    bool altMMBRotate = false;
    bool altCtrlMMBZoom = false;
    bool shiftMMBZoom = false;
    bool altRMBPan = false;
    bool doRightClickCancel = false;
    bool reverseRotateButton = false;
    bool reverseRotateMouse = false;
    bool reversePanButton = false;
    bool reverseZoomButton = false;
    bool swapPanRotateMouse = false;
    bool disableAutoPan = false;
    bool mouseZoomLeftRight = false;
    double zoomButtonSensitivity = 1.0;
    double panButtonSensitivity = 1.0;
    double rotateButtonSensitivity = 1.0;

    // Trackpads (section "MultiTouch").
    double magicMouseZoomSpeed = 1.0;
    bool reverseRotation = false;
    double rotationSpeed = 1.0;
    double panSpeed = 1.0;
    double zoomSpeed = 1.0;
    bool rotateOrthoViews = false;
    bool swap3DViewRotatePan = false;
    bool allow3DViewRotationTilt = false;
    double tiltSpeed = 1.0;
};

// "World", "Free" or "FirstPerson" in any letter case; false for any other text.
bool ParseRotationStyle(const std::wstring& text, int32_t& style);

struct GridSettings
{
    // Lines on each side of the grid's centre lines.
    int numSections = 150;
    double gridSize = 1.0;
    // Every k-th line is accented; 0 accents none.
    int accentedFrequency = 5;
    // The spacing the point picker snaps to.
    double snapSize = 1.0;

    // The most lines a side that a grid is built with: the count comes from the settings file, and each
    // line costs memory in every viewport.
    static constexpr int c_MaxNumSections = 10000;
};

ViewSettings& GetViewSettings();
GridSettings& GetGridSettings();
