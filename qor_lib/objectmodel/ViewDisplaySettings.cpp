/*
 * Describes the display preferences of the view object as ViewField records and passes the values
 * kept in ViewDisplaySettings on to their readers. AppendDisplayFields points each record at a
 * value in the stores it is given and, where an assignment must have a visible effect, at one of
 * the small callbacks above it. ViewObjectModel stores a value through such a record, calls
 * InstallViewDisplaySettings and then the callback, and the callbacks depend on that order. The
 * shade mode is the one value pulled rather than pushed: it sits in an atomic flag that the
 * renderer reads through a registered query function.
 */
#include "objectmodel/ViewDisplaySettings.h"

#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "objectmodel/ViewFields.h"
#include "objects/ObjectColors.h"
#include "objects/ObjectServices.h"
#include "picking/PointPicker.h"
#include "render/FrameSettings.h"
#include "render/LightMaps.h"
#include "render/LightingSettings.h"
#include "render/LineStyles.h"
#include "render/RenderBatchKinds.h"
#include "render/TextSettings.h"
#include "tessellation/MeshSettings.h"
#include "ui/PickerLinks.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/ViewportOperations.h"

#include <atomic>

namespace
{
const wchar_t* const c_View = L"View";
const wchar_t* const c_HiddenLines = L"Hidden lines";

// Read by the renderer's batches, which may draw on the display workers.
std::atomic<bool> s_HiddenLineWireframe{false};

// A plain function, so that its address can be registered as the renderer's query. It may run on a
// display worker while the main thread stores a new mode, hence the atomic load.
bool HiddenLineWireframe()
{
    return s_HiddenLineWireframe.load();
}

// The position in the array is the stored number, so 1 means "With objects". Reordering the names
// would change the meaning of stored values. The index is not checked here: it must be 0 to 2.
const wchar_t* DrawOrderName(int value)
{
    static const wchar_t* const names[] = {L"Below objects", L"With objects", L"Above objects"};
    return names[value];
}
const wchar_t* ShowInName(int value)
{
    static const wchar_t* const names[] = {L"All views", L"Ortho only"};
    return names[value];
}
// Index 1 is the wireframe mode; InstallViewDisplaySettings turns it into the renderer's flag.
const wchar_t* ShadeModeName(int value)
{
    static const wchar_t* const names[] = {L"Shaded", L"HiddenLineWireframe"};
    return names[value];
}
// Has the exact signature that ViewNames::name calls through.
const wchar_t* LineStyleName(int value)
{
    return LineStyleToString(value);
}
const wchar_t* ColorModeName(int value)
{
    return ColorModeToString(value);
}

// The count must equal the number of names behind the function: FindName tries 0 to count − 1, and
// FieldValue treats anything outside as having no name. With true as the last member, a script
// that assigns an unknown name gets an exception and the old value stays.
const ViewNames c_DrawOrders{&DrawOrderName, 3, true};
const ViewNames c_ShowIns{&ShowInName, 2, true};
const ViewNames c_ShadeModes{&ShadeModeName, 2, true};
// With false as the last member, an unknown name is taken as value 0 instead of being refused, so
// assigning a misspelt lighting style selects the first one.
const ViewNames c_LightingStyles{&LightingStyleToString, 7, false};
const ViewNames c_LineStyles{&LineStyleName, 4, false};
const ViewNames c_ColorModes{&ColorModeName, 4, false};

// What a change starts.
void Repaint()
{
    InvalidateViewports();
}
// For the background-image options, which belong to the model and not to the settings file:
// changing one counts as a change of the geometry database.
void RaiseRevision()
{
    IncrementGeometryDatabaseRevision();
}
// The textures were made with the old lighting, so they are invalidated before the repaint is
// requested; a repaint alone could show them again.
void RebuildLightMaps()
{
    InvalidateLightMapTextures();
    InvalidateViewports();
}
// The key and fill levels matter only in the custom style. In another style the new level is just
// stored; a later switch to the custom style runs RebuildLightMaps through the lightingStyle
// record and picks it up then.
void RebuildLightMapsIfCustomLevels()
{
    if (GetLightingSettings().lightingStyle == LightingStyle_CustomLevels)
        RebuildLightMaps();
}
// Same idea for the size and brightness of the highlights: while highlights are off, a change
// waits until the specularHighlights record rebuilds the maps.
void RebuildLightMapsIfSpecular()
{
    if (GetLightingSettings().specularHighlights)
        RebuildLightMaps();
}
// Must run after InstallViewDisplaySettings, which hands over the new angle; otherwise the meshes
// would be rebuilt with the previous one.
void RebuildDisplayMeshes()
{
    Remesh();
}
// Hidden lines affect picking as well as drawing, so the hit-test map and the cached snaps of a
// waiting picker must go along with the picture.
void HiddenLinesChanged()
{
    ObjectService::InvalidateHitTestMap();
    InvalidateViewports();
    ClearWaitingPointPickerOsnaps();
}
// A fixed colour or a factor shows only while its object kind is coloured in the matching mode.
template <int32_t ObjectColorSettings::*Mode, int32_t Wanted> void RepaintInMode()
{
    // The mode comes from the installed object colours, not from the record, so the install has to
    // come first. Example: a new curveFixedColor repaints only if curveColorMode is
    // ObjectColorMode_FixedColor; otherwise the colour is stored and shows once the mode changes,
    // which repaints by itself. Each instantiation is an ordinary function and so fits the
    // record's callback pointer.
    if (GetObjectColorSettings().*Mode == Wanted)
        InvalidateViewports();
}
void ViewControlsChanged()
{
    // Switching off detaches the controls from each panel before the repaint. Switching on only
    // requests the repaint; no controls are made here.
    if (!GetViewSettings().showViewControls)
        for (ViewPanel* panel : GetViewPanels())
            panel->SetViewControls(nullptr);
    InvalidateViewports();
}
void RedrawAtOnce()
{
    RedrawViewports();
}
} // namespace

// Does nothing when the waiting picker is not a point picker. Called for hidden-line changes and
// when defaults are restored.
void ClearWaitingPointPickerOsnaps()
{
    if (PointPicker* picker = AsPointPicker(GetWaitingPointPicker()))
        picker->ClearCachedOsnaps();
}

// SetDefaults builds this list twice, over different stores, and pairs the records by index. The
// list must therefore have the same length and order whatever the stores contain: add no record
// conditionally. The records keep raw addresses, so the stores have to outlive them.
void AppendDisplayFields(std::vector<ViewField>& fields, const ViewDisplayStores& stores)
{
    using F = ViewField;
    const wchar_t* const V = c_View;
    const wchar_t* const H = c_HiddenLines;
    LightingSettings& l = stores.lighting;
    FrameSettings& f = stores.frame;
    TextSettings& t = stores.text;
    ViewSettings& v = stores.view;
    ViewDisplaySettings& o = stores.own;
    // The colours edited here are the view object's own copy. They reach the drawing code only
    // when InstallViewDisplaySettings passes the whole set on.
    ObjectColorSettings& c = o.colors;
    // Columns: section, key, script name, kind, address, vocabulary, upper limit, callback; those
    // left out at the end are null or 0. The address is untyped, so the kind must match the type
    // behind it: Double needs a double, Float a float, Color a uint32_t, Name and Clamped an
    // int32_t. A mismatch compiles and then reads or overwrites the wrong bytes. A null key keeps
    // a value out of the settings file, a null script name keeps it out of reach of scripts.
    const std::vector<ViewField> display = {
        {V, nullptr, L"backgroundImageDrawOrder", F::Name, &f.backgroundImageDrawOrder, &c_DrawOrders, 0,
         &RaiseRevision},
        {V, nullptr, L"backgroundImageShowIn", F::Name, &f.backgroundImageShowIn, &c_ShowIns, 0,
         &RaiseRevision},
        {V, nullptr, L"backgroundImageTransparency", F::Clamped, &f.backgroundImageTransparency, nullptr, 100,
         &RaiseRevision},
        {V, L"LightingStyle", L"lightingStyle", F::Name, &l.lightingStyle, &c_LightingStyles, 0,
         &RebuildLightMaps},
        {V, L"CustomKeyLightLevel", L"customKeyLightLevel", F::Double, &l.customKeyLightLevel, nullptr, 0,
         &RebuildLightMapsIfCustomLevels},
        {V, L"CustomFillLightLevel", L"customFillLightLevel", F::Double, &l.customFillLightLevel, nullptr, 0,
         &RebuildLightMapsIfCustomLevels},
        {V, L"SpecularHighlights", L"specularHighlights", F::Bool, &l.specularHighlights, nullptr, 0,
         &RebuildLightMaps},
        {V, L"SpecularFocusSize", L"specularFocusSize", F::Double, &l.specularFocusSize, nullptr, 0,
         &RebuildLightMapsIfSpecular},
        {V, L"SpecularBrightness", L"specularBrightness", F::Double, &l.specularBrightness, nullptr, 0,
         &RebuildLightMapsIfSpecular},
        {V, L"MetallicLighting", L"metallicLighting", F::Bool, &l.metallicLighting, nullptr, 0,
         &RebuildLightMaps},
        {V, L"FixedLightPositions", L"fixedLightPositions", F::Bool, &l.fixedLightPositions, nullptr, 0,
         &RebuildLightMaps},
        {V, L"MeshAngle", L"meshAngle", F::MeshAngle, &o.meshAngle, nullptr, 0, &RebuildDisplayMeshes},
        {V, L"MeshDoDetailedInflections", L"meshDetailedInflections", F::Bool, &o.meshDetailedInflections,
         nullptr, 0, &RebuildDisplayMeshes},
        {H, L"ShowHiddenLines", L"showHiddenLines", F::Bool, &f.showHiddenLines, nullptr, 0,
         &HiddenLinesChanged},
        {H, L"HiddenLinesSelectedOnly", L"hiddenLinesSelectedOnly", F::Bool, &f.hiddenLinesSelectedOnly,
         nullptr, 0, &HiddenLinesChanged},
        {H, L"HiddenLineStyle", L"hiddenLineStyle", F::Name, &f.hiddenLineStyle, &c_LineStyles, 0, &Repaint},
        {H, L"HiddenLineOpacity", L"hiddenLineOpacity", F::Clamped, &f.hiddenLineOpacity, nullptr, 255,
         &Repaint},
        {V, L"UseThinAntiAliasing", L"useThinAntiAliasing", F::Bool, &t.useThinAntiAliasing, nullptr, 0,
         &Repaint},
        {V, nullptr, L"shadeMode", F::Name, &o.shadeMode, &c_ShadeModes, 0, &Repaint},
        {V, L"BackgroundColor", L"viewportBackgroundColor", F::Color, &v.backgroundColor, nullptr, 0,
         &Repaint},
        {V, L"LockedObjectsUseAlternateColor", L"lockedObjectsUseAlternateColor", F::Bool,
         &c.lockedObjectsUseAlternateColor, nullptr, 0, &Repaint},
        {V, L"LockedObjectsColor", L"lockedObjectsColor", F::Color, &c.lockedObjectsColor, nullptr, 0,
         &Repaint},
        {V, L"SurfaceColorMode", L"surfaceColorMode", F::Name, &c.surfaceColorMode, &c_ColorModes, 0,
         &Repaint},
        {V, L"SurfaceFixedColor", L"surfaceFixedColor", F::Color, &c.surfaceFixedColor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::surfaceColorMode, ObjectColorMode_FixedColor>},
        {V, L"EdgeColorMode", L"edgeColorMode", F::Name, &c.edgeColorMode, &c_ColorModes, 0, &Repaint},
        {V, L"EdgeFixedColor", L"edgeFixedColor", F::Color, &c.edgeFixedColor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::edgeColorMode, ObjectColorMode_FixedColor>},
        {V, L"EdgeLightenFactor", L"edgeLightenFactor", F::Double, &c.edgeLightenFactor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::edgeColorMode, ObjectColorMode_Lightened>},
        {V, L"EdgeDarkenFactor", L"edgeDarkenFactor", F::Double, &c.edgeDarkenFactor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::edgeColorMode, ObjectColorMode_Darkened>},
        {V, L"CurveColorMode", L"curveColorMode", F::Name, &c.curveColorMode, &c_ColorModes, 0, &Repaint},
        {V, L"CurveFixedColor", L"curveFixedColor", F::Color, &c.curveFixedColor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::curveColorMode, ObjectColorMode_FixedColor>},
        {V, L"AnnotationColorMode", L"annotationColorMode", F::Name, &c.annotationColorMode, &c_ColorModes, 0,
         &Repaint},
        {V, L"AnnotationFixedColor", L"annotationFixedColor", F::Color, &c.annotationFixedColor, nullptr, 0,
         &RepaintInMode<&ObjectColorSettings::annotationColorMode, ObjectColorMode_FixedColor>},
        {V, L"LineWidth", L"lineWidth", F::Float, &f.lineWidth, nullptr, 0, &Repaint},
        {V, L"LineUnselectedColor", nullptr, F::Color, &f.lineUnselectedColor},
        {V, L"LineSelectedColor", nullptr, F::Color, &f.lineSelectedColor},
        {V, L"SurfaceUnselectedColor", nullptr, F::Color, &o.surfaceUnselectedColor},
        {V, L"SurfaceUnselectedTransitionColor", nullptr, F::Color, &f.surfaceUnselectedTransitionColor},
        {V, L"SurfaceSelectedTransitionColor", nullptr, F::Color, &f.surfaceSelectedTransitionColor},
        {V, L"SurfaceSelectedColor", nullptr, F::Color, &f.surfaceSelectedColor},
        {V, L"TextColor", nullptr, F::Color, &t.textColor},
        {V, L"ShowAxisIcon", L"showAxisIcon", F::Bool, &f.showAxisIcon, nullptr, 0, &Repaint},
        {V, L"AxisIconXColor", nullptr, F::OpaqueColor, &t.axisIconXColor},
        {V, L"AxisIconYColor", nullptr, F::OpaqueColor, &t.axisIconYColor},
        {V, L"AxisIconZColor", nullptr, F::OpaqueColor, &t.axisIconZColor},
        {V, L"AxisIconPixelSize", nullptr, F::Pixels, &t.axisIconPixelSize},
        {V, L"OrientationPickerPixelSize", nullptr, F::Unsigned, &o.orientationPickerPixelSize},
        {V, L"ShowViewControls", L"showViewControls", F::Bool, &v.showViewControls, nullptr, 0,
         &ViewControlsChanged},
        {V, nullptr, L"showViewTitles", F::Bool, &f.showViewTitles, nullptr, 0, &RedrawAtOnce},
        {V, L"ShowEditFrame", L"showEditFrame", F::Bool, &f.showEditFrame, nullptr, 0, &Repaint},
        {V, L"EditFrameOpacity", nullptr, F::Clamped, &f.editFrameOpacity, nullptr, 255},
        {V, L"EditFrameGripPixelSize", nullptr, F::Pixels, &f.editFrameGripPixelSize},
        {V, L"DoRightClickCancel", nullptr, F::Bool, &v.doRightClickCancel},
    };
    fields.insert(fields.end(), display.begin(), display.end());
}

// Repeating the call is harmless: each step just sets the current values again. That lets the view
// object call it after any assignment, even one that touched none of these settings.
void InstallViewDisplaySettings(const ViewDisplaySettings& s)
{
    // The one meshAngle preference supplies both angle arguments.
    SetMeshSettings(s.meshAngle, s.meshAngle, s.meshDetailedInflections);
    SetObjectColorSettings(s.colors);
    // Any non-zero mode counts as wireframe. The flag is set before the query is registered, so
    // the first answer the renderer gets is already the current mode.
    s_HiddenLineWireframe = s.shadeMode != 0;
    SetHiddenLineWireframeQuery(&HiddenLineWireframe);
}
