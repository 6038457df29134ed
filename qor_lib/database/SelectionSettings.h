#pragma once

// The selection settings that click and window selection read.  The application object model owns them and
// writes them back; until it installs its own values they are read once from the settings store (sections
// "View" and "Selection") with the defaults below.  Main thread only.

#include <string>

struct SelectionSettings
{
    // Pick radius in pixels.
    int hitTestRadius = 12;
    // "Always": clicks add to the selection; "OnlyWithShiftKey": a click without Shift replaces it.
    std::wstring multipleSelectMode = L"Always";
    // "intersect": always crossing; "contained": always window; anything else: crossing when dragged leftwards.
    std::wstring windowSelectMode = L"Combo";
    bool disablePreselectionHighlighting = false;
    bool disablePreselectionHighlightingExceptCurves = false;
    bool disableSelectionEdgeFlash = false;
    bool disableObjectDrag = false;

    bool ReplacesWithoutShift() const;
};

SelectionSettings& GetSelectionSettings();
