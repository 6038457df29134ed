// The annotation passes of the hit-test map: each annotation, in the font order of the frame, takes one id
// that its lines, its geometry text and its screen and 3D text all draw with.

#include "render/HitTestMap.h"

#include "database/SelectionFilters.h"
#include "objects/GeomObjectBase.h"
#include "render/AnnotationRendering.h"
#include "render/FrameState.h"
#include "render/HitTestFrame.h"
#include "render/RenderBatchKinds.h"

namespace
{
// The line width the annotations linearise their lines for, in pixels.
constexpr double c_LineWidth = 2.0;

// Calls draw(annotation, its rendering, id) for every annotation the pass draws; every annotation takes its id.
template <typename Draw> void ForEachDrawnAnnotation(uint32_t& counter, bool selectedPass, bool excludeLocked, Draw draw)
{
    const HitTestFrame& frame = GetHitTestFrame();
    // The list is set only while a map is being built; without it the counter stays where it was.
    if (!frame.sortedAnnotations)
        return;
    for (GeomObjectBase* annotation : *frame.sortedAnnotations)
    {
        // The id is taken before any test, so skipped annotations use one up too. With A, B and C
        // in the list and the counter at 100, C gets 102 in every pass, even where A is hidden and
        // B belongs to the other pass. This holds only while all passes walk the same list from
        // the same start.
        const uint32_t id = counter++;
        const bool marked = annotation->HasFlag(ObjectFlags::Selected | ObjectFlags::EdgeHighlight);
        // Since marked must equal selectedPass, an annotation is drawn in either the unselected or
        // the selected run of a pass, never in both.
        if ((frame.filterActive && !PassesSelectionFilter(annotation)) || marked != selectedPass ||
            annotation->HasFlag(ObjectFlags::Hidden | ObjectFlags::NotHitTestable) ||
            (excludeLocked && annotation->IsLocked()))
            continue;
        if (AnnotationRendering* rendering = GetAnnotationRendering(annotation))
            draw(annotation, *rendering, id);
    }
}
} // namespace

// The unselected run of this pass is the first to number the annotations and moves the frame's
// shared counter on; the later runs get a copy of the start value and so arrive at the same ids.
void HitTestMap::DrawAnnotationsLines(uint32_t& counter, bool selectedPass)
{
    HitTestFrame& frame = GetHitTestFrame();
    AliasedLineRenderBatch batch;
    ForEachDrawnAnnotation(counter, selectedPass, frame.excludeLocked,
                           [&](GeomObjectBase* annotation, AnnotationRendering& rendering, uint32_t id)
                           {
                               // Only drawn annotations are entered. The id of a skipped one keeps
                               // its null entry, which the queries pass over.
                               StoreObject(id, annotation);
                               rendering.RenderAliasedLines(frame.polylinePoints, frame.polylineStarts, c_LineWidth, id,
                                                            frame.renderView, frame.renderView.LineData, batch,
                                                            frame.normalizeXFormPointer);
                           });
}

void HitTestMap::DrawAnnotationsDisplayMeshText(uint32_t& counter, bool selectedPass)
{
    HitTestFrame& frame = GetHitTestFrame();
    SolidColorDisplayMeshRenderBatch batch;
    ForEachDrawnAnnotation(counter, selectedPass, frame.excludeLocked,
                           [&](GeomObjectBase* annotation, AnnotationRendering& rendering, uint32_t id)
                           {
                               // This writes the same entry as the lines pass, because both count
                               // alike; repeating it does no harm.
                               StoreObject(id, annotation);
                               rendering.RenderDisplayMeshFills(batch, frame.renderView, id, frame.normalizeXFormPointer);
                           });
}

void HitTestMap::DrawAnnotationsText(uint32_t& counter, bool selectedPass)
{
    DrawAnnotationsGlyphText(counter, selectedPass, false);
}

void HitTestMap::DrawAnnotationsText3D(uint32_t& counter, bool selectedPass)
{
    DrawAnnotationsGlyphText(counter, selectedPass, true);
}

// Screen and 3D text differ only in the member function called. The id is passed with red and blue
// swapped to offset the text's other colour order, so that text and lines of one annotation leave
// the same id in the target.
void HitTestMap::DrawAnnotationsGlyphText(uint32_t& counter, bool selectedPass, bool threeD)
{
    HitTestFrame& frame = GetHitTestFrame();
    TextureVertexRenderBatch batch;
    bgfx::TextureHandle font;
    ForEachDrawnAnnotation(counter, selectedPass, frame.excludeLocked,
                           [&](GeomObjectBase* annotation, AnnotationRendering& rendering, uint32_t id)
                           {
                               StoreObject(id, annotation);
                               // Text takes its colour as 0xAARRGGBB.
                               const auto render = threeD ? &AnnotationRendering::RenderText3D : &AnnotationRendering::RenderText;
                               (rendering.*render)(frame.renderView, SwapRedBlue(id), AnnotationText_Normal, batch, font,
                                                   frame.normalizeXFormPointer);
                           });
}
