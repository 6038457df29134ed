/*
 * Keeps the single frame record in a function-local static, so the accessors return whatever was
 * last written to it. The viewport and the normalise transform can be null, the original view
 * cannot.
 */
#include "render/FrameState.h"

FrameState& GetFrameState()
{
    static FrameState state;
    return state;
}

uint8_t GetRenderViewId()
{
    return GetFrameState().viewId;
}

Viewport* GetRenderViewport()
{
    return GetFrameState().renderViewport;
}

const BaseMatrix<double>* GetRenderNormalizeTransform()
{
    return GetFrameState().normalizeXFormPointer;
}

const View* GetRenderOriginalView()
{
    return &GetFrameState().originalView;
}
