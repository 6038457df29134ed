// links: qor_lib
// One mouse move of a point picker with a base point (CalculatePoint with every object snap and the straight
// snaps on) over 1,000 crossing free-form cubic curves and 100 boxes in a 1600 × 1000 Top viewport, the
// mouse resting near a curve: the tangents and perpendiculars from the base point, the pair, apparent and
// construction-plane intersections of the curves under the mouse and the meetings of the tracking line
// with them are solved.  Warm: the solutions cached by the moves before (the mouse moving between 64 probe
// pixels); cold: every snap cache emptied before each move, the hit-test map kept (map:0) or rebuilt
// (map:1).  The slowest move of each run is its "max_ms" counter, to be held against the 500 ms budget of
// a move.  Needs an X display (xvfb-run).

#include "picker_scene.h"

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "picking/PointPicker.h"
#include "render/HitTestMap.h"
#include "platform/kernel/IwBase.h"
#include "render/RendererSetup.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

constexpr int c_Width = 1600, c_Height = 1000;
constexpr int c_Curves = 1000, c_ControlPoints = 8, c_Boxes = 100;

using Scene = PickerScene;

Viewport* Top(Scene& scene)
{
    return scene.panel->GetTopViewport();
}

Scene* MakeScene()
{
    GeometryDatabase* database = nullptr;
    Scene* scene = StartPickerScene(database);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 100), unit(0, 1);
    std::vector<Curve*> curves;
    for (int k = 0; k < c_Curves; ++k)
    {
        P3 points[c_ControlPoints];
        for (P3& point : points)
            point = {coordinate(random), coordinate(random), 0};
        curves.push_back(CreateUniformCurve(points, c_ControlPoints, 3));
        database->AddObject(curves.back());
    }
    for (int k = 0; k < c_Boxes; ++k)
    {
        BaseParamPlane<double> frame;
        frame.origin = {10.0 * (k % 10), 10.0 * (k / 10), 0};
        database->AddObject(CreateBox(frame, 3, 3, 2));
    }
    SetStaticObjectRevision();
    View& view = Top(*scene)->GetView();
    view.SetScreenSize(c_Width, c_Height);
    P3 pivot;
    view.FitToGeometry(false, false, false, pivot, 100, nullptr, nullptr, nullptr);
    scene->picker->SetBasePt({50, 50, 0});
    // A few pixels off points of the curves, where their snaps compete.
    for (int i = 0; i < 64; ++i)
    {
        const Curve& curve = *curves[random() % curves.size()];
        const IwExtent1d domain = curve.GetDomain();
        BasePoint2D<double> at;
        view.ProjectPointToScreen(curve.EvaluatePoint(domain.min + (domain.max - domain.min) * unit(random)), at);
        scene->probes.push_back({int(at.x) + 3, int(at.y) - 2});
    }
    return scene;
}

Scene* GetScene()
{
    static Scene* scene = MakeScene();
    return scene;
}

// Moves to the probe and keeps the slowest move in milliseconds.
void Move(Scene& scene, size_t i, double& slowest)
{
    const auto start = std::chrono::steady_clock::now();
    MoveToProbe(scene, Top(scene), i);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    slowest = std::max(slowest, took.count());
}

// The share of moves that snapped, and of those that snapped where the tracking line meets a curve.
void Count(Scene& scene, size_t& snapped, size_t& onTrackingLine)
{
    const std::vector<OsnapPoint>& snaps = scene.picker->osnaps;
    snapped += snaps.empty() ? 0 : 1;
    onTrackingLine += !snaps.empty() && snaps.front().kind == 7 ? 1 : 0;
}

void BM_PointCalculationWarm(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    size_t i = 0, snapped = 0, onTrackingLine = 0;
    double warming = 0, slowest = 0;
    for (; i < scene->probes.size(); ++i)
        Move(*scene, i, warming);
    for (auto _ : state)
    {
        Move(*scene, ++i, slowest);
        Count(*scene, snapped, onTrackingLine);
    }
    state.counters["max_ms"] = slowest;
    state.counters["snapped"] = double(snapped) / double(state.iterations());
    state.counters["kind7"] = double(onTrackingLine) / double(state.iterations());
}
BENCHMARK(BM_PointCalculationWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cold: the snap caches emptied before each move; with the argument 1 the hit-test map too.
void BM_PointCalculationCold(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (!IsBGFXInitialized())
        return state.SkipWithError("no OpenGL (run under xvfb-run)");
    size_t i = 0, snapped = 0, onTrackingLine = 0;
    double slowest = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene->picker->ClearCachedOsnaps();
        scene->picker->ClearCachedBasePointOsnaps();
        if (state.range(0))
            GetViewportHitTestMap(*Top(*scene)).Invalidate();
        state.ResumeTiming();
        Move(*scene, ++i, slowest);
        Count(*scene, snapped, onTrackingLine);
    }
    state.counters["max_ms"] = slowest;
    state.counters["snapped"] = double(snapped) / double(state.iterations());
    state.counters["kind7"] = double(onTrackingLine) / double(state.iterations());
}
BENCHMARK(BM_PointCalculationCold)->ArgName("map")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
