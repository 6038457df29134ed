// links: qor_lib
// The picker's solved snaps over the objects near the cursor on one mouse move: the intersections of every
// pair of ten crossing free-form curves and the tangents and perpendiculars from the base point, with the
// caches cold (emptied before each move) and warm (filled by an earlier move, so a move costs look-ups).
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"
#include "views/Viewport.h"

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
} // namespace
