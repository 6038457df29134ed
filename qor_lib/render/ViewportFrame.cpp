#include "render/ViewportFrame.h"

#include "platform/renderer/Renderer.h"
#include "render/RendererSetup.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportRenderLink.h"

#include <QWindow>

namespace
{
// The renderer's clear colour, 0xRRGGBBAA, of a 0x00RRGGBB setting.
uint32_t ClearColor(uint32_t rgb)
{
    return (rgb & 0xFFFFFF) << 8 | 0xFF;
}

void SetupWindowFrameBuffer(Viewport& viewport, ViewportRenderRecord& record)
{
    const QSize size = DevicePixelSize(viewport.size(), viewport.window()->devicePixelRatioF());
    const FrameBuffer* current = record.windowFrameBuffer.get();
    if (current && current->width == uint32_t(size.width()) && current->height == uint32_t(size.height()))
        return;
    record.windowFrameBuffer.reset();
    record.windowFrameBuffer = std::make_unique<FrameBuffer>(&viewport);
}

void ReleaseViewportFrameBuffers()
{
    for (ViewPanel* panel : GetViewPanels())
        for (Viewport* viewport : panel->GetViewports())
            viewport->ReleaseRenderRecord();
}

const bool s_Installed = []
{
    ViewportRenderLink& link = GetViewportRenderLink();
    link.isInitialized = &IsBGFXInitialized;
    link.uniqueViewId = &GetUniqueViewId;
    link.createRecord = [] { return new ViewportRenderRecord; };
    link.destroyRecord = [](ViewportRenderRecord* record) { delete record; };
    link.setupWindowFrameBuffer = &SetupWindowFrameBuffer;
    link.render = [](Viewport& viewport, ViewportRenderRecord& record)
    {
        if (record.windowFrameBuffer)
            DrawViewportFrame(viewport, *record.windowFrameBuffer);
    };
    SetRendererReleaseStep(RendererReleaseStep::ViewportFrameBuffers, &ReleaseViewportFrameBuffers);
    return true;
}();
} // namespace

FrameBuffer* GetWindowFrameBuffer(const Viewport& viewport)
{
    const ViewportRenderRecord* record = viewport.GetRenderRecord();
    return record ? record->windowFrameBuffer.get() : nullptr;
}

void DrawViewportFrame(Viewport& viewport, FrameBuffer& target)
{
    if (!bgfx::isValid(target.handle))
        return;
    const bgfx::ViewId id = viewport.GetViewId();
    bgfx::setViewFrameBuffer(id, target.handle);
    bgfx::setViewRect(id, 0, 0, uint16_t(target.width), uint16_t(target.height));
    bgfx::setViewClear(id, bgfx::c_ClearColor | bgfx::c_ClearDepth, ClearColor(GetViewSettings().backgroundColor));
    bgfx::touch(id);
    bgfx::frame();
}
