#pragma once

// A renderer frame buffer: a viewport's native window, or an off-screen pair of
// an RGBA8 colour and a D24S8 depth texture. Sizes are device pixels.

#include "platform/renderer/Handles.h"

#include <QSize>

#include <cstdint>

class QWidget;

class FrameBuffer
{
public:
    // On the widget's native window, sized by the device-pixel ratio of its
    // top-level window.
    explicit FrameBuffer(QWidget* widget);
    explicit FrameBuffer(QSize size);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    bgfx::FrameBufferHandle handle;
    uint32_t width = 0;
    uint32_t height = 0;
    // Only for the off-screen form.
    bgfx::TextureHandle colorTexture;
    bgfx::TextureHandle depthTexture;
};

// The device-pixel size of a widget on a window of the given ratio.
QSize DevicePixelSize(QSize widgetSize, double devicePixelRatio);
