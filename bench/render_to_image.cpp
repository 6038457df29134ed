// links: qor_lib
// Pictures of a viewport drawn off screen (RenderToImage): one frame of 100 shaded boxes into a temporary
// frame buffer of the picture's size, read back, red and blue exchanged and turned top row first.  Reports
// pictures per second and megapixels per second for sizes from a thumbnail to 4K, against the frame alone
// drawn into a frame buffer of the same size made once.  Needs an X display (xvfb-run); llvmpipe renders
// on the same cores, so give the load with the figures.

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "render/FrameBuffer.h"
#include "render/RenderToImage.h"
#include "render/RendererSetup.h"
#include "render/ViewportRender.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
struct Scene
{
    QTemporaryDir settings;
    std::unique_ptr<ViewPanel> panel;
};

Scene* MakeScene()
{
    static int argc = 1;
    static char name[] = "bench_render_to_image";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QApplication(argc, argv); // kept to the end of the process
    }
    auto* scene = new Scene;
    Settings.SetIniFile(scene->settings.filePath("qor.ini").toStdWString());
    InitializeBGFX();
    scene->panel.reset(ViewPanel::Create(nullptr));
    GeometryDatabase* database = GetGeometryDatabase();
    for (int k = 0; k < 100; ++k)
    {
        BaseParamPlane<double> frame;
        frame.origin = {3.0 * (k % 10), 3.0 * (k / 10), 0};
        database->AddObject(CreateBox(frame, 2, 2, 1 + k % 3));
    }
    std::atexit([] { ShutdownBGFX(); });
    Viewport& viewport = *scene->panel->Get3DViewport();
    viewport.GetView().SetScreenSize(800, 600);
    viewport.Reset(ResetMode_All, nullptr, nullptr);
    return scene;
}

// The scene, or null (the benchmark skipped) without OpenGL.
Scene* ReadyScene(benchmark::State& state)
{
    static Scene* scene = MakeScene();
    if (IsBGFXInitialized())
        return scene;
    state.SkipWithError("no OpenGL (run under xvfb-run)");
    return nullptr;
}

void SetCounters(benchmark::State& state, int width, int height)
{
    const double pixels = double(width) * height * double(state.iterations());
    state.counters["pictures_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixel_per_s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_RenderToImage(benchmark::State& state)
{
    Scene* scene = ReadyScene(state);
    if (!scene)
        return;
    const int width = int(state.range(0)), height = int(state.range(1));
    Viewport& viewport = *scene->panel->Get3DViewport();
    for (auto _ : state)
    {
        QImage image = viewport.RenderToImage(width, height);
        benchmark::DoNotOptimize(image.constBits());
    }
    SetCounters(state, width, height);
}

// The frame alone: the same drawing into a frame buffer kept between frames, without the read-back.
void BM_FrameOnly(benchmark::State& state)
{
    Scene* scene = ReadyScene(state);
    if (!scene)
        return;
    const int width = int(state.range(0)), height = int(state.range(1));
    Viewport& viewport = *scene->panel->Get3DViewport();
    FrameBuffer target(QSize(width, height));
    const View saved = viewport.GetView();
    viewport.GetView().SetScreenSize(width, height);
    for (auto _ : state)
    {
        RenderViewport(viewport, target);
        QorGlFinsh();
    }
    viewport.SetView(saved);
    SetCounters(state, width, height);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({160, 120})->Args({1024, 768})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK(BM_RenderToImage)->Apply(Sizes);
BENCHMARK(BM_FrameOnly)->Apply(Sizes);
