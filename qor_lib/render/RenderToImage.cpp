/*
 * Draws one frame of a viewport into a temporary frame buffer and hands the pixels back as a
 * picture, and times a hundred redraws for the speed test. The views reach the picture functions
 * through function pointers put in the viewport render link at static initialisation. A picture
 * passes through drawing, read-back, channel order and row order, and each early failure returns a
 * null picture.
 */
#include "render/RenderToImage.h"

#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/ImageOM.h"
#include "render/RendererSetup.h"
#include "render/ViewportRender.h"
#include "runtime/Log.h"
#include "runtime/WindowPlacement.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"
#include "views/ViewportRenderLink.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>

namespace
{
// The picture's words, freed with the last image that shares them.
void QImageCleanupHandler(void* memory)
{
    delete[] static_cast<uint32_t*>(memory);
}

const bool s_Installed = []
{
    ViewportRenderLink& link = GetViewportRenderLink();
    link.renderToImage = &RenderViewportToImage;
    link.maxImageSide = &GetMaxRenderImageSide;
    link.newImageObject = [](const QImage& image) -> QorScriptable*
    {
        auto* object = new ImageOM;
        object->GetImage() = image;
        return object;
    };
    return true;
}();
} // namespace

unsigned GetMaxRenderImageSide()
{
    const bgfx::Caps* caps = IsBGFXInitialized() ? bgfx::getCaps() : nullptr;
    return caps ? caps->maxTextureSize : 0;
}

QImage RenderViewportToImage(Viewport& viewport, int width, int height)
{
    if (!IsBGFXInitialized() || width <= 0 || height <= 0)
        return QImage();
    InitTextureReadbackFlags();
    FrameBuffer target(QSize(width, height));
    if (!bgfx::isValid(target.handle))
        return QImage();

    // The picture's aspect, not the widget's, shapes the projection for this one frame.
    const View saved = viewport.GetView();
    // Only the view is borrowed: it must be put back right after the frame, before any of the
    // returns below.
    viewport.GetView().SetScreenSize(width, height);
    RenderViewport(viewport, target);
    viewport.SetView(saved);

    const int64_t count = int64_t(width) * int64_t(height);
    // Four bytes a pixel must stay within a signed 32-bit size: 23170 × 23170 is 536848900 pixels
    // and passes the limit of 536870911, 23171 × 23171 does not.
    if (count > std::numeric_limits<int32_t>::max() / 4)
        return QImage();
    std::unique_ptr<uint32_t[]> words(new uint32_t[size_t(count)]);
    if (!bgfx::readTexture(target.colorTexture, words.get(), 0))
        return QImage();
    // The renderer delivers the bytes red, green, blue, alpha; the picture wants 0xAARRGGBB words.
    if (!g_TextureReadbackSwapRB)
        for (int64_t i = 0; i < count; ++i)
        {
            const uint32_t w = words[size_t(i)];
            // Green and alpha stay, red and blue change places: 0xFF332211 becomes 0xFF112233.
            words[size_t(i)] = (w & 0xFF00FF00u) | ((w & 0xFFu) << 16) | ((w >> 16) & 0xFFu);
        }
    // From here the picture's cleanup handler frees the words, so the unique pointer has to let go
    // of them.
    uint32_t* memory = words.release();
    QImage image(reinterpret_cast<uchar*>(memory), width, height, width * 4, QImage::Format_RGB32,
                 &QImageCleanupHandler, memory);
    const bgfx::Caps* caps = bgfx::getCaps();
    // With a bottom-left origin the rows arrive bottom first, so they are flipped vertically.
    if (caps && caps->originBottomLeft)
        image = image.mirrored(false, true);
    return image;
}

void DoSpeedTest()
{
    ViewPanel* panel = GetMainWindowViewPanel();
    Viewport* viewport = panel ? panel->Get3DViewport() : nullptr;
    if (!viewport)
        return;
    uint32_t sum = 0;
    int frames = 0;
    for (int i = 0; i < 100; ++i)
    {
        // 6.0 radians a step: the turn the test has always made.
        viewport->RotateView(6.0, 0.0, 0.0, false);
        // A frame writes its time over this mark; a step that drew nothing leaves it.
        const int32_t previous = viewport->GetLastFrameTime();
        // Real times are zero or more, so -1 cannot be mistaken for one.
        viewport->SetLastFrameTime(-1);
        UpdateWindow(viewport);
        if (viewport->GetLastFrameTime() >= 0)
        {
            sum += uint32_t(viewport->GetLastFrameTime());
            ++frames;
        }
        else
            viewport->SetLastFrameTime(previous);
    }
    // A bare number means that all 100 steps drew; a partial run adds its frame count, because its
    // sum cannot be compared with a full one.
    const QString result = frames == 100 ? QString::number(sum, 10)
                           : frames == 0 ? QStringLiteral("Speed test: no frame was drawn")
                                         : QStringLiteral("%1 (%2 frames drawn)").arg(sum).arg(frames);
    const auto mainWindow = GetViewLinks().mainWindow;
    if (QWidget* window = mainWindow ? mainWindow() : nullptr)
        window->setWindowTitle(result);
    else
        WriteLog(result.toStdString());
}
