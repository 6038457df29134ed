/*
 * Creates and releases render targets in two forms, one on a widget's native window and one
 * off-screen with its own colour and depth textures. The destructor frees just the frame buffer,
 * because the off-screen form hands its textures over to it.
 */
#include "render/FrameBuffer.h"

#include "platform/renderer/Renderer.h"

#include <QWidget>
#include <QWindow>

QSize DevicePixelSize(QSize widgetSize, double devicePixelRatio)
{
    // Rounds to the nearest pixel: 101 by 50 at ratio 1.5 gives 152 by 75.
    return {qRound(widgetSize.width() * devicePixelRatio), qRound(widgetSize.height() * devicePixelRatio)};
}

FrameBuffer::FrameBuffer(QWidget* widget)
{
    QWidget* window = widget->window();
    const QSize size = DevicePixelSize(widget->size(), window->devicePixelRatioF());
    width = uint32_t(size.width());
    height = uint32_t(size.height());
    widget->winId(); // makes the native window
    handle = bgfx::createFrameBuffer(widget->windowHandle(), uint16_t(width), uint16_t(height));
}

FrameBuffer::FrameBuffer(QSize size)
{
    // The renderer takes 16-bit sizes, so a larger one would wrap; such a size, or an empty one,
    // leaves width and height at 0.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 0xFFFF || size.height() > 0xFFFF)
        return;
    width = uint32_t(size.width());
    height = uint32_t(size.height());
    const uint64_t flags =
        bgfx::c_TextureRenderTarget | bgfx::c_SamplerPoint | bgfx::c_SamplerClampU | bgfx::c_SamplerClampV;
    bgfx::TextureHandle textures[2] = {
        bgfx::createTexture2D(uint16_t(width), uint16_t(height), bgfx::TextureFormat::RGBA8, flags),
        bgfx::createTexture2D(uint16_t(width), uint16_t(height), bgfx::TextureFormat::D24S8, flags)};
    if (!bgfx::isValid(textures[0]) || !bgfx::isValid(textures[1]))
    {
        bgfx::destroyTexture(textures[0]);
        bgfx::destroyTexture(textures[1]);
        return;
    }
    // Passing true makes the frame buffer destroy both textures along with itself; if creation
    // fails they still belong to this constructor, which destroys them by hand.
    handle = bgfx::createFrameBuffer(2, textures, true);
    if (bgfx::isValid(handle))
    {
        colorTexture = textures[0];
        depthTexture = textures[1];
    }
    else
    {
        bgfx::destroyTexture(textures[0]);
        bgfx::destroyTexture(textures[1]);
    }
}

FrameBuffer::~FrameBuffer()
{
    if (bgfx::isValid(handle))
        bgfx::destroyFrameBuffer(handle);
}
