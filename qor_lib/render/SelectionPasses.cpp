/*
 * Draws the annotations of a frame, then the selected curves, edges and annotations with the halos
 * of objects whose selection is changing. The two public functions set render states and submit
 * callbacks; the callbacks walk the visible-object caches, filter by object flags, and queue lines
 * or fill batches. They share the frame state: the annotation line callback raises the flag that
 * the later annotation callbacks test, and DrawAnnotations leaves behind the line exponent that
 * the selection pass reads. The annotations therefore have to come first.
 */
#include "render/SelectionPasses.h"

#include "database/TransformProxies.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "platform/renderer/Renderer.h"
#include "render/AnnotationRendering.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/GeometryPasses.h"
#include "render/LineStyles.h"
#include "render/QueuedDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextGeometry.h"
#include "render/TextSettings.h"

#include <vector>

namespace
{
using Annotations = std::vector<GeomObjectBase*>;

constexpr uint64_t c_LinesDepthTested = 0;
// The overlay states hold no depth-test bit, so selected items and halos show through whatever
// lies in front of them.
constexpr uint64_t c_LinesOverlay = bgfx::state::WriteRgb | bgfx::state::BlendAlpha | bgfx::state::Msaa;
// Tests depth but has no depth-write bit: text is hidden by nearer surfaces and hides nothing
// drawn after it.
constexpr uint64_t c_TexturedDepthTested =
    bgfx::state::WriteRgb | bgfx::state::DepthTestLequal | bgfx::state::BlendAlpha;
constexpr uint64_t c_TexturedOverlay = bgfx::state::WriteRgb | bgfx::state::BlendAlpha;
// The transition bit is kept apart because an object can be in transition with or without being
// marked; the halo colour depends on which.
constexpr uint16_t c_MarkedBits = ObjectFlags::Selected | ObjectFlags::EdgeHighlight;
constexpr uint16_t c_AnyBits = c_MarkedBits | ObjectFlags::SelectionTransition;
// The halo of a selected object under the cursor: black, alpha 80.
constexpr uint32_t c_DarkHalo = 0x50000000;
// The annotation lines' sharper coverage, and what every later line pass of the frame keeps.
constexpr float c_AnnotationLineExponent = 2.0f, c_LaterLineExponent = 1.2f;
constexpr double c_CurveTolerance = 0.5;

FrameState& Frame()
{
    return GetFrameState();
}

const Annotations& StaticAnnotations()
{
    return GetStaticVisibleCache().annotations;
}

const Annotations& DynamicAnnotations()
{
    return GetDynamicVisibleCache().annotations;
}

// Used by the text passes alone; lines and fills walk the static and dynamic lists instead.
// Without a sorted list in the frame the static annotations stand in.
const Annotations& SortedAnnotations()
{
    return Frame().sortedAnnotations ? *Frame().sortedAnnotations : StaticAnnotations();
}

// The selected colour, 0xAARRGGBB.
uint32_t SelectedColour()
{
    // Alpha is forced to opaque whatever the setting holds: 0x0000FF80 becomes 0xFF00FF80.
    return GetFrameSettings().lineSelectedColor | 0xFF000000;
}

bool IsMarked(const GeomObjectBase& object)
{
    return object.HasFlag(c_MarkedBits);
}

bool InTransition(const GeomObjectBase& object)
{
    return object.HasFlag(ObjectFlags::SelectionTransition);
}

// This and the functions down to HaloColour share two signatures, a test and a colour, so that
// their addresses can be passed to DrawText, ForEachAnnotation and DrawAnnotationLines.
bool Marked(const GeomObjectBase& o)
{
    return IsMarked(o);
}
bool Transition(const GeomObjectBase& o)
{
    return InTransition(o);
}
bool Unmarked(const GeomObjectBase& o)
{
    return !IsMarked(o);
}
uint32_t WireColour(const GeomObjectBase& o)
{
    return o.GetWireColor();
}
uint32_t Selected(const GeomObjectBase&)
{
    return SelectedColour();
}
// Dark under a selected annotation, bright under an unselected one.
uint32_t HaloColour(const GeomObjectBase& o)
{
    return IsMarked(o) ? c_DarkHalo : SelectedColour();
}

void SubmitLines(bgfx::DrawCallback callback, uint64_t state, bgfx::ProgramHandle program, float exponent)
{
    LineRenderBatch::SetRenderState(state);
    // The uniform is a vector of four floats; the exponent travels in the first and the rest are
    // zero.
    const float params[4] = {exponent, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), params);
    bgfx::submitDrawCallback(Frame().viewId, program, callback, false);
}

void SubmitTextured(bgfx::DrawCallback callback, uint64_t state, bgfx::ProgramHandle program)
{
    // The state is set through the batch class, not through a batch object, so it has to be set
    // before each submit that needs it.
    TextureVertexRenderBatch::SetRenderState(state);
    bgfx::submitDrawCallback(Frame().viewId, program, callback, false);
}

void InitLines(float width, bool halo)
{
    // Halo and plain lines differ only in the texture coordinates chosen for the width. Each line
    // callback calls this before it queues anything.
    LineTextureCoordinates coordinates;
    if (halo)
        GetHaloLineTextureCoordinates(width, coordinates);
    else
        GetLineTextureCoordinates(width, LineStyle_Solid, coordinates);
    InitCurveRender(&Frame().renderView, c_CurveTolerance, width, coordinates);
}

// Calls draw(rendering, object) for each annotation of the lists that draws and passes the test.
template <typename Test, typename Draw>
void ForEachAnnotation(std::initializer_list<const Annotations*> lists, Test test, Draw draw)
{
    // Lists are walked in the order given, and objects without an annotation rendering are passed
    // over before the test is called.
    for (const Annotations* list : lists)
        for (GeomObjectBase* object : *list)
            if (AnnotationRendering* rendering = GetAnnotationRendering(object); rendering && test(*object))
                draw(*rendering, *object);
}

// --- Row 10: annotations -------------------------------------------------------------------------------

void DrawAnnotationsLinesCallback()
{
    InitLines(GetFrameSettings().lineWidth, false);
    SetCurveRenderZBias(Frame().maxEdgeCurveZBias);
    // Written out instead of using ForEachAnnotation because every object's flags must be looked
    // at, also those of objects that have no rendering or are left to the selection pass.
    for (const Annotations* list : {&StaticAnnotations(), &DynamicAnnotations()})
        for (GeomObjectBase* object : *list)
        {
            // The bits include the transition bit, since the halo callbacks rely on the same flag.
            // This code only ever raises it.
            if (object->HasFlag(c_AnyBits))
                Frame().anySelectedAnnotations = true;
            AnnotationRendering* rendering = GetAnnotationRendering(object);
            // Marked annotations are left out here and drawn by the selection pass in the selected
            // colour.
            if (rendering && !IsMarked(*object))
                rendering->RenderLines(Frame().renderView, SwapRedBlue(object->GetWireColor()), true,
                                       Frame().normalizeXFormPointer);
        }
    // The queued lines have to be flushed before the curve data is reset; the other line callbacks
    // end in the same order.
    FlushCurveData();
    ResetCurveData();
    // The next pass that queues geometry-text outlines reuses the frame's transform slots.
    ResetGeometryGlyphXForm();
}

void DrawAnnotationsFillsCallback()
{
    // One batch gathers the fills of both lists and lasts as long as the callback.
    SolidColorMeshRenderBatch batch;
    ForEachAnnotation({&StaticAnnotations(), &DynamicAnnotations()}, &Unmarked,
                      [&](AnnotationRendering& a, const GeomObjectBase& o)
                      { a.RenderFills(batch, Frame().renderView, SwapRedBlue(o.GetWireColor()), Frame().normalizeXFormPointer); });
}

void DrawAnnotationsDisplayMeshFillsCallback()
{
    SolidColorDisplayMeshRenderBatch batch;
    ForEachAnnotation({&StaticAnnotations(), &DynamicAnnotations()}, &Unmarked,
                      [&](AnnotationRendering& a, const GeomObjectBase& o) {
                          a.RenderDisplayMeshFills(batch, Frame().renderView, SwapRedBlue(o.GetWireColor()),
                                                   Frame().normalizeXFormPointer);
                      });
}

// The colour function's result goes to the text calls as it is, whereas lines and fills get theirs
// through SwapRedBlue. A new colour function must therefore return the unswapped colour.
template <bool ThreeD> void DrawText(bool (*test)(const GeomObjectBase&), uint32_t (*colour)(const GeomObjectBase&), int mode)
{
    TextureVertexRenderBatch batch;
    // Declared outside the loop, so the same batch and font handle are handed to every annotation
    // in turn.
    bgfx::TextureHandle font;
    ForEachAnnotation({&SortedAnnotations()}, test,
                      [&](AnnotationRendering& a, const GeomObjectBase& o)
                      {
                          // Flat and 3D text go through separate passes because each has its own
                          // shader program; the template keeps the choice out of the loop.
                          if constexpr (ThreeD)
                              a.RenderText3D(Frame().renderView, colour(o), mode, batch, font, Frame().normalizeXFormPointer);
                          else
                              a.RenderText(Frame().renderView, colour(o), mode, batch, font, Frame().normalizeXFormPointer);
                      });
}


void DrawAnnotationsTextCallback()
{
    DrawText<false>(&Unmarked, &WireColour, AnnotationText_Normal);
}

void DrawAnnotationsText3DCallback()
{
    DrawText<true>(&Unmarked, &WireColour, AnnotationText_Normal);
}

// --- Row 13: selected items and selection transitions ---------------------------------------------------

bool AnySelected()
{
    // Any one kind is enough to start a line callback, which then tests each flag again before
    // walking that kind's lists.
    const FrameState& frame = Frame();
    return frame.anySelectedCurves || frame.anySelectedEdges || frame.anySelectedAnnotations;
}

void DrawSelectedCurves(const std::vector<Curve*>& curves, uint32_t colour)
{
    for (const Curve* curve : curves)
        if (IsMarked(*curve))
            QueueCurve(curve, colour, Frame().normalizeXFormPointer);
}

// Marks sit on the single edge curves, so each solid's edges are searched. A culled solid is
// skipped whole, and a hidden edge is not drawn even when marked.
void DrawSelectedEdges(const std::vector<BRep*>& breps, uint32_t colour)
{
    for (const BRep* brep : breps)
    {
        if (IsCulledInFrame(*brep))
            continue;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            if (IsMarked(*edge) && !edge->IsHidden())
                QueueCurve(edge.Get(), colour, Frame().normalizeXFormPointer);
    }
}

// Picks by transition, not by mark; the mark only decides between the two colours. Callers pass
// the dark halo for marked curves and the bright one for the others.
void DrawSelectionTransitionCurves(const std::vector<Curve*>& curves, uint32_t selectedColour, uint32_t colour)
{
    for (const Curve* curve : curves)
        if (InTransition(*curve))
            QueueCurve(curve, IsMarked(*curve) ? selectedColour : colour, Frame().normalizeXFormPointer);
}

void DrawSelectionTransitionEdges(const std::vector<BRep*>& breps, uint32_t selectedColour, uint32_t colour)
{
    for (const BRep* brep : breps)
    {
        if (IsCulledInFrame(*brep))
            continue;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            if (InTransition(*edge) && !edge->IsHidden())
                QueueCurve(edge.Get(), IsMarked(*edge) ? selectedColour : colour, Frame().normalizeXFormPointer);
    }
}

// Only queues: the caller sets up the lines before and flushes them after. The flag goes straight
// to RenderLines, true for the selected lines and false for the halos.
void DrawAnnotationLines(bool (*test)(const GeomObjectBase&), uint32_t selectedColour, uint32_t colour, bool flag)
{
    ForEachAnnotation({&StaticAnnotations(), &DynamicAnnotations()}, test,
                      [&](AnnotationRendering& a, const GeomObjectBase& o) {
                          a.RenderLines(Frame().renderView, IsMarked(o) ? selectedColour : colour, flag,
                                        Frame().normalizeXFormPointer);
                      });
}


void DrawSelectedCurvesAndEdgesCallback()
{
    // Tested inside the callback rather than at submission, so that it sees what the annotation
    // line callback has recorded by then.
    if (!AnySelected())
        return;
    const FrameState& frame = Frame();
    // Two wider than normal, so the selected line covers the plain one beneath: a width of 1
    // becomes 3.
    InitLines(GetFrameSettings().lineWidth + 2, false);
    // No bias is needed, as the overlay state does not test depth.
    SetCurveRenderZBias(0);
    const uint32_t colour = SwapRedBlue(SelectedColour());
    const VisibleObjectCache &fixed = GetStaticVisibleCache(), &moving = GetDynamicVisibleCache();
    if (frame.anySelectedCurves)
    {
        DrawSelectedCurves(fixed.curves, colour);
        DrawSelectedCurves(moving.curves, colour);
        // For a proxy the selection is read from the proxy and not from the curve's flags, and the
        // curve is drawn with the proxy's transforms instead of the frame's. Proxies of other
        // object types fail the cast and are skipped.
        for (const TransformProxyObject& proxy : GetCurveTransformProxies())
            if (const Curve* curve = dynamic_cast<const Curve*>(proxy.object.Get()); curve && proxy.selected)
                QueueCurve(curve, colour, ProxyTransforms(proxy));
        QueueScreenScaledLines(colour, 1);
    }
    if (frame.anySelectedEdges)
    {
        DrawSelectedEdges(fixed.breps, colour);
        DrawSelectedEdges(moving.breps, colour);
    }
    // The test lets only marked annotations through, so both colours are the same.
    if (frame.anySelectedAnnotations)
        DrawAnnotationLines(&Marked, colour, colour, true);
    FlushCurveData();
    ResetCurveData();
    // Of the things queued here only annotations can bring geometry-text outlines, so without them
    // there are no transform slots to give back.
    if (frame.anySelectedAnnotations)
        ResetGeometryGlyphXForm();
}

void DrawSelectedAnnotationsFillsCallback()
{
    // Returns before a batch is made, so a frame with nothing selected costs only the test.
    if (!Frame().anySelectedAnnotations)
        return;
    SolidColorMeshRenderBatch batch;
    const uint32_t colour = SwapRedBlue(SelectedColour());
    ForEachAnnotation({&StaticAnnotations(), &DynamicAnnotations()}, &Marked,
                      [&](AnnotationRendering& a, const GeomObjectBase&)
                      { a.RenderFills(batch, Frame().renderView, colour, Frame().normalizeXFormPointer); });
}

void DrawSelectedAnnotationsDisplayMeshFillsCallback()
{
    if (!Frame().anySelectedAnnotations)
        return;
    SolidColorDisplayMeshRenderBatch batch;
    const uint32_t colour = SwapRedBlue(SelectedColour());
    ForEachAnnotation({&StaticAnnotations(), &DynamicAnnotations()}, &Marked,
                      [&](AnnotationRendering& a, const GeomObjectBase&)
                      { a.RenderDisplayMeshFills(batch, Frame().renderView, colour, Frame().normalizeXFormPointer); });
}

void DrawSelectedAnnotationsTextCallback()
{
    // Covers every marked annotation, in transition or not; one in transition also gets its halo
    // from the callbacks below.
    if (Frame().anySelectedAnnotations)
        DrawText<false>(&Marked, &Selected, AnnotationText_Normal);
}

void DrawSelectedAnnotationsText3DCallback()
{
    if (Frame().anySelectedAnnotations)
        DrawText<true>(&Marked, &Selected, AnnotationText_Normal);
}

void DrawSelectionTransitionTextCallback()
{
    // The flag is also raised by annotations that are merely in transition, so an unselected one
    // still gets its halo.
    if (Frame().anySelectedAnnotations)
        DrawText<false>(&Transition, &HaloColour, AnnotationText_Halo);
}

void DrawSelectionTransitionText3DCallback()
{
    if (Frame().anySelectedAnnotations)
        DrawText<true>(&Transition, &HaloColour, AnnotationText_Halo);
}

void DrawSelectionTransitionCurvesAndEdgesCallback()
{
    if (!AnySelected())
        return;
    const FrameState& frame = Frame();
    // Wider than the selected line so that the halo stands out on both sides: for a line width of
    // 1 it is 4.5 against 3, which leaves 0.75 a side.
    InitLines(GetFrameSettings().lineWidth + 3.5f, true);
    SetCurveRenderZBias(0);
    // The dark halo has equal red and blue, both zero, so the swap leaves 0x50000000 as it is.
    const uint32_t colour = SwapRedBlue(SelectedColour()), dark = SwapRedBlue(c_DarkHalo);
    const VisibleObjectCache &fixed = GetStaticVisibleCache(), &moving = GetDynamicVisibleCache();
    if (frame.anySelectedCurves)
    {
        DrawSelectionTransitionCurves(fixed.curves, dark, colour);
        DrawSelectionTransitionCurves(moving.curves, dark, colour);
        QueueScreenScaledLines(colour, 2);
        const FramePassLinks& links = GetFramePassLinks();
        // The links are optional function pointers and the frame may have no viewport, so each is
        // checked before use.
        if (links.areGripsWheelsActive && links.areGripsWheelsActive() && links.getGripsWheels && frame.renderViewport)
        {
            std::vector<Curve*> wheels;
            links.getGripsWheels(*frame.renderViewport, wheels);
            // At most one wheel gets a halo: the first in transition ends the search. It goes
            // through the list function as a list of one, which picks the colour by its mark.
            for (Curve* wheel : wheels)
                if (InTransition(*wheel))
                {
                    DrawSelectionTransitionCurves({wheel}, dark, colour);
                    break;
                }
        }
    }
    if (frame.anySelectedEdges)
    {
        DrawSelectionTransitionEdges(fixed.breps, dark, colour);
        DrawSelectionTransitionEdges(moving.breps, dark, colour);
    }
    if (frame.anySelectedAnnotations)
        DrawAnnotationLines(&Transition, dark, colour, false);
    FlushCurveData();
    ResetCurveData();
    if (frame.anySelectedAnnotations)
        ResetGeometryGlyphXForm();
}
} // namespace

void DrawAnnotations()
{
    const bool thin = GetTextSettings().useThinAntiAliasing;
    // Read before the frame's exponent changes below. With thin anti-aliasing the frame's own
    // value serves here and stays; otherwise annotations use 2.0 and the frame is left with 1.2
    // for later line passes.
    const float exponent = thin ? Frame().lineCoverageExponent : c_AnnotationLineExponent;
    // Submitted first of the annotation passes; its callback also records whether the selection
    // callbacks have any annotations to draw.
    SubmitLines(&DrawAnnotationsLinesCallback, c_LinesDepthTested, GetLineProgram(), exponent);
    if (!thin)
        Frame().lineCoverageExponent = c_LaterLineExponent;
    SolidColorMeshRenderBatch::SetRenderState(false);
    bgfx::submitDrawCallback(Frame().viewId, GetSolidColorMeshProgram(), &DrawAnnotationsFillsCallback, false);
    SolidColorDisplayMeshRenderBatch::SetRenderState(false, false, false);
    bgfx::submitDrawCallback(Frame().viewId, GetDisplayMeshSolidColorProgram(), &DrawAnnotationsDisplayMeshFillsCallback,
                             false);
    SubmitTextured(&DrawAnnotationsTextCallback, c_TexturedDepthTested, GetTextProgram());
    SubmitTextured(&DrawAnnotationsText3DCallback, c_TexturedDepthTested, GetText3DProgram());
}

void DrawSelectedCurvesAndEdges()
{
    // Shared by the selected lines and their halos: 1.2 after DrawAnnotations has run without thin
    // anti-aliasing.
    const float exponent = Frame().lineCoverageExponent;
    SubmitLines(&DrawSelectedCurvesAndEdgesCallback, c_LinesOverlay, GetLineProgram(), exponent);
    SolidColorMeshRenderBatch::SetRenderState(true);
    bgfx::submitDrawCallback(Frame().viewId, GetSolidColorMeshProgram(), &DrawSelectedAnnotationsFillsCallback, false);
    SolidColorDisplayMeshRenderBatch::SetRenderState(false, false, true);
    bgfx::submitDrawCallback(Frame().viewId, GetDisplayMeshSolidColorProgram(),
                             &DrawSelectedAnnotationsDisplayMeshFillsCallback, false);
    SubmitTextured(&DrawSelectedAnnotationsTextCallback, c_TexturedOverlay, GetTextProgram());
    SubmitTextured(&DrawSelectedAnnotationsText3DCallback, c_TexturedOverlay, GetText3DProgram());
    // Halos are submitted after the selected items, and with no depth test to sort them this order
    // matters for how they blend.
    SubmitTextured(&DrawSelectionTransitionTextCallback, c_TexturedOverlay, GetTextHaloProgram());
    SubmitTextured(&DrawSelectionTransitionText3DCallback, c_TexturedOverlay, GetText3DHaloProgram());
    SubmitLines(&DrawSelectionTransitionCurvesAndEdgesCallback, c_LinesOverlay, GetLineHaloProgram(), exponent);
}

namespace
{
// The frame code calls both passes through these links, which are filled during static
// initialisation, before any frame is drawn.
const bool s_Installed = []
{
    GetFramePassLinks().drawAnnotations = &DrawAnnotations;
    GetFramePassLinks().drawSelectedCurvesAndEdges = &DrawSelectedCurvesAndEdges;
    return true;
}();
} // namespace
