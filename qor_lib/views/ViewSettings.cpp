/*
 * Reads the view and grid settings from the settings store on first use and then serves the same
 * two objects for the rest of the run. The getters hand out references to function-local statics,
 * so a change made through one is seen by every later reader, while a later change in the store is
 * not picked up. The readers start from the defaults in the structs and go through the store key
 * by key.
 */
#include "views/ViewSettings.h"

#include "runtime/Settings.h"

#include <QString>

#include <utility>

namespace
{
ViewSettings ReadViewSettings()
{
    ViewSettings settings;
    unsigned color = 0;
    // Read into a local so that the default colour stays when the store has none. The mask keeps
    // the low 24 bits: 0xFF102030 becomes 0x102030.
    if (Settings.GetRGBValue(L"View", L"BackgroundColor", color))
        settings.backgroundColor = color & 0xFFFFFF;
    Settings.GetValue(L"View", L"ShowViewControls", settings.showViewControls);
    Settings.GetValue(L"View", L"LinkOrthoViews", settings.linkOrthoViews);
    Settings.GetValue(L"View", L"ResetAllSyncOrthoZoom", settings.resetAllSyncOrthoZoom);
    Settings.GetValue(L"MultiTouch", L"UseTrackpadScrollAsMouseWheel", settings.useTrackpadScrollAsMouseWheel);

    std::wstring style;
    // The style is stored as a word. An unknown word leaves the default, because the parser writes
    // its result only on a match.
    if (Settings.GetValue(L"View", L"RotationStyle", style))
        ParseRotationStyle(style, settings.rotationStyle);
    // Each key is paired with the address of its field in the local object, so the table must not
    // outlive this function.
    const std::pair<const wchar_t*, bool*> flags[] = {
        {L"ReverseScrollWheel", &settings.reverseScrollWheel},
        {L"AltMMBRotate", &settings.altMMBRotate},
        {L"AltCtrlMMBZoom", &settings.altCtrlMMBZoom},
        {L"ShiftMMBZoom", &settings.shiftMMBZoom},
        {L"AltRMBPan", &settings.altRMBPan},
        {L"DoRightClickCancel", &settings.doRightClickCancel},
        {L"ReverseRotateButton", &settings.reverseRotateButton},
        {L"ReverseRotateMouse", &settings.reverseRotateMouse},
        {L"ReversePanButton", &settings.reversePanButton},
        {L"ReverseZoomButton", &settings.reverseZoomButton},
        {L"SwapPanRotateMouse", &settings.swapPanRotateMouse},
        {L"DisableAutoPan", &settings.disableAutoPan},
        {L"MouseZoomLeftRight", &settings.mouseZoomLeftRight}};
    for (const auto& [key, value] : flags)
        Settings.GetValue(L"View", key, *value);
    Settings.GetValue(L"View", L"ZoomButtonSensitivity", settings.zoomButtonSensitivity);
    Settings.GetValue(L"View", L"PanButtonSensitivity", settings.panButtonSensitivity);
    Settings.GetValue(L"View", L"RotateButtonSensitivity", settings.rotateButtonSensitivity);

    const std::pair<const wchar_t*, bool*> touchFlags[] = {
        {L"ReverseRotation", &settings.reverseRotation},
        {L"RotateOrthoViews", &settings.rotateOrthoViews},
        {L"Swap3DViewRotatePan", &settings.swap3DViewRotatePan},
        {L"Allow3DViewRotationTilt", &settings.allow3DViewRotationTilt}};
    for (const auto& [key, value] : touchFlags)
        Settings.GetValue(L"MultiTouch", key, *value);
    const std::pair<const wchar_t*, double*> touchSpeeds[] = {
        {L"MagicMouseZoomSpeed", &settings.magicMouseZoomSpeed},
        {L"RotationSpeed", &settings.rotationSpeed},
        {L"PanSpeed", &settings.panSpeed},
        {L"ZoomSpeed", &settings.zoomSpeed},
        {L"TiltSpeed", &settings.tiltSpeed}};
    for (const auto& [key, value] : touchSpeeds)
        Settings.GetValue(L"MultiTouch", key, *value);
    return settings;
}

GridSettings ReadGridSettings()
{
    GridSettings settings;
    Settings.GetValue(L"Grid", L"NumSections", settings.numSections);
    Settings.GetValue(L"Grid", L"GridSize", settings.gridSize);
    // The values are taken as they are read; the cap on the number of sections is applied later,
    // when Viewport::CreateGrid builds the lines.
    Settings.GetValue(L"Grid", L"AccentedFrequency", settings.accentedFrequency);
    Settings.GetValue(L"Grid", L"SnapSize", settings.snapSize);
    return settings;
}
} // namespace

bool ParseRotationStyle(const std::wstring& text, int32_t& style)
{
    const QString name = QString::fromStdWString(text);
    const std::pair<const char*, RotationStyle_Type> styles[] = {
        {"World", RotationStyle_World}, {"Free", RotationStyle_Free}, {"FirstPerson", RotationStyle_FirstPerson}};
    // The whole text must match: "firstperson" gives 2, but "Free" with a trailing space matches
    // nothing and leaves style untouched.
    for (const auto& [word, value] : styles)
        if (name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
        {
            style = value;
            return true;
        }
    return false;
}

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
