// links: qor_lib
// Undo of a command that replaced every object of a document of 5,000 mixed objects (500 boxes, 1,500
// three-segment curves, 3,000 points) by a moved copy: recording the step (the replaced objects go into
// the compressed stream), then undo and redo of it, each per step.
#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{
constexpr int c_ObjectCount = 5000;

GeometryDatabase& Document()
{
    static int argc = 1;
    static char name[] = "bench_undo";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static GeometryDatabase* database = nullptr;
    if (!database)
    {
        database = CreateDocumentGeometryDatabase();
        for (int i = 0; i < c_ObjectCount; ++i)
        {
            const double x = i;
            if (i % 10 == 0)
            {
                BaseParamPlane<double> frame;
                frame.origin = {x, 0, 0};
                database->AddObject(CreateBox(frame, 1, 2, 3));
            }
            else if (i % 10 < 4)
            {
                const BasePoint3D<double> points[] = {{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 0, 1}, {x + 3, 2, 2}};
                database->AddObject(CreatePolylineCurve(points, 4));
            }
            else
                database->AddObject(CreatePointObject({x, 1, 2}));
        }
    }
    return *database;
}

// Replaces every object by a copy one unit along x (a box by a new box), related for undo.
void ReplaceAll(GeometryDatabase& database)
{
    const std::vector<CRefPtr<GeomObjectBase>> objects(database.GetObjects().begin(), database.GetObjects().end());
    BaseMatrix<double> shift;
    shift.m[3][0] = 1;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        CRefPtr<GeomObjectBase> moved;
        object->Transform(shift, shift, 0, moved);
        if (!moved)
        {
            BaseParamPlane<double> frame;
            frame.origin = {1, 0, 0};
            moved = CreateBox(frame, 1, 2, 3);
        }
        database.RemoveObject(object);
        database.AddObject(moved);
        GetUndoManager().RelateGeometry(object, moved);
    }
}

void BM_RecordReplaceAll(benchmark::State& state)
{
    GeometryDatabase& database = Document();
    UndoManager& manager = GetUndoManager();
    for (auto _ : state)
    {
        state.PauseTiming();
        ClearUndoHistory();
        manager.OnCommandStart();
        ReplaceAll(database);
        state.ResumeTiming();
        manager.OnCommandEnd(L"Move");
    }
    state.counters["record_bytes"] = double(manager.GetTotalSize());
    ClearUndoHistory();
}
BENCHMARK(BM_RecordReplaceAll)->Unit(benchmark::kMillisecond);

void BM_UndoRedoReplaceAll(benchmark::State& state)
{
    GeometryDatabase& database = Document();
    UndoManager& manager = GetUndoManager();
    ClearUndoHistory();
    manager.OnCommandStart();
    ReplaceAll(database);
    manager.OnCommandEnd(L"Move");
    for (auto _ : state)
    {
        manager.Undo();
        manager.Redo();
        if (manager.GetUndoCount() != 1 || database.GetObjectCount() != c_ObjectCount)
            state.SkipWithError("step lost");
    }
    ClearUndoHistory();
}
BENCHMARK(BM_UndoRedoReplaceAll)->Unit(benchmark::kMillisecond);
} // namespace
