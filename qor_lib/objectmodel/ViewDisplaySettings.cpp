#include "objectmodel/ViewDisplaySettings.h"

#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "objectmodel/ViewFields.h"
#include "objectmodel/ViewObjectModelLinks.h"
#include "objects/ObjectColors.h"
#include "objects/ObjectServices.h"
#include "render/FrameSettings.h"
#include "render/LightMaps.h"
#include "render/LightingSettings.h"
#include "render/LineStyles.h"
#include "render/RenderBatchKinds.h"
#include "render/TextSettings.h"
#include "tessellation/MeshSettings.h"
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

bool HiddenLineWireframe()
{
    return s_HiddenLineWireframe.load();
}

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
const wchar_t* ShadeModeName(int value)
{
    static const wchar_t* const names[] = {L"Shaded", L"HiddenLineWireframe"};
    return names[value];
}
const wchar_t* LineStyleName(int value)
{
    return LineStyleToString(value);
}
const wchar_t* ColorModeName(int value)
{
    return ColorModeToString(value);
}

const ViewNames c_DrawOrders{&DrawOrderName, 3, true};
const ViewNames c_ShowIns{&ShowInName, 2, true};
const ViewNames c_ShadeModes{&ShadeModeName, 2, true};
const ViewNames c_LightingStyles{&LightingStyleToString, 7, false};
const ViewNames c_LineStyles{&LineStyleName, 4, false};
const ViewNames c_ColorModes{&ColorModeName, 4, false};

// What a change starts.
void Repaint(const ViewDisplaySettings&)
{
    InvalidateViewports();
}
void RaiseRevision(const ViewDisplaySettings&)
{
    IncrementGeometryDatabaseRevision();
}
void RebuildLightMaps(const ViewDisplaySettings&)
{
    InvalidateLightMapTextures();
    InvalidateViewports();
}
void RebuildLightMapsIfCustomLevels(const ViewDisplaySettings& settings)
{
    if (settings.lightingStyle == LightingStyle_CustomLevels)
        RebuildLightMaps(settings);
}
void RebuildLightMapsIfSpecular(const ViewDisplaySettings& settings)
{
    if (settings.specularHighlights)
        RebuildLightMaps(settings);
}
void RebuildDisplayMeshes(const ViewDisplaySettings&)
{
    Remesh();
}
void HiddenLinesChanged(const ViewDisplaySettings&)
{
    ObjectService::InvalidateHitTestMap();
    InvalidateViewports();
    if (const auto clear = GetViewObjectModelLinks().clearWaitingPointPickerOsnaps)
        clear();
}
void RepaintIfSurfaceFixed(const ViewDisplaySettings& settings)
{
    if (settings.surfaceColorMode == ObjectColorMode_FixedColor)
        InvalidateViewports();
}
void RepaintIfEdgeFixed(const ViewDisplaySettings& settings)
{
    if (settings.edgeColorMode == ObjectColorMode_FixedColor)
        InvalidateViewports();
}
void RepaintIfEdgeLightened(const ViewDisplaySettings& settings)
{
    if (settings.edgeColorMode == ObjectColorMode_Lightened)
        InvalidateViewports();
}
void RepaintIfEdgeDarkened(const ViewDisplaySettings& settings)
{
    if (settings.edgeColorMode == ObjectColorMode_Darkened)
        InvalidateViewports();
}
void RepaintIfCurveFixed(const ViewDisplaySettings& settings)
{
    if (settings.curveColorMode == ObjectColorMode_FixedColor)
        InvalidateViewports();
}
void RepaintIfAnnotationFixed(const ViewDisplaySettings& settings)
{
    if (settings.annotationColorMode == ObjectColorMode_FixedColor)
        InvalidateViewports();
}
void ViewControlsChanged(const ViewDisplaySettings& settings)
{
    if (!settings.showViewControls)
        for (ViewPanel* panel : GetViewPanels())
            panel->SetViewControls(nullptr);
    InvalidateViewports();
}
void RedrawAtOnce(const ViewDisplaySettings&)
{
    RedrawViewports();
}
} // namespace

ViewObjectModelLinks& GetViewObjectModelLinks()
{
    static ViewObjectModelLinks links;
    return links;
}

void AppendDisplayFields(std::vector<ViewField>& fields, ViewDisplaySettings& s)
{
    using F = ViewField;
    const wchar_t* const V = c_View;
    const wchar_t* const H = c_HiddenLines;
    const std::vector<ViewField> display = {
        {V, nullptr, L"backgroundImageDrawOrder", F::Name, &s.backgroundImageDrawOrder, &c_DrawOrders, 0, &RaiseRevision},
        {V, nullptr, L"backgroundImageShowIn", F::Name, &s.backgroundImageShowIn, &c_ShowIns, 0, &RaiseRevision},
        {V, nullptr, L"backgroundImageTransparency", F::Clamped, &s.backgroundImageTransparency, nullptr, 100,
         &RaiseRevision},
        {V, L"LightingStyle", L"lightingStyle", F::Name, &s.lightingStyle, &c_LightingStyles, 0, &RebuildLightMaps},
        {V, L"CustomKeyLightLevel", L"customKeyLightLevel", F::Double, &s.customKeyLightLevel, nullptr, 0,
         &RebuildLightMapsIfCustomLevels},
        {V, L"CustomFillLightLevel", L"customFillLightLevel", F::Double, &s.customFillLightLevel, nullptr, 0,
         &RebuildLightMapsIfCustomLevels},
        {V, L"SpecularHighlights", L"specularHighlights", F::Bool, &s.specularHighlights, nullptr, 0, &RebuildLightMaps},
        {V, L"SpecularFocusSize", L"specularFocusSize", F::Double, &s.specularFocusSize, nullptr, 0,
         &RebuildLightMapsIfSpecular},
        {V, L"SpecularBrightness", L"specularBrightness", F::Double, &s.specularBrightness, nullptr, 0,
         &RebuildLightMapsIfSpecular},
        {V, L"MetallicLighting", L"metallicLighting", F::Bool, &s.metallicLighting, nullptr, 0, &RebuildLightMaps},
        {V, L"FixedLightPositions", L"fixedLightPositions", F::Bool, &s.fixedLightPositions, nullptr, 0,
         &RebuildLightMaps},
        {V, L"MeshAngle", L"meshAngle", F::MeshAngle, &s.meshAngle, nullptr, 0, &RebuildDisplayMeshes},
        {V, L"MeshDoDetailedInflections", L"meshDetailedInflections", F::Bool, &s.meshDetailedInflections, nullptr, 0,
         &RebuildDisplayMeshes},
        {H, L"ShowHiddenLines", L"showHiddenLines", F::Bool, &s.showHiddenLines, nullptr, 0, &HiddenLinesChanged},
        {H, L"HiddenLinesSelectedOnly", L"hiddenLinesSelectedOnly", F::Bool, &s.hiddenLinesSelectedOnly, nullptr, 0,
         &HiddenLinesChanged},
        {H, L"HiddenLineStyle", L"hiddenLineStyle", F::Name, &s.hiddenLineStyle, &c_LineStyles, 0, &Repaint},
        {H, L"HiddenLineOpacity", L"hiddenLineOpacity", F::Clamped, &s.hiddenLineOpacity, nullptr, 255, &Repaint},
        {V, L"UseThinAntiAliasing", L"useThinAntiAliasing", F::Bool, &s.useThinAntiAliasing, nullptr, 0, &Repaint},
        {V, nullptr, L"shadeMode", F::Name, &s.shadeMode, &c_ShadeModes, 0, &Repaint},
        {V, L"BackgroundColor", L"viewportBackgroundColor", F::Color, &s.backgroundColor, nullptr, 0, &Repaint},
        {V, L"LockedObjectsUseAlternateColor", L"lockedObjectsUseAlternateColor", F::Bool,
         &s.lockedObjectsUseAlternateColor, nullptr, 0, &Repaint},
        {V, L"LockedObjectsColor", L"lockedObjectsColor", F::Color, &s.lockedObjectsColor, nullptr, 0, &Repaint},
        {V, L"SurfaceColorMode", L"surfaceColorMode", F::Name, &s.surfaceColorMode, &c_ColorModes, 0, &Repaint},
        {V, L"SurfaceFixedColor", L"surfaceFixedColor", F::Color, &s.surfaceFixedColor, nullptr, 0,
         &RepaintIfSurfaceFixed},
        {V, L"EdgeColorMode", L"edgeColorMode", F::Name, &s.edgeColorMode, &c_ColorModes, 0, &Repaint},
        {V, L"EdgeFixedColor", L"edgeFixedColor", F::Color, &s.edgeFixedColor, nullptr, 0, &RepaintIfEdgeFixed},
        {V, L"EdgeLightenFactor", L"edgeLightenFactor", F::Double, &s.edgeLightenFactor, nullptr, 0,
         &RepaintIfEdgeLightened},
        {V, L"EdgeDarkenFactor", L"edgeDarkenFactor", F::Double, &s.edgeDarkenFactor, nullptr, 0,
         &RepaintIfEdgeDarkened},
        {V, L"CurveColorMode", L"curveColorMode", F::Name, &s.curveColorMode, &c_ColorModes, 0, &Repaint},
        {V, L"CurveFixedColor", L"curveFixedColor", F::Color, &s.curveFixedColor, nullptr, 0, &RepaintIfCurveFixed},
        {V, L"AnnotationColorMode", L"annotationColorMode", F::Name, &s.annotationColorMode, &c_ColorModes, 0,
         &Repaint},
        {V, L"AnnotationFixedColor", L"annotationFixedColor", F::Color, &s.annotationFixedColor, nullptr, 0,
         &RepaintIfAnnotationFixed},
        {V, L"LineWidth", L"lineWidth", F::Float, &s.lineWidth, nullptr, 0, &Repaint},
        {V, L"LineUnselectedColor", nullptr, F::Color, &s.lineUnselectedColor},
        {V, L"LineSelectedColor", nullptr, F::Color, &s.lineSelectedColor},
        {V, L"SurfaceUnselectedColor", nullptr, F::Color, &s.surfaceUnselectedColor},
        {V, L"SurfaceUnselectedTransitionColor", nullptr, F::Color, &s.surfaceUnselectedTransitionColor},
        {V, L"SurfaceSelectedTransitionColor", nullptr, F::Color, &s.surfaceSelectedTransitionColor},
        {V, L"SurfaceSelectedColor", nullptr, F::Color, &s.surfaceSelectedColor},
        {V, L"TextColor", nullptr, F::Color, &s.textColor},
        {V, L"ShowAxisIcon", L"showAxisIcon", F::Bool, &s.showAxisIcon, nullptr, 0, &Repaint},
        {V, L"AxisIconXColor", nullptr, F::OpaqueColor, &s.axisIconXColor},
        {V, L"AxisIconYColor", nullptr, F::OpaqueColor, &s.axisIconYColor},
        {V, L"AxisIconZColor", nullptr, F::OpaqueColor, &s.axisIconZColor},
        {V, L"AxisIconPixelSize", nullptr, F::Unsigned, &s.axisIconPixelSize},
        {V, L"OrientationPickerPixelSize", nullptr, F::Unsigned, &s.orientationPickerPixelSize},
        {V, L"ShowViewControls", L"showViewControls", F::Bool, &s.showViewControls, nullptr, 0, &ViewControlsChanged},
        {V, nullptr, L"showViewTitles", F::Bool, &s.showViewTitles, nullptr, 0, &RedrawAtOnce},
        {V, L"ShowEditFrame", L"showEditFrame", F::Bool, &s.showEditFrame, nullptr, 0, &Repaint},
        {V, L"EditFrameOpacity", nullptr, F::Clamped, &s.editFrameOpacity, nullptr, 255},
        {V, L"EditFrameGripPixelSize", nullptr, F::Unsigned, &s.editFrameGripPixelSize},
        {V, L"DoRightClickCancel", nullptr, F::Bool, &s.doRightClickCancel},
    };
    fields.insert(fields.end(), display.begin(), display.end());
}

void InstallViewDisplaySettings(const ViewDisplaySettings& s)
{
    LightingSettings& lighting = GetLightingSettings();
    lighting.lightDirection = s.lightDirection;
    lighting.lightingStyle = s.lightingStyle;
    lighting.customKeyLightLevel = s.customKeyLightLevel;
    lighting.customFillLightLevel = s.customFillLightLevel;
    lighting.specularHighlights = s.specularHighlights;
    lighting.specularFocusSize = s.specularFocusSize;
    lighting.specularBrightness = s.specularBrightness;
    lighting.metallicLighting = s.metallicLighting;
    lighting.fixedLightPositions = s.fixedLightPositions;
    SetMeshSettings(s.meshAngle, s.meshAngle, s.meshDetailedInflections);

    FrameSettings& frame = GetFrameSettings();
    frame.surfaceSelectedColor = s.surfaceSelectedColor;
    frame.surfaceSelectedTransitionColor = s.surfaceSelectedTransitionColor;
    frame.surfaceUnselectedTransitionColor = s.surfaceUnselectedTransitionColor;
    frame.lineWidth = s.lineWidth;
    frame.lineUnselectedColor = s.lineUnselectedColor;
    frame.lineSelectedColor = s.lineSelectedColor;
    frame.showHiddenLines = s.showHiddenLines;
    frame.hiddenLinesSelectedOnly = s.hiddenLinesSelectedOnly;
    frame.hiddenLineStyle = s.hiddenLineStyle;
    frame.hiddenLineOpacity = s.hiddenLineOpacity;
    frame.showAxisIcon = s.showAxisIcon;
    frame.showViewTitles = s.showViewTitles;
    frame.backgroundImageDrawOrder = s.backgroundImageDrawOrder;
    frame.showEditFrame = s.showEditFrame;
    frame.editFrameOpacity = s.editFrameOpacity;
    frame.editFrameGripPixelSize = int(s.editFrameGripPixelSize);

    TextSettings& text = GetTextSettings();
    text.textColor = s.textColor;
    text.axisIconXColor = s.axisIconXColor;
    text.axisIconYColor = s.axisIconYColor;
    text.axisIconZColor = s.axisIconZColor;
    text.axisIconPixelSize = int(s.axisIconPixelSize);
    text.useThinAntiAliasing = s.useThinAntiAliasing;

    ViewSettings& view = GetViewSettings();
    view.backgroundColor = s.backgroundColor;
    view.showViewControls = s.showViewControls;
    view.doRightClickCancel = s.doRightClickCancel;

    ObjectColorSettings colors;
    colors.lockedObjectsUseAlternateColor = s.lockedObjectsUseAlternateColor;
    colors.lockedObjectsColor = s.lockedObjectsColor;
    colors.surfaceColorMode = ObjectColorMode_Type(s.surfaceColorMode);
    colors.surfaceFixedColor = s.surfaceFixedColor;
    colors.edgeColorMode = ObjectColorMode_Type(s.edgeColorMode);
    colors.edgeFixedColor = s.edgeFixedColor;
    colors.edgeLightenFactor = s.edgeLightenFactor;
    colors.edgeDarkenFactor = s.edgeDarkenFactor;
    colors.curveColorMode = ObjectColorMode_Type(s.curveColorMode);
    colors.curveFixedColor = s.curveFixedColor;
    colors.annotationColorMode = ObjectColorMode_Type(s.annotationColorMode);
    colors.annotationFixedColor = s.annotationFixedColor;
    SetObjectColorSettings(colors);

    s_HiddenLineWireframe = s.shadeMode != 0;
    SetHiddenLineWireframeQuery(&HiddenLineWireframe);
}
