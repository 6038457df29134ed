// links: qor_lib
// The object edit frame over 10,000 selected curves: the full update after a selection change, and one
// mouse move of an object drag (the frame moved, then laid out and bounded in the four viewports).
#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "picking/GripLayout.h"
#include "picking/ObjectEditFrame.h"
#include "runtime/BoundingBox.h"
#include "views/View.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{
constexpr int c_Objects = 10000;

// 10,000 selected lines in the world XY plane, in a 100 × 100 grid.
GeometryDatabase& SelectedDocument()
{
    static int argc = 1;
    static char name[] = "bench_object_edit_frame";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static GeometryDatabase* database = []
    {
        GeometryDatabase* made = CreateDocumentGeometryDatabase();
        for (int i = 0; i < c_Objects; ++i)
        {
            const double x = i % 100, y = i / 100;
            Curve* line = CreateLineCurve({x, y, 0}, {x + 0.5, y + 0.25, 0});
            made->AddObject(line);
            line->SetSelected(true);
        }
        return made;
    }();
    return *database;
}

std::vector<View> FourViews()
{
    std::vector<View> views(4);
    const int types[4] = {View_Top, View_Front, View_Right, View_3D};
    for (int i = 0; i < 4; ++i)
    {
        views[i].SetToDefaultView(BaseParamPlane<double>(), types[i], true, true);
        views[i].SetScreenSize(800, 600);
    }
    return views;
}

void BM_UpdateAfterSelectionChange(benchmark::State& state)
{
    SelectedDocument();
    GripManager& manager = GetGripManager();
    for (auto _ : state)
    {
        manager.InvalidateGrips();
        manager.Update();
        benchmark::DoNotOptimize(manager.IsValid());
    }
}
BENCHMARK(BM_UpdateAfterSelectionChange)->Unit(benchmark::kMillisecond);

void BM_DragMouseMove(benchmark::State& state)
{
    SelectedDocument();
    GripManager& manager = GetGripManager();
    manager.InvalidateGrips();
    manager.StartDragUpdateGrips();
    const std::vector<View> views = FourViews();
    BaseMatrix<double> move;
    double step = 0;
    for (auto _ : state)
    {
        move.m[3][0] = step;
        move.m[3][1] = step / 2;
        step += 0.01;
        manager.DragUpdateGrips(move);
        for (size_t i = 0; i < views.size(); ++i)
        {
            GripData data;
            BoundingBox box;
            if (manager.GetGripData(views[i], i == 3, nullptr, data))
                benchmark::DoNotOptimize(GetGripsBoundingBox(views[i], data, box));
        }
    }
    manager.FinishDragUpdateGrips();
}
BENCHMARK(BM_DragMouseMove)->Unit(benchmark::kMicrosecond);
} // namespace
