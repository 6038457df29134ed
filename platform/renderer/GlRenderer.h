#pragma once

// The OpenGL back end: one QOpenGLContext made current on a hidden off-screen
// surface (or a window while its view draws), the resource tables, the frame
// being recorded and the direct operations of RendererContextI. Internal to this
// folder.

#include "platform/renderer/HandleTable.h"
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPointer>
#include <QWindow>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QOffscreenSurface;

namespace bgfx
{
struct GlBuffer
{
    GLuint id = 0;
    uint32_t bytes = 0;
    bool index32 = false;
    bool mapped = false;
};

struct GlUniform
{
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t count = 1;
    int refs = 0;
};

// Locations of the transforms the frame provides for every item.
enum PredefinedUniform
{
    c_UniformView,
    c_UniformProj,
    c_UniformViewProj,
    c_UniformModel,
    c_UniformModelView,
    c_UniformModelViewProj,
    c_PredefinedUniformCount
};

struct GlProgram
{
    GLuint id = 0;
    std::array<GLint, c_PredefinedUniformCount> predefined{};
    // By uniform handle index: −2 not looked up yet, −1 not used by the program.
    std::vector<GLint> locations;
};

struct GlTexture
{
    GLuint id = 0;
    uint16_t width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    uint64_t flags = 0;
    uint8_t levels = 1;
    bool cube = false;
};

struct GlFrameBuffer
{
    GLuint fbo = 0;
    // Cleared when the window goes first; its view then draws nothing.
    QPointer<QWindow> window;
    bool onWindow = false;
    uint16_t width = 0, height = 0;
    std::vector<TextureHandle> textures;
    bool destroyTextures = false;
};

struct GlDrawState
{
    ProgramHandle program;
    uint8_t streamCount = 0;
    VertexBufferHandle vertexBuffers[c_MaxDrawStateStreams];
    VertexLayout layouts[c_MaxDrawStateStreams];
    IndexBufferHandle indexBuffer;
    // With a single context every surface shares one vertex array per state.
    GLuint vertexArray = 0;
};

struct ViewState
{
    FrameBufferHandle frameBuffer;
    uint16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t clearFlags = 0;
    uint32_t clearRgba = 0x000000FF;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    ViewMode mode = ViewMode::Default;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool touched = false;
};

struct TextureBinding
{
    UniformHandle sampler;
    TextureHandle texture;
    uint32_t flags = c_SamplerFromTexture;
};

constexpr int c_TextureStages = 8;

// What a submission takes with it.
struct PendingState
{
    uint64_t state = state::Default;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::pair<UniformHandle, std::vector<float>>> uniforms;
    std::array<TextureBinding, c_TextureStages> textures;
    DynamicVertexBufferHandle vertexBuffers[c_MaxDrawStateStreams];
    DynamicIndexBufferHandle indexBuffer;
};

struct DrawCallbackItem
{
    ViewId view = 0;
    uint32_t sequence = 0;
    ProgramHandle program;
    DrawCallback callback = nullptr;
    PendingState state;
};

class GlRenderer final : public RendererContextI
{
public:
    GlRenderer() = default;
    ~GlRenderer() override;

    bool Init(const Init& init);

    uint32_t createDrawState(ProgramHandle program, uint8_t streamCount,
                             const VertexBufferHandle* vertexBuffers, const VertexLayout* const* layouts,
                             IndexBufferHandle indexBuffer) override;
    void updateDrawState(uint32_t id, ProgramHandle program, uint8_t streamCount,
                         const VertexBufferHandle* vertexBuffers, const VertexLayout* const* layouts,
                         IndexBufferHandle indexBuffer) override;
    bool activateDrawState(uint32_t id) override;
    void clearDrawStates(uint32_t count, const uint32_t* ids) override;
    void draw(uint32_t vertexCount, uint32_t firstVertex) override;
    void drawIndexed(uint32_t indexCount, uint32_t firstIndex) override;
    void initMultiBufferDraw() override;
    void clear(uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) override;
    void setTexture(uint8_t stage, TextureHandle texture, uint32_t flags) override;
    uint64_t getDedicatedVRAMSizeBytes() override;

    // Makes the hidden surface current again (after a window drew).
    void MakeCurrent();
    void ApplySampler(const GlTexture& texture, uint64_t flags);
    // Runs the recorded items and presents the windows drawn.
    void ExecuteFrame();
    GLint UniformLocation(GlProgram& program, UniformHandle uniform);

    QOpenGLFunctions_3_3_Core* gl = nullptr;
    Caps caps;
    bool vsync = false;
    CallbackI* callback = nullptr;

    HandleTable<GlBuffer> vertexBuffers;
    HandleTable<GlBuffer> indexBuffers;
    HandleTable<GlProgram> programs;
    HandleTable<GlUniform> uniforms;
    HandleTable<GlTexture> textures;
    HandleTable<GlFrameBuffer> frameBuffers;

    Stats stats;
    std::array<ViewState, 256> views;
    PendingState pending;
    std::vector<DrawCallbackItem> items;
    uint32_t frameNumber = 0;

private:
    // False when the view's window is gone; its items are then skipped.
    bool BindViewTarget(const ViewState& view, std::vector<QPointer<QWindow>>& windowsDrawn);
    void ApplyRenderState(uint64_t state);
    void ApplyItem(const DrawCallbackItem& item, const ViewState& view);
    void DeleteVertexArray(GlDrawState& state);
    // The video memory the driver reports, in bytes; 0 when it tells nothing.
    int64_t QueryVideoMemoryBytes();

    std::unique_ptr<QOpenGLContext> m_Context;
    std::unique_ptr<QOffscreenSurface> m_Surface;
    std::vector<GlDrawState> m_DrawStates;
    // The running callback's primitive and index type.
    GLenum m_Primitive = GL_TRIANGLES;
    GLenum m_IndexType = GL_UNSIGNED_SHORT;
    bool m_VertexArrayBound = false;
    int64_t m_DedicatedVRAM = -1;
    // A view of the running frame draws into a window.
    bool m_DrawingWindow = false;
};

// Adds the time of its scope to the driver time of the statistics.
class DriverTimer
{
public:
    explicit DriverTimer(Stats& stats);
    ~DriverTimer();

private:
    Stats& m_Stats;
    int64_t m_Start;
};

// The running back end; null when the renderer is not running.
GlRenderer* GetGlRenderer();
void ResetPendingState(PendingState& state);
} // namespace bgfx
