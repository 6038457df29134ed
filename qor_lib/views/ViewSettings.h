#pragma once

// The view and grid settings that the viewports read.  The application object model owns them and writes
// them back; until it installs its own values they are read once from the settings store (sections "View",
// "MultiTouch" and "Grid") with the defaults below.  Main thread only.

#include <cstdint>

struct ViewSettings
{
    // 0x00RRGGBB.
    uint32_t backgroundColor = 0xD0D5DA;
    bool showViewControls = true;
    bool linkOrthoViews = false;
    bool resetAllSyncOrthoZoom = true;
    bool useTrackpadScrollAsMouseWheel = false;
};

struct GridSettings
{
    // Lines on each side of the grid's centre lines.
    int numSections = 150;
    double gridSize = 1.0;
    // Every k-th line is accented; 0 accents none.
    int accentedFrequency = 5;

    // The most lines a side that a grid is built with: the count comes from the settings file, and each
    // line costs memory in every viewport.
    static constexpr int c_MaxNumSections = 10000;
};

ViewSettings& GetViewSettings();
GridSettings& GetGridSettings();
