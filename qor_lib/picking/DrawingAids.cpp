/*
 * A table of field records ties settings keys to the members of a DrawingAids value, and one
 * reader and one writer walk it, converting each value by the field's kind. GetDrawingAids hands
 * out a copy: taken from the registered source when there is one, otherwise built from defaults,
 * the settings and the shared keyless switches. The snap size comes from the grid settings in both
 * cases.
 */
#include "picking/DrawingAids.h"

#include "render/LineStyles.h"
#include "runtime/Settings.h"
#include "views/ViewSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
const wchar_t* const c_Section = L"Drawing Aids";
// Not owned. GetDrawingAids reads through it on each call, so whoever registers a source must keep
// it alive until another one, or null, is set.
DrawingAids* s_Source = nullptr;

constexpr double c_MaxPixels = 1000000;

// Drops the fraction after clamping: 6.9 gives 6, -3 gives 0, and 300 with the limit 255 gives
// 255. The value must not be NaN, which the caller rules out, and the limit must fit an int32_t.
int32_t Clamped(double value, double limit)
{
    return int32_t(std::clamp(value, 0.0, limit));
}

// A value that is absent or refused leaves the member as it was, so the defaults already in the
// struct survive. The kind alone decides which type the value pointer is cast to.
void ReadField(const DrawingAidsField& field)
{
    using F = DrawingAidsField;
    switch (field.kind)
    {
    case F::Bool:
        Settings.GetValue(c_Section, field.key, *static_cast<bool*>(field.value));
        break;
    case F::Pixels:
    case F::Opacity:
    {
        // A negative distance saved as a huge unsigned number, or an opacity above 255, is clamped, not
        // wrapped.
        double value = 0;
        if (Settings.GetValue(c_Section, field.key, value) && std::isfinite(value))
            *static_cast<int32_t*>(field.value) = Clamped(value, field.kind == F::Pixels ? c_MaxPixels : 255);
        break;
    }
    case F::Double:
    {
        double value = 0;
        // Infinities and NaN are refused here, so they never reach the member.
        if (Settings.GetValue(c_Section, field.key, value) && std::isfinite(value))
            *static_cast<double*>(field.value) = value;
        break;
    }
    case F::Float:
    {
        double value = 0;
        // Zero and negative numbers are refused, not clamped: a stored -2 keeps the earlier value.
        if (Settings.GetValue(c_Section, field.key, value) && std::isfinite(value) && value > 0)
            *static_cast<float*>(field.value) = float(value);
        break;
    }
    case F::Argb:
    {
        // Read into a local first, so the member is written only when the read succeeds.
        unsigned color = 0;
        if (Settings.GetARGBValue(c_Section, field.key, color))
            *static_cast<uint32_t*>(field.value) = color;
        break;
    }
    case F::LineStyle:
    {
        std::wstring text;
        // Line styles are stored as text; WriteField makes that text with LineStyleToString.
        if (Settings.GetString(c_Section, field.key, text))
            *static_cast<int32_t*>(field.value) = StringToLineStyle(text.c_str());
        break;
    }
    }
}

// The counterpart of ReadField, kind for kind: a change to how one stores or parses a kind needs
// the same change in the other. Values go out as they are held, since clamping is done on reading.
void WriteField(const DrawingAidsField& field)
{
    using F = DrawingAidsField;
    switch (field.kind)
    {
    case F::Bool:
        Settings.SetValue(c_Section, field.key, *static_cast<bool*>(field.value));
        break;
    case F::Pixels:
    case F::Opacity:
        // Saved as decimal text, 12 as "12"; ReadField asks for the same key as a double.
        Settings.SetString(c_Section, field.key, std::to_wstring(*static_cast<int32_t*>(field.value)));
        break;
    case F::Double:
        Settings.SetValue(c_Section, field.key, *static_cast<double*>(field.value));
        break;
    case F::Float:
        // Widened because ReadField reads this kind back as a double.
        Settings.SetValue(c_Section, field.key, double(*static_cast<float*>(field.value)));
        break;
    case F::Argb:
        Settings.SetARGBValue(c_Section, field.key, *static_cast<uint32_t*>(field.value));
        break;
    case F::LineStyle:
        Settings.SetString(c_Section, field.key, LineStyleToString(*static_cast<int32_t*>(field.value)));
        break;
    }
}
} // namespace

// The records point into the struct passed in, so they are good only while it lives, and a copy of
// the struct needs a table of its own. The three switches at the end have no settings key, so
// reading and writing pass over them.
std::vector<DrawingAidsField> GetDrawingAidsFields(DrawingAids& a)
{
    using F = DrawingAidsField;
    return {
        {L"GridSnap", L"gridSnap", F::Bool, &a.gridSnap},
        {L"StraightSnap", L"straightSnap", F::Bool, &a.straightSnap},
        {L"StraightSnapActivateDistance", L"straightSnapActivateDistance", F::Pixels, &a.straightSnapActivateDistance},
        {L"StraightSnapKeepActiveDistance", L"straightSnapKeepActiveDistance", F::Pixels,
         &a.straightSnapKeepActiveDistance},
        {L"StraightSnapVertical", L"straightSnapEnableVertical", F::Bool, &a.straightSnapVertical},
        {L"StraightSnapTangent", L"straightSnapEnableTangent", F::Bool, &a.straightSnapTangent},
        {L"StraightSnapPerpendicular", L"straightSnapEnablePerpendicular", F::Bool, &a.straightSnapPerpendicular},
        {L"StraightSnapSurfaceNormal", L"straightSnapEnableSurfaceNormal", F::Bool, &a.straightSnapSurfaceNormal},
        {L"StraightSnapDisableSurfaceNormalInOrtho", nullptr, F::Bool, &a.straightSnapDisableSurfaceNormalInOrtho},
        {L"StraightSnapAngle", L"straightSnapAngle", F::Double, &a.straightSnapAngle},
        {L"StraightSnapLineWidth", L"straightSnapLineWidth", F::Float, &a.straightSnapLineWidth},
        {L"StraightSnapLineColor", L"straightSnapLineColor", F::Argb, &a.straightSnapLineColor},
        {L"StraightSnapLineStyle", L"straightSnapLineStyle", F::LineStyle, &a.straightSnapLineStyle},
        {L"ObjectSnap", L"objectSnap", F::Bool, &a.objectSnap},
        {L"ObjectSnapOrigin", L"objectSnapOrigin", F::Bool, &a.objectSnapOrigin},
        {L"ObjectSnapAxis", L"objectSnapAxis", F::Bool, &a.objectSnapAxis},
        {L"ObjectSnapEnd", L"objectSnapEnd", F::Bool, &a.objectSnapEnd},
        {L"ObjectSnapMid", L"objectSnapMid", F::Bool, &a.objectSnapMid},
        {L"ObjectSnapCen", L"objectSnapCen", F::Bool, &a.objectSnapCen},
        {L"ObjectSnapInt", L"objectSnapInt", F::Bool, &a.objectSnapInt},
        {L"ObjectSnapQuad", L"objectSnapQuad", F::Bool, &a.objectSnapQuad},
        {L"ObjectSnapPt", L"objectSnapPt", F::Bool, &a.objectSnapPt},
        {L"ObjectSnapOn", L"objectSnapOn", F::Bool, &a.objectSnapOn},
        {L"ObjectSnapOnSrf", L"objectSnapOnSrf", F::Bool, &a.objectSnapOnSrf},
        {L"ObjectSnapPerp", L"objectSnapPerp", F::Bool, &a.objectSnapPerp},
        {L"ObjectSnapTan", L"objectSnapTan", F::Bool, &a.objectSnapTan},
        {L"ObjectSnapPerpPerp", L"objectSnapPerpPerp", F::Bool, &a.objectSnapPerpPerp},
        {L"ObjectSnapTanTan", L"objectSnapTanTan", F::Bool, &a.objectSnapTanTan},
        {L"ObjectSnapUseApparentIntersections", L"objectSnapUseApparentIntersections", F::Bool,
         &a.objectSnapUseApparentIntersections},
        {L"ObjectSnapRadius", L"objectSnapRadius", F::Pixels, &a.objectSnapRadius},
        {L"ObjectSnapShowMarkers", L"objectSnapShowMarkers", F::Bool, &a.objectSnapShowMarkers},
        {L"ObjectSnapMarkerOpacity", L"objectSnapMarkerOpacity", F::Opacity, &a.objectSnapMarkerOpacity},
        {L"ObjectSnapMarkerDisplayRadius", L"objectSnapMarkerDisplayRadius", F::Pixels,
         &a.objectSnapMarkerDisplayRadius},
        {L"ShowObjectSnapLabelToLeft", nullptr, F::Bool, &a.showObjectSnapLabelToLeft},
        {L"SnapToPickedPoints", L"snapToPickedPoints", F::Bool, &a.snapToPickedPoints},
        {L"SnapToLockedObjects", L"snapToLockedObjects", F::Bool, &a.snapToLockedObjects},
        {L"ProjectOsnapsInOrthoViews", L"objectSnapProjectInOrthoViews", F::Bool, &a.objectSnapProjectInOrthoViews},
        {L"DisableOnSrfInOrtho", L"disableOnSrfInOrtho", F::Bool, &a.disableOnSrfInOrtho},
        {L"DisableOnSrfInOrthoWhenGridSnap", nullptr, F::Bool, &a.disableOnSrfInOrthoWhenGridSnap},
        {L"DisableOnSrfWhenGridSnap", nullptr, F::Bool, &a.disableOnSrfWhenGridSnap},
        {L"OnSnapOnlyToSelected", nullptr, F::Bool, &a.onSnapOnlyToSelected},
        {L"UseSurfaceSnapPlanes", nullptr, F::Bool, &a.useSurfaceSnapPlanes},
        {L"AllowSnapPlaneChangeInOrtho", L"allowSnapPlaneChangeInOrtho", F::Bool, &a.allowSnapPlaneChangeInOrtho},
        {nullptr, L"drawPlanar", F::Bool, &a.switches.drawPlanar},
        {nullptr, L"projectToCPlaneOrtho", F::Bool, &a.switches.projectToCPlaneOrtho},
        {nullptr, L"projectToCPlaneAll", F::Bool, &a.switches.projectToCPlaneAll},
    };
}

// Lays the stored values over what the struct already holds, so a caller that wants defaults for
// absent keys must pass a fresh one.
void ReadDrawingAids(DrawingAids& aids)
{
    for (const DrawingAidsField& field : GetDrawingAidsFields(aids))
        if (field.key)
            ReadField(field);
}

// The reference is not const because the table holds writable pointers; the struct itself is not
// changed.
void WriteDrawingAids(DrawingAids& aids)
{
    for (const DrawingAidsField& field : GetDrawingAidsFields(aids))
        if (field.key)
            WriteField(field);
}

// Null ends the registration, and GetDrawingAids goes back to the settings.
void SetDrawingAidsSource(DrawingAids* aids)
{
    s_Source = aids;
}

DrawingAids* GetDrawingAidsSource()
{
    return s_Source;
}

DrawingAids GetDrawingAids()
{
    DrawingAids aids;
    if (s_Source)
        aids = *s_Source;
    else
    {
        // Reading cannot fill the switches, as they have no key, so they are copied from the
        // shared instance. A registered source brings its own switches instead.
        ReadDrawingAids(aids);
        aids.switches = GetDrawingAidsSwitches();
    }
    // Set after either branch, so it overrides the source too: a source holding 1.0 with a grid
    // snap size of 0.5 yields 0.5.
    aids.snapSize = GetGridSettings().snapSize;
    return aids;
}

DrawingAidsSwitches& GetDrawingAidsSwitches()
{
    // One instance, created at the first call. Callers get a reference, so a change through it
    // shows in the next GetDrawingAids that runs without a source.
    static DrawingAidsSwitches switches;
    return switches;
}
