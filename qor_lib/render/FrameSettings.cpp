/*
 * Builds the frame settings once, on the first call of GetFrameSettings, and hands out the same
 * modifiable object from then on. Reading starts from the member defaults and replaces them key by
 * key, with small helpers where the stored type differs from the member's. Later changes in the
 * store are not picked up, so new values have to be written to the returned object.
 */
#include "render/FrameSettings.h"

#include "runtime/Settings.h"

#include <string>

namespace
{
void ReadLineStyle(const wchar_t* section, const wchar_t* key, int& style)
{
    // Styles are stored by name and converted to the LineStyle number; when the store reports no
    // value, style keeps what the caller had in it.
    std::wstring name;
    if (Settings.GetValue(section, key, name))
        style = StringToLineStyle(name.c_str());
}

void ReadWidth(const wchar_t* key, float& width)
{
    // The store is read through a double, which is narrowed to the float member only when a value
    // was found.
    double value = width;
    if (Settings.GetValue(L"Grid", key, value))
        width = float(value);
}

void ReadGridSettings(GridDrawSettings& grid)
{
    Settings.GetValue(L"Grid", L"ShowGrid", grid.showGrid);
    Settings.GetValue(L"Grid", L"ShowGridAxes", grid.showGridAxes);
    ReadWidth(L"LineWidth", grid.lineWidth);
    ReadWidth(L"AccentedLineWidth", grid.accentedLineWidth);
    Settings.GetRGBValue(L"Grid", L"LineColor", grid.lineColor);
    Settings.GetRGBValue(L"Grid", L"AccentedLineColor", grid.accentedLineColor);
    ReadLineStyle(L"Grid", L"LineStyle", grid.lineStyle);
    ReadLineStyle(L"Grid", L"AccentedLineStyle", grid.accentedLineStyle);
    Settings.GetRGBValue(L"Grid", L"GridXAxisColor", grid.xAxisColor);
    Settings.GetRGBValue(L"Grid", L"GridYAxisColor", grid.yAxisColor);
    Settings.GetRGBValue(L"Grid", L"GridZAxisColor", grid.zAxisColor);
    Settings.GetValue(L"Grid", L"ShowGridInOrthoViewsOnly", grid.showGridInOrthoViewsOnly);
    Settings.GetValue(L"Grid", L"ShowGridZAxisIn3DView", grid.showGridZAxisIn3DView);
    Settings.GetValue(L"Grid", L"UseOldStyleGridAxisColors", grid.useOldStyleGridAxisColors);
}

FrameSettings ReadFrameSettings()
{
    // The view title, background image and edit frame members are not read below and keep their
    // defaults.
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
    // Read together with its alpha, unlike the other colours here: the default 0x67000000 is black
    // at alpha 103 of 255.
    Settings.GetARGBValue(L"DrawingAids", L"StraightSnapLineColor", settings.straightSnapLineColor);
    ReadLineStyle(L"DrawingAids", L"StraightSnapLineStyle", settings.straightSnapLineStyle);
    Settings.GetValue(L"View", L"UseThinAntiAliasing", settings.useThinAntiAliasing);
    ReadGridSettings(settings.grid);
    Settings.GetValue(L"DrawingAids", L"SnapToLockedObjects", settings.snapToLockedObjects);
    return settings;
}
} // namespace

FrameSettings& GetFrameSettings()
{
    static FrameSettings settings = ReadFrameSettings();
    return settings;
}
