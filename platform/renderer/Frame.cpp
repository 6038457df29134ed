// Views, the pending state of the next submission, the recording of draw
// callbacks and the execution of a frame.

#include "platform/renderer/GlRenderer.h"

#include <algorithm>
#include <cstring>

namespace bgfx
{
namespace
{
const float c_Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = a·b in the row-vector convention (a acts first).
void Multiply(const float* a, const float* b, float* out)
{
    // The product is built in a local array so that `out` may be the same array as `a` or `b`.
    float result[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] +
                                a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, result, sizeof(result));
}

GlRenderer* Running()
{
    return GetGlRenderer();
}
} // namespace

// View settings persist from frame to frame and are read when the frame runs, not at submission:
// the last value set before frame() applies to items already submitted to that view as well.
void setViewFrameBuffer(ViewId id, FrameBufferHandle handle)
{
    if (GlRenderer* r = Running())
        r->views[id].frameBuffer = handle;
}

void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    if (GlRenderer* r = Running())
    {
        ViewState& view = r->views[id];
        view.x = x, view.y = y, view.width = width, view.height = height;
    }
}

void setViewClear(ViewId id, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    if (GlRenderer* r = Running())
    {
        ViewState& view = r->views[id];
        view.clearFlags = flags, view.clearRgba = rgba, view.clearDepth = depth, view.clearStencil = stencil;
    }
}

void setViewMode(ViewId id, ViewMode mode)
{
    if (GlRenderer* r = Running())
        r->views[id].mode = mode;
}

void setViewTransform(ViewId id, const float* view, const float* projection)
{
    if (GlRenderer* r = Running())
    {
        // A null matrix stands for identity; the size copied is 16 floats, taken from c_Identity.
        std::memcpy(r->views[id].view, view ? view : c_Identity, sizeof(c_Identity));
        std::memcpy(r->views[id].projection, projection ? projection : c_Identity, sizeof(c_Identity));
    }
}

// Makes the next frame bind and clear the view even if nothing is submitted to it. The mark lasts
// for one frame.
void touch(ViewId id)
{
    if (GlRenderer* r = Running())
        r->views[id].touched = true;
}

// Replaces the whole state word; bits from an earlier call are not merged in.
void setState(uint64_t state)
{
    if (GlRenderer* r = Running())
        r->pending.state = state;
}

void setTransform(const float* matrix)
{
    if (GlRenderer* r = Running())
    {
        std::memcpy(r->pending.transform, matrix ? matrix : c_Identity, sizeof(c_Identity));
    }
}

// Records a copy of the values for the next submission, so the caller's memory may be reused on
// return. A null value or an unknown handle records nothing.
void setUniform(UniformHandle handle, const void* value, uint16_t count)
{
    GlRenderer* r = Running();
    const GlUniform* uniform = r ? r->uniforms.Get(handle.idx) : nullptr;
    if (!uniform || !value)
        return;
    // The count is cut to the uniform's declared array size: 3 elements offered to a Vec4 uniform
    // of count 2 copy 2 * 4 = 8 floats. `value` must hold at least that many.
    const std::size_t floats =
        std::size_t(std::min(count, uniform->count)) * (uniform->type == UniformType::Mat4   ? 16
                                                        : uniform->type == UniformType::Mat3 ? 9
                                                                                             : 4);
    const float* data = static_cast<const float*>(value);
    r->pending.uniforms.emplace_back(handle, std::vector<float>(data, data + floats));
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags)
{
    if (GlRenderer* r = Running(); r && stage < c_TextureStages)
        r->pending.textures[stage] = {sampler, texture, flags};
}

void setVertexBuffer(uint8_t stream, DynamicVertexBufferHandle handle)
{
    if (GlRenderer* r = Running(); r && stream < c_MaxDrawStateStreams)
        r->pending.vertexBuffers[stream] = handle;
}

void setIndexBuffer(DynamicIndexBufferHandle handle)
{
    if (GlRenderer* r = Running())
        r->pending.indexBuffer = handle;
}

void discard()
{
    if (GlRenderer* r = Running())
        ResetPendingState(r->pending);
}

// Queues the callback with a snapshot of the pending state; the callback itself runs later, inside
// frame(). With preserveState the same state also serves the next submission, otherwise it returns
// to the defaults.
void submitDrawCallback(ViewId id, ProgramHandle program, DrawCallback callback, bool preserveState)
{
    GlRenderer* r = Running();
    if (!r)
        return;
    // The frame has no fixed capacity: every callback submitted is run.
    DrawCallbackItem item;
    item.view = id;
    item.sequence = uint32_t(r->items.size());
    item.program = program;
    item.callback = callback;
    item.state = r->pending;
    r->items.push_back(std::move(item));
    if (!preserveState)
        ResetPendingState(r->pending);
}

// Returns the number of the frame just run, beginning at 1, while 0 tells that no renderer is
// running.
uint32_t frame()
{
    GlRenderer* r = Running();
    if (!r)
        return 0;
    r->ExecuteFrame();
    return ++r->frameNumber;
}

GLint GlRenderer::UniformLocation(GlProgram& program, UniformHandle handle)
{
    const GlUniform* uniform = uniforms.Get(handle.idx);
    if (!uniform)
        return -1;
    // The table grows on demand, filled with −2: handle index 5 on an empty table makes six
    // entries, and only the sixth is looked up below.
    if (program.locations.size() <= handle.idx)
        program.locations.resize(handle.idx + 1, -2);
    GLint& location = program.locations[handle.idx];
    // A result of −1 is stored too, so the driver is asked once for each program and uniform.
    if (location == -2)
        location = gl->glGetUniformLocation(program.id, uniform->name.c_str());
    return location;
}

bool GlRenderer::BindViewTarget(const ViewState& view, std::vector<QPointer<QWindow>>& windowsDrawn)
{
    const GlFrameBuffer* target = frameBuffers.Get(view.frameBuffer.idx);
    if (target && target->onWindow)
    {
        // Lowered before the attempt, so that a window that is gone or cannot be made current does
        // not leave MakeCurrent() holding on to it.
        m_DrawingWindow = false;
        if (!target->window || !m_Context->makeCurrent(target->window))
            return false;
        m_DrawingWindow = true;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_Context->defaultFramebufferObject());
        // Several views may draw into one window; listing it once makes it swap once per frame.
        if (std::find(windowsDrawn.begin(), windowsDrawn.end(), target->window) == windowsDrawn.end())
            windowsDrawn.push_back(target->window);
    }
    else
    {
        // The flag must fall before the call, since MakeCurrent() returns at once while it is set.
        m_DrawingWindow = false;
        MakeCurrent();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : m_Context->defaultFramebufferObject());
    }
    // View rectangles count rows from the top, OpenGL from the bottom.
    const int targetHeight = target ? target->height : view.y + view.height;
    // In a target 600 rows high, a view at y 100 with height 200 starts at row 600 - 100 - 200 =
    // 300 from the bottom. Without a target the result is 0.
    const int y = targetHeight - view.y - view.height;
    gl->glViewport(view.x, y, view.width, view.height);
    if (view.clearFlags)
    {
        // glClear ignores the viewport, so the scissor confines the clear to the view's rectangle.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(view.x, y, view.width, view.height);
        clear(view.clearFlags, view.clearRgba, view.clearDepth, view.clearStencil);
        gl->glDisable(GL_SCISSOR_TEST);
    }
    return true;
}

// Brings the context to the state the item was submitted with, just before its callback runs. The
// callback's draw calls then rely on the primitive and index type stored here.
void GlRenderer::ApplyItem(const DrawCallbackItem& item, const ViewState& view)
{
    const PendingState& state = item.state;
    ApplyRenderState(state.state);
    const GlBuffer* index = indexBuffers.Get(state.indexBuffer.idx);
    // drawIndexed() takes its index width from the submitted index buffer, not from the draw state
    // the callback activates, so the two must agree. Without a submitted buffer it is 16 bits.
    m_IndexType = index && index->index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;

    GlProgram* program = programs.Get(item.program.idx);
    gl->glUseProgram(program ? program->id : 0);
    // Without a program there is nowhere to put uniforms or sampler numbers; ExecuteFrame() still
    // runs the callback.
    if (!program)
        return;

    float matrices[c_PredefinedUniformCount][16];
    std::memcpy(matrices[c_UniformView], view.view, sizeof(c_Identity));
    std::memcpy(matrices[c_UniformProj], view.projection, sizeof(c_Identity));
    // Row vectors multiply from the left, so the transform that acts first stands first: model,
    // then view, then projection. Model-view is computed before it is reused for the last product.
    Multiply(view.view, view.projection, matrices[c_UniformViewProj]);
    std::memcpy(matrices[c_UniformModel], state.transform, sizeof(c_Identity));
    Multiply(state.transform, view.view, matrices[c_UniformModelView]);
    Multiply(matrices[c_UniformModelView], view.projection, matrices[c_UniformModelViewProj]);
    for (int i = 0; i < c_PredefinedUniformCount; ++i)
    {
        // No transposition is needed: a row-major matrix for row vectors has the same memory
        // layout as OpenGL's column-major matrix for column vectors, with the translation in
        // elements 12 to 14.
        if (program->predefined[i] >= 0)
            gl->glUniformMatrix4fv(program->predefined[i], 1, GL_FALSE, matrices[i]);
    }

    for (const auto& [handle, values] : state.uniforms)
    {
        // The uniform is looked up again because its handle may have been destroyed since the
        // submission; such values are skipped.
        const GlUniform* uniform = uniforms.Get(handle.idx);
        const GLint location = uniform ? UniformLocation(*program, handle) : -1;
        if (location < 0)
            continue;
        switch (uniform->type)
        {
        case UniformType::Vec4:
            gl->glUniform4fv(location, GLsizei(values.size() / 4), values.data());
            break;
        case UniformType::Mat3:
            gl->glUniformMatrix3fv(location, GLsizei(values.size() / 9), GL_FALSE, values.data());
            break;
        case UniformType::Mat4:
            // The array length follows from the floats recorded: 32 floats make two matrices.
            gl->glUniformMatrix4fv(location, GLsizei(values.size() / 16), GL_FALSE, values.data());
            break;
        // Sampler uniforms get their stage number in the texture loop below.
        case UniformType::Sampler:
            break;
        }
    }

    for (uint8_t stage = 0; stage < c_TextureStages; ++stage)
    {
        const TextureBinding& binding = state.textures[stage];
        if (!isValid(binding.texture))
            continue;
        setTexture(stage, binding.texture, binding.flags);
        const GLint location = UniformLocation(*program, binding.sampler);
        // A sampler uniform holds the number of the texture unit, which here equals the stage.
        if (location >= 0)
            gl->glUniform1i(location, stage);
    }
    // setTexture() leaves its stage active; going back to unit 0 gives the callback a known
    // starting point.
    gl->glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::ExecuteFrame()
{
    // The list is taken over before anything runs, so whatever a callback submits lands in `items`
    // for the next frame and cannot disturb this loop.
    std::vector<DrawCallbackItem> frameItems = std::move(items);
    items.clear();
    // Views in id order; within a view, in submission order.
    std::stable_sort(frameItems.begin(), frameItems.end(),
                     [](const DrawCallbackItem& a, const DrawCallbackItem& b) { return a.view < b.view; });
    std::vector<QPointer<QWindow>> windowsDrawn;
    std::size_t next = 0;
    // Items are sorted by view and ids rise, so the single index `next` passes over the list once.
    for (int id = 0; id < int(views.size()); ++id)
    {
        ViewState& view = views[id];
        const bool hasItems = next < frameItems.size() && frameItems[next].view == id;
        if (!hasItems && !view.touched)
            continue;
        view.touched = false;
        const bool bound = BindViewTarget(view, windowsDrawn);
        // Items of a view that could not be bound are still stepped over; otherwise `next` would
        // stay on them and no later view would find its items.
        for (; next < frameItems.size() && frameItems[next].view == id; ++next)
        {
            if (!bound)
                continue;
            const DrawCallbackItem& item = frameItems[next];
            ApplyItem(item, view);
            if (item.callback)
                item.callback();
            // Drops a vertex array the callback activated without drawing, so it does not reach
            // the next item.
            initMultiBufferDraw();
        }
    }
    gl->glUseProgram(0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_DrawingWindow = false;
    // Windows are presented after all views have run, so a window shared by several views shows
    // them together.
    for (const QPointer<QWindow>& window : windowsDrawn)
    {
        // A callback may have destroyed the window since it was drawn; the QPointer is then null.
        if (!window)
            continue;
        DriverTimer timer(stats);
        m_Context->makeCurrent(window);
        m_Context->swapBuffers(window);
    }
    // Works because m_DrawingWindow was lowered above; code between frames then finds the hidden
    // surface current.
    MakeCurrent();
}
} // namespace bgfx
