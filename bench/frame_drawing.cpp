// links: qor_lib
// Draws frames of a 3D viewport showing 10,000 mesh objects (about 1,000,000 shaded triangles with their
// outline edges) into a 1024 × 768 off-screen frame buffer and reports frames per second and where the
// time goes: the frame's view set-up, the passes outside the driver (queueing and vertex writing), the
// static-buffer build (once, on the first frame after the scene settled) and the driver.  Once with the
// static display buffers warm, once with everything drawn dynamically (budget 0).  Needs an X display
// (xvfb-run).  QOR_DISPLAY_THREADS=n limits the display workers (1: everything on the main thread), for
// comparing runs.  llvmpipe renders on the same cores, so on a shared machine run it with the cores it needs
// (see bench/wide_lines.cpp).

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/MeshObject.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/FrameViewSetup.h"
#include "render/RendererSetup.h"
#include "render/StaticBuffers.h"
#include "render/ViewportRender.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include "../tests/render/GridMesh.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

constexpr int c_Objects = 10000;
// Vertices a side of each object's grid: 2 × 7 × 7 = 98 triangles an object.
constexpr uint32_t c_Grid = 8;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Wave(double u, double v)
{
    return 0.1 * std::sin(6 * u) * std::cos(5 * v);
}

struct Scene
{
    QTemporaryDir settings;
    std::unique_ptr<ViewPanel> panel;
    std::unique_ptr<FrameBuffer> target;
    uint64_t triangles = 0;
    uint64_t edges = 0;
};

Scene* MakeScene()
{
    static int argc = 1;
    static char name[] = "bench_frame_drawing";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QApplication(argc, argv); // kept to the end of the process
    }
    auto* scene = new Scene;
    Settings.SetIniFile(scene->settings.filePath("qor.ini").toStdWString());
    if (const char* threads = std::getenv("QOR_DISPLAY_THREADS"))
        Settings.SetValue(L"View", L"DisplayThreadLimit", std::atoi(threads));
    InitializeBGFX();
    // The panel starts the document; the scene goes into a fresh database of it.
    scene->panel.reset(ViewPanel::Create(nullptr));
    ReleaseDocumentGeometryDatabase();
    GeometryDatabase* database = CreateDocumentGeometryDatabase();
    for (int k = 0; k < c_Objects; ++k)
    {
        MeshObject* object = GridMeshObject(c_Grid, {1.1 * (k % 100), 1.1 * (k / 100), 0}, 1, &Wave);
        scene->triangles += object->GetMesh().triangleCount;
        scene->edges += object->GetEdges().size();
        database->AddObject(object);
    }
    SetStaticObjectRevision();
    // The renderer stops before the display connection goes.
    std::atexit([] { ShutdownBGFX(); });
    scene->target = std::make_unique<FrameBuffer>(QSize(1024, 768));
    Viewport& viewport = *scene->panel->Get3DViewport();
    viewport.GetView().SetScreenSize(1024, 768);
    P3 pivot;
    viewport.GetView().FitToGeometry(false, false, false, pivot, 100, nullptr, nullptr, nullptr);
    return scene;
}

void RunFrames(benchmark::State& state, unsigned budgetMB)
{
    static Scene* scene = MakeScene();
    if (!IsBGFXInitialized())
    {
        state.SkipWithError("no OpenGL (run under xvfb-run)");
        return;
    }
    Settings.SetValue(L"View", L"StaticBufferMaxVRAMToUseMB", budgetMB);
    ForgetStaticBufferLimits();
    InvalidateStaticVisibleCache();
    Viewport& viewport = *scene->panel->Get3DViewport();
    // The first frame builds the static buffers.
    const int64_t buildStart = Now();
    RenderViewport(viewport, *scene->target);
    QorGlFinsh();
    const int64_t firstFrame = Now() - buildStart;

    int64_t total = 0, setup = 0;
    const uint64_t driverBefore = bgfx::getStats()->driverNanoseconds;
    for (auto _ : state)
    {
        const int64_t start = Now();
        {
            const ViewRenderSetup2 only(&viewport);
        }
        const int64_t afterSetup = Now();
        RenderViewport(viewport, *scene->target);
        QorGlFinsh();
        total += Now() - afterSetup;
        setup += afterSetup - start;
    }
    const double frames = double(state.iterations());
    const double driver = double(bgfx::getStats()->driverNanoseconds - driverBefore);
    state.counters["fps"] = benchmark::Counter(frames * 1e9 / double(total));
    state.counters["objects"] = c_Objects;
    state.counters["triangles"] = double(scene->triangles);
    state.counters["edges"] = double(scene->edges);
    state.counters["setup_ms"] = double(setup) / frames / 1e6;
    state.counters["driver_ms"] = driver / frames / 1e6;
    state.counters["outside_driver_ms"] = (double(total) - driver) / frames / 1e6;
    state.counters["first_frame_ms"] = double(firstFrame) / 1e6;
    state.counters["static_buffers"] = double(GetStaticMeshObjectBuffers().size());
}

void BM_FrameWarmStaticBuffers(benchmark::State& state)
{
    RunFrames(state, 2000);
}
BENCHMARK(BM_FrameWarmStaticBuffers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FrameAllDynamic(benchmark::State& state)
{
    RunFrames(state, 0);
}
BENCHMARK(BM_FrameAllDynamic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
} // namespace
