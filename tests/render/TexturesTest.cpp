// Textures made from pictures: the size limit, mip chains and the cache by key.

#include "RendererFixture.h"

#include "platform/renderer/Renderer.h"
#include "render/Textures.h"

#include <QImage>

#include <vector>

namespace
{
// Turns in-memory pictures into textures under string keys, then reads size, texels and mip levels
// back from the renderer to check them. The textures stay in a cache shared between calls, so each
// picture here has its own key unless reuse is what is being tested.
class TexturesTest : public RendererFixture
{
};

QImage Filled(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels until filled.
    image.fill(color);
    return image;
}
} // namespace

TEST_F(TexturesTest, LargePicturesAreScaledToTheMaximumSize)
{
    EXPECT_EQ(GetMaxTextureSize(), 2048u);
    unsigned written = 0;
    EXPECT_TRUE(Settings.GetValue(L"View", L"MaxTextureSize", written));
    EXPECT_EQ(written, 2048u);

    TextureInfo info;
    bgfx::TextureHandle handle;
    ASSERT_TRUE(GetTexture(Filled(3000, 1000, 0xFF102030), false, L"wide", info, handle));
    // Each side is limited on its own: 3000 becomes 2048 while 1000 stays, so the proportions
    // change.
    EXPECT_EQ(info.textureWidth, 2048u);
    EXPECT_EQ(info.textureHeight, 1000u);
    EXPECT_EQ(info.width, 2048u);
    EXPECT_EQ(info.height, 1000u);
    std::vector<uint32_t> texels(2048 * 1000);
    ASSERT_TRUE(bgfx::readTexture(handle, texels.data()));
    EXPECT_EQ(texels[0], 0xFF102030u);
    EXPECT_EQ(texels.back(), 0xFF102030u);
    ClearCachedTextures();
}

TEST_F(TexturesTest, MipChainsAndTheCacheByKey)
{
    // 8 × 2: levels of 8 × 2, 4 × 1, 2 × 1 and 1 × 1, each from the whole picture.
    QImage picture = Filled(8, 2, 0xFF000000);
    // Columns 4 to 7 turn grey 200, the rest stay black.
    for (int x = 4; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            picture.setPixel(x, y, 0xFFC8C8C8);
    TextureInfo info;
    bgfx::TextureHandle mipped;
    ASSERT_TRUE(GetTexture(picture, true, L"mipped", info, mipped));
    EXPECT_EQ(bgfx::getTextureLevels(mipped), 4);
    uint32_t level1[4] = {};
    ASSERT_TRUE(bgfx::readTexture(mipped, level1, 1));
    EXPECT_EQ(level1[0], 0xFF000000u);
    EXPECT_EQ(level1[3], 0xFFC8C8C8u);
    uint32_t level3 = 0;
    ASSERT_TRUE(bgfx::readTexture(mipped, &level3, 3));
    // Half black and half grey 200 average to (0 + 200) / 2 = 100.
    EXPECT_EQ(level3 & 0xFF, 100u);

    // A key made without mips stays so.
    bgfx::TextureHandle plain, again;
    ASSERT_TRUE(GetTexture(picture, false, L"plain", info, plain));
    ASSERT_TRUE(GetTexture(picture, true, L"plain", info, again));
    EXPECT_EQ(again.idx, plain.idx);
    EXPECT_EQ(bgfx::getTextureLevels(again), 1);

    RemoveTexture(L"plain");
    // The handle in again is the same texture, so it is gone too.
    EXPECT_EQ(bgfx::getTextureLevels(plain), 0);
    EXPECT_FALSE(GetTexture(QImage(), false, L"none", info, again));
    EXPECT_FALSE(GetTexture(L"no-such-picture.png", info, again));
    ShutdownBGFX();
    // Shutdown also releases textures still cached; restarting leaves the renderer running, as the
    // test found it.
    EXPECT_EQ(bgfx::getTextureLevels(mipped), 0);
    InitializeBGFX();
}
