#pragma once

// The selection settings that click and window selection read.  The application object model reads them
// from the settings store (sections "View" and "Selection") and writes them back; without it the defaults
// below hold.  Main thread only.

#include <cstdint>
#include <string>

enum MultipleSelectMode_Type : int32_t
{
    // Clicks add to the selection.
    MultipleSelectMode_Always = 0,
    // A click without Shift replaces the selection.
    MultipleSelectMode_OnlyWithShiftKey = 1,
};

struct SelectionSettings
{
    // Pick radius in pixels.
    int hitTestRadius = 12;
    int32_t multipleSelectMode = MultipleSelectMode_Always;
    // "intersect": always crossing; "contained": always window; anything else: crossing when dragged leftwards.
    std::wstring windowSelectMode = L"Combo";
    bool disablePreselectionHighlighting = false;
    bool disablePreselectionHighlightingExceptCurves = false;
    bool disableSelectionEdgeFlash = false;
    bool disableObjectDrag = false;

    bool ReplacesWithoutShift() const { return multipleSelectMode == MultipleSelectMode_OnlyWithShiftKey; }
};

SelectionSettings& GetSelectionSettings();
