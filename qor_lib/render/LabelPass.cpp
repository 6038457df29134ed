#include "render/LabelPass.h"

#include "platform/renderer/RenderState.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameState.h"
#include "render/LabelLayer.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"

#include <map>
#include <memory>

namespace
{
constexpr uint64_t c_Overlay = bgfx::state::WriteRgb | bgfx::state::BlendAlpha;

struct ViewLabels
{
    KeptLabels kept;
    LabelLayer layer;
    // The clip-space box of the kept quads, the part of the layer laid over the frame.
    float box[4] = {};
};

// By renderer view.  Never destroyed: the toolkit's layouts they hold must not go after the toolkit at exit.
std::map<uint8_t, std::unique_ptr<ViewLabels>>& ViewLabelsByView()
{
    static auto* all = new std::map<uint8_t, std::unique_ptr<ViewLabels>>;
    return *all;
}

// The labels of the frame whose callbacks run.
ViewLabels& FrameViewLabels()
{
    std::unique_ptr<ViewLabels>& labels = ViewLabelsByView()[GetFrameState().viewId];
    if (!labels)
        labels = std::make_unique<ViewLabels>();
    return *labels;
}

void DrawTagsCallback()
{
    FrameViewLabels().kept.DrawTags(GetTextureBitBltProgram());
}

void DrawTextsCallback()
{
    FrameViewLabels().kept.DrawTexts(GetTextProgram());
}

void DrawLayerCallback()
{
    const ViewLabels& labels = FrameViewLabels();
    labels.layer.DrawOver(labels.box);
}

void Submit(bgfx::ViewId view, uint64_t state, bgfx::ProgramHandle program, bgfx::DrawCallback callback)
{
    TextureVertexRenderBatch::SetRenderState(state);
    bgfx::submitDrawCallback(view, program, callback, false);
}

void SubmitTagsAndTexts(bgfx::ViewId view, uint64_t state)
{
    Submit(view, state, GetTextureBitBltProgram(), &DrawTagsCallback);
    Submit(view, state, GetTextProgram(), &DrawTextsCallback);
}
} // namespace

void QueueLabels(std::vector<LabelInfo>& labels, const std::wstring& picture, bool toLeft, uint32_t textColor)
{
    const FrameState& frame = GetFrameState();
    if (labels.empty())
    {
        // A viewport without labels keeps nothing for them.
        ViewLabelsByView().erase(frame.viewId);
        return;
    }
    ViewLabels& mine = FrameViewLabels();
    mine.kept.LayOut(labels);
    bool changed = mine.kept.PlaceTags(labels, picture, frame.originalView, frame.renderView, toLeft);
    changed = mine.kept.PrepareTexts(labels, frame.renderView, textColor) || changed;
    if (!mine.kept.ClipBounds(mine.box))
        return;
    // Labels that change frame after frame (moving with the cursor) are drawn straight: the layer would be
    // drawn anew each frame, and the frame would wait for it before laying it over.  Once they rest, the
    // layer is drawn once and laid over from then on.
    if (changed)
        mine.layer.Forget();
    if (changed || frame.viewId == GetLayerViewId() || !mine.layer.Prepare(frame.targetWidth, frame.targetHeight))
    {
        SubmitTagsAndTexts(frame.viewId, c_Overlay);
        return;
    }
    if (mine.layer.Stale())
    {
        mine.layer.BeginDrawing();
        SubmitTagsAndTexts(GetLayerViewId(), LabelLayer::DrawingState());
    }
    // A pixel more on every side, for what lies on the box's edges.
    const float dx = 2.0f / frame.targetWidth, dy = 2.0f / frame.targetHeight;
    mine.box[0] -= dx;
    mine.box[1] -= dy;
    mine.box[2] += dx;
    mine.box[3] += dy;
    Submit(frame.viewId, LabelLayer::OverState(), GetTextureBitBltProgram(), &DrawLayerCallback);
}
