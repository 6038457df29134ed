#pragma once

// The five vertex formats every drawing routine writes. Colours are four bytes
// red, green, blue, alpha in memory, so a colour held as a 32-bit word has red in
// its lowest byte. Each type's renderer layout is built once at renderer set-up.

#include "platform/renderer/VertexLayout.h"
#include "runtime/DisplayMeshVertices.h"

#include <cstdint>

struct LineVertex
{
    float x, y, z;
    uint32_t color;
    // Along the line, across it, and the packed half width and dash pattern.
    float u, v, w;
    static bgfx::VertexLayout ms_decl;
};
static_assert(sizeof(LineVertex) == 28);

struct AliasedLineVertex
{
    float x, y, z;
    uint32_t color;
    static bgfx::VertexLayout ms_decl;
};
static_assert(sizeof(AliasedLineVertex) == 16);

struct TextureVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
    static bgfx::VertexLayout ms_decl;
};
static_assert(sizeof(TextureVertex) == 24);

// DisplayMeshVertex (position, normal, colour) is defined with the boxes that
// read display meshes; its renderer layout lives here.
extern bgfx::VertexLayout g_DisplayMeshVertexDecl;
static_assert(sizeof(DisplayMeshVertex) == 28);

struct SolidColorVertex
{
    float x, y, z;
    uint32_t color;
    static bgfx::VertexLayout ms_decl;
};
static_assert(sizeof(SolidColorVertex) == 16);

// Builds the five layouts.
void InitVertexLayouts();
