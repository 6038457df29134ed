#include "render/OverlayPasses.h"

#include "database/GeometryDatabase.h"
#include "objects/PointObject.h"
#include "platform/renderer/Renderer.h"
#include "render/FontTexture.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/LabelPass.h"
#include "render/LineDrawing.h"
#include "render/LineStyles.h"
#include "render/PointDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextDrawing.h"
#include "render/TextLayout.h"
#include "render/TextSettings.h"
#include "render/TextureRect.h"
#include "render/Textures.h"
#include "runtime/InputState.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace
{
using P2 = BasePoint2D<double>;
using P3 = BasePoint3D<double>;

constexpr uint64_t c_Overlay = bgfx::state::WriteRgb | bgfx::state::BlendAlpha;
constexpr uint64_t c_OverlayLines = c_Overlay | bgfx::state::Msaa;
constexpr const wchar_t* c_LabelPicture = L"PointLabel.png";
constexpr const wchar_t* c_TagPicture = L"MenuLauncherTag.png";
constexpr const wchar_t* c_BorderPicture = L"ViewportForeground.png";
constexpr int c_BorderPictureSize = 33;
constexpr int c_BorderThickness = 7;
// Object-snap kinds whose labels need care (as the object snaps number them).
constexpr int c_SnapOnCurve = 2, c_SnapOnFace = 13, c_SnapOnAnnotation = 14, c_SnapPerpPerp = 17, c_SnapTanTan = 18;

std::vector<LabelInfo> s_Labels;
P2 s_AxisIconScreenPts[4];
P2 s_AxisIconScreenV[3];

FrameState& Frame()
{
    return GetFrameState();
}

int Nearest(double value)
{
    return int(std::nearbyint(value));
}

// A settings colour 0x00RRGGBB as 0xAARRGGBB.
uint32_t WithAlpha(uint32_t rgb, uint32_t alpha)
{
    return (rgb & 0xFFFFFF) | alpha << 24;
}

void QueueTextured(bgfx::DrawCallback callback, bgfx::ProgramHandle program)
{
    TextureVertexRenderBatch::SetRenderState(c_Overlay);
    bgfx::submitDrawCallback(Frame().viewId, program, callback, false);
}

void QueueLines(bgfx::DrawCallback callback)
{
    LineRenderBatch::SetRenderState(c_OverlayLines);
    const float params[4] = {1, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), params);
    bgfx::submitDrawCallback(Frame().viewId, GetLineProgram(), callback, false);
}

LineTextureCoordinates LineStyle(float width, int style)
{
    LineTextureCoordinates coordinates;
    GetLineTextureCoordinates(width, style, coordinates);
    return coordinates;
}

double FontSizePixels()
{
    const TextSettings& settings = GetTextSettings();
    return settings.dpi * settings.uiFontSize / 72;
}

// --- Labels --------------------------------------------------------------------------------------------

void AddLabel(const std::wstring& text, const P3& point, uint16_t opacities)
{
    if (!text.empty())
        s_Labels.push_back({text, point, opacities, nullptr, false, {}});
}

void GatherPickerLabels(const FramePickerState& picker)
{
    bool straightLabel = false;
    if (picker.hasBasePoint && picker.straightSnapLineCount > 0 && !picker.straightSnapText.empty())
    {
        AddLabel(picker.straightSnapText, picker.basePoint, c_LabelOpacities);
        straightLabel = true;
    }
    std::wstring text;
    P3 point;
    if (picker.hasCustomSnap)
    {
        text = picker.customSnapText;
        point = picker.customSnapPoint;
    }
    else if (picker.hasSnapFunctionPoint)
    {
        text = picker.snapFunctionText;
        point = picker.snapFunctionPoint;
    }
    else if (!picker.objectSnaps.empty())
    {
        const int kind = picker.objectSnaps.front().kind;
        const bool onType = kind == c_SnapOnCurve || kind == c_SnapOnFace || kind == c_SnapOnAnnotation;
        const bool straightOnType = picker.straightSnapWithObjectSnap && picker.objectSnaps.size() == 1 && onType;
        if (!picker.straightSnapThroughOffLineSnap && !straightOnType)
        {
            text = picker.objectSnapText;
            point = picker.objectSnaps.front().point;
        }
    }
    AddLabel(text, point, c_LabelOpacities);
    if (!straightLabel && !text.empty() && picker.objectSnaps.size() == 1 &&
        (picker.objectSnaps.front().kind == c_SnapPerpPerp || picker.objectSnaps.front().kind == c_SnapTanTan))
        AddLabel(text, picker.objectSnaps.front().companion, c_LabelOpacities);
}

// --- Menu-launcher tags --------------------------------------------------------------------------------

void DrawMenuLauncherTagsCallback()
{
    Viewport* viewport = Frame().renderViewport;
    TextureInfo info;
    if (!viewport || viewport->GetTags().empty() || !BindPicture(c_TagPicture, info))
        return;
    TextureVertexRenderBatch batch;
    for (const MenuLauncherTag& tag : viewport->GetTags())
    {
        const uint32_t alpha = tag.State != MenuLauncherTag_Normal ? 255 : 128;
        RenderPoint(P2{double(tag.Centre.x()), double(tag.Centre.y())}, alpha << 24, info, batch, g_ZBufferFront);
    }
}

QSize MenuLauncherTagImageSize()
{
    const QImage* image = GetCachedImage(c_TagPicture);
    return image && !image->isNull() ? image->size() : QSize();
}

// --- Axis icon -----------------------------------------------------------------------------------------

void DrawAxisIconCallback()
{
    const FrameState& frame = Frame();
    const View& world = frame.originalView;
    const TextSettings& settings = GetTextSettings();
    const P3 pivot = frame.renderViewport ? frame.renderViewport->GetRotationPivot() : P3{0, 0, 0};
    const double s = world.Perspective ? (pivot - world.Camera).Length() / 5 : 1;
    const P3 points[4] = {pivot, pivot + settings.axisLabelDirs[0] * s, pivot + settings.axisLabelDirs[1] * s,
                          pivot + settings.axisLabelDirs[2] * s};
    P2 screen[4];
    world.ProjectPointsToScreen(4, points, screen);
    double longest = 0;
    for (int i = 0; i < 3; ++i)
    {
        s_AxisIconScreenV[i] = screen[i + 1] - screen[0];
        longest = std::max(longest, s_AxisIconScreenV[i].Length());
    }
    const int size = settings.axisIconPixelSize;
    if (longest > 0)
        for (P2& v : s_AxisIconScreenV)
            v = v * (size / longest);
    const P2 origin = AxisIconOrigin(s_AxisIconScreenV, world.ScreenHeight, size, world.IsOrthoWorldView(nullptr));
    s_AxisIconScreenPts[0] = origin;
    for (int i = 0; i < 3; ++i)
        s_AxisIconScreenPts[i + 1] = origin + s_AxisIconScreenV[i];

    P3 clip[4];
    frame.renderView.ScreenPointsToPixelClipSpace(4, s_AxisIconScreenPts, clip);
    const uint32_t colours[3] = {settings.axisIconXColor, settings.axisIconYColor, settings.axisIconZColor};
    LineRenderBatch batch(-1);
    for (int i = 0; i < 3; ++i)
    {
        const BaseLine3D<float> line{{float(clip[0].x), float(clip[0].y), float(clip[0].z)},
                                     {float(clip[i + 1].x), float(clip[i + 1].y), float(clip[i + 1].z)}};
        DrawPixelClipSpaceLines(1, &line, 1.0f, SwapRedBlue(WithAlpha(colours[i], 255)), LineStyle(1, LineStyle_Solid),
                                frame.renderView, batch);
    }
}

void DrawAxisIconTextCallback()
{
    const FrameState& frame = Frame();
    const TextSettings& settings = GetTextSettings();
    static const wchar_t* const c_Letters[3] = {L"x", L"y", L"z"};
    const uint32_t colours[3] = {settings.axisIconXColor, settings.axisIconYColor, settings.axisIconZColor};
    const double H = frame.originalView.ScreenHeight;
    const double r = FontSizePixels() * 0.5;
    TextureVertexRenderBatch batch;
    bgfx::TextureHandle font;
    for (int i = 0; i < 3; ++i)
    {
        const P2& v = s_AxisIconScreenV[i];
        if (v.LengthSq() < c_ZeroLengthSq)
            continue;
        TextLayout layout;
        RenderTextLayout(TextRender_Atlas, TextAlign_Centre, c_Letters[i], layout);
        const P2 u = v * (1 / v.Length());
        P2 p = s_AxisIconScreenPts[i + 1] + u * r;
        if (-u.y > 0.99)
        {
            p = p + u * (frame.originalView.Perspective ? 1.0 : 3.0);
            if (i == 1)
                p = p + u * 2.0;
        }
        const double rr = i == 1 ? 1.25 * r : r;
        const int x = Nearest(std::max(r + 1, p.x)), y = Nearest(std::min(H - (rr + 1), p.y));
        RenderText(layout, QorRect(x, y, x, y), 0, RenderTextHoriz_Centre, frame.renderView,
                   WithAlpha(colours[i], 255), batch, font);
    }
}

// --- Title ---------------------------------------------------------------------------------------------

void DrawTitleTextCallback()
{
    const FrameState& frame = Frame();
    if (!frame.renderViewport)
        return;
    TextureVertexRenderBatch batch;
    bgfx::TextureHandle font;
    TextLayout title;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, frame.renderViewport->GetDisplayLabel(), title);
    RenderText(title, QorRect(10, 15, 10, 15), 0, RenderTextHoriz_Left, frame.renderView, 0xFFFFFFFF, batch, font);
    RenderText(title, QorRect(11, 16, 11, 16), 0, RenderTextHoriz_Left, frame.renderView, 0xFF666666, batch, font);
    if (!GetTextSettings().showViewportDisplayTime)
        return;
    TextLayout time;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, std::to_wstring(frame.renderViewport->GetLastFrameTime()) + L" ms",
                     time);
    const int y = Nearest(FontSizePixels()) + 20;
    RenderText(time, QorRect(10, y, 10, y), 0, RenderTextHoriz_Left, frame.renderView, 0xFF444444, batch, font);
}

// --- Borders and the rubber band -----------------------------------------------------------------------

void DrawForegroundBordersCallback()
{
    const FrameState& frame = Frame();
    const QImage* picture = GetCachedImage(c_BorderPicture);
    TextureInfo info;
    if (!frame.renderViewport || !picture || picture->width() != c_BorderPictureSize ||
        picture->height() != c_BorderPictureSize || !BindPicture(c_BorderPicture, info))
        return;
    const int W = frame.renderViewport->width(), H = frame.renderViewport->height(), t = c_BorderThickness;
    const QorRect sections[8][2] = {
        {{1, 1, 9, 9}, {0, 0, t, t}},           {{8, 1, 25, 9}, {t, 0, W - t, t}},
        {{25, 1, 33, 9}, {W - t, 0, W, t}},     {{1, 9, 9, 25}, {0, t, t, H - t}},
        {{25, 9, 33, 25}, {W - t, t, W, H - t}}, {{1, 25, 9, 33}, {0, H - t, t, H}},
        {{8, 25, 26, 33}, {t, H - t, W - t, H}}, {{25, 25, 33, 33}, {W - t, H - t, W, H}},
    };
    TextureVertexRenderBatch batch;
    for (const auto& [source, destination] : sections)
        TextureBitBlt(source, destination, g_ZBufferFront, info, frame.renderView, 0xFF000000, batch);
}

void DrawDragRectCallback()
{
    const FrameState& frame = Frame();
    const Viewport* viewport = frame.renderViewport;
    if (!viewport)
        return;
    const QRect& rect = viewport->GetDragRect();
    const double x0 = std::min(rect.left(), rect.right()), x1 = std::max(rect.left(), rect.right());
    const double y0 = std::min(rect.top(), rect.bottom()), y1 = std::max(rect.top(), rect.bottom());
    const P2 corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    P3 clip[5];
    frame.renderView.ScreenPointsToPixelClipSpace(5, corners, clip);
    const uint32_t colour = SwapRedBlue(WithAlpha(GetFrameSettings().lineUnselectedColor, 255));
    LineRenderBatch batch(-1);
    DrawPolyline(5, clip, 1.0f, colour, LineStyle(1, viewport->GetDragRectStyle()), frame.renderView, batch);
}

const bool s_Installed = []
{
    FramePassLinks& links = GetFramePassLinks();
    links.drawLabels = &DrawLabels;
    links.drawMenuLauncherTags = &DrawMenuLauncherTags;
    links.drawAxisIcon = &DrawAxisIcon;
    links.drawTitleText = &DrawTitleText;
    links.drawForegroundBorders = &DrawForegroundBorders;
    links.drawDragRect = &DrawDragRect;
    links.clearUnusedFontTextures = &ClearUnusedFontTextures;
    GetViewLinks().menuLauncherTagImageSize = &MenuLauncherTagImageSize;
    return true;
}();
} // namespace

const std::vector<LabelInfo>& GetFrameLabels()
{
    return s_Labels;
}

BasePoint2D<double> AxisIconOrigin(const BasePoint2D<double> vectors[3], double H, int size, bool orthoWorldView)
{
    if (!orthoWorldView)
        return {7.0 + size, H - (7.0 + size)};
    double horizontal = 0, vertical = 0;
    for (int i = 0; i < 3; ++i)
    {
        const P2& v = vectors[i];
        if (std::abs(v.x) > 5 && std::abs(v.y) < 1)
            horizontal = v.x;
        if (std::abs(v.y) > 5 && std::abs(v.x) < 1)
            vertical = v.y;
    }
    return {horizontal > 0 ? 23.0 : size + 25.0, vertical < 0 ? H - 23 : H - (size + 25.0)};
}

void DrawLabels()
{
    s_Labels.clear();
    FramePickerState picker;
    const FramePassLinks& links = GetFramePassLinks();
    if (links.getActivePicker && links.getActivePicker(picker) && !IsMouseCaptured())
        GatherPickerLabels(picker);
    if (const GeometryDatabase* database = GetGeometryDatabase())
        for (const GeomObjectBase* object : database->GetPointObjects())
            if (const PointObject* point = CastToPointObject(object); point && !point->IsHidden() && !point->GetLabel().empty())
                AddLabel(point->GetLabel(), point->GetPoint(), point->GetLabelCode());
    const TextSettings& settings = GetTextSettings();
    QueueLabels(s_Labels, c_LabelPicture, settings.showObjectSnapLabelToLeft, settings.textColor);
}

void DrawMenuLauncherTags()
{
    if (!Frame().renderViewport || Frame().renderViewport->GetTags().empty())
        return;
    QueueTextured(&DrawMenuLauncherTagsCallback, GetTextureBitBltProgram());
}

void DrawAxisIcon()
{
    QueueLines(&DrawAxisIconCallback);
    QueueTextured(&DrawAxisIconTextCallback, GetTextProgram());
}

void DrawTitleText()
{
    QueueTextured(&DrawTitleTextCallback, GetTextProgram());
}

void DrawForegroundBorders()
{
    QueueTextured(&DrawForegroundBordersCallback, GetTextureBitBltProgram());
}

void DrawDragRect()
{
    QueueLines(&DrawDragRectCallback);
}
