#include "picking/ObjectEditFrameDrawing.h"

#include "picking/BackgroundImageEditor.h"
#include "picking/GripDrag.h"
#include "picking/GripLayout.h"
#include "picking/ObjectEditFrame.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/ObjectSnapSwitches.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextureInfo.h"
#include "render/TextureRect.h"
#include "render/Textures.h"
#include "views/BackgroundImage.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Red, green and blue written, blended by the sprite's alpha, no depth test or write, multisampled.
constexpr uint64_t c_GripState = bgfx::state::WriteRgb | bgfx::state::BlendAlpha | bgfx::state::Msaa;

// One sprite set: the corners or the rotation grip of every frame, highlighted or not.
void RenderGrips(const View& view, RenderBatch& batch, const TextureInfo& info, const GripData& data,
                 bool highlighted, bool corners, const BaseMatrix<double>* matrix)
{
    GripFrame frames[c_GripCount];
    bool valid[c_GripCount];
    CalculateGripFrames(view, data, frames, valid, matrix);
    const uint8_t alpha =
        highlighted ? 255 : uint8_t(std::clamp(GetFrameSettings().editFrameOpacity, 0, 255));
    for (int g = corners ? 0 : c_RotationGrip; g < (corners ? c_RotationGrip : c_GripCount); ++g)
        if (valid[g] && (data.selected[g] != 0) == highlighted)
            DrawTextureRect(frames[g].plane, frames[g].size, frames[g].size, alpha, info, batch, nullptr);
}

// The point the frame works about: while the wheels show, their centre (outside the 3D viewport on the wheel
// plane's side that faces the view most); during a drag the drag's fixed point; while a grip is highlighted
// the frame's centre, or in from-corner mode the corner opposite the highlighted corner.  False when no
// indicator shows.
bool CentreIndicator(const View& view, bool in3D, const std::vector<GripData>& frames, BaseParamPlane<double>& plane)
{
    GripManager& manager = GetGripManager();
    const GripWheels& wheels = manager.GetWheels();
    if (wheels.active)
    {
        const BaseParamPlane<double>& w = wheels.plane;
        plane = w;
        if (!in3D)
        {
            const double facing[3] = {std::abs(w.zaxis.Dot(view.DirectionAxis)),
                                      std::abs(w.yaxis.Dot(view.DirectionAxis)),
                                      std::abs(w.xaxis.Dot(view.DirectionAxis))};
            const int side = int(std::max_element(std::begin(facing), std::end(facing)) - std::begin(facing));
            if (side == 1)
                plane = {w.origin, w.xaxis, w.zaxis, w.xaxis.Cross(w.zaxis)};
            else if (side == 2)
                plane = {w.origin, w.yaxis, w.zaxis, w.yaxis.Cross(w.zaxis)};
        }
        return true;
    }
    const GripDragRecord& drag = manager.GetDragRecord();
    if (manager.IsKeepingFrame() && drag.grip >= 0)
    {
        plane = drag.frame.frame;
        plane.origin = drag.scaleCenter;
        return true;
    }
    for (const GripData& data : frames)
        for (int g = 0; g < c_GripCount; ++g)
            if (data.selected[g])
            {
                plane = data.frame;
                plane.origin = data.fromCorner && g < c_RotationGrip
                                   ? data.EvaluateCorner(3 - g)
                                   : data.frame.Evaluate(data.width / 2, data.height / 2, 0);
                return true;
            }
    return false;
}

void DrawGripsCallback()
{
    const FrameState& frame = GetFrameState();
    Viewport* viewport = frame.renderViewport;
    if (!viewport)
        return;
    std::vector<GripData> frames;
    if (IsEditFrameEnabled())
    {
        GripManager& manager = GetGripManager();
        manager.Update();
        GripData data;
        if (manager.IsValid() && manager.GetGripData(viewport, data))
            frames.push_back(data);
    }
    // The background images the editor shows grips on, each with its own frame.
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
        if (image->showGrips && !image->hidden && image->width != 0 && image->height != 0)
            frames.push_back(GetBackgroundImageGripData(*image));
    const GripWheels& wheels = GetGripManager().GetWheels();
    if (frames.empty() && !wheels.active)
        return;

    const View& view = frame.renderView;
    const BaseMatrix<double>* normalize = frame.normalizeXFormPointer;
    // While the wheels show, they stand in for the grips.
    if (!wheels.active)
        for (const bool highlighted : {false, true})
            for (const bool corners : {true, false})
            {
                const wchar_t* name =
                    corners ? (highlighted ? L"GripFrameCorner_highlighted.png" : L"GripFrameCorner.png")
                            : (highlighted ? L"GripRotation_highlighted.png" : L"GripRotation.png");
                TextureInfo info;
                if (!BindPicture(name, info, true))
                    continue;
                TextureVertexRenderBatch batch;
                for (const GripData& each : frames)
                    RenderGrips(view, batch, info, each, highlighted, corners, normalize);
            }

    BaseParamPlane<double> centre;
    if (!CentreIndicator(view, viewport->GetType() == Viewport_3D, frames, centre))
        return;
    const bool enlarged = wheels.active && wheels.originHighlighted;
    if (normalize)
        centre.origin = normalize->Transform(centre.origin).Dehomogenize();
    double size = 0;
    TextureInfo info;
    const double pixels = GetFrameSettings().editFrameGripPixelSize * (enlarged ? 1.3 : 1.0);
    if (!CalculateWorldSizeFromPixelSize(view, pixels, centre, size) ||
        !BindPicture(enlarged ? L"FrameOrigin_highlighted.png" : L"FrameOrigin.png", info, true))
        return;
    centre.origin = centre.origin - centre.xaxis * (size / 2) - centre.yaxis * (size / 2);
    TextureVertexRenderBatch batch;
    DrawTextureRect(centre, size, size, 255, info, batch, nullptr);
}
} // namespace

void DrawGrips()
{
    TextureVertexRenderBatch::SetRenderState(c_GripState);
    bgfx::submitDrawCallback(GetFrameState().viewId, GetTextureMapProgram(), &DrawGripsCallback, false);

    // The snap markers drawn later in this frame show where a corner drag snaps, in the viewport under the
    // mouse only.
    GripManager& manager = GetGripManager();
    std::vector<BasePoint3D<double>>& points = manager.GetSnapPoints();
    points.clear();
    const GripDragRecord& drag = manager.GetDragRecord();
    const Viewport* viewport = GetFrameState().renderViewport;
    QPoint cursor;
    if (!manager.IsKeepingFrame() || drag.grip < 0 || drag.grip >= c_RotationGrip || !viewport ||
        !GetObjectSnapSwitches().showMarkers || !viewport->GetCursorInside(cursor))
        return;
    for (const GripSnapPoint& snap : CornerDragSnapPoints(drag))
        points.push_back(snap.point);
}
