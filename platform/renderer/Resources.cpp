// Buffers, programs, uniforms, textures and frame buffers. Each exists when its
// create call returns and is gone when its destroy call returns.

#include "platform/renderer/GlRenderer.h"

#include <algorithm>
#include <bit>
#include <string>

namespace bgfx
{
namespace
{
// glGetUniformLocation is asked for these names in createProgram, and the location of entry i is
// stored at predefined[i]. The order here is therefore the order in which those locations are read
// back, so a name may not be moved or inserted on its own.
const char* const c_PredefinedNames[c_PredefinedUniformCount] = {"u_view",  "u_proj",      "u_viewProj",
                                                                 "u_model", "u_modelView", "u_modelViewProj"};

struct TextureFormatInfo
{
    GLenum internalFormat, format, type;
};

// The internal format is how the driver stores texels; format and type describe the caller's
// memory. BGRA8 and RGBA8 are therefore stored alike as GL_RGBA8, and just the channel order of
// uploads and read-backs differs. A value outside the enumeration is treated as RGBA8.
TextureFormatInfo FormatInfo(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::R8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::BGRA8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::D24S8:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case TextureFormat::RGBA8:
    default:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Must agree with the format and type pairs of FormatInfo, because CreateTexture steps through the
// caller's data and updateTexture2D turns a pitch into texels with it.
uint32_t BytesPerTexel(TextureFormat format)
{
    return format == TextureFormat::R8 ? 1 : 4;
}

// Shared by vertex and index buffers; HandleT decides which kind of handle the table index is
// wrapped in. The storage is allocated but not filled, so its contents are undefined until it is
// mapped and written. The result is an invalid handle when the renderer is not running, the size
// is unusable or the table is full.
template <typename HandleT>
HandleT CreateBuffer(HandleTable<GlBuffer>& table, uint32_t count, uint16_t stride, bool index32)
{
    GlRenderer* r = GetGlRenderer();
    // Multiplied in 64 bits so that a large request is seen rather than wrapped: 0x40000000
    // indices of 4 bytes make 0x100000000, which exceeds UINT32_MAX and is refused. A zero count
    // or zero stride gives 0 bytes and is refused as well, so a buffer in the table has a nonzero
    // size that fits its 32-bit field.
    const uint64_t bytes = uint64_t(count) * stride;
    if (!r || bytes == 0 || bytes > UINT32_MAX)
        return HandleT();
    r->MakeCurrent();
    GlBuffer buffer;
    buffer.bytes = uint32_t(bytes);
    buffer.index32 = index32;
    r->gl->glGenBuffers(1, &buffer.id);
    // Allocated through the copy target so that no vertex array's bindings change.
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, buffer.id);
    r->gl->glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // With a full table no entry would own the GL buffer, so it is deleted here. Add then returned
    // c_InvalidHandle, which makes the handle built from it the invalid one without a separate
    // return.
    const uint16_t index = table.Add(buffer);
    if (index == c_InvalidHandle)
        r->gl->glDeleteBuffers(1, &buffer.id);
    return HandleT{index};
}

// Does nothing for an invalid or already freed index. Afterwards the index may be given to a later
// buffer, so callers must drop their handle.
void DestroyBuffer(HandleTable<GlBuffer>& table, uint16_t index)
{
    GlRenderer* r = GetGlRenderer();
    GlBuffer* buffer = r ? table.Get(index) : nullptr;
    if (!buffer)
        return;
    r->MakeCurrent();
    // The GL name is read from the table entry, so this has to come before Remove, which resets
    // the entry to an empty one.
    r->gl->glDeleteBuffers(1, &buffer->id);
    table.Remove(index);
}

// Returns null if the buffer is already mapped, since OpenGL does not allow a second mapping of
// the same buffer. Each successful call needs an UnmapBuffer before the buffer can be mapped
// again.
void* MapBuffer(HandleTable<GlBuffer>& table, uint16_t index)
{
    GlRenderer* r = GetGlRenderer();
    GlBuffer* buffer = r ? table.Get(index) : nullptr;
    if (!buffer || buffer->mapped)
        return nullptr;
    r->MakeCurrent();
    DriverTimer timer(r->stats);
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->id);
    // Invalidating lets the driver supply fresh storage instead of waiting for draws that still
    // read the old contents. The caller must therefore write whatever later draws will read;
    // nothing from before the mapping may be relied on.
    void* data = r->gl->glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, buffer->bytes,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // A refused mapping leaves the flag false, so a later attempt is allowed and an unmap after
    // the failure does nothing.
    buffer->mapped = data != nullptr;
    return data;
}

// The pointer from MapBuffer is invalid once this returns, so other threads must have finished
// writing first. Calling it for a buffer that is not mapped has no effect.
void UnmapBuffer(HandleTable<GlBuffer>& table, uint16_t index)
{
    GlRenderer* r = GetGlRenderer();
    GlBuffer* buffer = r ? table.Get(index) : nullptr;
    if (!buffer || !buffer->mapped)
        return;
    r->MakeCurrent();
    DriverTimer timer(r->stats);
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->id);
    r->gl->glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    r->gl->glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer->mapped = false;
}

// Returns the shader object, or 0 after passing the compiler's log to the callback. OpenGL never
// uses 0 as a shader name, so the caller can test the result directly. On success the caller owns
// the object and must delete it.
GLuint CompileShader(GlRenderer& r, GLenum stage, const std::string& source)
{
    GLuint shader = r.gl->glCreateShader(stage);
    const char* text = source.c_str();
    r.gl->glShaderSource(shader, 1, &text, nullptr);
    r.gl->glCompileShader(shader);
    GLint ok = GL_FALSE;
    r.gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    // Zero-filled and offered to the driver one byte short, so the text is terminated whatever the
    // driver writes; longer logs are cut off.
    char log[2048] = {};
    r.gl->glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    if (r.callback)
        r.callback->trace((std::string("Shader compilation failed: ") + log).c_str());
    r.gl->glDeleteShader(shader);
    return 0;
}
} // namespace

DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t vertexCount, const VertexLayout& layout,
                                                    uint16_t)
{
    GlRenderer* r = GetGlRenderer();
    return r ? CreateBuffer<DynamicVertexBufferHandle>(r->vertexBuffers, vertexCount, layout.getStride(),
                                                       false)
             : DynamicVertexBufferHandle();
}

void destroyDynamicVertexBuffer(DynamicVertexBufferHandle handle)
{
    if (GlRenderer* r = GetGlRenderer())
        DestroyBuffer(r->vertexBuffers, handle.idx);
}

// The flag picks the index width: 100 indices take 200 bytes without c_BufferIndex32 and 400 with
// it. The width is stored with the buffer, so it is fixed for the buffer's lifetime.
DynamicIndexBufferHandle createDynamicIndexBuffer(uint32_t indexCount, uint16_t flags)
{
    GlRenderer* r = GetGlRenderer();
    const bool index32 = flags & c_BufferIndex32;
    return r ? CreateBuffer<DynamicIndexBufferHandle>(r->indexBuffers, indexCount, index32 ? 4 : 2, index32)
             : DynamicIndexBufferHandle();
}

void destroyDynamicIndexBuffer(DynamicIndexBufferHandle handle)
{
    if (GlRenderer* r = GetGlRenderer())
        DestroyBuffer(r->indexBuffers, handle.idx);
}

void* mapDynamicVertexBuffer(DynamicVertexBufferHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    return r ? MapBuffer(r->vertexBuffers, handle.idx) : nullptr;
}

void unmapDynamicVertexBuffer(DynamicVertexBufferHandle handle)
{
    if (GlRenderer* r = GetGlRenderer())
        UnmapBuffer(r->vertexBuffers, handle.idx);
}

void* mapDynamicIndexBuffer(DynamicIndexBufferHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    return r ? MapBuffer(r->indexBuffers, handle.idx) : nullptr;
}

void unmapDynamicIndexBuffer(DynamicIndexBufferHandle handle)
{
    if (GlRenderer* r = GetGlRenderer())
        UnmapBuffer(r->indexBuffers, handle.idx);
}

// Both kinds of handle carry the same table index, so this is a check and a change of type, not a
// lookup of another object. The result refers to the buffer only as long as the dynamic buffer
// exists.
VertexBufferHandle getDynamicVertexBufferInternalHandle(DynamicVertexBufferHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    return r && r->vertexBuffers.Get(handle.idx) ? VertexBufferHandle{handle.idx} : VertexBufferHandle();
}

IndexBufferHandle getDynamicIndexBufferInternalHandle(DynamicIndexBufferHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    return r && r->indexBuffers.Get(handle.idx) ? IndexBufferHandle{handle.idx} : IndexBufferHandle();
}

// Compiles both stages, links them and looks up the predefined uniforms once, so that they need no
// search by name later. Any failure yields an invalid handle, with the compile or link log sent to
// the callback if there is one.
ProgramHandle createProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    GlRenderer* r = GetGlRenderer();
    if (!r)
        return ProgramHandle();
    r->MakeCurrent();
    const GLuint vs = CompileShader(*r, GL_VERTEX_SHADER, vertexSource);
    // Compiled even when the vertex stage failed, so that errors of both stages are reported in
    // one attempt.
    const GLuint fs = CompileShader(*r, GL_FRAGMENT_SHADER, fragmentSource);
    GlProgram program;
    program.predefined.fill(-1);
    if (vs && fs)
    {
        program.id = r->gl->glCreateProgram();
        r->gl->glAttachShader(program.id, vs);
        r->gl->glAttachShader(program.id, fs);
        r->gl->glLinkProgram(program.id);
        GLint ok = GL_FALSE;
        r->gl->glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            char log[2048] = {};
            r->gl->glGetProgramInfoLog(program.id, sizeof(log) - 1, nullptr, log);
            if (r->callback)
                r->callback->trace((std::string("Program link failed: ") + log).c_str());
            r->gl->glDeleteProgram(program.id);
            // Zero marks the failed link for the check after the shader objects are released;
            // returning here would leak them.
            program.id = 0;
        }
    }
    // The program keeps what it needs; the shader objects go at once.
    if (vs)
        r->gl->glDeleteShader(vs);
    if (fs)
        r->gl->glDeleteShader(fs);
    if (!program.id)
        return ProgramHandle();
    // A name the program does not use gives −1, which OpenGL's glUniform calls silently ignore, so
    // a shader may declare any subset of these uniforms.
    for (int i = 0; i < c_PredefinedUniformCount; ++i)
        program.predefined[i] = r->gl->glGetUniformLocation(program.id, c_PredefinedNames[i]);
    // Kept aside because the program is moved into the table, while its GL name is still needed if
    // the table turns out to be full.
    const GLuint id = program.id;
    const uint16_t index = r->programs.Add(std::move(program));
    if (index == c_InvalidHandle)
        r->gl->glDeleteProgram(id);
    return ProgramHandle{index};
}

void destroyProgram(ProgramHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    GlProgram* program = r ? r->programs.Get(handle.idx) : nullptr;
    if (!program)
        return;
    r->MakeCurrent();
    r->gl->glDeleteProgram(program->id);
    r->programs.Remove(handle.idx);
}

// Uniforms are shared and counted: a repeated call with the same name and type returns the
// existing handle and adds a reference. The same name with another type gets an entry of its own.
// Each successful call needs its own destroyUniform.
UniformHandle createUniform(const char* name, UniformType type, uint16_t count)
{
    GlRenderer* r = GetGlRenderer();
    if (!r || !name)
        return UniformHandle();
    UniformHandle found;
    r->uniforms.ForEach(
        [&](uint16_t index, GlUniform& uniform)
        {
            if (uniform.name == name && uniform.type == type)
                found.idx = index;
        });
    // Without a match found.idx is still c_InvalidHandle. The table never grows to that index, so
    // Get returns null and a new entry is made.
    if (GlUniform* uniform = r->uniforms.Get(found.idx))
    {
        ++uniform->refs;
        return found;
    }
    // A count of 0 is raised to 1, and the entry starts with one reference, that of this caller.
    return UniformHandle{r->uniforms.Add(GlUniform{name, type, std::max<uint16_t>(count, 1), 1})};
}

void destroyUniform(UniformHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    GlUniform* uniform = r ? r->uniforms.Get(handle.idx) : nullptr;
    // Two creates of one name need two destroys: the count goes from 2 to 1 and the entry stays,
    // then to 0 and it is removed.
    if (uniform && --uniform->refs == 0)
    {
        r->uniforms.Remove(handle.idx);
        // A later uniform may take the index under another name.
        r->programs.ForEach(
            [&](uint16_t, GlProgram& program)
            {
                // A program's locations are indexed by uniform index, and the array may be shorter
                // than this index, in which case there is nothing to reset. The value −2 differs
                // from −1, which OpenGL returns for a name the program lacks.
                if (handle.idx < program.locations.size())
                    program.locations[handle.idx] = -2;
            });
    }
}

namespace
{
// A 2D texture of the given levels (data: level after level), or a cube texture of six faces (data: face
// after face), made and filled at once.
TextureHandle CreateTexture(uint16_t width, uint16_t height, TextureFormat format, uint64_t flags, uint8_t levels,
                            bool cube, const void* data)
{
    GlRenderer* r = GetGlRenderer();
    // A zero side is refused here for every creation path, so the callers need not check sizes
    // themselves.
    if (!r || width == 0 || height == 0 || width > r->caps.maxTextureSize || height > r->caps.maxTextureSize)
        return TextureHandle();
    r->MakeCurrent();
    GlTexture texture;
    texture.width = width;
    texture.height = height;
    texture.format = format;
    texture.flags = flags;
    texture.levels = levels;
    texture.cube = cube;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const TextureFormatInfo info = FormatInfo(format);
    r->gl->glGenTextures(1, &texture.id);
    r->gl->glActiveTexture(GL_TEXTURE0);
    r->gl->glBindTexture(target, texture.id);
    // Rows in data are packed, whereas OpenGL assumes by default that each starts on a 4-byte
    // boundary. An R8 image 5 texels wide has rows of 5 bytes but would be read in steps of 8.
    r->gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Depth textures are made without contents even if data is given. A null pointer also reserves
    // storage without filling it, and it stays null through the loop below.
    const auto* bytes = format == TextureFormat::D24S8 ? nullptr : static_cast<const uint8_t*>(data);
    // A cube has six images at level 0; a 2D texture has one image per level. For a cube the
    // caller passes levels as 1.
    const int images = cube ? 6 : levels;
    for (int i = 0; i < images; ++i)
    {
        const int level = cube ? 0 : i;
        const int w = std::max(1, width >> level), h = std::max(1, height >> level);
        // The six face targets are consecutive values from +X on, in the order +X, −X, +Y, −Y, +Z,
        // −Z, so the position in data selects the face.
        const GLenum imageTarget = cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i) : GL_TEXTURE_2D;
        r->gl->glTexImage2D(imageTarget, level, GLint(info.internalFormat), w, h, 0, info.format, info.type, bytes);
        // Moves on to the next level or face. A 4 × 2 RGBA8 texture with three levels takes 32, 8
        // and 4 bytes, so data must hold 44.
        if (bytes)
            bytes += size_t(w) * h * BytesPerTexel(format);
    }
    // OpenGL's default maximum level is 1000; without this limit, a texture lacking the smaller
    // levels would be incomplete under a mipmapping filter.
    r->gl->glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    r->ApplySampler(texture, flags);
    r->gl->glBindTexture(target, 0);
    const GLuint id = texture.id;
    const uint16_t index = r->textures.Add(texture);
    if (index == c_InvalidHandle)
        r->gl->glDeleteTextures(1, &id);
    return TextureHandle{index};
}
} // namespace

TextureHandle createTexture2D(uint16_t width, uint16_t height, TextureFormat format, uint64_t flags,
                              const void* data)
{
    return CreateTexture(width, height, format, flags, 1, false, data);
}

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, TextureFormat format, uint64_t flags,
                              const void* data)
{
    const bool mips = hasMips && format != TextureFormat::D24S8;
    // The bit width of the longer side is the number of halvings down to 1, counting the full
    // size: 256 gives 9 levels, and 5 × 3 gives 3, namely 5 × 3, 2 × 1 and 1 × 1. Depth textures
    // get one level whatever hasMips says.
    const uint8_t levels = mips ? uint8_t(std::bit_width(unsigned(std::max(width, height)))) : 1;
    return CreateTexture(width, height, format, flags, levels, false, data);
}

TextureHandle createTextureCube(uint16_t size, TextureFormat format, uint64_t flags, const void* data)
{
    if (format == TextureFormat::D24S8)
        return TextureHandle();
    return CreateTexture(size, size, format, flags, 1, true, data);
}

uint8_t getTextureLevels(TextureHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    const GlTexture* texture = r ? r->textures.Get(handle.idx) : nullptr;
    return texture ? texture->levels : 0;
}

void destroyTexture(TextureHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    GlTexture* texture = r ? r->textures.Get(handle.idx) : nullptr;
    if (!texture)
        return;
    r->MakeCurrent();
    r->gl->glDeleteTextures(1, &texture->id);
    r->textures.Remove(handle.idx);
}

// data must have room for the whole level: a 256 × 256 RGBA8 texture needs 65,536 × 4 bytes at
// level 0 and a quarter of that at level 1. Channels come back in the order of the texture's
// format, so BGRA8 gives blue first. Cube and depth textures are refused.
bool readTexture(TextureHandle handle, void* data, uint8_t level)
{
    GlRenderer* r = GetGlRenderer();
    GlTexture* texture = r ? r->textures.Get(handle.idx) : nullptr;
    if (!texture || !data || texture->cube || texture->format == TextureFormat::D24S8 || level >= texture->levels)
        return false;
    r->MakeCurrent();
    r->gl->glActiveTexture(GL_TEXTURE0);
    r->gl->glBindTexture(GL_TEXTURE_2D, texture->id);
    // Packs rows without padding on the way out, as GL_UNPACK_ALIGNMENT does for uploads;
    // otherwise narrow R8 rows would be padded to 4 bytes and overrun a tightly sized buffer.
    r->gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    r->gl->glGetTexImage(GL_TEXTURE_2D, level, FormatInfo(texture->format).format, GL_UNSIGNED_BYTE, data);
    r->gl->glBindTexture(GL_TEXTURE_2D, 0);
    return r->gl->glGetError() == GL_NO_ERROR;
}

bool updateTexture2D(TextureHandle handle, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const void* data,
                     uint32_t pitch)
{
    GlRenderer* r = GetGlRenderer();
    GlTexture* texture = r ? r->textures.Get(handle.idx) : nullptr;
    if (!texture || !data || texture->cube || texture->format == TextureFormat::D24S8 ||
        uint32_t(x) + width > texture->width || uint32_t(y) + height > texture->height)
        return false;
    const uint32_t texelBytes = BytesPerTexel(texture->format);
    // OpenGL takes the row length in texels, so a pitch that is not a whole number of texels
    // cannot be expressed and is refused.
    if (pitch != 0 && pitch % texelBytes != 0)
        return false;
    r->MakeCurrent();
    r->gl->glActiveTexture(GL_TEXTURE0);
    r->gl->glBindTexture(GL_TEXTURE_2D, texture->id);
    r->gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A pitch of 1,024 bytes is 256 texels for RGBA8 and 1,024 for R8. A pitch of 0 gives row
    // length 0, which OpenGL takes to mean rows as wide as the rectangle.
    r->gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / texelBytes));
    const TextureFormatInfo info = FormatInfo(texture->format);
    r->gl->glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, info.format, info.type, data);
    // The row length is context state and would skew the next CreateTexture upload, which sets the
    // alignment but expects packed rows.
    r->gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    r->gl->glBindTexture(GL_TEXTURE_2D, 0);
    return r->gl->glGetError() == GL_NO_ERROR;
}

// Attaches level 0 of each texture. Handles that name no texture are skipped. If creation fails,
// the textures stay with the caller, even with destroyTextures set.
FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textureHandles, bool destroyTextures)
{
    GlRenderer* r = GetGlRenderer();
    if (!r || count == 0)
        return FrameBufferHandle();
    r->MakeCurrent();
    GlFrameBuffer frameBuffer;
    r->gl->glGenFramebuffers(1, &frameBuffer.fbo);
    r->gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.fbo);
    int colorAttachments = 0;
    for (uint8_t i = 0; i < count; ++i)
    {
        const GlTexture* texture = r->textures.Get(textureHandles[i].idx);
        if (!texture)
            continue;
        // Depth textures do not use up a colour index: RGBA8, D24S8, R8 become colour 0,
        // depth-stencil and colour 1.
        const GLenum attachment = texture->format == TextureFormat::D24S8
                                      ? GL_DEPTH_STENCIL_ATTACHMENT
                                      : GL_COLOR_ATTACHMENT0 + colorAttachments++;
        r->gl->glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->id, 0);
        // Overwritten on each pass, so the frame buffer takes the size of the last valid texture
        // in the list.
        frameBuffer.width = texture->width;
        frameBuffer.height = texture->height;
        frameBuffer.textures.push_back(textureHandles[i]);
    }
    const bool complete = r->gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    r->gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        r->gl->glDeleteFramebuffers(1, &frameBuffer.fbo);
        return FrameBufferHandle();
    }
    frameBuffer.destroyTextures = destroyTextures;
    const GLuint fbo = frameBuffer.fbo;
    const uint16_t index = r->frameBuffers.Add(std::move(frameBuffer));
    if (index == c_InvalidHandle)
        r->gl->glDeleteFramebuffers(1, &fbo);
    return FrameBufferHandle{index};
}

// Makes no OpenGL framebuffer object, just a table entry that refers to the window. The window is
// not owned: destroyFrameBuffer leaves it as it is, and it must outlive its use here. Width and
// height are stored as given.
FrameBufferHandle createFrameBuffer(QWindow* window, uint16_t width, uint16_t height)
{
    GlRenderer* r = GetGlRenderer();
    if (!r || !window)
        return FrameBufferHandle();
    if (window->surfaceType() != QSurface::OpenGLSurface)
        window->setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format = window->format();
    // The swap interval is part of the surface format, which Qt applies when the native window is
    // created. It therefore has to be set before create, and a later reset does not reach this
    // window.
    format.setSwapInterval(r->vsync ? 1 : 0);
    window->setFormat(format);
    window->create();
    GlFrameBuffer frameBuffer;
    frameBuffer.window = window;
    frameBuffer.onWindow = true;
    frameBuffer.width = width;
    frameBuffer.height = height;
    return FrameBufferHandle{r->frameBuffers.Add(std::move(frameBuffer))};
}

// Asks the driver about the actual attachment instead of trusting the requested format. why is
// overwritten in each case and is empty when the result is true.
bool isExactColorTarget(FrameBufferHandle handle, std::string& why)
{
    GlRenderer* r = GetGlRenderer();
    const GlFrameBuffer* frameBuffer = r ? r->frameBuffers.Get(handle.idx) : nullptr;
    if (!frameBuffer || frameBuffer->onWindow)
    {
        why = "not an off-screen frame buffer";
        return false;
    }
    r->MakeCurrent();
    QOpenGLFunctions_3_3_Core* gl = r->gl;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->fbo);
    // These starting values remain if a query fails. Without a colour attachment the sizes stay 0,
    // so the target is reported as not 8-bit RGBA. An R8 target fails the same test, having no
    // green, blue or alpha bits.
    GLint samples = 0, encoding = GL_LINEAR, bits[4] = {};
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    const GLenum sizes[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    for (int i = 0; i < 4; ++i)
        gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, sizes[i], &bits[i]);
    const bool srgbWrites = gl->glIsEnabled(GL_FRAMEBUFFER_SRGB) && encoding == GL_SRGB;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Takes away an error the attachment queries may have raised, so that it is not mistaken for a
    // failure of a later readTexture or updateTexture2D.
    gl->glGetError();
    why.clear();
    if (samples > 1)
        why += " multisampled";
    if (encoding == GL_SRGB || srgbWrites)
        why += " sRGB";
    if (bits[0] != 8 || bits[1] != 8 || bits[2] != 8 || bits[3] != 8)
        why += " not 8-bit RGBA";
    // Dithering is a setting of the context, not of the frame buffer, and OpenGL starts with it
    // enabled, so the answer depends on the state at the time of the call.
    if (gl->glIsEnabled(GL_DITHER))
        why += " dithered";
    // Each reason was added with a leading space; dropping the first gives, for example,
    // "multisampled sRGB".
    if (!why.empty())
        why.erase(0, 1);
    return why.empty();
}

void destroyFrameBuffer(FrameBufferHandle handle)
{
    GlRenderer* r = GetGlRenderer();
    GlFrameBuffer* frameBuffer = r ? r->frameBuffers.Get(handle.idx) : nullptr;
    if (!frameBuffer)
        return;
    r->MakeCurrent();
    // A window's entry has no framebuffer object to delete.
    if (frameBuffer->fbo)
        r->gl->glDeleteFramebuffers(1, &frameBuffer->fbo);
    if (frameBuffer->destroyTextures)
    {
        for (TextureHandle texture : frameBuffer->textures)
            destroyTexture(texture);
    }
    // Comes last because the loop above reads the texture list inside this entry. destroyTexture
    // changes a different table, so the entry stays in place meanwhile.
    r->frameBuffers.Remove(handle.idx);
}
} // namespace bgfx
