#include "views/ViewSettings.h"

#include "runtime/Settings.h"

namespace
{
ViewSettings ReadViewSettings()
{
    ViewSettings settings;
    unsigned color = 0;
    if (Settings.GetRGBValue(L"View", L"BackgroundColor", color))
        settings.backgroundColor = color & 0xFFFFFF;
    Settings.GetValue(L"View", L"ShowViewControls", settings.showViewControls);
    Settings.GetValue(L"View", L"LinkOrthoViews", settings.linkOrthoViews);
    Settings.GetValue(L"View", L"ResetAllSyncOrthoZoom", settings.resetAllSyncOrthoZoom);
    Settings.GetValue(L"MultiTouch", L"UseTrackpadScrollAsMouseWheel", settings.useTrackpadScrollAsMouseWheel);
    return settings;
}

GridSettings ReadGridSettings()
{
    GridSettings settings;
    Settings.GetValue(L"Grid", L"NumSections", settings.numSections);
    Settings.GetValue(L"Grid", L"GridSize", settings.gridSize);
    Settings.GetValue(L"Grid", L"AccentedFrequency", settings.accentedFrequency);
    return settings;
}
} // namespace

ViewSettings& GetViewSettings()
{
    static ViewSettings settings = ReadViewSettings();
    return settings;
}

GridSettings& GetGridSettings()
{
    static GridSettings settings = ReadGridSettings();
    return settings;
}
