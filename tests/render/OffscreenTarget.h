#pragma once

// A square off-screen colour and depth target for drawing tests, and one frame
// into it (through a single draw callback, or what the caller queues), read back
// as pixels (rows bottom first, each pixel the bytes R, G, B, A).

#include "platform/renderer/Renderer.h"
#include "views/View.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

class OffscreenTarget
{
public:
    static constexpr bgfx::ViewId c_ViewId = 40;

    explicit OffscreenTarget(uint16_t size) : m_Size(size)
    {
        const uint64_t flags =
            bgfx::c_TextureRenderTarget | bgfx::c_SamplerPoint | bgfx::c_SamplerClampU | bgfx::c_SamplerClampV;
        bgfx::TextureHandle textures[2] = {
            bgfx::createTexture2D(size, size, bgfx::TextureFormat::RGBA8, flags),
            bgfx::createTexture2D(size, size, bgfx::TextureFormat::D24S8, flags)};
        m_Color = textures[0];
        m_Target = bgfx::createFrameBuffer(2, textures, true);
        EXPECT_TRUE(bgfx::isValid(m_Target));
    }
    ~OffscreenTarget() { bgfx::destroyFrameBuffer(m_Target); }

    // A parallel Top view over the target, one world unit per pixel, centred on the origin.
    View PixelView() const
    {
        View view;
        view.SetToDefaultView(c_WorldPlane, View_Top, true, true);
        view.SetScreenSize(m_Size, m_Size);
        view.SetScale(m_Size);
        return view;
    }

    // Clears to clearRgba (0xRRGGBBAA), sets the caller's state, runs draw inside one
    // draw callback of the program and reads the colour back.
    std::vector<uint32_t> Frame(const View& view, uint32_t clearRgba, bgfx::ProgramHandle program,
                                const std::function<void()>& setState, const std::function<void()>& draw)
    {
        return QueuedFrame(view, clearRgba,
                           [&]
                           {
                               setState();
                               s_Draw = draw;
                               bgfx::submitDrawCallback(c_ViewId, program, &RunDraw, false);
                           });
    }

    // Clears to clearRgba, runs queue, which submits the frame's callbacks (to c_ViewId), and reads
    // the colour back.
    std::vector<uint32_t> QueuedFrame(const View& view, uint32_t clearRgba, const std::function<void()>& queue)
    {
        bgfx::setViewFrameBuffer(c_ViewId, m_Target);
        bgfx::setViewRect(c_ViewId, 0, 0, m_Size, m_Size);
        bgfx::setViewClear(c_ViewId, bgfx::c_ClearColor | bgfx::c_ClearDepth, clearRgba);
        bgfx::setViewMode(c_ViewId, bgfx::ViewMode::Sequential);
        bgfx::setViewTransform(c_ViewId, view.ViewMatrixF, view.ProjectionMatrixF);
        queue();
        bgfx::frame();
        s_Draw = nullptr;
        std::vector<uint32_t> pixels(size_t(m_Size) * m_Size);
        EXPECT_TRUE(bgfx::readTexture(m_Color, pixels.data()));
        return pixels;
    }

    // The pixel whose centre lies at (x + 0.5, y + 0.5) pixels from the centre, y up.
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[size_t(y + m_Size / 2) * m_Size + size_t(x + m_Size / 2)];
    }

    uint16_t Size() const { return m_Size; }

private:
    static void RunDraw() { s_Draw(); }
    static inline std::function<void()> s_Draw;

    uint16_t m_Size;
    bgfx::TextureHandle m_Color;
    bgfx::FrameBufferHandle m_Target;
};
