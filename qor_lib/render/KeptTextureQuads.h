#pragma once

// Textured quads kept on the renderer between frames, for passes that draw many small quads that seldom
// change (the labels' tags and text).  The quads are grouped by the texture they sample, each group in a
// vertex buffer of its own drawn with one draw, so such a pass costs three renderer calls a texture however
// many quads it has; a group's buffer is filled again only when its quads changed.  Within a group the
// quads are drawn in the order they were added.  Main thread only; Draw inside a draw callback of the
// texture-vertex kind (its render state and program set by the callback's queueing).

#include "platform/renderer/Handles.h"
#include "render/VertexTypes.h"

#include <cstdint>
#include <vector>

class KeptTextureQuads
{
public:
    KeptTextureQuads();
    ~KeptTextureQuads();
    KeptTextureQuads(const KeptTextureQuads&) = delete;
    KeptTextureQuads& operator=(const KeptTextureQuads&) = delete;

    // Forgets the quads for a new fill; the renderer buffers stay for it.
    void Clear();
    // Appends a quad's six vertices to the group of its texture.
    void Add(bgfx::TextureHandle texture, const TextureVertex vertices[6]);
    bool Empty() const;
    // The clip-space box (x0, y0, x1, y1) of every quad added since the last clear; false when there is none.
    bool ClipBounds(float box[4]) const;
    // Fills the buffers of the groups added to since the last draw, then draws every group with its texture
    // bound to stage 0 (with the texture's own sampler).
    void Draw(bgfx::ProgramHandle program);

    // Renderer shutdown: every kept buffer goes (the quads stay, and a later draw fills new buffers).
    static void ReleaseAllBuffers();

private:
    struct Group
    {
        bgfx::TextureHandle texture;
        std::vector<TextureVertex> vertices;
        bgfx::DynamicVertexBufferHandle buffer;
        uint32_t capacity = 0;
        uint32_t drawState = 0xFFFFFFFF;
        // The buffer holds what vertices hold.
        bool filled = false;
    };

    // Makes the group's buffer large enough and fills it; false when the renderer refuses.
    static bool Fill(Group& group, bgfx::ProgramHandle program);
    static void ReleaseBuffer(Group& group);

    std::vector<Group> m_Groups;
    float m_Bounds[4];
};
