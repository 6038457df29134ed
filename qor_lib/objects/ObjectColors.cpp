#include "objects/ObjectColors.h"

#include "objects/GeomObjectBase.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/Colors.h"

namespace
{
ObjectColorSettings s_Settings;

constexpr uint32_t c_Opaque = 0xFF000000;

uint32_t Opaque(uint32_t rgb)
{
    return rgb | c_Opaque;
}

uint32_t EdgeColor(uint32_t styleIndex)
{
    const ObjectColorSettings& settings = s_Settings;
    if (settings.edgeColorMode == ObjectColorMode_FixedColor)
        return Opaque(settings.edgeFixedColor);
    const uint32_t base = ObjectService::GetStyleEdgeColor(styleIndex);
    // Opaque black stays black: neither darkening nor lightening would show it as an edge colour.
    if (base == c_Opaque)
        return base;
    if (settings.edgeColorMode == ObjectColorMode_Darkened)
        return LerpARGB(settings.edgeDarkenFactor, base, 0) | c_Opaque;
    if (settings.edgeColorMode == ObjectColorMode_Lightened)
        return LerpARGB(settings.edgeLightenFactor, base, 0x00FFFFFF) | c_Opaque;
    return base;
}

uint32_t WithLockedColor(const GeomObjectBase* object, uint32_t color)
{
    if (s_Settings.lockedObjectsUseAlternateColor && ChainHasFlag(object, ObjectFlags::Locked))
        return Opaque(s_Settings.lockedObjectsColor);
    return color;
}
} // namespace

const wchar_t* ColorModeToString(int32_t mode)
{
    static const wchar_t* const names[] = {L"ByStyle", L"Darkened", L"Lightened", L"FixedColor"};
    return mode >= 0 && mode < 4 ? names[mode] : L"";
}

const ObjectColorSettings& GetObjectColorSettings()
{
    return s_Settings;
}

void SetObjectColorSettings(const ObjectColorSettings& settings)
{
    s_Settings = settings;
}

uint32_t GeomObjectBase::GetWireColor() const
{
    const uint32_t style = GetRawStyleIndex();
    uint32_t color;
    if (IsEdgeCurve(this))
        color = EdgeColor(style);
    else if (IsStandaloneCurve(this) && s_Settings.curveColorMode == ObjectColorMode_FixedColor)
        color = Opaque(s_Settings.curveFixedColor);
    else if (GetType() == GeomObject_Annotation &&
             s_Settings.annotationColorMode == ObjectColorMode_FixedColor)
        color = Opaque(s_Settings.annotationFixedColor);
    else
        color = ObjectService::GetStyleCurveColor(style);
    return WithLockedColor(this, color);
}

uint32_t GeomObjectBase::GetSurfaceColor() const
{
    const uint32_t color = s_Settings.surfaceColorMode == ObjectColorMode_FixedColor
                               ? Opaque(s_Settings.surfaceFixedColor)
                               : ObjectService::GetStyleSurfaceColor(GetRawStyleIndex());
    return WithLockedColor(this, color);
}
