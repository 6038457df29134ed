#pragma once

// The back end's direct operations, used inside draw callbacks and by code that
// keeps its own buffers: draw states (a program with its vertex and index
// buffers, bound as one vertex array), draws with the running callback's
// primitive, clears and texture bindings.

#include "platform/renderer/Handles.h"
#include "platform/renderer/VertexLayout.h"

#include <cstdint>

namespace bgfx
{
constexpr uint32_t c_InvalidDrawState = 0xFFFFFFFF;
constexpr uint8_t c_MaxDrawStateStreams = 4;

class RendererContextI
{
public:
    virtual ~RendererContextI() = default;

    // A new draw state, or c_InvalidDrawState for more than four streams. Ids are
    // never handed out twice, also after clearDrawStates.
    virtual uint32_t createDrawState(ProgramHandle program, uint8_t streamCount,
                                     const VertexBufferHandle* vertexBuffers,
                                     const VertexLayout* const* layouts, IndexBufferHandle indexBuffer) = 0;
    // Ignored for an id not created; keeps the vertex array already built.
    virtual void updateDrawState(uint32_t id, ProgramHandle program, uint8_t streamCount,
                                 const VertexBufferHandle* vertexBuffers, const VertexLayout* const* layouts,
                                 IndexBufferHandle indexBuffer) = 0;
    // Binds the state's vertex array, building it on first use; false for an
    // unknown id.
    virtual bool activateDrawState(uint32_t id) = 0;
    // Deletes the vertex arrays of the states and leaves them without program
    // or buffers; the ids stay taken. A count of 0 clears every state.
    virtual void clearDrawStates(uint32_t count, const uint32_t* ids) = 0;

    // With the running callback's primitive, from the bound draw state; the
    // vertex array is unbound afterwards.
    virtual void draw(uint32_t vertexCount, uint32_t firstVertex) = 0;
    virtual void drawIndexed(uint32_t indexCount, uint32_t firstIndex) = 0;
    // Unbinds any vertex array before several buffers are drawn in turn.
    virtual void initMultiBufferDraw() = 0;

    // Clears the bound frame buffer: flags of c_ClearColor, c_ClearDepth and
    // c_ClearStencil; colour 0xRRGGBBAA. Write masks are restored afterwards.
    virtual void clear(uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) = 0;
    // Binds a texture to a stage with the sampler of flags, or with the
    // texture's own when flags is c_SamplerFromTexture.
    virtual void setTexture(uint8_t stage, TextureHandle texture, uint32_t flags) = 0;

    // Bytes of dedicated video memory when the driver tells, else 0.
    virtual uint64_t getDedicatedVRAMSizeBytes() = 0;
};
} // namespace bgfx
