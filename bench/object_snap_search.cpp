// links: qor_lib
// The point picker's calculation of one mouse move (CalculatePoint, with every object snap switched on)
// in a 1600 × 1000 perspective viewport, over 1,000 crossing curves and 100 boxes, and over 2,000 curves and
// 84 boxes (504 faces, the surface snaps' scene; arguments: curves, boxes): warm (the hit-test map
// and the snap caches kept from the move before, the mouse moving between probe pixels) and cold (map
// and caches emptied before each move).  Needs an X display (xvfb-run); llvmpipe renders the map on the
// same cores.

#include "picker_scene.h"

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "picking/PointPicker.h"
#include "render/HitTestMap.h"
#include "render/RendererSetup.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"


#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

constexpr int c_Width = 1600, c_Height = 1000;

using Scene = PickerScene;

// Crossing lines over a 100 x 100 square and boxes on a grid over it (six faces each), the view fitted to
// them, and the probe pixels; the document is filled afresh when another size is asked for.
Scene* GetScene(int curves, int boxes)
{
    static GeometryDatabase* database = nullptr;
    static Scene* scene = StartPickerScene(database);
    static std::pair<int, int> made{-1, -1};
    if (made == std::make_pair(curves, boxes))
        return scene;
    made = {curves, boxes};
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(database->GetObjects().begin(), database->GetObjects().end()))
        database->RemoveObject(object);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 100);
    for (int k = 0; k < curves; ++k)
        database->AddObject(CreateLineCurve(P3{coordinate(random), coordinate(random), 0},
                                            P3{coordinate(random), coordinate(random), 0}));
    const int side = int(std::ceil(std::sqrt(double(boxes))));
    const double step = 100.0 / side;
    for (int k = 0; k < boxes; ++k)
    {
        BaseParamPlane<double> frame;
        frame.origin = {step * (k % side), step * (k / side), 0};
        database->AddObject(CreateBox(frame, 0.3 * step, 0.3 * step, 0.2 * step));
    }
    SetStaticObjectRevision();
    Viewport& viewport = *scene->panel->Get3DViewport();
    viewport.GetView().SetScreenSize(c_Width, c_Height);
    P3 pivot;
    viewport.GetView().FitToGeometry(false, false, false, pivot, 100, nullptr, nullptr, nullptr);
    scene->probes.clear();
    for (int i = 0; i < 64; ++i)
        scene->probes.push_back({int(random() % c_Width), int(random() % c_Height)});
    scene->picker->ClearCachedOsnaps();
    GetViewportHitTestMap(viewport).Invalidate();
    return scene;
}

Scene* GetScene(const benchmark::State& state)
{
    return GetScene(int(state.range(0)), int(state.range(1)));
}

void Move(Scene& scene, size_t i)
{
    MoveToProbe(scene, scene.panel->Get3DViewport(), i);
}

void BM_MouseMoveWarm(benchmark::State& state)
{
    Scene* scene = GetScene(state);
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    size_t i = 0, snapped = 0;
    Move(*scene, i);
    for (auto _ : state)
    {
        Move(*scene, ++i);
        snapped += scene->picker->osnaps.empty() ? 0 : 1;
    }
    state.counters["snapped"] = double(snapped) / double(state.iterations());
}
BENCHMARK(BM_MouseMoveWarm)->Args({1000, 100})->Args({2000, 84})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MouseMoveCold(benchmark::State& state)
{
    Scene* scene = GetScene(state);
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    Viewport& viewport = *scene->panel->Get3DViewport();
    size_t i = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->picker->ClearCachedOsnaps();
        GetViewportHitTestMap(viewport).Invalidate();
        state.ResumeTiming();
        Move(*scene, ++i);
    }
}
BENCHMARK(BM_MouseMoveCold)->Args({1000, 100})->Args({2000, 84})->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
