/*
 * Bakes a lighting model into single-channel cube maps and keeps their handles in file statics.
 * Each getter makes its map when the handle is invalid, so dropping a handle is all it takes to
 * have the map rebuilt with the current settings. The texels come from BuildLightMapFaces, which
 * evaluates the model once per texel direction. Shutdown reaches the textures through a release
 * step registered during static initialisation.
 */
#include "render/LightMaps.h"

#include "platform/renderer/Renderer.h"
#include "render/LightingModel.h"
#include "render/RendererSetup.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

bgfx::TextureHandle s_DiffuseMap, s_SpecularMap, s_BlankMap;

constexpr uint64_t c_CubeFlags = bgfx::c_SamplerClampU | bgfx::c_SamplerClampV | bgfx::c_SamplerClampW;

// The middle of a face and the directions in which its columns and rows advance; a texel looks
// along centre + alongColumns × t + alongRows × s, with t and s in −1 … 1.
struct Face
{
    P3 centre, alongColumns, alongRows;
};

// The usual cube face layout with the second and third axes exchanged: the model's z is the cube's
// y. On face 0 the last column (t = 1) at s = 0 looks along (1, −1, 0).
constexpr Face c_Faces[6] = {
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
};

bgfx::TextureHandle MakeMap(bool specular)
{
    std::unique_ptr<LightingModel> model(CreateLightingModel());
    double focusSize = 0, brightness = 0;
    if (specular)
    {
        // Filled in but not consulted: the specular map is baked whether or not highlights are on.
        bool enabled = false;
        GetSpecularLightingSettings(enabled, focusSize, brightness);
    }
    const std::vector<uint8_t> faces = BuildLightMapFaces(*model, specular, focusSize, brightness);
    return bgfx::createTextureCube(c_LightMapSize, bgfx::TextureFormat::R8, c_CubeFlags, faces.data());
}

void Destroy(bgfx::TextureHandle& handle)
{
    bgfx::destroyTexture(handle);
    handle = {};
}

// The variable exists only so that its initialiser runs and registers the release step.
const bool s_ReleaseInstalled = []
{
    SetRendererReleaseStep(RendererReleaseStep::LightMaps, &DestroyLightMapTextures);
    return true;
}();
} // namespace

std::vector<uint8_t> BuildLightMapFaces(const LightingModel& model, bool specular, double focusSize,
                                        double brightness)
{
    double p = 1, g = 1;
    if (specular)
        CalcSpecularValues(focusSize, brightness, p, g);
    std::vector<uint8_t> texels(size_t(6) * c_LightMapSize * c_LightMapSize);
    size_t index = 0;
    for (const Face& face : c_Faces)
        for (int row = 0; row < c_LightMapSize; ++row)
            for (int column = 0; column < c_LightMapSize; ++column)
            {
                // The divisor is c_LightMapSize − 1 and must change with it: index 0 gives −1 and
                // 255 gives 1, so border texels lie exactly on the cube's edges and neighbouring
                // faces agree there.
                const double s = 2.0 * row / 255 - 1, t = 2.0 * column / 255 - 1;
                P3 d = face.centre + face.alongColumns * t + face.alongRows * s;
                const double length = d.Length();
                if (length > 0)
                    d = d / length;
                // The model's sum can exceed 1, and SpecularValue needs v within 0 … 1: with p =
                // 21, v = 1.05 would bring its denominator to about zero.
                double v = std::clamp(model.EvaluateVector(d), 0.0, 1.0);
                if (specular)
                    v = SpecularValue(v, p, g);
                texels[index++] = uint8_t(std::nearbyint(v * 255));
            }
    return texels;
}

bgfx::TextureHandle GetDiffuseCubeTexture()
{
    if (!bgfx::isValid(s_DiffuseMap))
        s_DiffuseMap = MakeMap(false);
    return s_DiffuseMap;
}

bgfx::TextureHandle GetSpecularCubeTexture()
{
    if (!bgfx::isValid(s_SpecularMap))
        s_SpecularMap = MakeMap(true);
    return s_SpecularMap;
}

bgfx::TextureHandle GetBlankCubeTexture()
{
    if (!bgfx::isValid(s_BlankMap))
    {
        // One black texel per face is enough, since the value is the same in every direction.
        const uint8_t black[6][4] = {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
                                     {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}};
        s_BlankMap = bgfx::createTextureCube(1, bgfx::TextureFormat::BGRA8, c_CubeFlags, black);
    }
    return s_BlankMap;
}

// The blank map stays, as no setting affects it.
void InvalidateLightMapTextures()
{
    Destroy(s_DiffuseMap);
    Destroy(s_SpecularMap);
}

void DestroyLightMapTextures()
{
    InvalidateLightMapTextures();
    Destroy(s_BlankMap);
}
