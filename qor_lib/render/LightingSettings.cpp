/*
 * Holds the one shared set of lighting settings, filled from the store on first use, and converts
 * lighting styles to and from the names stored for them.
 */
#include "render/LightingSettings.h"

#include "runtime/Settings.h"

#include <QString>

#include <iterator>

namespace
{
// Indexed by LightingStyle_Type, so the order must follow the enum's values.
const wchar_t* const c_StyleNames[] = {L"Default",      L"MoreFill",    L"LessFill", L"KeyOnly",
                                       L"CustomLevels", L"Hemispheric", L"Headlight"};

LightingSettings ReadLightingSettings()
{
    // The light direction is not read from the store and keeps its default until a caller assigns
    // it.
    LightingSettings settings;
    std::wstring style;
    if (Settings.GetValue(L"View", L"LightingStyle", style))
        settings.lightingStyle = ParseLightingStyle(style);
    Settings.GetValue(L"View", L"CustomKeyLightLevel", settings.customKeyLightLevel);
    Settings.GetValue(L"View", L"CustomFillLightLevel", settings.customFillLightLevel);
    Settings.GetValue(L"View", L"SpecularHighlights", settings.specularHighlights);
    Settings.GetValue(L"View", L"SpecularFocusSize", settings.specularFocusSize);
    Settings.GetValue(L"View", L"SpecularBrightness", settings.specularBrightness);
    Settings.GetValue(L"View", L"MetallicLighting", settings.metallicLighting);
    Settings.GetValue(L"View", L"FixedLightPositions", settings.fixedLightPositions);
    return settings;
}
} // namespace

int ParseLightingStyle(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    // Case is ignored and the index found is the style: "keyonly" gives 3.
    for (int style = 0; style < int(std::size(c_StyleNames)); ++style)
        if (text.compare(QString::fromWCharArray(c_StyleNames[style]), Qt::CaseInsensitive) == 0)
            return style;
    return LightingStyle_Default;
}

const wchar_t* LightingStyleToString(int style)
{
    return style >= 0 && style < int(std::size(c_StyleNames)) ? c_StyleNames[style] : L"";
}

LightingSettings& GetLightingSettings()
{
    // The store is read only on the first call. Callers get a writable reference, so a change made
    // through it is seen by every later reader but is not written back here.
    static LightingSettings settings = ReadLightingSettings();
    return settings;
}
