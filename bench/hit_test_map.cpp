// links: qor_lib
// The hit-test map of a 3840 × 2160 viewport over 10,000 objects (2,000 boxes and 8,000 curves on a grid):
// the time to rebuild the map, and the latency of finding the objects within 12 px of a pixel through the
// map and through the processor hit test that viewports without a map use, on the same scene and pixels.
// Needs an X display (xvfb-run); llvmpipe renders on the same cores, so on a shared machine give it the
// cores it needs.

#include "database/GeometryDatabase.h"
#include "database/SelectionViewport.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "render/HitTestMap.h"
#include "render/RendererSetup.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

constexpr int c_Width = 3840, c_Height = 2160;
constexpr int c_Boxes = 2000, c_Curves = 8000;
constexpr unsigned c_Radius = 12;

struct Scene
{
    QTemporaryDir settings;
    std::unique_ptr<ViewPanel> panel;
    HitTestMap map;
    std::vector<QPoint> probes;
};

Scene* MakeScene()
{
    static int argc = 1;
    static char name[] = "bench_hit_test_map";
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
    ReleaseDocumentGeometryDatabase();
    GeometryDatabase* database = CreateDocumentGeometryDatabase();
    for (int k = 0; k < c_Boxes; ++k)
    {
        BaseParamPlane<double> frame;
        frame.origin = {3.0 * (k % 50), 3.0 * (k / 50), 0};
        database->AddObject(CreateBox(frame, 1.5, 1.5, 1 + 0.5 * (k % 3)));
    }
    for (int k = 0; k < c_Curves; ++k)
    {
        const double x = 0.75 * (k % 200), y = 3.0 * (k / 200);
        const P3 corners[3] = {{x, y + 2, 0.5}, {x + 0.5, y + 2.6, 0.5 + 0.1 * (k % 7)}, {x + 0.7, y + 2.2, 0}};
        database->AddObject(CreatePolylineCurve(corners, 3));
    }
    SetStaticObjectRevision();
    std::atexit([] { ShutdownBGFX(); });
    Viewport& viewport = *scene->panel->Get3DViewport();
    viewport.GetView().SetScreenSize(c_Width, c_Height);
    P3 pivot;
    viewport.GetView().FitToGeometry(false, false, false, pivot, 100, nullptr, nullptr, nullptr);
    std::mt19937 random(7);
    for (int i = 0; i < 256; ++i)
        scene->probes.push_back({int(random() % c_Width), int(random() % c_Height)});
    return scene;
}

Scene* GetScene()
{
    static Scene* scene = MakeScene();
    return scene;
}

void BM_MapRebuild(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    Viewport& viewport = *scene->panel->Get3DViewport();
    for (auto _ : state)
    {
        scene->map.Invalidate();
        if (!scene->map.Create(&viewport, HitTestUse_Selection))
            return state.SkipWithError("the map could not be made");
    }
    state.counters["objects"] = c_Boxes + c_Curves;
    state.counters["pixels"] = double(c_Width) * c_Height;
}
BENCHMARK(BM_MapRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FindObjectsInTheMap(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    Viewport& viewport = *scene->panel->Get3DViewport();
    if (!scene->map.Create(&viewport, HitTestUse_Selection))
        return state.SkipWithError("the map could not be made");
    std::vector<HitTestObjectEntry> entries;
    size_t i = 0, found = 0;
    for (auto _ : state)
    {
        const QPoint p = scene->probes[i++ % scene->probes.size()];
        scene->map.FindObjects(p.x(), p.y(), c_Radius, entries);
        found += entries.size();
    }
    state.counters["found_per_probe"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_FindObjectsInTheMap)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProcessorHitTest(benchmark::State& state)
{
    Scene* scene = GetScene();
    SelectionViewport& viewport = *scene->panel->Get3DViewport();
    std::vector<HitTestObjectEntry> entries;
    size_t i = 0, found = 0;
    for (auto _ : state)
    {
        const QPoint p = scene->probes[i++ % scene->probes.size()];
        // The processor hit test itself, which a viewport without a map answers with.
        viewport.SelectionViewport::FindHitTestObjects(p.x(), p.y(), int(c_Radius), entries);
        found += entries.size();
    }
    state.counters["found_per_probe"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_ProcessorHitTest)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
