// Textured rectangles: the six vertices of screen blits and of rectangles on planes.

#include "render/TextureInfo.h"
#include "render/TextureRect.h"
#include "views/View.h"

#include <gtest/gtest.h>

namespace
{
View ScreenView(int width, int height)
{
    View view;
    view.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    view.SetScreenSize(width, height);
    return view;
}
} // namespace

TEST(TextureBitBlt, RectanglesOffScreenAddNothingOthersWhole)
{
    const View view = ScreenView(100, 50);
    const TextureInfo texture{64, 32, 64, 32};
    const QorRect src{0, 0, 16, 8};
    TextureVertex v[6];
    EXPECT_FALSE(MakeTextureBitBltVertices(src, 100, 10, 120, 20, 0, texture, view, 0, v));
    EXPECT_FALSE(MakeTextureBitBltVertices(src, -20, 10, 0, 20, 0, texture, view, 0, v));
    EXPECT_FALSE(MakeTextureBitBltVertices(src, 10, 50, 20, 60, 0, texture, view, 0, v));
    EXPECT_FALSE(MakeTextureBitBltVertices(src, 10, -10, 20, 0, 0, texture, view, 0, v));

    ASSERT_TRUE(MakeTextureBitBltVertices(src, -50, 0, 100, 50, 0.25f, texture, view, 0x11223344, v));
    // (left, top), (left, bottom), (right, top) twice, (left, bottom), (right, bottom), in clip space.
    const float expected[6][4] = {{-2, 1, 0, 0},           {-2, -1, 0, 0.25f},    {1, 1, 0.25f, 0},
                                  {1, 1, 0.25f, 0},        {-2, -1, 0, 0.25f},    {1, -1, 0.25f, 0.25f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].z, 0.25f);
        EXPECT_EQ(v[i].color, 0x11223344u);
    }
}

TEST(DrawTextureRect, ImageAreaOfALargerTextureAndAlphaOnly)
{
    // A 300 × 200 image in a 512 × 256 texture, on the plane z = 5, moved by the matrix.
    const TextureInfo texture{512, 256, 300, 200};
    const BaseParamPlane<double> plane{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    BaseMatrix<double> shift;
    shift.m[3][0] = 10; // row vectors: the translation is the last row
    TextureVertex v[6];
    MakeTextureRectVertices(plane, 30, 20, 128, texture, &shift, v);
    const float umax = 0.5859375f, vmax = 0.78125f;
    // A (0, height), B (0, 0), C (width, height) twice, B, D (width, 0).
    const float expected[6][4] = {{10, 20, 0, 0},    {10, 0, 0, vmax}, {40, 20, umax, 0},
                                  {40, 20, umax, 0}, {10, 0, 0, vmax}, {40, 0, umax, vmax}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 5) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, 0x80000000u);
    }

    // A texel rectangle on a plane rectangle, the colour as given.
    MakeTextureRectVertices(plane, 1, 2, 3, 4, 0, 128, 256, 256, 0xFF00FF00, texture, nullptr, v);
    EXPECT_FLOAT_EQ(v[0].x, 1);
    EXPECT_FLOAT_EQ(v[0].y, 2);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[5].x, 3);
    EXPECT_FLOAT_EQ(v[5].y, 4);
    EXPECT_FLOAT_EQ(v[5].u, 0.5f);
    EXPECT_FLOAT_EQ(v[5].v, 1);
    EXPECT_EQ(v[3].color, 0xFF00FF00u);
}
