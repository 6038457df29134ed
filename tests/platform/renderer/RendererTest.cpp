/*
 * Drives the renderer against a real OpenGL display and judges drawing by pixels read back from
 * off-screen targets. The fixture starts the renderer for each test and shuts it down again, so no
 * context may exist when a test begins. Drawing follows one path: a target is bound to a view, its
 * rectangle and clear colour are set, work is submitted or the view touched, and frame() carries
 * it out before readTexture looks. Clear colours are written as RGBA numbers, while vertex colours
 * and pixels read back are ABGR, so 0x00FF00FF reads back as 0xFF00FF00.
 */
#include "platform/renderer/Renderer.h"
#include "platform/renderer/RendererContext.h"

#include "GlTestApp.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace bgfx;

namespace
{
// Collects fatal messages so that SetUp can print the first one when init fails.
class RecordingCallback : public CallbackI
{
public:
    void fatal(uint16_t, const char* message) override { fatals.push_back(message); }
    void trace(const char*) override {}
    std::vector<std::string> fatals;
};

const char* const c_VertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color0;
uniform mat4 u_modelViewProj;
out vec4 v_color0;
void main() { v_color0 = a_color0; gl_Position = u_modelViewProj * vec4(a_position, 1.0); }
)";
const char* const c_FragmentShader = R"(#version 330 core
in vec4 v_color0;
uniform vec4 u_tint;
out vec4 fragColor;
void main() { fragColor = v_color0 * u_tint; }
)";

// Must match the layout built in SetUp: three floats, then four normalized bytes, 16 bytes in all.
// On a little-endian machine abgr 0xFF0000FF lies in memory as FF 00 00 FF, that is, red and alpha
// at full.
struct Vertex
{
    float x, y, z;
    uint32_t abgr;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_DISPLAY();
        ASSERT_EQ(GetRendererContext(), nullptr);
        Init init;
        init.callback = &callback;
        ASSERT_TRUE(bgfx::init(init)) << (callback.fatals.empty() ? "" : callback.fatals.front());
        layout.begin()
            .add(Attrib::Position, 3, AttribType::Float)
            .add(Attrib::Color0, 4, AttribType::Uint8, true)
            .end();
    }
    void TearDown() override
    {
        // SetUp may have skipped or failed before init, in which case there is nothing to shut
        // down.
        if (GetRendererContext())
        {
            shutdown();
            EXPECT_EQ(GetRendererContext(), nullptr);
        }
    }

    // The off-screen target and its colour texture.
    FrameBufferHandle MakeTarget(uint16_t size, TextureHandle& color)
    {
        const uint64_t flags = c_TextureRenderTarget | c_SamplerPoint | c_SamplerClampU | c_SamplerClampV;
        TextureHandle textures[2] = {createTexture2D(size, size, TextureFormat::RGBA8, flags),
                                     createTexture2D(size, size, TextureFormat::D24S8, flags)};
        color = textures[0];
        // The last argument hands the textures to the frame buffer, so the tests destroy only the
        // target.
        return createFrameBuffer(2, textures, true);
    }

    RecordingCallback callback;
    VertexLayout layout;
};

// State shared with the draw callbacks, which take no arguments.
uint32_t s_DrawState = c_InvalidDrawState;
// Records the order in which the callbacks ran; the test clears it before submitting.
std::vector<int> s_Order;

void DrawTriangleCallback()
{
    s_Order.push_back(1);
    ASSERT_TRUE(GetRendererContext()->activateDrawState(s_DrawState));
    GetRendererContext()->drawIndexed(3, 0);
}
void SecondCallback()
{
    s_Order.push_back(2);
}
} // namespace

TEST_F(RendererTest, DrawsIndexedTriangleThroughDrawStateIntoFrameBuffer)
{
    TextureHandle color;
    const FrameBufferHandle target = MakeTarget(64, color);
    ASSERT_TRUE(isValid(target));
    const ProgramHandle program = createProgram(c_VertexShader, c_FragmentShader);
    ASSERT_TRUE(isValid(program));
    const UniformHandle tint = createUniform("u_tint", UniformType::Vec4);

    const DynamicVertexBufferHandle vb = createDynamicVertexBuffer(3, layout, c_BufferAllowMap);
    const DynamicIndexBufferHandle ib = createDynamicIndexBuffer(3, c_BufferAllowMap);
    auto* vertices = static_cast<Vertex*>(mapDynamicVertexBuffer(vb));
    auto* indices = static_cast<uint16_t*>(mapDynamicIndexBuffer(ib));
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    // A triangle covering the lower-left half of clip space, red with full alpha.
    vertices[0] = {-1, -1, 0, 0xFF0000FF};
    vertices[1] = {1, -1, 0, 0xFF0000FF};
    vertices[2] = {-1, 1, 0, 0xFF0000FF};
    const uint16_t tri[3] = {0, 1, 2};
    std::memcpy(indices, tri, sizeof(tri));
    unmapDynamicVertexBuffer(vb);
    unmapDynamicIndexBuffer(ib);

    const VertexBufferHandle stream = getDynamicVertexBufferInternalHandle(vb);
    const VertexLayout* layouts[1] = {&layout};
    // Ties the program to one vertex stream, its layout and the index buffer, so that the callback
    // needs only this id to draw.
    s_DrawState = GetRendererContext()->createDrawState(program, 1, &stream, layouts,
                                                        getDynamicIndexBufferInternalHandle(ib));
    ASSERT_NE(s_DrawState, c_InvalidDrawState);

    setViewFrameBuffer(1, target);
    setViewRect(1, 0, 0, 64, 64);
    // Opaque blue as RGBA; the pixel outside the triangle reads back as 0xFFFF0000.
    setViewClear(1, c_ClearColor | c_ClearDepth, 0x0000FFFF);
    // Keeps the order of submission, which the check on s_Order depends on.
    setViewMode(1, ViewMode::Sequential);
    setViewTransform(1, nullptr, nullptr);
    // All ones despite the name, so the tint leaves the vertex colour as it is and the pixel can
    // be compared exactly.
    const float half[4] = {1, 1, 1, 1};
    setUniform(tint, half);
    setState(state::WriteRgb | state::WriteA);
    s_Order.clear();
    submitDrawCallback(1, program, DrawTriangleCallback, false);
    submitDrawCallback(1, program, SecondCallback, false);
    frame();
    EXPECT_EQ(s_Order, (std::vector<int>{1, 2}));

    std::vector<uint32_t> pixels(64 * 64);
    ASSERT_TRUE(readTexture(color, pixels.data()));
    // Rows start at the bottom: (4, 4) is inside the triangle, (60, 60) is not.
    EXPECT_EQ(pixels[4 * 64 + 4], 0xFF0000FFu);
    // Column and row 60 of 64 lie near +0.9 in clip space, beyond the diagonal x + y = 0, so only
    // the clear colour is there.
    EXPECT_EQ(pixels[60 * 64 + 60], 0xFFFF0000u);

    destroyFrameBuffer(target);
    destroyDynamicVertexBuffer(vb);
    destroyDynamicIndexBuffer(ib);
    destroyProgram(program);
    destroyUniform(tint);
}

TEST_F(RendererTest, DrawStateIdsAreNeverReusedAndStreamsAreLimited)
{
    RendererContextI* context = GetRendererContext();
    const VertexBufferHandle streams[5];
    const VertexLayout* layouts[5] = {&layout, &layout, &layout, &layout, &layout};
    // Five streams are over the limit. The refused call uses up no id: the 3000 states made next
    // end at 2999, counting from 0.
    EXPECT_EQ(context->createDrawState(ProgramHandle(), 5, streams, layouts, IndexBufferHandle()),
              c_InvalidDrawState);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3000; ++i)
        ids.push_back(context->createDrawState(ProgramHandle(), 1, streams, layouts, IndexBufferHandle()));
    EXPECT_EQ(ids.back(), 2999u); // no cap at 2048
    context->clearDrawStates(uint32_t(ids.size()), ids.data());
    // Clearing the 3000 states does not bring their ids back: the next one is 3000.
    EXPECT_EQ(context->createDrawState(ProgramHandle(), 1, streams, layouts, IndexBufferHandle()), 3000u);
    EXPECT_TRUE(context->activateDrawState(ids.front()));
    context->initMultiBufferDraw();
    // Ids up to 3000 have been handed out, so 5000 is unknown. A cleared id, by contrast, is still
    // accepted above.
    EXPECT_FALSE(context->activateDrawState(5000));
}

TEST_F(RendererTest, InvalidHandlesAndOversizedTexturesAreRefused)
{
    EXPECT_EQ(mapDynamicVertexBuffer(DynamicVertexBufferHandle()), nullptr);
    EXPECT_FALSE(
        isValid(createTexture2D(uint16_t(getCaps()->maxTextureSize + 1), 4, TextureFormat::RGBA8, 0)));
    EXPECT_FALSE(isValid(createProgram("#version 330 core\nnot glsl", c_FragmentShader)));
    // Mapping twice without an unmap is refused.
    const DynamicVertexBufferHandle vb = createDynamicVertexBuffer(4, layout, c_BufferAllowMap);
    EXPECT_NE(mapDynamicVertexBuffer(vb), nullptr);
    EXPECT_EQ(mapDynamicVertexBuffer(vb), nullptr);
    unmapDynamicVertexBuffer(vb);
    destroyDynamicVertexBuffer(vb);
    // After destruction the old handle yields a default handle rather than a stale one.
    EXPECT_EQ(getDynamicVertexBufferInternalHandle(vb), VertexBufferHandle());
    // llvmpipe answers Mesa's renderer query, in whole megabytes.
    const uint64_t memory = GetRendererContext()->getDedicatedVRAMSizeBytes();
    EXPECT_GT(memory, 0u);
    EXPECT_EQ(memory % (1u << 20), 0u);
}

TEST_F(RendererTest, OnlyViewsWithWorkOrTouchedAreCleared)
{
    TextureHandle color;
    const FrameBufferHandle target = MakeTarget(8, color);
    setViewFrameBuffer(2, target);
    setViewRect(2, 0, 0, 8, 8);
    setViewClear(2, c_ClearColor, 0x00FF00FF);
    touch(2);
    frame();
    std::vector<uint32_t> pixels(64);
    ASSERT_TRUE(readTexture(color, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    setViewClear(2, c_ClearColor, 0xFF0000FF);
    frame(); // nothing submitted, not touched: the view keeps its pixels
    ASSERT_TRUE(readTexture(color, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    // A rectangle counts rows from the top: the top-left quarter is the last rows read back.
    setViewRect(2, 0, 0, 4, 4);
    touch(2);
    frame();
    ASSERT_TRUE(readTexture(color, pixels.data()));
    // Row 7 is the top row of 8, so index 56 is the top-left pixel and lies in the 4 by 4
    // rectangle. Index 0 is the bottom-left pixel and index 60 is column 4 of the top row, just
    // outside it; both stay green.
    EXPECT_EQ(pixels[7 * 8 + 0], 0xFF0000FFu);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[7 * 8 + 4], 0xFF00FF00u);
    destroyFrameBuffer(target);
}

TEST_F(RendererTest, WindowFrameBufferPresentsAndOffScreenDrawingGoesOn)
{
    auto window = std::make_unique<QWindow>();
    window->resize(32, 32);
    const FrameBufferHandle onWindow = createFrameBuffer(window.get(), 32, 32);
    ASSERT_TRUE(isValid(onWindow));
    TextureHandle color;
    const FrameBufferHandle offScreen = MakeTarget(8, color);
    setViewFrameBuffer(4, onWindow);
    setViewRect(4, 0, 0, 32, 32);
    setViewClear(4, c_ClearColor, 0x336699FF);
    touch(4);
    setViewFrameBuffer(5, offScreen);
    setViewRect(5, 0, 0, 8, 8);
    setViewClear(5, c_ClearColor, 0x00FF00FF);
    touch(5);
    frame();
    std::vector<uint32_t> pixels(64);
    ASSERT_TRUE(readTexture(color, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    // A window that goes before its frame buffer leaves its view without a target.
    window.reset();
    // View 4 has work but no target any more; view 5 in the same frame must still be cleared, now
    // to red.
    touch(4);
    setViewClear(5, c_ClearColor, 0xFF0000FF);
    touch(5);
    frame();
    ASSERT_TRUE(readTexture(color, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    destroyFrameBuffer(onWindow);
    destroyFrameBuffer(offScreen);
}
