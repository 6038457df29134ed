#pragma once

// The colour settings of the views that decide how document objects are coloured.  The view settings
// object owns them (section "View") and installs its values; until it does, the defaults below hold.

#include <cstdint>

enum ObjectColorMode_Type : int32_t
{
    ObjectColorMode_ByStyle = 0,
    ObjectColorMode_Darkened = 1,
    ObjectColorMode_Lightened = 2,
    ObjectColorMode_FixedColor = 3,
};

struct ObjectColorSettings
{
    bool lockedObjectsUseAlternateColor = true;
    // Fixed colours are RGB; they are drawn opaque.
    uint32_t lockedObjectsColor = 0xABABAB;
    // Modes are ObjectColorMode_Type values.
    int32_t surfaceColorMode = ObjectColorMode_ByStyle;
    uint32_t surfaceFixedColor = 0xFFFFFF;
    int32_t edgeColorMode = ObjectColorMode_ByStyle;
    uint32_t edgeFixedColor = 0x000000;
    double edgeLightenFactor = 0.4;
    double edgeDarkenFactor = 0.4;
    int32_t curveColorMode = ObjectColorMode_ByStyle;
    uint32_t curveFixedColor = 0x000000;
    int32_t annotationColorMode = ObjectColorMode_ByStyle;
    uint32_t annotationFixedColor = 0x000000;
};

// "ByStyle", "Darkened", "Lightened", "FixedColor"; empty for a value outside the modes.
const wchar_t* ColorModeToString(int32_t mode);

const ObjectColorSettings& GetObjectColorSettings();
void SetObjectColorSettings(const ObjectColorSettings& settings);
