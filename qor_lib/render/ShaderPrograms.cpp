#include "render/ShaderPrograms.h"

#include "platform/renderer/Renderer.h"
#include "runtime/Log.h"

#include <QFile>

#include <array>
#include <string>

namespace
{
enum Program
{
    c_SolidColor,
    c_SolidColorMesh,
    c_DisplayMesh,
    c_DisplayMeshSolidColor,
    c_DisplayMeshStaticFace,
    c_Line,
    c_LineHalo,
    c_TextureMap,
    c_TextureBitBlt,
    c_Text,
    c_TextSolidColor,
    c_TextHalo,
    c_Text3D,
    c_Text3DSolidColor,
    c_Text3DHalo,
    c_ProgramCount
};

struct ProgramSource
{
    const char* vertex;
    const char* fragment;
};

// Shader files of each program, in the order above.
const ProgramSource c_ProgramSources[c_ProgramCount] = {
    {"vs_clip_color", "fs_color"},
    {"vs_mvp_color", "fs_color"},
    {"vs_displaymesh", "fs_displaymesh"},
    {"vs_mvp_color", "fs_color"},
    {"vs_displaymesh_staticface", "fs_displaymesh"},
    {"vs_line", "fs_line"},
    {"vs_line", "fs_line_halo"},
    {"vs_texture_mvp", "fs_texturemap"},
    {"vs_texture_clip", "fs_texturebitblt"},
    {"vs_texture_clip", "fs_text"},
    {"vs_texture_clip", "fs_text_solidcolor"},
    {"vs_texture_clip", "fs_text_halo"},
    {"vs_texture_mvp", "fs_text"},
    {"vs_texture_mvp", "fs_text_solidcolor"},
    {"vs_texture_mvp", "fs_text_halo"},
};

enum Uniform
{
    c_NormalsXForm,
    c_Params,
    c_LineParams,
    c_TexCube0,
    c_TexCube1,
    c_TexStaticFaceColor,
    c_UniformCount
};

struct UniformDesc
{
    const char* name;
    bgfx::UniformType type;
};

const UniformDesc c_Uniforms[c_UniformCount] = {
    {"u_normalsxform", bgfx::UniformType::Mat3}, {"u_params", bgfx::UniformType::Vec4},
    {"u_lineparams", bgfx::UniformType::Vec4},   {"s_texCube0", bgfx::UniformType::Sampler},
    {"s_texCube1", bgfx::UniformType::Sampler},  {"s_texStaticFaceColor", bgfx::UniformType::Sampler},
};

std::array<bgfx::ProgramHandle, c_ProgramCount> s_Programs;
std::array<bgfx::UniformHandle, c_UniformCount> s_Uniforms;

std::string LoadShader(const char* name)
{
    QFile file(QStringLiteral(":/shaders/%1.glsl").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
    {
        QOR_LOG("Shader " << name << " is missing");
        return {};
    }
    return file.readAll().toStdString();
}

bgfx::ProgramHandle CreateProgram(const ProgramSource& source)
{
    const std::string vertex = LoadShader(source.vertex);
    const std::string fragment = LoadShader(source.fragment);
    if (vertex.empty() || fragment.empty())
        return {};
    const bgfx::ProgramHandle program = bgfx::createProgram(vertex, fragment);
    if (!bgfx::isValid(program))
        QOR_LOG("Shader program " << source.vertex << " + " << source.fragment << " failed");
    return program;
}
} // namespace

bgfx::ProgramHandle GetSolidColorProgram()
{
    return s_Programs[c_SolidColor];
}
bgfx::ProgramHandle GetSolidColorMeshProgram()
{
    return s_Programs[c_SolidColorMesh];
}
bgfx::ProgramHandle GetDisplayMeshProgram()
{
    return s_Programs[c_DisplayMesh];
}
bgfx::ProgramHandle GetDisplayMeshSolidColorProgram()
{
    return s_Programs[c_DisplayMeshSolidColor];
}
bgfx::ProgramHandle GetDisplayMeshStaticFaceProgram()
{
    return s_Programs[c_DisplayMeshStaticFace];
}
bgfx::ProgramHandle GetLineProgram()
{
    return s_Programs[c_Line];
}
bgfx::ProgramHandle GetLineHaloProgram()
{
    return s_Programs[c_LineHalo];
}
bgfx::ProgramHandle GetTextureMapProgram()
{
    return s_Programs[c_TextureMap];
}
bgfx::ProgramHandle GetTextureBitBltProgram()
{
    return s_Programs[c_TextureBitBlt];
}
bgfx::ProgramHandle GetTextProgram()
{
    return s_Programs[c_Text];
}
bgfx::ProgramHandle GetTextSolidColorProgram()
{
    return s_Programs[c_TextSolidColor];
}
bgfx::ProgramHandle GetTextHaloProgram()
{
    return s_Programs[c_TextHalo];
}
bgfx::ProgramHandle GetText3DProgram()
{
    return s_Programs[c_Text3D];
}
bgfx::ProgramHandle GetText3DSolidColorProgram()
{
    return s_Programs[c_Text3DSolidColor];
}
bgfx::ProgramHandle GetText3DHaloProgram()
{
    return s_Programs[c_Text3DHalo];
}

bgfx::UniformHandle GetNormalsXFormUniform()
{
    return s_Uniforms[c_NormalsXForm];
}
bgfx::UniformHandle GetParamsUniform()
{
    return s_Uniforms[c_Params];
}
bgfx::UniformHandle GetLineParamsUniform()
{
    return s_Uniforms[c_LineParams];
}
bgfx::UniformHandle GetTexCube0Uniform()
{
    return s_Uniforms[c_TexCube0];
}
bgfx::UniformHandle GetTexCube1Uniform()
{
    return s_Uniforms[c_TexCube1];
}
bgfx::UniformHandle GetTexStaticFaceColorUniform()
{
    return s_Uniforms[c_TexStaticFaceColor];
}

void CreateShaderPrograms()
{
    for (int i = 0; i < c_ProgramCount; ++i)
        s_Programs[i] = CreateProgram(c_ProgramSources[i]);
}

void CreateShaderUniforms()
{
    for (int i = 0; i < c_UniformCount; ++i)
        s_Uniforms[i] = bgfx::createUniform(c_Uniforms[i].name, c_Uniforms[i].type);
}

void DestroyShaderProgramsAndUniforms()
{
    for (bgfx::ProgramHandle& program : s_Programs)
    {
        bgfx::destroyProgram(program);
        program = {};
    }
    for (bgfx::UniformHandle& uniform : s_Uniforms)
    {
        bgfx::destroyUniform(uniform);
        uniform = {};
    }
}
