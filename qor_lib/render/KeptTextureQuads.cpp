/*
 * Quads are gathered in ordinary memory and reach the renderer only when drawn. Clear and Add
 * change a group's vertices and mark its buffer stale; Draw has Fill upload the stale groups,
 * which also replaces a buffer that is too small and points the draw state at the new one.
 * ReleaseBuffer serves growth, destruction and shutdown alike. The constructor and destructor keep
 * a shared list of the live sets, through which ReleaseAllBuffers reaches them.
 */
#include "render/KeptTextureQuads.h"

#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Counted in vertices, six to a quad, so the smallest buffer holds 170 whole quads.
constexpr uint32_t c_MinCapacity = 1024;

// Every live set, for the renderer's shutdown.  Never destroyed: sets that are statics may go after it.
std::vector<KeptTextureQuads*>& AllSets()
{
    static auto* all = new std::vector<KeptTextureQuads*>;
    return *all;
}

uint32_t CapacityFor(size_t count)
{
    // Doubling keeps a slowly growing group from needing a new buffer at each fill: 1024 vertices
    // fit the minimum, 1030 get 2048.
    uint32_t capacity = c_MinCapacity;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}
} // namespace

KeptTextureQuads::KeptTextureQuads()
{
    AllSets().push_back(this);
    // The bounds have no initial value of their own; this sets them to the empty box.
    Clear();
}

KeptTextureQuads::~KeptTextureQuads()
{
    for (Group& group : m_Groups)
        ReleaseBuffer(group);
    std::vector<KeptTextureQuads*>& all = AllSets();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void KeptTextureQuads::Clear()
{
    // An inside-out box: the first vertex added replaces all four sides, and ClipBounds recognizes
    // an empty set by its minimum exceeding its maximum.
    m_Bounds[0] = m_Bounds[1] = std::numeric_limits<float>::max();
    m_Bounds[2] = m_Bounds[3] = std::numeric_limits<float>::lowest();
    for (Group& group : m_Groups)
    {
        group.vertices.clear();
        group.filled = false;
    }
}

void KeptTextureQuads::Add(bgfx::TextureHandle texture, const TextureVertex vertices[6])
{
    // An emptied group still carries the texture of an earlier fill, so a match counts only when
    // the group has vertices; otherwise it is free for whichever texture comes next.
    auto group = std::find_if(m_Groups.begin(), m_Groups.end(),
                              [&](const Group& g) { return g.texture.idx == texture.idx && !g.vertices.empty(); });
    if (group == m_Groups.end())
    {
        // A group left empty by this fill takes the new texture with its buffer, so the groups are never more
        // than the textures of one fill.
        group = std::find_if(m_Groups.begin(), m_Groups.end(), [](const Group& g) { return g.vertices.empty(); });
        if (group == m_Groups.end())
            group = m_Groups.insert(m_Groups.end(), Group());
        group->texture = texture;
    }
    group->vertices.insert(group->vertices.end(), vertices, vertices + 6);
    group->filled = false;
    for (int i = 0; i < 6; ++i)
    {
        m_Bounds[0] = std::min(m_Bounds[0], vertices[i].x);
        m_Bounds[1] = std::min(m_Bounds[1], vertices[i].y);
        m_Bounds[2] = std::max(m_Bounds[2], vertices[i].x);
        m_Bounds[3] = std::max(m_Bounds[3], vertices[i].y);
    }
}

bool KeptTextureQuads::Empty() const
{
    return std::all_of(m_Groups.begin(), m_Groups.end(), [](const Group& g) { return g.vertices.empty(); });
}

bool KeptTextureQuads::ClipBounds(float box[4]) const
{
    std::copy_n(m_Bounds, 4, box);
    return m_Bounds[0] <= m_Bounds[2];
}

void KeptTextureQuads::Draw(bgfx::ProgramHandle program)
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    if (!context)
        return;
    // Groups are drawn in the order their textures first appeared in the fill, so overlapping
    // quads of different textures do not follow the order of Add. A group whose Fill fails is
    // skipped and tried again at the next Draw.
    for (Group& group : m_Groups)
    {
        if (group.vertices.empty() || (!group.filled && !Fill(group, program)))
            continue;
        context->setTexture(0, group.texture, bgfx::c_SamplerFromTexture);
        if (context->activateDrawState(group.drawState))
            context->draw(uint32_t(group.vertices.size()), 0);
    }
}

bool KeptTextureQuads::Fill(Group& group, bgfx::ProgramHandle program)
{
    bgfx::RendererContextI* context = bgfx::GetRendererContext();
    // A released group has capacity 0 and so comes through here too. The program enters the draw
    // state only here, so a set must be drawn with the same program for as long as its buffer
    // lives.
    if (group.capacity < group.vertices.size())
    {
        ReleaseBuffer(group);
        const uint32_t capacity = CapacityFor(group.vertices.size());
        group.buffer = bgfx::createDynamicVertexBuffer(capacity, TextureVertex::ms_decl, bgfx::c_BufferAllowMap);
        if (!bgfx::isValid(group.buffer))
            return false;
        group.capacity = capacity;
        const bgfx::VertexBufferHandle stream = bgfx::getDynamicVertexBufferInternalHandle(group.buffer);
        const bgfx::VertexLayout* layouts[1] = {&TextureVertex::ms_decl};
        if (group.drawState == bgfx::c_InvalidDrawState)
            group.drawState = context->createDrawState(program, 1, &stream, layouts, bgfx::IndexBufferHandle());
        else
            context->updateDrawState(group.drawState, program, 1, &stream, layouts, bgfx::IndexBufferHandle());
    }
    void* memory = bgfx::mapDynamicVertexBuffer(group.buffer);
    if (!memory)
        return false;
    std::memcpy(memory, group.vertices.data(), group.vertices.size() * sizeof(TextureVertex));
    bgfx::unmapDynamicVertexBuffer(group.buffer);
    group.filled = true;
    return true;
}

// The draw state's id is kept for the next buffer of the group; its vertex array, which names the old
// buffer, goes.
void KeptTextureQuads::ReleaseBuffer(Group& group)
{
    if (!bgfx::isValid(group.buffer))
        return;
    // Without a context there is no draw state to clear, but the handle and capacity below are
    // reset all the same.
    if (bgfx::RendererContextI* context = bgfx::GetRendererContext();
        context && group.drawState != bgfx::c_InvalidDrawState)
        context->clearDrawStates(1, &group.drawState);
    bgfx::destroyDynamicVertexBuffer(group.buffer);
    group.buffer = bgfx::DynamicVertexBufferHandle();
    group.capacity = 0;
    group.filled = false;
}

void KeptTextureQuads::ReleaseAllBuffers()
{
    for (KeptTextureQuads* set : AllSets())
        for (Group& group : set->m_Groups)
        {
            // This needs the draw state's id, so the id is reset only afterwards; the next Fill
            // then creates a draw state instead of updating one.
            ReleaseBuffer(group);
            // The renderer's draw states go with it.
            group.drawState = bgfx::c_InvalidDrawState;
        }
}
