#include "render/FrameSettings.h"

#include "runtime/Settings.h"

#include <string>

namespace
{
void ReadLineStyle(const wchar_t* section, const wchar_t* key, int& style)
{
    std::wstring name;
    if (Settings.GetValue(section, key, name))
        style = StringToLineStyle(name.c_str());
}

FrameSettings ReadFrameSettings()
{
    FrameSettings settings;
    Settings.GetRGBValue(L"View", L"SurfaceSelectedColor", settings.surfaceSelectedColor);
    Settings.GetRGBValue(L"View", L"SurfaceSelectedTransitionColor", settings.surfaceSelectedTransitionColor);
    Settings.GetRGBValue(L"View", L"SurfaceUnselectedTransitionColor", settings.surfaceUnselectedTransitionColor);
    double width = settings.lineWidth;
    if (Settings.GetValue(L"View", L"LineWidth", width))
        settings.lineWidth = float(width);
    Settings.GetRGBValue(L"View", L"LineUnselectedColor", settings.lineUnselectedColor);
    Settings.GetRGBValue(L"View", L"LineSelectedColor", settings.lineSelectedColor);
    Settings.GetValue(L"Hidden lines", L"ShowHiddenLines", settings.showHiddenLines);
    Settings.GetValue(L"Hidden lines", L"HiddenLinesSelectedOnly", settings.hiddenLinesSelectedOnly);
    ReadLineStyle(L"Hidden lines", L"HiddenLineStyle", settings.hiddenLineStyle);
    Settings.GetValue(L"Hidden lines", L"HiddenLineOpacity", settings.hiddenLineOpacity);
    Settings.GetValue(L"View", L"ShowAxisIcon", settings.showAxisIcon);
    double snapWidth = settings.straightSnapLineWidth;
    if (Settings.GetValue(L"DrawingAids", L"StraightSnapLineWidth", snapWidth))
        settings.straightSnapLineWidth = float(snapWidth);
    Settings.GetARGBValue(L"DrawingAids", L"StraightSnapLineColor", settings.straightSnapLineColor);
    ReadLineStyle(L"DrawingAids", L"StraightSnapLineStyle", settings.straightSnapLineStyle);
    Settings.GetValue(L"DrawingAids", L"SnapToLockedObjects", settings.snapToLockedObjects);
    return settings;
}
} // namespace

FrameSettings& GetFrameSettings()
{
    static FrameSettings settings = ReadFrameSettings();
    return settings;
}
