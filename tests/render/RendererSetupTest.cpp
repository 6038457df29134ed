#include "RendererFixture.h"

#include "render/FrameBuffer.h"
#include "render/LightMaps.h"
#include "render/QorCallback.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/VertexTypes.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "views/View.h"

#include "kernel/LinearizeScreen.h"

#include <QApplication>

#include <cstring>
#include <vector>

namespace
{
constexpr int c_Size = 64;
constexpr uint8_t c_ViewId = 3;

// Colours as the vertices hold them: red in the lowest byte.
constexpr uint32_t c_TriangleColor = 0xFF0000FF; // red
constexpr uint32_t c_MeshColor = 0xFF332211;     // 0x11, 0x22, 0x33
constexpr uint32_t c_LineColor = 0xFFFF0000;     // blue
constexpr uint32_t c_ClearBlack = 0xFF000000;    // opaque black

float PixelToClip(float pixel)
{
    return pixel / c_Size * 2 - 1;
}

// A triangle over the lower-left corner.
void DrawTriangleCallback()
{
    SolidColorMeshRenderBatch batch;
    void* room = nullptr;
    ASSERT_TRUE(batch.BeginAddToBatch(3, 0, room));
    auto* v = static_cast<SolidColorVertex*>(room);
    v[0] = {PixelToClip(0), PixelToClip(0), 0, c_TriangleColor};
    v[1] = {PixelToClip(20), PixelToClip(0), 0, c_TriangleColor};
    v[2] = {PixelToClip(0), PixelToClip(20), 0, c_TriangleColor};
    ASSERT_TRUE(batch.EndAddToBatch(3, 0));
}

// A square mesh over the upper-right quarter, as two indexed triangles.
void DrawMeshCallback()
{
    SolidColorDisplayMeshRenderBatch batch;
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0xFFFF;
    ASSERT_TRUE(batch.BeginAddToBatch(4, 6, room, &indices, &base));
    EXPECT_EQ(base, 0);
    auto* v = static_cast<DisplayMeshVertex*>(room);
    const float lo = PixelToClip(40), hi = PixelToClip(64);
    v[0] = {lo, lo, 0, 0, 0, 1, c_MeshColor};
    v[1] = {hi, lo, 0, 0, 0, 1, c_MeshColor};
    v[2] = {hi, hi, 0, 0, 0, 1, c_MeshColor};
    v[3] = {lo, hi, 0, 0, 0, 1, c_MeshColor};
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices, quad, sizeof(quad));
    ASSERT_TRUE(batch.EndAddToBatch(4, 6));
}

// A horizontal line at pixel row 10 from x 0 to 64, half width 3, in dash
// pattern 2 (dashes of 14 pixels, gaps of 12).
void DrawWideLineCallback()
{
    LineRenderBatch batch(-1);
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    ASSERT_TRUE(batch.BeginAddToBatch(4, 6, room, &indices, &base));
    auto* v = static_cast<LineVertex*>(room);
    const float halfWidth = 3, across = halfWidth + 1.5f, packed = 255 * 2 + halfWidth;
    const float y = 10.5f;
    v[0] = {PixelToClip(0), PixelToClip(y - across), 0, c_LineColor, 0, -across, packed};
    v[1] = {PixelToClip(64), PixelToClip(y - across), 0, c_LineColor, 64, -across, packed};
    v[2] = {PixelToClip(64), PixelToClip(y + across), 0, c_LineColor, 64, across, packed};
    v[3] = {PixelToClip(0), PixelToClip(y + across), 0, c_LineColor, 0, across, packed};
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = uint16_t(quad[i] + base);
    ASSERT_TRUE(batch.EndAddToBatch(4, 6));
}

uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int yFromBottom)
{
    return pixels[size_t(yFromBottom) * c_Size + size_t(x)];
}
} // namespace

using RendererSetupTest = RendererFixture;

TEST_F(RendererSetupTest, ProgramsUniformsAndClipSpaceAreSetUp)
{
    for (bgfx::ProgramHandle program :
         {GetSolidColorProgram(), GetSolidColorMeshProgram(), GetDisplayMeshProgram(),
          GetDisplayMeshSolidColorProgram(), GetDisplayMeshStaticFaceProgram(), GetLineProgram(),
          GetLineHaloProgram(), GetTextureMapProgram(), GetTextureBitBltProgram(), GetTextProgram(),
          GetTextSolidColorProgram(), GetTextHaloProgram(), GetText3DProgram(), GetText3DSolidColorProgram(),
          GetText3DHaloProgram()})
        EXPECT_TRUE(bgfx::isValid(program));
    for (bgfx::UniformHandle uniform :
         {GetNormalsXFormUniform(), GetParamsUniform(), GetLineParamsUniform(), GetTexCube0Uniform(),
          GetTexCube1Uniform(), GetTexStaticFaceColorUniform()})
        EXPECT_TRUE(bgfx::isValid(uniform));
    EXPECT_TRUE(g_UseOpenGLClipSpace);
    EXPECT_EQ(g_ZBufferFront, -1.0f);
    EXPECT_EQ(LineVertex::ms_decl.getStride(), 28);
    EXPECT_EQ(TextureVertex::ms_decl.getStride(), 24);
    EXPECT_EQ(g_DisplayMeshVertexDecl.getStride(), 28);
    EXPECT_EQ(g_DisplayMeshVertexDecl.getOffset(bgfx::Attrib::Color0), 24);
    // The key was absent, so start-up wrote it; the read-back key is never written.
    std::wstring vsync;
    EXPECT_TRUE(Settings.GetString(L"View", L"VSync", vsync));
    EXPECT_EQ(vsync, L"n");
    InitTextureReadbackFlags();
    std::wstring swap;
    EXPECT_FALSE(Settings.GetString(L"View", L"TextureReadbackSwapRB", swap));
    EXPECT_FALSE(g_TextureReadbackSwapRB);
}

TEST_F(RendererSetupTest, DrawsTriangleMeshAndWideLineIntoOffScreenFrameBuffer)
{
    FrameBuffer target(QSize(c_Size, c_Size));
    ASSERT_TRUE(bgfx::isValid(target.handle));
    ASSERT_EQ(target.width, uint32_t(c_Size));

    bgfx::setViewFrameBuffer(c_ViewId, target.handle);
    bgfx::setViewRect(c_ViewId, 0, 0, c_Size, c_Size);
    bgfx::setViewClear(c_ViewId, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0x000000FF, 1.0f, 0);
    bgfx::setViewMode(c_ViewId, bgfx::ViewMode::Sequential);
    bgfx::setViewTransform(c_ViewId, nullptr, nullptr);

    SolidColorMeshRenderBatch::SetRenderState(true);
    bgfx::submitDrawCallback(c_ViewId, GetSolidColorMeshProgram(), DrawTriangleCallback, false);
    SolidColorDisplayMeshRenderBatch::SetRenderState(true, false, true);
    bgfx::submitDrawCallback(c_ViewId, GetDisplayMeshSolidColorProgram(), DrawMeshCallback, false);
    const float lineParams[4] = {1, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), lineParams);
    LineRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::BlendAlpha);
    bgfx::submitDrawCallback(c_ViewId, GetLineProgram(), DrawWideLineCallback, false);
    bgfx::frame();

    std::vector<uint32_t> pixels(c_Size * c_Size);
    ASSERT_TRUE(bgfx::readTexture(target.colorTexture, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 3, 3), c_TriangleColor);
    EXPECT_EQ(PixelAt(pixels, 50, 50), c_MeshColor);
    EXPECT_EQ(PixelAt(pixels, 30, 30), c_ClearBlack);
    // The line: full colour on its centre inside a dash, nothing in a gap or
    // beyond its width, and a soft edge.
    EXPECT_EQ(PixelAt(pixels, 7, 10), c_LineColor);
    EXPECT_EQ(PixelAt(pixels, 20, 10), c_ClearBlack); // 20 lies in the gap 14..26
    EXPECT_EQ(PixelAt(pixels, 30, 10), c_LineColor);  // the second dash starts at 26
    EXPECT_EQ(PixelAt(pixels, 7, 12), c_LineColor);   // 2 pixels off the centre: full coverage
    EXPECT_EQ(PixelAt(pixels, 7, 14), c_ClearBlack);  // 4 pixels off: none
    const uint32_t fringe = PixelAt(pixels, 7, 13);   // 3 pixels off: coverage 1 / 1.5
    EXPECT_NEAR(double(fringe >> 16 & 0xFF), 255 * 2 / 3.0, 2);
    EXPECT_EQ(fringe & 0xFFFF, 0u);
}

TEST(RendererSetup, UniqueViewIdsWrapAfter255)
{
    std::vector<uint8_t> ids;
    for (int i = 0; i < 257; ++i)
        ids.push_back(GetUniqueViewId());
    // The counter may have been used before: check the wrap relative to the first id.
    const uint8_t first = ids.front();
    for (int i = 0; i < 257; ++i)
        EXPECT_EQ(ids[i], uint8_t(first + i));
    EXPECT_EQ(GetBlitId(), 255);
    EXPECT_FALSE(UseBlit());
}

TEST(RendererSetup, FrameBufferSizeFollowsDevicePixelRatio)
{
    EXPECT_EQ(DevicePixelSize(QSize(300, 200), 2.0), QSize(600, 400));
    EXPECT_EQ(DevicePixelSize(QSize(301, 201), 1.5), QSize(452, 302));
}

TEST(RendererSetup, NothingIsDrawnOrMadeWithoutRenderer)
{
    EXPECT_FALSE(IsBGFXInitialized());
    EXPECT_EQ(bgfx::GetRendererContext(), nullptr);
    FrameBuffer target(QSize(8, 8));
    EXPECT_FALSE(bgfx::isValid(target.handle));
    LineRenderBatch batch(-1);
    EXPECT_FALSE(batch.IsInitialized());
    void* room = nullptr;
    EXPECT_FALSE(batch.BeginAddToBatch(3, 3, room));
}

// A renderer that cannot start, in a process with a GUI application on a screen but no widgets (as these
// tests run), is told in the log: no message box can be made there, and trying ends the process.
TEST(RendererSetup, AStartFailureWithoutWidgetsGoesToTheLog)
{
    REQUIRE_GL_DISPLAY();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "a widget application was made by an earlier test in this process";
    ASSERT_FALSE(IsBGFXInitialized());
    QorCallback callback;
    callback.fatal(uint16_t(bgfx::Fatal::UnableToInitialize), "The test's renderer did not start.");
    EXPECT_NE(ReadLog().find("Renderer: The test's renderer did not start."), std::string::npos);
}

namespace
{
bgfx::TextureHandle s_FaceColors;

// Two faces side by side in static-face form: the vertex colour bytes hold the
// face index (face 4097 on the left, in the second row of the colour texture;
// face 1 on the right).
void DrawStaticFacesCallback()
{
    MeshRenderBatch batch(-1);
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    ASSERT_TRUE(batch.BeginAddToBatch(8, 12, room, &indices, &base));
    auto* v = static_cast<DisplayMeshVertex*>(room);
    const uint32_t faces[2] = {4097, 1};
    for (int f = 0; f < 2; ++f)
    {
        const float x0 = f == 0 ? -1.0f : 0.0f, x1 = x0 + 1.0f;
        const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
        for (int c = 0; c < 4; ++c)
            v[f * 4 + c] = {corners[c][0], corners[c][1], 0, 0, 0, -1, faces[f]};
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[f * 6 + i] = uint16_t(base + f * 4 + quad[i]);
    }
    ASSERT_TRUE(batch.EndAddToBatch(8, 12));
}
} // namespace

// Without light maps the shading is black; what matters is which faces are drawn.
TEST_F(RendererSetupTest, StaticFaceWithTransparentColourTexelIsNotDrawn)
{
    std::vector<uint32_t> texels(4096 * 2, 0xFF00FF00);
    texels[1] = 0x00FFFFFF; // face 1: alpha 0
    s_FaceColors = bgfx::createTexture2D(4096, 2, bgfx::TextureFormat::BGRA8,
                                         bgfx::c_SamplerPoint | bgfx::c_SamplerClampU | bgfx::c_SamplerClampV,
                                         texels.data());
    ASSERT_TRUE(bgfx::isValid(s_FaceColors));
    FrameBuffer target(QSize(c_Size, c_Size));
    bgfx::setViewFrameBuffer(c_ViewId, target.handle);
    bgfx::setViewRect(c_ViewId, 0, 0, c_Size, c_Size);
    bgfx::setViewClear(c_ViewId, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0xFFFFFFFF, 1.0f, 0);
    bgfx::setViewTransform(c_ViewId, nullptr, nullptr);
    MeshRenderBatch::SetRenderState(true, false, true);
    bgfx::setTexture(2, GetTexStaticFaceColorUniform(), s_FaceColors);
    const float params[4] = {0, 0, 0, 0};
    bgfx::setUniform(GetParamsUniform(), params);
    bgfx::submitDrawCallback(c_ViewId, GetDisplayMeshStaticFaceProgram(), DrawStaticFacesCallback, false);
    bgfx::frame();
    std::vector<uint32_t> pixels(c_Size * c_Size);
    ASSERT_TRUE(bgfx::readTexture(target.colorTexture, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 16, 32), c_ClearBlack); // face 4097: drawn (unlit)
    EXPECT_EQ(PixelAt(pixels, 48, 32), 0xFFFFFFFFu);  // face 1: hidden, the clear colour stays
    bgfx::destroyTexture(s_FaceColors);
}

namespace
{
// A screen quad over the whole target with texture coordinates 0..1.
void DrawTexturedQuadCallback()
{
    TextureVertexRenderBatch batch;
    void* room = nullptr;
    ASSERT_TRUE(batch.BeginAddToBatch(6, 0, room));
    auto* v = static_cast<TextureVertex*>(room);
    const TextureVertex corners[4] = {{-1, -1, 0, c_LineColor, 0, 0},
                                      {1, -1, 0, c_LineColor, 1, 0},
                                      {1, 1, 0, c_LineColor, 1, 1},
                                      {-1, 1, 0, c_LineColor, 0, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = corners[order[i]];
    ASSERT_TRUE(batch.EndAddToBatch(6, 0));
}
} // namespace

// Text takes its coverage from the red channel of a glyph texture bound to stage 0.
TEST_F(RendererSetupTest, TextProgramTakesCoverageFromGlyphTexture)
{
    const uint8_t glyph[2] = {255, 0}; // left texel inside a glyph, right outside
    const bgfx::TextureHandle texture =
        bgfx::createTexture2D(2, 1, bgfx::TextureFormat::R8,
                              bgfx::c_SamplerPoint | bgfx::c_SamplerClampU | bgfx::c_SamplerClampV, glyph);
    ASSERT_TRUE(bgfx::isValid(texture));
    const bgfx::UniformHandle sampler = bgfx::createUniform("s_texColor0", bgfx::UniformType::Sampler);
    FrameBuffer target(QSize(c_Size, c_Size));
    bgfx::setViewFrameBuffer(c_ViewId, target.handle);
    bgfx::setViewRect(c_ViewId, 0, 0, c_Size, c_Size);
    bgfx::setViewClear(c_ViewId, bgfx::c_ClearColor, 0x000000FF, 1.0f, 0);
    TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::WriteA |
                                             bgfx::state::BlendAlpha);
    bgfx::setTexture(0, sampler, texture);
    bgfx::submitDrawCallback(c_ViewId, GetTextProgram(), DrawTexturedQuadCallback, false);
    bgfx::frame();
    std::vector<uint32_t> pixels(c_Size * c_Size);
    ASSERT_TRUE(bgfx::readTexture(target.colorTexture, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 10, 32) & 0x00FFFFFF, c_LineColor & 0x00FFFFFF);
    EXPECT_EQ(PixelAt(pixels, 54, 32) & 0x00FFFFFF, 0u);
    bgfx::destroyUniform(sampler);
    bgfx::destroyTexture(texture);
}

// Resources that other files release at shutdown are gone afterwards, so a
// renderer started again makes them anew instead of using stale handles.
TEST_F(RendererSetupTest, ShutdownReleasesWhatOtherFilesInstalled)
{
    ASSERT_EQ(bgfx::getTextureLevels(GetDiffuseCubeTexture()), 1);
    ShutdownBGFX();
    InitializeBGFX();
    ASSERT_TRUE(IsBGFXInitialized());
    EXPECT_EQ(bgfx::getTextureLevels(GetDiffuseCubeTexture()), 1);
}
