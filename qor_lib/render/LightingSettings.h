#pragma once

// The lighting settings of the view.  The application object model owns them and writes them back; until
// it installs its own values they are read once from the settings store (section "View") with the defaults
// below.  Whoever changes them calls InvalidateLightMapTextures.  Main thread only.

#include "runtime/Point.h"

#include <string>

enum LightingStyle_Type : int
{
    LightingStyle_Default = 0,
    LightingStyle_MoreFill = 1,
    LightingStyle_LessFill = 2,
    LightingStyle_KeyOnly = 3,
    LightingStyle_CustomLevels = 4,
    LightingStyle_Hemispheric = 5,
    LightingStyle_Headlight = 6,
};

struct LightingSettings
{
    // The key light's direction, not normalised.
    BasePoint3D<double> lightDirection{1, 1, -1};
    int lightingStyle = LightingStyle_Default;
    double customKeyLightLevel = 0.9;
    double customFillLightLevel = 0.4;
    bool specularHighlights = false;
    double specularFocusSize = 0.75;
    double specularBrightness = 0.5;
    bool metallicLighting = false;
    bool fixedLightPositions = false;
};

LightingSettings& GetLightingSettings();
// The style of a name ("Default", "MoreFill", … "Headlight"); Default for any other.
int ParseLightingStyle(const std::wstring& name);
// The style's name; empty for a value outside the styles.
const wchar_t* LightingStyleToString(int style);
