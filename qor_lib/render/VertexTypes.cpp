#include "render/VertexTypes.h"

using bgfx::Attrib;
using bgfx::AttribType;

bgfx::VertexLayout LineVertex::ms_decl;
bgfx::VertexLayout AliasedLineVertex::ms_decl;
bgfx::VertexLayout TextureVertex::ms_decl;
bgfx::VertexLayout g_DisplayMeshVertexDecl;
bgfx::VertexLayout SolidColorVertex::ms_decl;

void InitVertexLayouts()
{
    auto positionAndColor = [](bgfx::VertexLayout& layout) -> bgfx::VertexLayout&
    {
        return layout.begin()
            .add(Attrib::Position, 3, AttribType::Float)
            .add(Attrib::Color0, 4, AttribType::Uint8, true);
    };
    positionAndColor(LineVertex::ms_decl).add(Attrib::TexCoord1, 3, AttribType::Float).end();
    positionAndColor(AliasedLineVertex::ms_decl).end();
    positionAndColor(TextureVertex::ms_decl).add(Attrib::TexCoord0, 2, AttribType::Float).end();
    g_DisplayMeshVertexDecl.begin()
        .add(Attrib::Position, 3, AttribType::Float)
        .add(Attrib::Normal, 3, AttribType::Float)
        .add(Attrib::Color0, 4, AttribType::Uint8, true)
        .end();
    positionAndColor(SolidColorVertex::ms_decl).end();
}
