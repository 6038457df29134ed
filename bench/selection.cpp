// links: qor_lib
// Window and crossing selection over 100,000 objects (59,000 line curves, 40,000 point objects and 1,000
// box solids, spread over a top view of 1280 x 1024 pixels), with a rectangle over the middle quarter of
// the view.  Cold: the drag's per-object screen extents and the visible-object caches start empty, as on the
// first mouse move of a drag after a change; warm: both are kept, as on every later move of the drag.  Also
// the click pick under the cursor on the same scene, through the processor hit test that stands in for the
// hit-test map.
#include "database/ClickSelection.h"
#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "database/WindowSelection.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "views/ViewSelectionViewport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
class BenchViewport : public ViewSelectionViewport
{
public:
    DragOrUp_Type WaitForDragOrUp(const QPoint&, unsigned) override { return DragOrUp_Released; }
    bool DragScreenRect(QPoint&, QPoint&, RectCallback, void*) override { return false; }
    void SetRubberBandStyle(RubberBand_Type) override {}
    bool GetCursorInside(QPoint&) const override { return false; }
    void RedrawNow() override {}
};

struct Scene
{
    CRefPtr<GeometryDatabase> database;
    BenchViewport viewport;
};

Scene& GetScene()
{
    static int argc = 1;
    static char name[] = "bench_selection";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static Scene* scene = nullptr;
    if (scene)
        return *scene;
    scene = new Scene;
    scene->database = CreateDocumentGeometryDatabase();
    View view;
    view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
    view.SetScreenSize(1280, 1024);
    view.SetScale(100);
    scene->viewport.SetView(view);

    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-60, 60), y(-48, 48), step(-0.5, 0.5);
    for (int i = 0; i < 1000; ++i)
    {
        BaseParamPlane<double> frame;
        frame.origin = {x(random), y(random), 0};
        scene->database->AddObject(CreateBox(frame, 0.8, 0.8, 0.8));
    }
    for (int i = 0; i < 59000; ++i)
    {
        const BasePoint3D<double> start{x(random), y(random), 0};
        scene->database->AddObject(CreateLineCurve(start, start + BasePoint3D<double>{step(random), step(random), 0}));
    }
    for (int i = 0; i < 40000; ++i)
        scene->database->AddObject(CreatePointObject({x(random), y(random), 0}));
    SetStaticObjectRevision();
    return *scene;
}

void RunWindow(benchmark::State& state, bool crossing, bool warm)
{
    Scene& scene = GetScene();
    const BasePoint2D<double> min{320, 256}, max{960, 768};
    WindowHitTestCache cache;
    std::list<SelectionItem> items;
    if (warm)
    {
        GetStaticVisibleCache();
        WindowHitTest(&scene.viewport, min, max, crossing, WindowHitTestTarget_Select, cache, items);
    }
    for (auto _ : state)
    {
        if (!warm)
        {
            cache.clear();
            InvalidateStaticVisibleCache();
            GetStaticVisibleCache();
        }
        items.clear();
        WindowHitTest(&scene.viewport, min, max, crossing, WindowHitTestTarget_Select, cache, items);
        benchmark::DoNotOptimize(items.size());
    }
    state.counters["objects"] = double(scene.database->GetObjectCount());
    state.counters["collected"] = double(items.size());
}

void BM_WindowCold(benchmark::State& state) { RunWindow(state, false, false); }
void BM_WindowWarm(benchmark::State& state) { RunWindow(state, false, true); }
void BM_CrossingCold(benchmark::State& state) { RunWindow(state, true, false); }
void BM_CrossingWarm(benchmark::State& state) { RunWindow(state, true, true); }

void BM_VisibleCacheRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        InvalidateStaticVisibleCache();
        benchmark::DoNotOptimize(GetStaticVisibleCache().objects.size());
    }
    state.counters["objects"] = double(scene.database->GetObjectCount());
}

void BM_TrackActiveObject(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x(0, 1279), y(0, 1023);
    size_t found = 0;
    for (auto _ : state)
    {
        SelectionItem item;
        TrackActiveObject(&scene.viewport, x(random), y(random), item, false, nullptr, nullptr,
                          SelectionTransition_All);
        found += item.IsEmpty() ? 0 : 1;
    }
    state.counters["objects"] = double(scene.database->GetObjectCount());
    state.counters["hit_ratio"] = double(found) / double(state.iterations());
}

BENCHMARK(BM_WindowCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossingWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleCacheRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackActiveObject)->Unit(benchmark::kMillisecond);
} // namespace
