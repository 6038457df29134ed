// links: qor_lib
// The picker's solved snaps over the objects near the cursor on one mouse move: the intersections of every
// pair of ten crossing free-form curves and the tangents and perpendiculars from the base point, with the
// caches cold (emptied before each move) and warm (filled by an earlier move, so a move costs look-ups);
// beside them OCCT's extrema of the same pairs, the independent solver the snap tests compare with.
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"
#include "views/Viewport.h"

#include "../tests/objects/CurveOcct.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct Scene
{
    Scene()
    {
        static int argc = 1;
        static char name[] = "bench_snap_solutions";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        viewport = std::make_unique<Viewport>(nullptr, nullptr, Viewport_Top);
        View& view = viewport->GetView();
        view.SwitchToParallel();
        view.SetCameraAndDir({0, 0, 10}, {0, 0, -1}, {0, 1, 0});
        view.SetScale(40);
        view.SetScreenSize(400, 300);
        // Ten cubic wiggles of twenty spans, five across and five along, crossing each other many times.
        for (int k = 0; k < 10; ++k)
        {
            std::vector<BasePoint3D<double>> points;
            for (int i = 0; i < 23; ++i)
            {
                const double along = -10 + i * 20.0 / 22,
                             across = -5 + k % 5 * 2.5 + std::sin(i * 0.9 + k) * 1.5;
                points.push_back(k < 5 ? BasePoint3D<double>{along, across, 0}
                                       : BasePoint3D<double>{across, along, 0});
            }
            curves.emplace_back(CreateUniformCurve(points.data(), points.size(), 3));
        }
        picker = CreatePointPicker();
        picker->SetBasePt({12, 1, 0});
    }

    void Move(PickerSnapSolutions& solutions) const
    {
        for (size_t i = 0; i < curves.size(); ++i)
        {
            CurveSegment* a = curves[i]->GetSegment(0);
            solutions.CalculateTanPoints(a);
            solutions.CalculatePerpPoints(a);
            for (size_t j = i + 1; j < curves.size(); ++j)
                solutions.CalculateIntersectionPoints(viewport.get(), a, curves[j]->GetSegment(0), false);
        }
    }

    std::unique_ptr<Viewport> viewport;
    std::vector<CRefPtr<Curve>> curves;
    CRefPtr<PointPicker> picker;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_SnapSolutionsCold(benchmark::State& state)
{
    Scene& scene = GetScene();
    PickerSnapSolutions solutions(*scene.picker);
    for (auto _ : state)
    {
        solutions.ClearBasePointCaches();
        solutions.ClearObjectCaches();
        scene.Move(solutions);
    }
}
BENCHMARK(BM_SnapSolutionsCold)->Unit(benchmark::kMillisecond);

void BM_SnapSolutionsWarm(benchmark::State& state)
{
    Scene& scene = GetScene();
    PickerSnapSolutions solutions(*scene.picker);
    scene.Move(solutions);
    for (auto _ : state)
        scene.Move(solutions);
}
BENCHMARK(BM_SnapSolutionsWarm)->Unit(benchmark::kMicrosecond);

// The pair intersections alone, ours (no view, so no apparent ones) and OCCT's.
void BM_PairIntersectionsOurs(benchmark::State& state)
{
    Scene& scene = GetScene();
    PickerSnapSolutions solutions(*scene.picker);
    size_t found = 0;
    for (auto _ : state)
    {
        solutions.ClearObjectCaches();
        found = 0;
        for (size_t i = 0; i < scene.curves.size(); ++i)
            for (size_t j = i + 1; j < scene.curves.size(); ++j)
            {
                CurveSegment *a = scene.curves[i]->GetSegment(0), *b = scene.curves[j]->GetSegment(0);
                solutions.CalculateIntersectionPoints(nullptr, a, b, false);
                found += solutions.pairIntersections.Find(PickerSnapSolutions::OrderedPair(a, b))->size();
            }
    }
    state.counters["points"] = double(found);
}
BENCHMARK(BM_PairIntersectionsOurs)->Unit(benchmark::kMillisecond);

void BM_PairIntersectionsOcct(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<Handle(Geom_BSplineCurve)> peers;
    for (const CRefPtr<Curve>& curve : scene.curves)
        peers.push_back(ToOcct(curve->GetSegment(0)->GetCurve()));
    size_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (size_t i = 0; i < peers.size(); ++i)
            for (size_t j = i + 1; j < peers.size(); ++j)
            {
                GeomAPI_ExtremaCurveCurve extrema(peers[i], peers[j]);
                for (int k = 1; k <= extrema.NbExtrema(); ++k)
                    found += extrema.Distance(k) < 1e-7;
            }
    }
    state.counters["points"] = double(found);
}
BENCHMARK(BM_PairIntersectionsOcct)->Unit(benchmark::kMillisecond);
} // namespace
