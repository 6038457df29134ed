#include "render/ViewportFrame.h"

#include "platform/renderer/Renderer.h"
#include "render/RendererSetup.h"
#include "render/ViewportRender.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"
#include "views/ViewportRenderLink.h"

#include <QWindow>

namespace
{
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
            RenderViewport(viewport, *record.windowFrameBuffer);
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
