#pragma once

// A small renderer over OpenGL 3.3 core through Qt: vertex layouts, dynamic and
// mappable buffers, shader programs and uniforms, 2D textures, frame buffers
// (off-screen or on a native window), views, ordered draw callbacks and frame
// submission. One shared context renders everything; every call belongs to the
// thread that called init. Resources exist when their create call returns.
// README.md maps each concept to what it does in OpenGL.

#include "platform/renderer/Handles.h"
#include "platform/renderer/RenderState.h"
#include "platform/renderer/VertexLayout.h"

#include <cstdint>
#include <string>

class QWindow;

namespace bgfx
{
class RendererContextI;

enum class RendererType
{
    Noop,
    OpenGL,
};

// Receives the renderer's reports.
class CallbackI
{
public:
    virtual ~CallbackI() = default;
    // A failure the renderer cannot recover from (for example no OpenGL 3.3
    // context). The renderer does not abort afterwards.
    virtual void fatal(uint16_t code, const char* message) = 0;
    // A diagnostic line.
    virtual void trace(const char* message) = 0;
};

enum class Fatal : uint16_t
{
    DebugCheck = 0,
    UnableToInitialize = 4,
};

struct Init
{
    RendererType type = RendererType::OpenGL;
    CallbackI* callback = nullptr;
    // Vertical sync of window frame buffers.
    bool vsync = false;
};

struct Caps
{
    RendererType rendererType = RendererType::Noop;
    // Clip-space depth runs from −1 to 1.
    bool homogeneousDepth = true;
    // Texture rows start at the bottom.
    bool originBottomLeft = true;
    bool index32 = true;
    uint32_t maxTextureSize = 0;
    // PCI vendor of the OpenGL implementation (0x10DE, 0x1002, 0x8086), 0 unknown.
    uint16_t vendorId = 0;
};

// False when no OpenGL 3.3 core context can be made; the callback was told why.
bool init(const Init& init);
void shutdown();
// Null before init and after shutdown.
const Caps* getCaps();
// Changes vertical sync of window frame buffers made from now on.
void reset(bool vsync);

// The back end with the direct drawing operations used inside draw callbacks;
// null when the renderer is not running.
RendererContextI* GetRendererContext();

// Buffers. Flag: the buffer may be mapped (every dynamic buffer here is a GL
// buffer of its own, so the flag only documents intent).
constexpr uint16_t c_BufferAllowMap = 0x2000;
constexpr uint16_t c_BufferIndex32 = 0x1000;
DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t vertexCount, const VertexLayout& layout,
                                                    uint16_t flags);
void destroyDynamicVertexBuffer(DynamicVertexBufferHandle handle);
DynamicIndexBufferHandle createDynamicIndexBuffer(uint32_t indexCount, uint16_t flags);
void destroyDynamicIndexBuffer(DynamicIndexBufferHandle handle);
// The whole storage, writable, previous contents discarded; null when invalid or
// when the driver refuses. Other threads may write the memory until the unmap.
void* mapDynamicVertexBuffer(DynamicVertexBufferHandle handle);
void unmapDynamicVertexBuffer(DynamicVertexBufferHandle handle);
void* mapDynamicIndexBuffer(DynamicIndexBufferHandle handle);
void unmapDynamicIndexBuffer(DynamicIndexBufferHandle handle);
// The back-end buffers behind dynamic buffers, as draw states take them.
VertexBufferHandle getDynamicVertexBufferInternalHandle(DynamicVertexBufferHandle handle);
IndexBufferHandle getDynamicIndexBufferInternalHandle(DynamicIndexBufferHandle handle);

// Programs from GLSL 330 source. Vertex attributes are read at the locations of
// their Attrib values (layout(location = N)).
ProgramHandle createProgram(const std::string& vertexSource, const std::string& fragmentSource);
void destroyProgram(ProgramHandle handle);

enum class UniformType
{
    Sampler,
    Vec4,
    Mat3,
    Mat4,
};
// Uniforms are matched to program variables by name; the same name gives the
// same handle.
UniformHandle createUniform(const char* name, UniformType type, uint16_t count = 1);
void destroyUniform(UniformHandle handle);

enum class TextureFormat
{
    R8,
    RGBA8,
    BGRA8,
    D24S8,
};
// Texture flags.
constexpr uint64_t c_TextureRenderTarget = 0x1000;
constexpr uint64_t c_SamplerPointMin = 0x0040, c_SamplerPointMag = 0x0100, c_SamplerPointMip = 0x0400;
constexpr uint64_t c_SamplerClampU = 0x0002, c_SamplerClampV = 0x0008, c_SamplerClampW = 0x0020;
constexpr uint64_t c_SamplerPoint = c_SamplerPointMin | c_SamplerPointMag | c_SamplerPointMip;
// Use the texture's own sampler flags.
constexpr uint32_t c_SamplerFromTexture = 0xFFFFFFFF;

// data may be null (contents undefined); rows from the first row of data.
TextureHandle createTexture2D(uint16_t width, uint16_t height, TextureFormat format, uint64_t flags,
                              const void* data = nullptr);
// With hasMips a full mip chain down to 1 × 1: data holds the levels one after another, level i
// max(1, width >> i) × max(1, height >> i) texels, rows from the first row.  Colour formats only.
TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, TextureFormat format, uint64_t flags,
                              const void* data);
// A cube texture of six square faces size × size, one level, in the order +X, −X, +Y, −Y, +Z, −Z, one after
// another in data, rows from the first row.  Colour formats only.
TextureHandle createTextureCube(uint16_t size, TextureFormat format, uint64_t flags, const void* data);
// The number of levels of a texture; 0 for an invalid handle.
uint8_t getTextureLevels(TextureHandle handle);
void destroyTexture(TextureHandle handle);
// Copies a level of a colour texture (4 bytes a texel, 1 for R8; rows packed, bottom first).
bool readTexture(TextureHandle handle, void* data, uint8_t level = 0);
// Replaces a rectangle of level 0 of a 2D colour texture: data's first row goes to row y; pitch is the
// bytes from one row of data to the next (0: rows packed).  False for a rectangle outside the texture.
bool updateTexture2D(TextureHandle handle, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const void* data,
                     uint32_t pitch);

// Over colour and depth textures; with destroyTextures they go with it.
FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textures, bool destroyTextures);
// On a native window; its OpenGL surface is the window's own back buffer.
FrameBufferHandle createFrameBuffer(QWindow* window, uint16_t width, uint16_t height);
void destroyFrameBuffer(FrameBufferHandle handle);
// Whether an off-screen frame buffer stores the colours drawn exactly: one sample, a linear 8-bit RGBA
// colour target, no sRGB conversion and no dithering.  When not, why names what differs.
bool isExactColorTarget(FrameBufferHandle handle, std::string& why);

// Views: frame buffer, rectangle, clear and transforms persist across frames.
constexpr uint16_t c_ClearColor = 1, c_ClearDepth = 2, c_ClearStencil = 4;
enum class ViewMode
{
    Default,
    Sequential,
};
void setViewFrameBuffer(ViewId id, FrameBufferHandle handle);
void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void setViewClear(ViewId id, uint16_t flags, uint32_t rgba = 0x000000FF, float depth = 1.0f,
                  uint8_t stencil = 0);
void setViewMode(ViewId id, ViewMode mode);
// Row-vector matrices (translation in the last row), 16 floats each; null keeps
// the identity.
void setViewTransform(ViewId id, const float* view, const float* projection);
// Makes the view take part in the next frame even with nothing submitted.
void touch(ViewId id);

// Pending state of the next submission.
void setState(uint64_t state);
void setTransform(const float* matrix);
void setUniform(UniformHandle handle, const void* value, uint16_t count = 1);
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture,
                uint32_t flags = c_SamplerFromTexture);
void setVertexBuffer(uint8_t stream, DynamicVertexBufferHandle handle);
void setIndexBuffer(DynamicIndexBufferHandle handle);
// Drops the pending state.
void discard();

// Records a callback that the frame calls with the pending state applied, in
// submission order within its view. Unless preserveState the pending state is
// reset afterwards.
using DrawCallback = void (*)();
void submitDrawCallback(ViewId id, ProgramHandle program, DrawCallback callback, bool preserveState);

// Counters since init: draw calls, vertices or indices they drew, and the time
// spent inside the OpenGL driver by draws, clears, buffer mappings, finishes
// and presentation.
struct Stats
{
    uint64_t drawCalls = 0;
    uint64_t drawnElements = 0;
    uint64_t driverNanoseconds = 0;
};
const Stats* getStats();

// Hands queued OpenGL commands to the driver; finish also waits until they ran.
void flushDriver();
void finishDriver();

// Executes the recorded items view by view, in view-id order, presents window
// frame buffers and starts a new frame. Returns the frame number.
uint32_t frame();
} // namespace bgfx
