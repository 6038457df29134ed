#include "render/ViewportRender.h"

#include "database/DisplayExtras.h"
#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "platform/renderer/Renderer.h"
#include "render/AnnotationRendering.h"
#include "render/FontTexture.h"
#include "render/FrameBuffer.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/FrameViewSetup.h"
#include "render/GeometryPasses.h"
#include "render/RendererSetup.h"
#include "render/StaticBuffers.h"
#include "render/ViewportFrame.h"
#include "runtime/InputState.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include <QElapsedTimer>
#include <QWindow>

namespace
{
void Call(void (*pass)())
{
    if (pass)
        pass();
}

void QueueBackgroundImages(int row)
{
    if (GetFrameSettings().backgroundImageDrawOrder == row)
        Call(GetFramePassLinks().drawBackgroundImages);
}

// 0x00RRGGBB as the renderer's clear colour 0xRRGGBBAA, opaque.
uint32_t ClearColour(uint32_t rgb)
{
    return (rgb & 0xFFFFFF) << 8 | 0xFF;
}
} // namespace

void RenderViewport(Viewport& viewport, FrameBuffer& target)
{
    if (!bgfx::isValid(target.handle))
        return;
    QElapsedTimer timer;
    timer.start();
    const FramePassLinks& links = GetFramePassLinks();
    const FrameSettings& settings = GetFrameSettings();
    const bool ownTarget = &target == GetWindowFrameBuffer(viewport);
    FramePickerState picker;
    const bool hasPicker = links.getActivePicker && links.getActivePicker(picker);
    const GeometryDatabase* database = GetGeometryDatabase();
    const bool anyConstructionLines = database && !database->GetConstructionLines().empty();

    // Object-snap markers need the snap hit-test map, which a drawn hidden-line picture would not show.
    const bool markers = hasPicker && ownTarget && !IsMouseCaptured() && picker.showSnapMarkers &&
                         (!picker.disableObjectSnap || picker.drawingConstructionLine || picker.movingConstructionLine);
    if (markers && (!settings.showHiddenLines || settings.hiddenLinesSelectedOnly) && links.updateSnapHitTestMap)
        links.updateSnapHitTestMap(viewport);
    const bool drawing = hasPicker && picker.drawingConstructionLine;
    const bool repositioning = hasPicker && picker.movingConstructionLine && anyConstructionLines;

    // The frame's text marks the fonts it uses again; the rest go when the frame ends.
    InitFontTexturesInUseFlags();
    FrameState& frame = GetFrameState();
    frame.anySelectedEdges = frame.anySelectedCurves = frame.anySelectedAnnotations = false;
    frame.unselectedTransitionColor = settings.surfaceUnselectedTransitionColor | 0xFF000000;
    frame.selectedTransitionColor = settings.surfaceSelectedTransitionColor | 0xFF000000;
    frame.selectedColor = settings.surfaceSelectedColor | 0xFF000000;

    const ViewRenderSetup2 setup(&viewport);
    const RenderBoundsInfo& bounds = setup.GetRenderInfo();
    frame.sortedAnnotations = &GetVisibleAnnotationsSortedByFont();
    frame.viewId = viewport.GetViewId();
    frame.renderViewport = &viewport;
    frame.renderView = viewport.GetView();
    frame.originalView = setup.GetWorldView();
    frame.didNormalize = bounds.didNormalize;
    frame.normalizeXForm = bounds.normalizeTransform;
    frame.normalizeXFormPointer = bounds.didNormalize ? &frame.normalizeXForm : nullptr;
    frame.staticToRender = bounds.staticToRenderTransform;
    frame.maxEdgeCurveZBias = bounds.maxEdgeCurveZBias;
    frame.devicePixelRatio = viewport.window() ? viewport.window()->devicePixelRatioF() : 1;
    frame.lineCoverageExponent = 1;

    UpdateStaticBuffers(setup.GetStaticInfo());

    const bgfx::ViewId id = frame.viewId;
    bgfx::setViewFrameBuffer(id, target.handle);
    bgfx::setViewClear(id, bgfx::c_ClearColor | bgfx::c_ClearDepth, ClearColour(GetViewSettings().backgroundColor),
                       1.0f, 0);
    frame.targetWidth = uint16_t(target.width);
    frame.targetHeight = uint16_t(target.height);
    bgfx::setViewRect(id, 0, 0, frame.targetWidth, frame.targetHeight);
    bgfx::setViewMode(id, bgfx::ViewMode::Sequential);
    bgfx::setViewTransform(id, frame.renderView.ViewMatrixF, frame.renderView.ProjectionMatrixF);
    bgfx::touch(id);

    const VisibleObjectCache &fixed = GetStaticVisibleCache(), &moving = GetDynamicVisibleCache();
    QueueBackgroundImages(BackgroundImageDrawOrder_Below);
    Call(links.drawGrid);
    DrawSurfaces(frame.staticToRender);
    QueueBackgroundImages(BackgroundImageDrawOrder_With);
    Call(links.drawBackgroundImagesEdges);
    DrawBRepsEdges();
    DrawMeshObjectsEdges();
    DrawAssistanceLines();
    DrawCurves();
    Call(links.drawAnnotations);
    QueueBackgroundImages(BackgroundImageDrawOrder_Above);
    if (fixed.anyWireframe || moving.anyWireframe || (links.areGripsWheelsActive && links.areGripsWheelsActive()))
        DrawWireframe();
    Call(links.drawSelectedCurvesAndEdges);
    const bool anyPointsOn = fixed.anyPointsOn || moving.anyPointsOn;
    if (anyPointsOn || !fixed.pointObjects.empty() || !moving.pointObjects.empty())
    {
        if (anyPointsOn)
            DrawControlPolygonHull();
        if (links.drawPoints)
            links.drawPoints(anyPointsOn);
    }
    Call(links.drawGrips);
    QPoint cursor;
    if (markers && viewport.GetCursorInside(cursor))
        Call(links.drawOsnapMarkers);
    if ((hasPicker && !picker.pickedPointHistoryEmpty) || drawing || repositioning)
        Call(links.drawPickedPoints);
    if (!GetSprites().empty())
        Call(links.drawSprites);
    Call(links.drawLabels);
    if (hasPicker && (picker.hasCurrentPoint || drawing || repositioning) &&
        (!IsMouseCaptured() || !picker.pickedPointHistoryEmpty))
        Call(links.drawActivePoint);
    Call(links.drawMenuLauncherTags);
    if (settings.showAxisIcon)
        Call(links.drawAxisIcon);
    if (settings.showViewTitles)
        Call(links.drawTitleText);
    if (ownTarget)
        Call(links.drawForegroundBorders);
    if (ownTarget && viewport.IsDragRectVisible())
        Call(links.drawDragRect);

    bgfx::frame();
    Call(links.clearUnusedFontTextures);
    viewport.SetLastFrameTime(int32_t(timer.elapsed()));
}
