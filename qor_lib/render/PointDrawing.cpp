#include "render/PointDrawing.h"

#include "objects/ObjectTypes.h"
#include "render/FrameState.h"
#include "render/TextureInfo.h"
#include "render/TextureRect.h"
#include "views/View.h"

void RenderPoint(const BasePoint2D<double>& screen, uint32_t colour, const TextureInfo& info, RenderBatch& batch,
                 float depth)
{
    const FrameState& frame = GetFrameState();
    const double ratio = frame.devicePixelRatio;
    const double w = info.width, h = info.height;
    int x = 0, y = 0;
    View::RoundProjectedPoint({(screen.x - w / 2) * ratio, (screen.y - h / 2) * ratio}, x, y);
    const float left = float(x / ratio), top = float(y / ratio);
    TextureBitBlt(QorRect(0, 0, int32_t(w), int32_t(h)), left, top, left + float(w), top + float(h), depth, info,
                  frame.renderView, colour, batch);
}

namespace
{
BasePoint3D<double> Normalized(const BasePoint3D<double>& point)
{
    const FrameState& frame = GetFrameState();
    return frame.normalizeXFormPointer ? frame.normalizeXFormPointer->Transform(point).Dehomogenize() : point;
}
} // namespace

bool ProjectFramePoint(const BasePoint3D<double>& point, BasePoint2D<double>& screen)
{
    const View& view = GetFrameState().renderView;
    const BasePoint3D<double> p = Normalized(point);
    if (view.Perspective && !(view.EyePlanes[0].Value(p) > 0))
        return false;
    view.ProjectPointToScreen(p, screen);
    return true;
}

void RenderPoint(const BasePoint3D<double>& point, uint32_t colour, const TextureInfo& info, RenderBatch& batch)
{
    BasePoint2D<double> screen;
    if (ProjectFramePoint(point, screen))
        RenderPoint(screen, colour, info, batch, g_ZBufferFront);
}

void RenderZBufferedPoint(const BasePoint3D<double>& point, uint32_t colour, const TextureInfo& info,
                          RenderBatch& batch)
{
    BasePoint2D<double> screen;
    if (!ProjectFramePoint(point, screen))
        return;
    const BasePoint4D<double> clip = GetFrameState().renderView.ClipMatrix.Transform(Normalized(point));
    const double depth = clip.w != 0 ? clip.z / clip.w : clip.z;
    RenderPoint(screen, colour, info, batch, float(depth));
}

void RenderPointsWithinScreenRadius(const BasePoint2D<double>& cursor, double radius, const BasePoint3D<double>* points,
                                    size_t count, uint32_t alpha, const TextureInfo& info, RenderBatch& batch,
                                    const uint8_t* mask)
{
    const uint32_t colour = alpha << 24;
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint2D<double> screen;
        if ((mask && !mask[i]) || !ProjectFramePoint(points[i], screen))
            continue;
        if ((screen - cursor).LengthSq() < radius * radius)
            RenderPoint(screen, colour, info, batch, g_ZBufferFront);
    }
}

void FindCoincidentEditPoints(const std::vector<EditPoint>& points, bool closed,
                              std::vector<BasePoint3D<double>>& warnings)
{
    const size_t n = points.size();
    if (n < 2)
        return;
    const auto same = [&](size_t a, size_t b) { return (points[a].point - points[b].point).LengthSq() < 1e-24; };
    for (size_t i = 0; i < n; ++i)
    {
        bool coincident = (i > 0 && same(i, i - 1)) || (i + 1 < n && same(i, i + 1));
        if (closed && (i == 0 || i == n - 1))
            coincident = coincident || same(0, n - 1);
        if (coincident)
            warnings.push_back(points[i].point);
    }
}
