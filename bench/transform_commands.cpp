// links: qor_lib
// Moving a selection of 834 boxes (5,004 faces) with the "move" command: a preview update that shows
// display proxies, the same update with real transforms (as commit makes them), and OCCT's
// BRepBuilderAPI_Transform moving the same shapes; then the commit of the move as a command runs it, and the
// command's end, which records the undo step.
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/TransformProxies.h"
#include "database/UndoManager.h"
#include "factories/editing/TransformFactoryBase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "script/MethodArgs.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int c_Boxes = 834;

struct Selection
{
    Selection()
    {
        static int argc = 1;
        static char name[] = "bench_transform_commands";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        database = CreateDocumentGeometryDatabase();
        list = CreateObjectList();
        for (int i = 0; i < c_Boxes; ++i)
        {
            BRep* box = CreateBox({{2.0 * (i % 30), 2.0 * (i / 30), 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1);
            database->AddObject(box);
            list->Add(box);
            shapes.push_back(ToOcctShape(*box->GetIwBrep()));
        }
        factory = dynamic_cast<TransformFactoryBase*>(CreateFactory(L"move", nullptr));
        factory->SetObjectListInput(0, list);
        factory->SetPointInput(1, {0, 0, 0});
    }

    GeometryDatabase* database = nullptr;
    CRefPtr<ObjectList> list;
    CRefPtr<TransformFactoryBase> factory;
    std::vector<TopoDS_Shape> shapes;
};

Selection& GetSelection()
{
    static Selection selection;
    return selection;
}

void BM_PreviewWithProxies(benchmark::State& state)
{
    Selection& s = GetSelection();
    double x = 0;
    for (auto _ : state)
    {
        s.factory->SetPointInput(2, {x += 0.01, 1, 0});
        s.factory->Update();
    }
    if (GetBRepTransformProxies().size() != c_Boxes)
        state.SkipWithError("no proxies shown");
    s.factory->Reset();
}
BENCHMARK(BM_PreviewWithProxies)->Unit(benchmark::kMillisecond);

// What commit (and the script's calculate) does: every box transformed for real.
void BM_RealTransforms(benchmark::State& state)
{
    Selection& s = GetSelection();
    double x = 0;
    MethodArgs none(0, nullptr);
    for (auto _ : state)
    {
        s.factory->SetPointInput(2, {x += 0.01, 1, 0});
        const QorVariant created = s.factory->calculate(none);
        benchmark::DoNotOptimize(created);
    }
}
BENCHMARK(BM_RealTransforms)->Unit(benchmark::kMillisecond);

void BM_OcctTransform(benchmark::State& state)
{
    Selection& s = GetSelection();
    double x = 0;
    for (auto _ : state)
    {
        gp_Trsf move;
        move.SetTranslation(gp_Vec(x += 0.01, 1, 0));
        for (const TopoDS_Shape& shape : s.shapes)
        {
            BRepBuilderAPI_Transform moved(shape, move, true);
            benchmark::DoNotOptimize(moved.Shape());
        }
    }
}
BENCHMARK(BM_OcctTransform)->Unit(benchmark::kMillisecond);

// One "move" command over every box of the document: its commit (the real transforms, the originals taken out
// and the results put in) or the command's end after it, where the undo manager stores the originals in the
// undo step's stream.  Undo puts the originals back outside the timing.
enum class CommandPart
{
    Commit,
    UndoRecord,
};

void BM_MoveCommand(benchmark::State& state, CommandPart part)
{
    Selection& s = GetSelection();
    UndoManager& undo = GetUndoManager();
    double x = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CRefPtr<ObjectList> list = CreateObjectList();
        for (const CRefPtr<GeomObjectBase>& object : s.database->GetObjects())
            list->Add(object.Get());
        CRefPtr<TransformFactoryBase> factory(dynamic_cast<TransformFactoryBase*>(CreateFactory(L"move", nullptr)));
        factory->SetObjectListInput(0, list);
        factory->SetPointInput(1, {0, 0, 0});
        factory->SetPointInput(2, {x += 0.01, 1, 0});
        undo.OnCommandStart();
        if (part == CommandPart::Commit)
            state.ResumeTiming();
        factory->Commit();
        if (part == CommandPart::Commit)
            state.PauseTiming();
        else
            state.ResumeTiming();
        undo.OnCommandEnd(L"Move");
        if (part == CommandPart::UndoRecord)
            state.PauseTiming();
        undo.Undo();
        if (s.database->GetObjects().size() != c_Boxes || undo.GetUndoCount() != 0)
            state.SkipWithError("the move was not undone");
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_MoveCommand, commit, CommandPart::Commit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveCommand, undoRecord, CommandPart::UndoRecord)->Unit(benchmark::kMillisecond);
} // namespace
