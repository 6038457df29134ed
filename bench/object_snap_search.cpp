// links: qor_lib
// The point picker's calculation of one mouse move (CalculatePoint, with every object snap switched on)
// over 1,000 crossing curves and 100 boxes in a 1600 × 1000 perspective viewport: warm (the hit-test map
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
constexpr int c_Curves = 1000, c_Boxes = 100;

using Scene = PickerScene;

Scene* MakeScene()
{
    GeometryDatabase* database = nullptr;
    Scene* scene = StartPickerScene(database);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 100);
    for (int k = 0; k < c_Curves; ++k)
        database->AddObject(CreateLineCurve(P3{coordinate(random), coordinate(random), 0},
                                            P3{coordinate(random), coordinate(random), 0}));
    for (int k = 0; k < c_Boxes; ++k)
    {
        BaseParamPlane<double> frame;
        frame.origin = {10.0 * (k % 10), 10.0 * (k / 10), 0};
        database->AddObject(CreateBox(frame, 3, 3, 2));
    }
    SetStaticObjectRevision();
    Viewport& viewport = *scene->panel->Get3DViewport();
    viewport.GetView().SetScreenSize(c_Width, c_Height);
    P3 pivot;
    viewport.GetView().FitToGeometry(false, false, false, pivot, 100, nullptr, nullptr, nullptr);
    for (int i = 0; i < 64; ++i)
        scene->probes.push_back({int(random() % c_Width), int(random() % c_Height)});
    return scene;
}

Scene* GetScene()
{
    static Scene* scene = MakeScene();
    return scene;
}

void Move(Scene& scene, size_t i)
{
    MoveToProbe(scene, scene.panel->Get3DViewport(), i);
}

void BM_MouseMoveWarm(benchmark::State& state)
{
    Scene* scene = GetScene();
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
BENCHMARK(BM_MouseMoveWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MouseMoveCold(benchmark::State& state)
{
    Scene* scene = GetScene();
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
BENCHMARK(BM_MouseMoveCold)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
