// Lighting models, the light maps baked from them and direct shading.

#include "RendererFixture.h"

#include "platform/renderer/Renderer.h"
#include "render/LightMaps.h"
#include "render/LightingModel.h"
#include "render/LightingSettings.h"

#include <cmath>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The texel nearest the centre of a face (row and column 128).
uint8_t CentreTexel(const std::vector<uint8_t>& faces, int face)
{
    // The faces lie one after another, one byte a texel and row by row, so face 2 starts two whole
    // faces in.
    return faces[size_t(face) * c_LightMapSize * c_LightMapSize + 128 * c_LightMapSize + 128];
}
} // namespace

TEST(LightingModel, KeyOnlyLightsAlongTheKeyAndNothingAcrossIt)
{
    // The key light comes from above: its direction points down.
    const KeyPlusFillLightingModel keyOnly({0, 0, -1}, 1.0, 0);
    EXPECT_DOUBLE_EQ(keyOnly.EvaluateVector({0, 0, 1}), 1.0);
    // The sign of the normal makes no difference: facing the key light and facing away from it
    // both give full light.
    EXPECT_DOUBLE_EQ(keyOnly.EvaluateVector({0, 0, -1}), 1.0);
    EXPECT_NEAR(keyOnly.EvaluateVector({1, 0, 0}), 0.0, 1e-15);
    const std::vector<uint8_t> faces = BuildLightMapFaces(keyOnly, false, 0, 0);
    EXPECT_EQ(CentreTexel(faces, 2), 255); // +Z: the model's up
    // The texel is only the nearest to the face's centre and need not lie on it, so one 8-bit step
    // above black is allowed.
    EXPECT_LE(CentreTexel(faces, 0), 1);

    // Fill lights add light across the key.
    const KeyPlusFillLightingModel standard({1, 1, -1}, 0.9, 0.4);
    // This normal is perpendicular to the key (1 - 1 + 0 = 0), so what light it gets comes from
    // the fill.
    EXPECT_GT(standard.EvaluateVector({1, -1, 0}), 0.05);
}

TEST(LightingModel, HemisphereHeadlightAndStyles)
{
    const HemisphereLightingModel sky;
    EXPECT_DOUBLE_EQ(sky.EvaluateVector({0, 0, 1}), 1.0);
    EXPECT_DOUBLE_EQ(sky.EvaluateVector({0, 1, 0}), 0.5);
    const std::vector<uint8_t> faces = BuildLightMapFaces(sky, false, 0, 0);
    EXPECT_EQ(CentreTexel(faces, 2), 255);
    // Half light is 127.5 of 255, stored as 128.
    EXPECT_EQ(CentreTexel(faces, 0), 128);
    EXPECT_DOUBLE_EQ(HeadlightLightingModel().EvaluateVector({1, 0, 0}), 0.25);

    LightingSettings& settings = GetLightingSettings();
    // The settings are shared by reference, so a copy is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure; a failing ASSERT would return before
    // the restore.
    const LightingSettings saved = settings;
    settings.lightingStyle = ParseLightingStyle(L"hemispheric");
    std::unique_ptr<LightingModel> model(CreateLightingModel());
    EXPECT_NE(dynamic_cast<HemisphereLightingModel*>(model.get()), nullptr);
    settings.lightingStyle = ParseLightingStyle(L"no such style");
    model.reset(CreateLightingModel());
    // An unknown style name falls back to key plus fill.
    EXPECT_NE(dynamic_cast<KeyPlusFillLightingModel*>(model.get()), nullptr);

    // Direct shading without highlights scales the colour by the light.
    settings = LightingSettings();
    model = std::make_unique<HemisphereLightingModel>();
    model->InitDirectShading(nullptr);
    EXPECT_EQ(model->Shade({0, 0, 0}, {0, 0, 1}, 0x00806040), 0xFF806040u);
    // A sideways normal gets half light, so 80, 60, 40 become 40, 30, 20; alpha comes out as FF
    // although the colour passed in has 00.
    EXPECT_EQ(model->Shade({0, 0, 0}, {1, 0, 0}, 0x00806040), 0xFF403020u);
    settings = saved;
}

TEST(LightingModel, SpecularHighlightsAreARationalPower)
{
    double p = 0, g = 0;
    CalcSpecularValues(0.75, 0.5, p, g);
    EXPECT_DOUBLE_EQ(p, 20.93359375);
    EXPECT_DOUBLE_EQ(g, 1);
    EXPECT_EQ(std::nearbyint(SpecularValue(1, p, g) * 255), 255);
    // Halving the argument leaves less than 5% of the peak: 12 of 255.
    EXPECT_EQ(std::nearbyint(SpecularValue(0.5, p, g) * 255), 12);
}

// Textures need a running renderer, unlike the models above, which are tested without the fixture.
class LightMapsTest : public RendererFixture
{
};

TEST_F(LightMapsTest, MapsAreMadeOnUseAndAgainAfterAChange)
{
    const bgfx::TextureHandle diffuse = GetDiffuseCubeTexture();
    ASSERT_TRUE(bgfx::isValid(diffuse));
    EXPECT_EQ(GetDiffuseCubeTexture().idx, diffuse.idx);
    EXPECT_TRUE(bgfx::isValid(GetSpecularCubeTexture()));
    EXPECT_TRUE(bgfx::isValid(GetBlankCubeTexture()));
    InvalidateLightMapTextures();
    // Invalidating destroys the texture, so a handle kept from before is stale and must be fetched
    // again.
    EXPECT_EQ(bgfx::getTextureLevels(diffuse), 0);
    EXPECT_TRUE(bgfx::isValid(GetDiffuseCubeTexture()));
}
