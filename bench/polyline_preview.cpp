// links: qor_lib
// Dragging the last point of a polyline of 100 to 1,000 points: one preview update of the "polyline"
// factory as the mouse moves, in the document.  Only the rubber band changes, so the time should not grow
// with the point count.
#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "database/GeometryDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{
void PolylineDragLastPoint(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_polyline_preview";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    CreateDocumentGeometryDatabase();
    {
        const int64_t count = state.range(0);
        CRefPtr<GeometryFactoryBase> polyline(CreateFactory(L"polyline", nullptr));
        for (int64_t i = 0; i < count; ++i)
        {
            polyline->CreateInputType(FactoryInput_Point);
            polyline->SetPointInput(size_t(i), {double(i), double(i % 7), 0});
        }
        polyline->Update();
        const size_t last = size_t(count - 1);
        double x = 0;
        for (auto _ : state)
        {
            x += 0.01;
            polyline->SetPointInput(last, {double(count) + x, 3, 0});
            polyline->Update();
        }
        polyline->Cancel();
    }
    ReleaseDocumentGeometryDatabase();
}
} // namespace

BENCHMARK(PolylineDragLastPoint)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
