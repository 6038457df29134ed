#pragma once

// Renderer handles: 16-bit indices into the renderer's tables, 0xFFFF invalid.
// Each kind has its own type so that one cannot be passed for another.

#include <cstdint>

namespace bgfx
{
constexpr uint16_t c_InvalidHandle = 0xFFFF;

template <typename Tag> struct Handle
{
    uint16_t idx = c_InvalidHandle;
    friend constexpr bool operator==(Handle, Handle) = default;
};

template <typename Tag> constexpr bool isValid(Handle<Tag> handle)
{
    return handle.idx != c_InvalidHandle;
}

using ProgramHandle = Handle<struct ProgramTag>;
using UniformHandle = Handle<struct UniformTag>;
using TextureHandle = Handle<struct TextureTag>;
using FrameBufferHandle = Handle<struct FrameBufferTag>;
using DynamicVertexBufferHandle = Handle<struct DynamicVertexBufferTag>;
using DynamicIndexBufferHandle = Handle<struct DynamicIndexBufferTag>;
// The back end's buffers behind dynamic buffers.
using VertexBufferHandle = Handle<struct VertexBufferTag>;
using IndexBufferHandle = Handle<struct IndexBufferTag>;

using ViewId = uint8_t;
} // namespace bgfx
