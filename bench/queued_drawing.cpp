// links: qor_lib
// Queued drawing on the display pool into a 1024 × 1024 off-screen frame buffer:
// 1,000,000 triangles a frame (104 display meshes of 9,702 triangles, each in
// its own colour) and 1,000,000 wide-line segments a frame (400 polylines of
// 2,500 segments). Reports frames per second, the share of the frame the main
// thread spent inside the OpenGL driver, and the rest: the workers' projection
// and vertex writing that the main thread waits for, and our renderer layer.
// Needs an X display (xvfb-run).

#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/LightMaps.h"
#include "render/QueuedDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "views/View.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;
using Matrix = BaseMatrix<double>;

constexpr int c_Size = 1024;
constexpr int c_GridX = 50, c_GridY = 100;
constexpr int c_Meshes = 104;
constexpr int c_Polylines = 400;
constexpr int c_PolylineSegments = 2500;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

View MakeView()
{
    View view;
    view.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    view.SetScreenSize(c_Size, c_Size);
    view.SetScale(c_Size);
    return view;
}

// A gently curved grid 60 × 70 units about the origin.
DisplayMesh MakeGrid()
{
    DisplayMesh mesh;
    mesh.AllocateVertices(c_GridX * c_GridY);
    mesh.AllocateIndices(6 * (c_GridX - 1) * (c_GridY - 1));
    for (int y = 0; y < c_GridY; ++y)
        for (int x = 0; x < c_GridX; ++x)
        {
            const float u = float(x) / (c_GridX - 1) - 0.5f, v = float(y) / (c_GridY - 1) - 0.5f;
            const float nx = -u * 0.3f, ny = -v * 0.3f, n = std::sqrt(nx * nx + ny * ny + 1);
            mesh.vertices[y * c_GridX + x] = {60 * u, 70 * v, 5 * (u * u + v * v), nx / n, ny / n, 1 / n, 0xFFFFFFFF};
        }
    uint32_t k = 0;
    for (int y = 0; y + 1 < c_GridY; ++y)
        for (int x = 0; x + 1 < c_GridX; ++x)
        {
            const uint16_t a = uint16_t(y * c_GridX + x), b = uint16_t(a + 1), c = uint16_t(a + c_GridX),
                           d = uint16_t(c + 1);
            for (uint16_t i : {a, b, d, a, d, c})
                mesh.indices[k++] = i;
        }
    CalculateBBox(mesh);
    return mesh;
}

struct Scene
{
    View view = MakeView();
    DisplayMesh mesh = MakeGrid();
    std::vector<Matrix> transforms; // point and normal transform per mesh
    std::vector<std::vector<P3>> polylines;

    Scene()
    {
        for (int i = 0; i < c_Meshes; ++i)
        {
            Matrix move;
            move.m[3][0] = -450 + (i % 13) * 72;
            move.m[3][1] = -440 + (i / 13) * 110;
            transforms.push_back(move);
            transforms.push_back(Matrix());
        }
        for (int k = 0; k < c_Polylines; ++k)
        {
            std::vector<P3>& points = polylines.emplace_back();
            const double y0 = -500 + 2.5 * k;
            for (int i = 0; i <= c_PolylineSegments; ++i)
                points.push_back({-500 + 0.4 * i, y0 + (i % 2) * 1.5, 0});
        }
    }
};

Scene* s_Scene = nullptr;

void DrawMeshes()
{
    InitDisplayMeshRender(&s_Scene->view, nullptr);
    for (int i = 0; i < c_Meshes; ++i)
        QueueDisplayMesh(&s_Scene->mesh, 0xFF000000u | uint32_t(i * 0x0B1D37 & 0xFFFFFF), &s_Scene->transforms[2 * i]);
    FlushDisplayMeshData(true);
}

void DrawSegments()
{
    LineTextureCoordinates style;
    GetLineTextureCoordinates(1, LineStyle_Solid, style);
    InitCurveRender(&s_Scene->view, 0.5, 1, style);
    SetCurveRenderZBias(0);
    for (const std::vector<P3>& points : s_Scene->polylines)
        QueuePolyline(points.data(), points.size(), 0xFF20C0F0, 1, nullptr);
    FlushCurveData();
    ResetCurveData();
}

void RunFrames(benchmark::State& state, bool meshes)
{
    static int argc = 1;
    static char name[] = "bench_queued_drawing";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QGuiApplication(argc, argv); // kept to the end of the process
    }
    InitializeBGFX();
    if (!IsBGFXInitialized())
    {
        state.SkipWithError("no OpenGL (run under xvfb-run)");
        return;
    }
    static Scene s_SceneData;
    s_Scene = &s_SceneData;
    {
        FrameBuffer target(QSize(c_Size, c_Size));
        const uint8_t viewId = GetUniqueViewId();
        bgfx::setViewFrameBuffer(viewId, target.handle);
        bgfx::setViewRect(viewId, 0, 0, c_Size, c_Size);
        bgfx::setViewClear(viewId, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0x000000FF, 1.0f, 0);
        bgfx::setViewTransform(viewId, s_Scene->view.ViewMatrixF, s_Scene->view.ProjectionMatrixF);
        const uint64_t driverBefore = bgfx::getStats()->driverNanoseconds;
        const uint64_t elementsBefore = bgfx::getStats()->drawnElements;
        int64_t total = 0;
        for (auto _ : state)
        {
            const int64_t start = Now();
            if (meshes)
            {
                MeshRenderBatch::SetRenderState(false, false, false);
                bgfx::setTexture(0, GetTexCube0Uniform(), GetDiffuseCubeTexture());
                bgfx::setTexture(1, GetTexCube1Uniform(), GetSpecularCubeTexture());
                bgfx::submitDrawCallback(viewId, GetDisplayMeshProgram(), &DrawMeshes, false);
            }
            else
            {
                LineRenderBatch::SetRenderState(0);
                bgfx::submitDrawCallback(viewId, GetLineProgram(), &DrawSegments, false);
            }
            bgfx::frame();
            QorGlFinsh();
            total += Now() - start;
        }
        const double driver = double(bgfx::getStats()->driverNanoseconds - driverBefore);
        const double elements = double(bgfx::getStats()->drawnElements - elementsBefore);
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        // Indices drawn per frame: 3 per triangle, 6 per segment.
        state.counters[meshes ? "triangles" : "segments"] =
            elements / double(state.iterations()) / (meshes ? 3 : 6);
        state.counters["driver_share"] = driver / double(total);
        state.counters["writing_and_layer_share"] = 1 - driver / double(total);
    }
    ShutdownBGFX();
}

void BM_QueuedMillionTriangles(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_QueuedMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_QueuedMillionSegments(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_QueuedMillionSegments)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
} // namespace
