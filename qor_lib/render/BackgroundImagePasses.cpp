// The background-image passes of the frame: the pictures as textured rectangles in model space, sorted back
// to front and blended by the view's transparency, with their depth handled so that the three draw orders
// work; and, while the image command runs, the lines of images seen edge-on and the outline of the
// highlighted one.  Also gives the images their loaders and texture cache.  Main thread only.

#include "render/BackgroundImagePasses.h"

#include "commands/CommandManager.h"
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"
#include "render/FramePassLinks.h"
#include "render/FrameSettings.h"
#include "render/FrameState.h"
#include "render/Images.h"
#include "render/LineDrawing.h"
#include "render/LineProjection.h"
#include "render/LineStyles.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextureRect.h"
#include "render/Textures.h"
#include "runtime/Startup.h"
#include "views/BackgroundImage.h"
#include "views/Viewport.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P3 = BasePoint3D<double>;

constexpr uint64_t c_ImagesDepthWriting = bgfx::state::WriteRgb | bgfx::state::WriteZ |
                                          bgfx::state::DepthTestLequal | bgfx::state::BlendAlpha |
                                          bgfx::state::Msaa;
// As the depth-tested lines.
constexpr uint64_t c_ImagesDepthTested =
    bgfx::state::WriteRgb | bgfx::state::DepthTestLequal | bgfx::state::BlendAlpha | bgfx::state::Msaa;
constexpr uint32_t c_OutlineAlpha = 208;

FrameState& Frame()
{
    return GetFrameState();
}

bool IsEdgeOn(const BackgroundImage& image, const View& view)
{
    return !view.Perspective && std::abs(image.frame.zaxis.Dot(view.DirectionAxis)) < c_SinOneDegree;
}

void ClearDepth()
{
    if (bgfx::RendererContextI* context = bgfx::GetRendererContext())
        context->clear(bgfx::c_ClearDepth, 0, 1.0f, 0);
}

struct BackgroundImageSortEntry
{
    BackgroundImageSortEntry(BackgroundImage* image, const View& view)
        : image(image), depth(view.EyePlanes[0].Value(image->frame.Evaluate(image->width / 2, image->height / 2, 0)))
    {
    }
    // The farthest first.
    bool operator<(const BackgroundImageSortEntry& other) const { return depth > other.depth; }

    BackgroundImage* image;
    double depth;
};

void DrawBackgroundImagesCallback()
{
    const FrameSettings& settings = GetFrameSettings();
    const Viewport* viewport = Frame().renderViewport;
    if (!ShowsBackgroundImages(viewport ? viewport->GetType() : Viewport_Top, settings))
        return;
    const View& world = Frame().originalView;
    std::vector<BackgroundImageSortEntry> entries;
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
        if (!image->hidden && image->HasExtent() && !image->image.isNull() && !IsEdgeOn(*image, world))
            entries.emplace_back(image.Get(), world);
    if (entries.empty())
        return;
    std::stable_sort(entries.begin(), entries.end());

    const int order = settings.backgroundImageDrawOrder;
    if (order == BackgroundImageDrawOrder_Above)
        ClearDepth();
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    const uint8_t alpha = BackgroundImageAlpha(settings.backgroundImageTransparency);
    for (const BackgroundImageSortEntry& entry : entries)
    {
        TextureInfo info;
        bgfx::TextureHandle texture;
        if (!context || !GetTexture(entry.image->image, true, entry.image->GetTextureKey(), info, texture))
            continue;
        context->setTexture(0, texture, bgfx::c_SamplerFromTexture);
        TextureVertexRenderBatch batch;
        DrawTextureRect(entry.image->frame, entry.image->width, entry.image->height, alpha, info, batch,
                        Frame().normalizeXFormPointer);
    }
    if (context)
        context->setTexture(0, bgfx::TextureHandle{}, bgfx::c_SamplerFromTexture);
    if (order == BackgroundImageDrawOrder_Below && settings.backgroundImageTransparency == 0)
        ClearDepth();
}

LineTextureCoordinates Solid(float width)
{
    LineTextureCoordinates coordinates;
    GetLineTextureCoordinates(width, LineStyle_Solid, coordinates);
    return coordinates;
}

// 0x00RRGGBB as a vertex colour with the alpha given.
uint32_t VertexColour(uint32_t rgb, uint32_t alpha)
{
    return SwapRedBlue(rgb & 0xFFFFFF) | alpha << 24;
}

// The segment an edge-on image covers on the screen: through its origin along D × N, spanning its corners.
BaseLine3D<double> EdgeOnSegment(const BackgroundImage& image, const View& view)
{
    const P3 along = view.DirectionAxis.Cross(image.frame.zaxis).Normalized();
    P3 corners[4];
    image.GetBoundingPoints(corners);
    double low = std::numeric_limits<double>::max(), high = -low;
    for (const P3& corner : corners)
    {
        const double t = (corner - image.frame.origin).Dot(along);
        low = std::min(low, t);
        high = std::max(high, t);
    }
    return {image.frame.origin + along * low, image.frame.origin + along * high};
}

void DrawBackgroundImagesEdgesCallback()
{
    View& view = Frame().renderView;
    view.CalculatePixelClipSpaceMatrix(0);
    const View& world = Frame().originalView;
    const uint32_t selected = GetFrameSettings().lineSelectedColor;
    LineRenderBatch batch(-1);
    if (!world.Perspective)
        for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
        {
            if (image->hidden || !IsEdgeOn(*image, world))
                continue;
            const BaseLine3D<double> segment = EdgeOnSegment(*image, world);
            const float width = image->highlighted ? 2.0f : 1.0f;
            const uint32_t colour = image->highlighted ? VertexColour(selected, 255) : 0xFF000000;
            DrawLines(1, &segment, width, colour, Solid(width), view, view.LineData, batch,
                      Frame().normalizeXFormPointer);
        }
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
    {
        if (image->hidden || !image->highlighted || IsEdgeOn(*image, world))
            continue;
        P3 outline[5];
        image->GetBoundingPoints(outline);
        outline[4] = outline[0];
        if (const BaseMatrix<double>* normalize = Frame().normalizeXFormPointer)
            for (P3& point : outline)
                normalize->TransformNoWInPlace(point);
        P3 clip[5];
        view.ProjectPointsToPixelClipSpace(outline, 5, clip, view.LineData);
        DrawPolyline(5, clip, 2.0f, VertexColour(selected, c_OutlineAlpha), Solid(2.0f), view, batch);
    }
}

bool IsImageCommandRunning()
{
    const CommandManager* manager = GetCommandManager();
    const CommandInfo* running = manager ? manager->GetRunningCommand() : nullptr;
    return running && QString::fromStdWString(running->name).compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
}

const bool s_Installed = []
{
    FramePassLinks& links = GetFramePassLinks();
    links.drawBackgroundImages = &DrawBackgroundImages;
    links.drawBackgroundImagesEdges = &DrawBackgroundImagesEdges;
    BackgroundImageLinks& images = GetBackgroundImageLinks();
    images.loadImage = [](QImage& image, const std::wstring& fileName) { return LoadQImage(image, fileName); };
    images.loadPng = [](QImage& image, const void* bytes, size_t length)
    { return LoadQImageFromMemoryBuffer(image, bytes, length); };
    // The renderer's shutdown takes every texture with it.
    images.removeTexture = [](const std::wstring& key)
    {
        if (!g_ShuttingDown)
            RemoveTexture(key);
    };
    return true;
}();
} // namespace

uint8_t BackgroundImageAlpha(int transparency)
{
    const int clamped = std::clamp(transparency, 0, 100);
    return uint8_t(std::lround((100 - clamped) / 100.0 * 255));
}

bool ShowsBackgroundImages(int viewportType, const FrameSettings& settings)
{
    return !(viewportType == Viewport_3D && settings.backgroundImageShowIn == BackgroundImageShowIn_OrthoOnly);
}

void DrawBackgroundImages()
{
    if (GetBackgroundImageManager().images.empty())
        return;
    const bool opaque = GetFrameSettings().backgroundImageTransparency == 0;
    TextureVertexRenderBatch::SetRenderState(opaque ? c_ImagesDepthWriting : c_ImagesDepthTested);
    bgfx::submitDrawCallback(Frame().viewId, GetTextureMapProgram(), &DrawBackgroundImagesCallback, false);
}

void DrawBackgroundImagesEdges()
{
    if (GetBackgroundImageManager().images.empty() || !IsImageCommandRunning())
        return;
    LineRenderBatch::SetRenderState(0);
    const float params[4] = {Frame().lineCoverageExponent, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), params);
    bgfx::submitDrawCallback(Frame().viewId, GetLineProgram(), &DrawBackgroundImagesEdgesCallback, false);
}
