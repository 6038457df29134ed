// Queued drawing on the display pool: a scene drawn by the pool's workers gives
// the same bytes as the same scene drawn by one handler on the main thread, and
// a mesh queued twice in one flush draws both colours and stays as it was.

#include "OffscreenTarget.h"
#include "RendererFixture.h"

#include "render/LightMaps.h"
#include "render/QueuedDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "runtime/ThreadPool.h"

#include <cstring>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;
using Matrix = BaseMatrix<double>;
using Factory = RealtimeThreadHandler* (*)(int);

constexpr uint32_t c_Background = 0x000000FF;

BaseMatrix<double> Translation(double x, double y)
{
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
}

// A square of the given side centred on the origin, facing up, in white.
DisplayMesh Square(double side)
{
    DisplayMesh mesh;
    mesh.AllocateVertices(4);
    mesh.AllocateIndices(6);
    const float h = float(side / 2);
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (uint32_t i = 0; i < 4; ++i)
        mesh.vertices[i] = {corners[i][0], corners[i][1], 0, 0, 0, 1, 0xFFFFFFFF};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(mesh.indices.get(), indices, sizeof(indices));
    CalculateBBox(mesh);
    return mesh;
}

void SetMeshState()
{
    MeshRenderBatch::SetRenderState(false, false, false);
    bgfx::setTexture(0, GetTexCube0Uniform(), GetDiffuseCubeTexture());
    bgfx::setTexture(1, GetTexCube1Uniform(), GetSpecularCubeTexture());
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bgfx::setUniform(GetNormalsXFormUniform(), identity);
    const float params[4] = {0, 0, 0, 0};
    bgfx::setUniform(GetParamsUniform(), params);
}

void SetLineState()
{
    LineRenderBatch::SetRenderState(0);
    const float params[4] = {1, 0, 0, 0};
    bgfx::setUniform(GetLineParamsUniform(), params);
}

// Runs a queue's items in order through one handler of the calling thread, as the
// display pool does when it is limited to one thread.
void RunOnOneThread(Factory factory, size_t count)
{
    RenderBatch::InitMultiBufferDraw();
    std::unique_ptr<RealtimeThreadHandler> handler(factory(-1));
    for (size_t i = 0; i < count; ++i)
        handler->Exec(i);
    handler->EndProcessing();
}

// Lines, polylines, a Bezier run and meshes, none overlapping another.
struct Scene
{
    std::vector<std::pair<P3, P3>> lines;
    std::vector<std::vector<P3>> polylines;
    BasePoint4D<double> bezierPoints[4] = {{-50, -10, 0, 1}, {-30, -2, 0, 1}, {-10, -18, 0, 1}, {10, -10, 0, 1}};
    RationalBezier bezier{bezierPoints, 4};
    DisplayMesh mesh = Square(7);
    std::vector<Matrix> meshTransforms; // point transform, normal transform per mesh

    Scene()
    {
        for (int i = 0; i < 64; ++i)
        {
            const double x = -60 + (i % 8) * 15, y = 20 + (i / 8) * 6;
            lines.push_back({{x, y, 0}, {x + 10, y + (i % 3), 0}});
        }
        for (int k = 0; k < 2; ++k)
        {
            std::vector<P3>& zigzag = polylines.emplace_back();
            for (int i = 0; i <= 20; ++i)
                zigzag.push_back({-60.0 + 6 * i, 2.0 + 8 * k + (i % 2) * 4, 0});
        }
        for (int i = 0; i < 24; ++i)
        {
            meshTransforms.push_back(Translation(-55 + (i % 12) * 10, -50 + (i / 12) * 15));
            meshTransforms.push_back(Matrix());
        }
    }

    static uint32_t Colour(size_t i) { return 0xFF000000u | uint32_t(i * 0x0B1D37u & 0xFFFFFFu) | 0x00404040u; }

    void QueueCurves(const View& view)
    {
        LineTextureCoordinates style;
        GetLineTextureCoordinates(2, LineStyle_Solid, style);
        InitCurveRender(&view, 0.25, 2, style);
        SetCurveRenderZBias(0);
        for (size_t i = 0; i < lines.size(); ++i)
            QueueLine(&lines[i].first, &lines[i].second, Colour(i), float(1 + i % 3), nullptr);
        for (size_t i = 0; i < polylines.size(); ++i)
            QueuePolyline(polylines[i].data(), polylines[i].size(), Colour(100 + i), 1.5f, nullptr);
        QueueBeziers(&bezier, 1, 0xFF00FFFF, nullptr);
    }

    void QueueMeshes(const View& view)
    {
        InitDisplayMeshRender(&view, nullptr);
        for (size_t i = 0; i < meshTransforms.size() / 2; ++i)
            QueueDisplayMesh(&mesh, Colour(200 + i), &meshTransforms[2 * i]);
    }
};
} // namespace

class QueuedDrawingTest : public RendererFixture
{
protected:
    // Lines over meshes: two draw callbacks in one frame, each filling its batches.
    std::vector<uint32_t> DrawScene(OffscreenTarget& target, const View& view, const std::function<void()>& meshes,
                                    const std::function<void()>& curves)
    {
        bgfx::setViewFrameBuffer(OffscreenTarget::c_ViewId, bgfx::FrameBufferHandle());
        SetMeshState();
        s_Meshes = meshes;
        bgfx::submitDrawCallback(OffscreenTarget::c_ViewId, GetDisplayMeshProgram(), [] { s_Meshes(); }, false);
        return target.Frame(view, c_Background, GetLineProgram(), &SetLineState, curves);
    }

    static inline std::function<void()> s_Meshes;
};

TEST_F(QueuedDrawingTest, PoolWorkersDrawTheSameBytesAsOneThread)
{
    ASSERT_GT(GetNumPhysicalProcessors(), 1u) << "the display pool needs several cores";
    ASSERT_NE(GetRealtimeThreadLimit(), 1u);
    OffscreenTarget target(128);
    const View view = target.PixelView();
    Scene scene;

    const std::vector<uint32_t> pool = DrawScene(
        target, view,
        [&]
        {
            scene.QueueMeshes(view);
            FlushDisplayMeshData(true);
        },
        [&]
        {
            scene.QueueCurves(view);
            FlushCurveData();
            ResetCurveData();
        });

    // The same items through one handler each (the mesh flush above left the colours on).
    const std::vector<uint32_t> single = DrawScene(
        target, view,
        [&]
        {
            scene.QueueMeshes(view);
            RunOnOneThread(&CreateDisplayMeshHandler, scene.meshTransforms.size() / 2);
            InitDisplayMeshRender(&view, nullptr);
        },
        [&]
        {
            scene.QueueCurves(view);
            RunOnOneThread(&CreateLineHandler, scene.lines.size());
            RunOnOneThread(&CreatePolylineHandler, scene.polylines.size());
            RunOnOneThread(&CreateBezHandler, 1);
            ResetCurveData();
        });

    size_t drawn = 0;
    for (uint32_t pixel : pool)
        drawn += (pixel & 0xFFFFFF) != 0;
    EXPECT_GT(drawn, 2000u);
    EXPECT_TRUE(pool == single);
    // Something of each kind: a line, the lower zigzag, the Bezier's end, a mesh centre.
    for (const auto& [x, y] : {std::pair{-55, 20}, std::pair{-60, 2}, std::pair{9, -10}, std::pair{-55, -50}})
        EXPECT_NE(target.At(pool, x, y) & 0xFFFFFF, 0u) << x << ", " << y;
}

TEST_F(QueuedDrawingTest, MeshQueuedTwiceDrawsBothColoursAndStaysUnchanged)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    const DisplayMesh mesh = Square(20);
    const std::vector<DisplayMeshVertex> before(mesh.vertices.get(), mesh.vertices.get() + mesh.vertexCount);
    const Matrix transforms[4] = {Translation(-30, 0), Matrix(), Translation(30, 0), Matrix()};
    const std::vector<uint32_t> pixels = target.Frame(view, c_Background, GetDisplayMeshProgram(), &SetMeshState,
                                                      [&]
                                                      {
                                                          InitDisplayMeshRender(&view, nullptr);
                                                          QueueDisplayMesh(&mesh, 0xFFFF2020, &transforms[0]);
                                                          QueueDisplayMesh(&mesh, 0xFF2020FF, &transforms[2]);
                                                          FlushDisplayMeshData(true);
                                                      });
    const auto channel = [](uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; };
    const uint32_t left = target.At(pixels, -30, 0), right = target.At(pixels, 30, 0);
    EXPECT_GT(channel(left, 0), channel(left, 2) + 40) << std::hex << left;
    EXPECT_GT(channel(right, 2), channel(right, 0) + 40) << std::hex << right;
    EXPECT_EQ(target.At(pixels, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(std::memcmp(before.data(), mesh.vertices.get(), before.size() * sizeof(DisplayMeshVertex)), 0);
}
