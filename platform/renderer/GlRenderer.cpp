/*
 * Owns the one running renderer and turns draw states and packed state words into OpenGL calls.
 * init() keeps a renderer only if its context could be set up; without one the free functions
 * return null or do nothing. During a frame, ApplyRenderState() fixes the primitive, then the
 * item's callback activates a draw state and draws. A draw unbinds the vertex array again, so an
 * activation serves one draw. Draw states are numbered by their place in a list, and their vertex
 * arrays are built on first activation. Time spent in timed driver calls adds up in the
 * statistics.
 */
#include "platform/renderer/GlRenderer.h"

#include <QOffscreenSurface>
#include <QSurfaceFormat>

#include <chrono>
#include <cstring>

namespace bgfx
{
namespace
{
std::unique_ptr<GlRenderer> s_Renderer;

// Finds the vendor by a case-sensitive search: the "ati" inside "Corporation" must not count as
// "ATI". A null or unknown name gives 0.
uint16_t VendorId(const char* vendor)
{
    const std::string text = vendor ? vendor : "";
    if (text.find("NVIDIA") != std::string::npos)
        return 0x10DE;
    if (text.find("AMD") != std::string::npos || text.find("ATI") != std::string::npos)
        return 0x1002;
    if (text.find("Intel") != std::string::npos)
        return 0x8086;
    return 0;
}

// A state without a listed primitive draws triangles.
GLenum PrimitiveOf(uint64_t state)
{
    switch (state & state::PtMask)
    {
    case state::PtTriStrip:
        return GL_TRIANGLE_STRIP;
    case state::PtLines:
        return GL_LINES;
    case state::PtLineStrip:
        return GL_LINE_STRIP;
    case state::PtPoints:
        return GL_POINTS;
    default:
        return GL_TRIANGLES;
    }
}

GLenum BlendFactorOf(uint64_t factor)
{
    // Indexed by one four-bit field of the state: 5 gives GL_SRC_ALPHA, for example. The table has
    // 11 entries, so 11 to 15 fall back to GL_ONE. The order must follow the numbering of the
    // blend bits.
    static const GLenum factors[] = {GL_ZERO,
                                     GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR};
    return factor < std::size(factors) ? factors[factor] : GL_ONE;
}

GLenum DepthFuncOf(uint64_t test)
{
    // Indexed by the shifted depth bits: 2 gives GL_LEQUAL. Entry 0, no test asked for, lets
    // everything pass, which ApplyRenderState() needs for depth writes without a test.
    static const GLenum funcs[] = {GL_ALWAYS,  GL_LESS,     GL_LEQUAL, GL_EQUAL, GL_GEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_NEVER,  GL_ALWAYS};
    return test < std::size(funcs) ? funcs[test] : GL_ALWAYS;
}
} // namespace

namespace
{
int64_t NowNanoseconds()
{
    // The steady clock never runs backwards, so the difference taken in ~DriverTimer() can be cast
    // to unsigned.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

DriverTimer::DriverTimer(Stats& stats) : m_Stats(stats), m_Start(NowNanoseconds()) {}

// Adds elapsed time on the calling side, not the time the GPU works. Timers must not be nested, or
// the inner span would count twice.
DriverTimer::~DriverTimer()
{
    m_Stats.driverNanoseconds += uint64_t(NowNanoseconds() - m_Start);
}

GlRenderer* GetGlRenderer()
{
    return s_Renderer.get();
}

void ResetPendingState(PendingState& state)
{
    state = PendingState();
}

GlRenderer::~GlRenderer()
{
    // After a failed Init() there is no context and so nothing to delete.
    if (!m_Context)
        return;
    // OpenGL deletes objects of the current context, so it must be current before the tables are
    // emptied.
    MakeCurrent();
    for (GlDrawState& state : m_DrawStates)
        DeleteVertexArray(state);
    vertexBuffers.ForEach([this](uint16_t, GlBuffer& b) { gl->glDeleteBuffers(1, &b.id); });
    indexBuffers.ForEach([this](uint16_t, GlBuffer& b) { gl->glDeleteBuffers(1, &b.id); });
    programs.ForEach([this](uint16_t, GlProgram& p) { gl->glDeleteProgram(p.id); });
    frameBuffers.ForEach(
        [this](uint16_t, GlFrameBuffer& f)
        {
            if (f.fbo)
                gl->glDeleteFramebuffers(1, &f.fbo);
        });
    textures.ForEach([this](uint16_t, GlTexture& t) { gl->glDeleteTextures(1, &t.id); });
    // Members are destroyed in reverse order, the surface before the context, so the context lets
    // go of the surface first.
    m_Context->doneCurrent();
}

// Creates the hidden surface and the context, then reads the capabilities. On failure the
// callback, if there is one, hears the reason and the object can only be destroyed.
bool GlRenderer::Init(const bgfx::Init& init)
{
    callback = init.callback;
    vsync = init.vsync;
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(vsync ? 1 : 0);

    m_Surface = std::make_unique<QOffscreenSurface>();
    m_Surface->setFormat(format);
    m_Surface->create();
    m_Context = std::make_unique<QOpenGLContext>();
    m_Context->setFormat(format);
    // Each step needs the one before it, so the chain stops at the first failure and keeps its
    // message. The version is checked after creation because a driver may return a context older
    // than the one requested.
    const char* failure = nullptr;
    if (!m_Surface->isValid())
        failure = "Unable to create the hidden OpenGL surface.";
    else if (!m_Context->create())
        failure = "Unable to create an OpenGL context.";
    else if (m_Context->format().version() < qMakePair(3, 3) || !m_Context->makeCurrent(m_Surface.get()))
        failure = "The OpenGL driver offers no OpenGL 3.3 core context.";
    else if (!(gl = m_Context->versionFunctions<QOpenGLFunctions_3_3_Core>()) ||
             !gl->initializeOpenGLFunctions())
        failure = "The OpenGL 3.3 core functions cannot be resolved.";
    if (failure)
    {
        if (callback)
            callback->fatal(uint16_t(Fatal::UnableToInitialize), failure);
        // Leaves no context behind, which makes the destructor return at once.
        m_Context.reset();
        return false;
    }
    caps.rendererType = RendererType::OpenGL;
    GLint maxTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps.maxTextureSize = uint32_t(maxTexture);
    caps.vendorId = VendorId(reinterpret_cast<const char*>(gl->glGetString(GL_VENDOR)));
    // On by default in OpenGL; nothing drawn wants it, and exact colours (object ids) forbid it.
    gl->glDisable(GL_DITHER);
    if (callback)
    {
        const std::string line = std::string("OpenGL renderer: ") +
                                 reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)) + ", " +
                                 reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
        callback->trace(line.c_str());
    }
    for (ViewState& view : views)
        view = ViewState();
    ResetPendingState(pending);
    return true;
}

void GlRenderer::MakeCurrent()
{
    // While a frame draws into a window the context stays on that window: the one context makes and maps
    // resources on any surface, and leaving it would send the rest of the frame to the hidden surface.
    if (m_DrawingWindow)
        return;
    // Comparing surfaces first saves a context switch when the hidden one is already in use.
    if (m_Context->surface() != m_Surface.get())
        m_Context->makeCurrent(m_Surface.get());
}

// Returns the place of the new state in the list as its id, or c_InvalidDrawState for too many
// streams. Ids stay valid as the list grows, while references into it do not.
uint32_t GlRenderer::createDrawState(ProgramHandle program, uint8_t streamCount,
                                     const VertexBufferHandle* vertexBufferHandles,
                                     const VertexLayout* const* layouts, IndexBufferHandle indexBuffer)
{
    if (streamCount > c_MaxDrawStateStreams)
        return c_InvalidDrawState;
    m_DrawStates.emplace_back();
    const uint32_t id = uint32_t(m_DrawStates.size() - 1);
    updateDrawState(id, program, streamCount, vertexBufferHandles, layouts, indexBuffer);
    return id;
}

void GlRenderer::updateDrawState(uint32_t id, ProgramHandle program, uint8_t streamCount,
                                 const VertexBufferHandle* vertexBufferHandles,
                                 const VertexLayout* const* layouts, IndexBufferHandle indexBuffer)
{
    if (id >= m_DrawStates.size() || streamCount > c_MaxDrawStateStreams)
        return;
    GlDrawState& state = m_DrawStates[id];
    state.program = program;
    state.streamCount = streamCount;
    // Layouts are copied, so the caller's may go away afterwards. Slots past streamCount, and
    // streams with a null layout, get default values instead of what an earlier description left
    // there.
    for (uint8_t i = 0; i < c_MaxDrawStateStreams; ++i)
    {
        state.vertexBuffers[i] = i < streamCount ? vertexBufferHandles[i] : VertexBufferHandle();
        state.layouts[i] = i < streamCount && layouts[i] ? *layouts[i] : VertexLayout();
    }
    state.indexBuffer = indexBuffer;
}

// Binds the state's vertex array, recording it on first use. False means the id is out of range; a
// cleared state still succeeds, with no streams.
bool GlRenderer::activateDrawState(uint32_t id)
{
    if (id >= m_DrawStates.size())
        return false;
    GlDrawState& state = m_DrawStates[id];
    if (state.vertexArray)
    {
        gl->glBindVertexArray(state.vertexArray);
        m_VertexArrayBound = true;
        return true;
    }
    gl->glGenVertexArrays(1, &state.vertexArray);
    gl->glBindVertexArray(state.vertexArray);
    for (uint8_t s = 0; s < state.streamCount; ++s)
    {
        const GlBuffer* buffer = vertexBuffers.Get(state.vertexBuffers[s].idx);
        // A stream whose buffer no longer exists is left out, and its attributes stay disabled.
        if (!buffer)
            continue;
        const VertexLayout& layout = state.layouts[s];
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
        // The attribute's number is also its location in the shader, so programs must use the same
        // numbering.
        for (int a = 0; a < int(Attrib::Count); ++a)
        {
            const Attrib attrib = Attrib(a);
            if (!layout.has(attrib))
                continue;
            gl->glEnableVertexAttribArray(GLuint(a));
            // This call ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this moment,
            // so the bind above must come first. The last argument is a byte offset into that
            // buffer, not an address.
            gl->glVertexAttribPointer(GLuint(a), layout.getCount(attrib),
                                      layout.getType(attrib) == AttribType::Float ? GL_FLOAT
                                                                                  : GL_UNSIGNED_BYTE,
                                      layout.isNormalized(attrib) ? GL_TRUE : GL_FALSE, layout.getStride(),
                                      reinterpret_cast<const void*>(uintptr_t(layout.getOffset(attrib))));
        }
    }
    // The array buffer binding is not part of the vertex array, so unbinding it keeps the
    // attributes recorded above.
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GlBuffer* index = indexBuffers.Get(state.indexBuffer.idx);
    // The index buffer binding does belong to the vertex array: it must be made while the array is
    // bound and must not be undone afterwards.
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index ? index->id : 0);
    m_VertexArrayBound = true;
    return true;
}

// Zeroing the id makes the next activation build a new vertex array.
void GlRenderer::DeleteVertexArray(GlDrawState& state)
{
    if (state.vertexArray)
    {
        gl->glBindVertexArray(0);
        gl->glDeleteVertexArrays(1, &state.vertexArray);
        state.vertexArray = 0;
    }
}

// A count of 0 clears every state, and `ids` is then not read. Entries are emptied but stay in the
// list, so the other ids keep their meaning; unknown ids are skipped.
void GlRenderer::clearDrawStates(uint32_t count, const uint32_t* ids)
{
    auto clearOne = [this](GlDrawState& state)
    {
        DeleteVertexArray(state);
        state = GlDrawState();
    };
    if (count == 0)
    {
        for (GlDrawState& state : m_DrawStates)
            clearOne(state);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (ids[i] < m_DrawStates.size())
            clearOne(m_DrawStates[ids[i]]);
    }
}

// Draws from the activated state with the primitive of the running item, then unbinds the vertex
// array.
void GlRenderer::draw(uint32_t vertexCount, uint32_t firstVertex)
{
    ++stats.drawCalls;
    stats.drawnElements += vertexCount;
    DriverTimer timer(stats);
    gl->glDrawArrays(m_Primitive, GLint(firstVertex), GLsizei(vertexCount));
    initMultiBufferDraw();
}

void GlRenderer::drawIndexed(uint32_t indexCount, uint32_t firstIndex)
{
    // OpenGL wants the start in bytes: firstIndex 6 becomes 12 with 16-bit indices and 24 with
    // 32-bit ones. Widening before the multiplication avoids a 32-bit overflow on 64-bit
    // platforms.
    const uintptr_t offset = uintptr_t(firstIndex) * (m_IndexType == GL_UNSIGNED_INT ? 4 : 2);
    ++stats.drawCalls;
    stats.drawnElements += indexCount;
    DriverTimer timer(stats);
    gl->glDrawElements(m_Primitive, GLsizei(indexCount), m_IndexType, reinterpret_cast<const void*>(offset));
    initMultiBufferDraw();
}

// Ends the use of the activated vertex array. Left bound, it would take over any index buffer
// bound later. The flag spares the call when nothing is bound.
void GlRenderer::initMultiBufferDraw()
{
    if (m_VertexArrayBound)
    {
        gl->glBindVertexArray(0);
        m_VertexArrayBound = false;
    }
}

void GlRenderer::clear(uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    // glClear obeys the write masks, so they are opened for the clear and put back at the end; the
    // running item's state would otherwise change under its callback.
    GLboolean colorMask[4];
    GLboolean depthMask;
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLbitfield bits = 0;
    if (flags & c_ClearColor)
    {
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Red sits in the top byte and alpha in the lowest: 0xFF8000FF gives red 1.0, green 128 /
        // 255 or about 0.5, blue 0 and alpha 1.0.
        gl->glClearColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                         float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & c_ClearDepth)
    {
        gl->glDepthMask(GL_TRUE);
        gl->glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & c_ClearStencil)
    {
        gl->glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits)
    {
        DriverTimer timer(stats);
        gl->glClear(bits);
    }
    gl->glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    gl->glDepthMask(depthMask);
}

// Works on the texture bound to the active unit, so setTexture() binds first. The parameters
// belong to the texture object and not to the stage, which is why they are set again at each
// binding.
void GlRenderer::ApplySampler(const GlTexture& texture, uint64_t flags)
{
    const GLenum target = texture.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const bool pointMin = flags & c_SamplerPointMin, pointMag = flags & c_SamplerPointMag;
    // With a mip chain the minification also blends between levels (point sampling takes the nearest).
    const bool pointMip = flags & c_SamplerPointMip;
    const GLint minMipmapped = pointMin ? (pointMip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                                        : (pointMip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    // Mipmap filters are used only with more than one level; a single-level texture gets the plain
    // filter.
    gl->glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        texture.levels > 1 ? minMipmapped : (pointMin ? GL_NEAREST : GL_LINEAR));
    gl->glTexParameteri(target, GL_TEXTURE_MAG_FILTER, pointMag ? GL_NEAREST : GL_LINEAR);
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_S, (flags & c_SamplerClampU) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    gl->glTexParameteri(target, GL_TEXTURE_WRAP_T, (flags & c_SamplerClampV) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    // The third wrap direction is set for cube maps alone, as 2D textures have no third
    // coordinate.
    if (texture.cube)
        gl->glTexParameteri(target, GL_TEXTURE_WRAP_R, (flags & c_SamplerClampW) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

// Leaves `stage` as the active unit. An unknown handle leaves both targets of the stage empty.
void GlRenderer::setTexture(uint8_t stage, TextureHandle handle, uint32_t flags)
{
    gl->glActiveTexture(GL_TEXTURE0 + stage);
    const GlTexture* texture = textures.Get(handle.idx);
    // A stage holds one texture: the other target is unbound so that samplers never see a stale one.
    gl->glBindTexture(GL_TEXTURE_2D, texture && !texture->cube ? texture->id : 0);
    gl->glBindTexture(GL_TEXTURE_CUBE_MAP, texture && texture->cube ? texture->id : 0);
    // c_SamplerFromTexture is a marker, not a set of flags: it selects those stored with the
    // texture.
    if (texture)
        ApplySampler(*texture, flags == c_SamplerFromTexture ? texture->flags : flags);
}

// Asks the driver once and keeps the answer, including 0 for unknown; −1 marks that it has not
// been asked yet.
uint64_t GlRenderer::getDedicatedVRAMSizeBytes()
{
    if (m_DedicatedVRAM < 0)
    {
        MakeCurrent();
        m_DedicatedVRAM = QueryVideoMemoryBytes();
        // Errors raised by the vendor queries are drained here so that a later glGetError does not
        // report them. Several may be waiting, hence the loop.
        while (gl->glGetError() != GL_NO_ERROR)
        {
        }
    }
    return uint64_t(m_DedicatedVRAM);
}

// Tries the sources in turn; one that is absent or reports nothing positive passes on to the next.
int64_t GlRenderer::QueryVideoMemoryBytes()
{
    // NVIDIA's dedicated memory, Mesa's renderer query (llvmpipe reports system memory), then AMD's free
    // texture memory; each in kilobytes but Mesa's, in megabytes.
    if (m_Context->hasExtension("GL_NVX_gpu_memory_info"))
    {
        constexpr GLenum c_DedicatedVideoMemoryKb = 0x9047;
        GLint kilobytes = 0;
        gl->glGetIntegerv(c_DedicatedVideoMemoryKb, &kilobytes);
        // Widened first: 8388608 kilobytes times 1024 is 8 GiB, too much for 32 bits.
        if (kilobytes > 0)
            return int64_t(kilobytes) * 1024;
    }
    using QueryRendererInteger = int (*)(int attribute, unsigned int* value);
    if (const auto query = reinterpret_cast<QueryRendererInteger>(
            m_Context->getProcAddress("glXQueryCurrentRendererIntegerMESA")))
    {
        constexpr int c_RendererVideoMemoryMesa = 0x8187;
        unsigned int megabytes = 0;
        // Megabytes become bytes by a shift of 20: 4096 gives 4 GiB.
        if (query(c_RendererVideoMemoryMesa, &megabytes) && megabytes > 0)
            return int64_t(megabytes) << 20;
    }
    if (m_Context->hasExtension("GL_ATI_meminfo"))
    {
        constexpr GLenum c_TextureFreeMemoryAti = 0x87FC;
        // This query writes four integers, so the array must have room for all of them; only the
        // first is used.
        GLint values[4] = {};
        gl->glGetIntegerv(c_TextureFreeMemoryAti, values);
        if (values[0] > 0)
            return int64_t(values[0]) * 1024;
    }
    return 0;
}

// Sets each part explicitly, on or off, so that nothing carries over from the item before.
void GlRenderer::ApplyRenderState(uint64_t state)
{
    const GLboolean rgb = (state & state::WriteRgb) ? GL_TRUE : GL_FALSE;
    gl->glColorMask(rgb, rgb, rgb, (state & state::WriteA) ? GL_TRUE : GL_FALSE);

    const uint64_t test = (state & state::DepthTestMask) >> state::DepthTestShift;
    const bool writeZ = state & state::WriteZ;
    if (test == 0 && !writeZ)
    {
        gl->glDisable(GL_DEPTH_TEST);
    }
    else
    {
        // Depth writes need the test enabled; without a test every fragment passes.
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(DepthFuncOf(test));
    }
    gl->glDepthMask(writeZ ? GL_TRUE : GL_FALSE);

    const uint64_t blend = (state & state::BlendMask) >> state::BlendShift;
    if (blend == 0)
    {
        gl->glDisable(GL_BLEND);
    }
    else
    {
        gl->glEnable(GL_BLEND);
        // Four bits per factor, from the lowest: source colour, destination colour, source alpha,
        // destination alpha. A field of 0x6565 gives GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA for
        // both colour and alpha.
        gl->glBlendFuncSeparate(BlendFactorOf(blend & 0xF), BlendFactorOf((blend >> 4) & 0xF),
                                BlendFactorOf((blend >> 8) & 0xF), BlendFactorOf((blend >> 12) & 0xF));
    }

    // OpenGL by default takes counter-clockwise triangles as front faces, so culling clockwise
    // ones means culling the back.
    switch (state & state::CullMask)
    {
    case state::CullCw:
        gl->glEnable(GL_CULL_FACE);
        gl->glCullFace(GL_BACK);
        break;
    case state::CullCcw:
        gl->glEnable(GL_CULL_FACE);
        gl->glCullFace(GL_FRONT);
        break;
    default:
        gl->glDisable(GL_CULL_FACE);
    }
    if (state & state::Msaa)
        gl->glEnable(GL_MULTISAMPLE);
    else
        gl->glDisable(GL_MULTISAMPLE);
    // Kept for draw() and drawIndexed(), which take no primitive of their own.
    m_Primitive = PrimitiveOf(state);
}

// Refuses a second renderer and any type but OpenGL. The renderer is published only after Init()
// succeeds, so GetGlRenderer() still returns null while the callback receives messages from
// Init().
bool init(const Init& init)
{
    if (s_Renderer || init.type != RendererType::OpenGL)
        return false;
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Init(init))
        return false;
    s_Renderer = std::move(renderer);
    return true;
}

void shutdown()
{
    s_Renderer.reset();
}

// The pointer refers into the renderer and must not be used after shutdown().
const Caps* getCaps()
{
    return s_Renderer ? &s_Renderer->caps : nullptr;
}

void reset(bool vsync)
{
    if (s_Renderer)
        s_Renderer->vsync = vsync;
}

// Hands queued commands to the driver without waiting for them to finish.
void flushDriver()
{
    if (s_Renderer)
        s_Renderer->gl->glFlush();
}

// Blocks until the driver has completed all commands, and so counts as driver time.
void finishDriver()
{
    if (s_Renderer)
    {
        DriverTimer timer(s_Renderer->stats);
        s_Renderer->gl->glFinish();
    }
}

// Gives the live counters, not a snapshot: they go on changing as draws are made, and they vanish
// with shutdown().
const Stats* getStats()
{
    return s_Renderer ? &s_Renderer->stats : nullptr;
}

RendererContextI* GetRendererContext()
{
    return s_Renderer.get();
}
} // namespace bgfx
