#pragma once

// The lighting baked into cube maps that the display-mesh programs sample: the diffuse map by the surface
// normal, the specular map by the reflected view vector, and a blank map that adds no highlight.  Built on
// first use after the renderer started or a lighting setting changed.  Main thread only.

#include "platform/renderer/Handles.h"

#include <cstdint>
#include <vector>

class LightingModel;

inline constexpr int c_LightMapSize = 256;

// The six faces' grey texels (+X, −X, +Y, −Y, +Z, −Z; rows, then columns), the model's third axis on face 2.
std::vector<uint8_t> BuildLightMapFaces(const LightingModel& model, bool specular, double focusSize,
                                        double brightness);

bgfx::TextureHandle GetDiffuseCubeTexture();
bgfx::TextureHandle GetSpecularCubeTexture();
bgfx::TextureHandle GetBlankCubeTexture();
// The diffuse and specular maps are made again on their next use.
void InvalidateLightMapTextures();
// That and the blank map; the renderer's shutdown does this.
void DestroyLightMapTextures();
