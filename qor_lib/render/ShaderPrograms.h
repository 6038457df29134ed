#pragma once

// The fifteen shader programs and the six uniforms the system sets itself. Each
// accessor gives an invalid handle when its resource could not be made; the
// passes that use it then draw nothing.

#include "platform/renderer/Handles.h"

bgfx::ProgramHandle GetSolidColorProgram();
bgfx::ProgramHandle GetSolidColorMeshProgram();
bgfx::ProgramHandle GetDisplayMeshProgram();
bgfx::ProgramHandle GetDisplayMeshSolidColorProgram();
bgfx::ProgramHandle GetDisplayMeshStaticFaceProgram();
bgfx::ProgramHandle GetLineProgram();
bgfx::ProgramHandle GetLineHaloProgram();
bgfx::ProgramHandle GetTextureMapProgram();
bgfx::ProgramHandle GetTextureBitBltProgram();
bgfx::ProgramHandle GetTextProgram();
bgfx::ProgramHandle GetTextSolidColorProgram();
bgfx::ProgramHandle GetTextHaloProgram();
bgfx::ProgramHandle GetText3DProgram();
bgfx::ProgramHandle GetText3DSolidColorProgram();
bgfx::ProgramHandle GetText3DHaloProgram();

// Eye-space vectors into the frame of the light cube maps (3 × 3).
bgfx::UniformHandle GetNormalsXFormUniform();
// x: 1 in a perspective view; y: 1 with metallic lighting.
bgfx::UniformHandle GetParamsUniform();
// x: exponent applied to wide-line coverage.
bgfx::UniformHandle GetLineParamsUniform();
bgfx::UniformHandle GetTexCube0Uniform();
bgfx::UniformHandle GetTexCube1Uniform();
bgfx::UniformHandle GetTexStaticFaceColorUniform();

// Renderer set-up and shutdown.
void CreateShaderPrograms();
void CreateShaderUniforms();
void DestroyShaderProgramsAndUniforms();
