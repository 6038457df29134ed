// links: qor_lib qor_occt_step
// The boolean commands next to OCCT's own booleans on the same shapes: the union of 50 overlapping
// cylinders ("booleanunion", all closed solids in one kernel run) against OCCT's fuse of them in one run
// and one after another; a plate minus 200 holes ("booleandifference", every cutter in one kernel run)
// against OCCT's cut of all of them in one run and one after another; the shared models cut by a cylinder.
// OCCT also runs each on the shapes as the command hands them over (converted to kernel B-reps and back),
// which parts what the conversion costs OCCT's own run from the command's work around it. The shares of
// the work the stand-in adds are measured apart for each case (its name and ToOcct, FromOcct, Check):
// converting the operands and, for its check, the result to OCCT, converting OCCT's result back to a kernel
// B-rep, the command's two checks of it, the document B-rep it makes of the result (CreateShare), its display
// meshes (MeshShare), and the document tolerances it gives the result (ToleranceShare);
// the rest of a command's time is its own work around them. A command row's process also makes the
// command's inputs as document objects with their display meshes (SetUpShare, only its set-up), which
// OCCT's rows do not: a count of the whole process takes that row's count off. OCCT's booleans run on one
// thread, as the command's do; the command meshes its result on the kernel's threads.
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFacesToCheck.h"
#include "platform/kernel/occt/OcctShapeCheck.h"
#include "runtime/ThreadPool.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<TopoDS_Shape> Cylinders()
{
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < 50; ++i)
        shapes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.7 * i, 0.1 * (i % 3), 0), gp::DZ()), 0.5,
                                                  2 + 0.01 * i).Shape());
    return shapes;
}

TopoDS_Shape Plate()
{
    return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 105, 55, 2).Shape();
}

std::vector<TopoDS_Shape> Holes()
{
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j)
            shapes.push_back(
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5.0 + 5 * i, 5.0 + 5 * j, -1), gp::DZ()), 1.5, 4).Shape());
    return shapes;
}

std::vector<CRefPtr<BRep>> Breps(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<CRefPtr<BRep>> breps;
    for (const TopoDS_Shape& shape : shapes)
        breps.emplace_back(CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001), nullptr));
    return breps;
}

// The shapes as the command hands them to OCCT: converted to the kernel's B-reps and back.
std::vector<TopoDS_Shape> Converted(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<TopoDS_Shape> converted;
    for (const CRefPtr<BRep>& brep : Breps(shapes))
        converted.push_back(ToOcctShape(*brep->GetIwBrep()));
    return converted;
}

CRefPtr<ObjectList> ListOf(const std::vector<CRefPtr<BRep>>& breps)
{
    CRefPtr<ObjectList> list(CreateObjectList());
    for (const CRefPtr<BRep>& brep : breps)
        list->Add(brep);
    return list;
}

// A command row's set-up: the input objects (document B-reps with their display meshes, as a document holds
// them) and the commands' factories given them.
struct Commands
{
    std::vector<CRefPtr<BRep>> inputs;
    std::vector<CRefPtr<GeometryFactoryBase>> factories;
};

void Add(Commands& commands, const wchar_t* name, const std::vector<CRefPtr<BRep>>& first,
         const std::vector<CRefPtr<BRep>>& second)
{
    commands.inputs.insert(commands.inputs.end(), first.begin(), first.end());
    commands.inputs.insert(commands.inputs.end(), second.begin(), second.end());
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
    factory->SetObjectListInput(0, ListOf(first));
    if (!second.empty())
        factory->SetObjectListInput(1, ListOf(second));
    commands.factories.push_back(factory);
}

void Run(benchmark::State& state, const Commands& commands)
{
    for (auto _ : state)
    {
        bool made = false;
        for (const CRefPtr<GeometryFactoryBase>& factory : commands.factories)
        {
            GeometryFactoryBase::ObjectVector removed, created;
            factory->ProcessObjects(removed, created);
            made |= !created.empty();
            benchmark::DoNotOptimize(created);
        }
        if (!made)
            state.SkipWithError("nothing made");
    }
}

// A command row's set-up alone. The rows next to OCCT are counted as whole processes, and a command row's
// process also makes its inputs as document objects, which OCCT's rows have no need of: the command's own
// work is its row's count less this one's.
void SetUpShare(benchmark::State& state, Commands (*setUp)())
{
    const Commands commands = setUp();
    for (auto _ : state)
        benchmark::DoNotOptimize(commands.factories.data());
}

TopoDS_Shape OcctAtOnce(const TopoDS_Shape& first, const std::vector<TopoDS_Shape>& others, bool cut)
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(first);
    for (const TopoDS_Shape& shape : others)
        tools.Append(shape);
    if (cut)
    {
        BRepAlgoAPI_Cut algorithm;
        algorithm.SetArguments(arguments);
        algorithm.SetTools(tools);
        algorithm.Build();
        return algorithm.Shape();
    }
    BRepAlgoAPI_Fuse algorithm;
    algorithm.SetArguments(arguments);
    algorithm.SetTools(tools);
    algorithm.Build();
    return algorithm.Shape();
}

TopoDS_Shape OcctOneAfterAnother(TopoDS_Shape result, const std::vector<TopoDS_Shape>& others, bool cut)
{
    for (const TopoDS_Shape& shape : others)
        result = cut ? BRepAlgoAPI_Cut(result, shape).Shape() : BRepAlgoAPI_Fuse(result, shape).Shape();
    return result;
}

Commands UnionOfCylindersCommand()
{
    Commands commands;
    Add(commands, L"booleanunion", Breps(Cylinders()), {});
    return commands;
}

void UnionOfCylinders(benchmark::State& state)
{
    Run(state, UnionOfCylindersCommand());
}

void OcctUnionOfCylindersAtOnce(benchmark::State& state)
{
    const std::vector<TopoDS_Shape> shapes = Cylinders();
    const std::vector<TopoDS_Shape> rest(shapes.begin() + 1, shapes.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctAtOnce(shapes.front(), rest, false));
}

void OcctUnionOfCylindersOneAfterAnother(benchmark::State& state)
{
    const std::vector<TopoDS_Shape> shapes = Cylinders();
    const std::vector<TopoDS_Shape> rest(shapes.begin() + 1, shapes.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctOneAfterAnother(shapes.front(), rest, false));
}

void OcctUnionOfCylindersConverted(benchmark::State& state)
{
    const std::vector<TopoDS_Shape> shapes = Converted(Cylinders());
    const std::vector<TopoDS_Shape> rest(shapes.begin() + 1, shapes.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctAtOnce(shapes.front(), rest, false));
}

Commands PlateMinusHolesCommand()
{
    Commands commands;
    Add(commands, L"booleandifference", Breps({Plate()}), Breps(Holes()));
    return commands;
}

void PlateMinusHoles(benchmark::State& state)
{
    Run(state, PlateMinusHolesCommand());
}

void OcctPlateMinusHolesAtOnce(benchmark::State& state)
{
    const TopoDS_Shape plate = Plate();
    const std::vector<TopoDS_Shape> holes = Holes();
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctAtOnce(plate, holes, true));
}

void OcctPlateMinusHolesOneAfterAnother(benchmark::State& state)
{
    const TopoDS_Shape plate = Plate();
    const std::vector<TopoDS_Shape> holes = Holes();
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctOneAfterAnother(plate, holes, true));
}

void OcctPlateMinusHolesConverted(benchmark::State& state)
{
    const TopoDS_Shape plate = Converted({Plate()}).front();
    const std::vector<TopoDS_Shape> holes = Converted(Holes());
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctAtOnce(plate, holes, true));
}

// The shared models' solids, each with a cylinder through it off its middle.
std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> ModelCuts()
{
    std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> cuts;
    const std::filesystem::path folder = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
    if (!std::filesystem::is_directory(folder))
        return cuts;
    for (const char* name : {"CrankArm.brep", "Pump_Nut.brep", "hammer.brep", "bottle.brep"})
    {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, (folder / name).c_str(), builder))
            continue;
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
        {
            Bnd_Box bounds;
            BRepBndLib::Add(s.Current(), bounds);
            double x0, y0, z0, x1, y1, z1;
            bounds.Get(x0, y0, z0, x1, y1, z1);
            const double size = std::max({x1 - x0, y1 - y0, z1 - z0});
            cuts.emplace_back(s.Current(), BRepPrimAPI_MakeCylinder(
                                               gp_Ax2(gp_Pnt((x0 + x1) / 2 + 0.07 * size, (y0 + y1) / 2 + 0.03 * size,
                                                             z0 - size),
                                                      gp::DZ()),
                                               0.13 * size, 3 * size)
                                               .Shape());
        }
    }
    return cuts;
}

// One boolean of a case: the base, the others, and whether they are cut from it (else united with it).
struct Boolean
{
    TopoDS_Shape first;
    std::vector<TopoDS_Shape> others;
    bool cut = false;
};
using Booleans = std::vector<Boolean> (*)();

std::vector<Boolean> UnionOfTheCylinders()
{
    const std::vector<TopoDS_Shape> shapes = Cylinders();
    return {{shapes.front(), {shapes.begin() + 1, shapes.end()}, false}};
}

std::vector<Boolean> PlateAndHoles()
{
    return {{Plate(), Holes(), true}};
}

std::vector<Boolean> ModelsAndCylinders()
{
    std::vector<Boolean> booleans;
    for (const auto& [model, cutter] : ModelCuts())
        booleans.push_back({model, {cutter}, true});
    return booleans;
}

// A boolean as the command meets it: its operands as kernel B-reps and OCCT shapes converted from them,
// OCCT's result of those, the result as the document B-rep the command makes of it and that converted
// again (what the full check reads), and the result's faces that are no operand's, those with many holes
// in parts (what the first check reads).  The kernel B-reps get the tolerances the command gives its operands' copies and its result,
// and the result the document B-rep's clean-up of its trims, which decide how much the conversion to
// OCCT has to reparametrise.
struct Prepared
{
    std::vector<std::unique_ptr<IwBrep>> operands;
    CRefPtr<BRep> result;
    TopoDS_Shape occtResult, resultAgain, madeFaces;
};

std::list<Prepared> Prepare(Booleans booleans)
{
    std::list<Prepared> prepared;
    for (const Boolean& boolean : booleans())
    {
        Prepared& each = prepared.emplace_back();
        TopTools_IndexedMapOfShape operandFaces;
        std::vector<TopoDS_Shape> converted;
        for (const TopoDS_Shape& shape : Converted({boolean.first}))
            converted.push_back(shape);
        for (const TopoDS_Shape& shape : Converted(boolean.others))
            converted.push_back(shape);
        for (const TopoDS_Shape& shape : converted)
        {
            each.operands.emplace_back(FromOcctShape(*GetIwContext(), shape, 0.001));
            ResetTolerances(each.operands.back().get(), 0, false);
            TopExp::MapShapes(shape, TopAbs_FACE, operandFaces);
        }
        each.occtResult =
            OcctAtOnce(converted.front(), {converted.begin() + 1, converted.end()}, boolean.cut);
        IwBrep* result = FromOcctShape(*GetIwContext(), each.occtResult, 0.001);
        ResetTolerances(result, 0, false);
        BRep::CreateOptions options;
        options.noMeshes = true;
        each.result = BRep::Create(result, options);
        each.resultAgain = ToOcctShape(*each.result->GetIwBrep());
        BRep_Builder builder;
        TopoDS_Compound made;
        builder.MakeCompound(made);
        for (TopExp_Explorer f(each.occtResult, TopAbs_FACE); f.More(); f.Next())
            if (!operandFaces.Contains(f.Current()))
                AddFaceToCheck(TopoDS::Face(f.Current()), builder, made);
        each.madeFaces = made;
    }
    return prepared;
}

void ToOcctShare(benchmark::State& state, Booleans booleans)
{
    const std::list<Prepared> prepared = Prepare(booleans);
    for (auto _ : state)
        for (const Prepared& each : prepared)
        {
            for (const std::unique_ptr<IwBrep>& operand : each.operands)
                benchmark::DoNotOptimize(ToOcctShape(*operand));
            benchmark::DoNotOptimize(ToOcctShape(*each.result->GetIwBrep()));
        }
}

void FromOcctShare(benchmark::State& state, Booleans booleans)
{
    const std::list<Prepared> prepared = Prepare(booleans);
    for (auto _ : state)
        for (const Prepared& each : prepared)
        {
            IwShapeMap map;
            std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), each.occtResult, 0.001, &map));
            benchmark::DoNotOptimize(brep);
        }
}

// The document B-rep the command makes of OCCT's result once it has its tolerances: its edge curves and faces
// with the clean-up of its trims, without the display meshes (MeshShare) and the checks (CheckShare).
void CreateShare(benchmark::State& state, Booleans booleans)
{
    const std::list<Prepared> prepared = Prepare(booleans);
    std::vector<IwBrep*> results;
    std::vector<CRefPtr<BRep>> made;
    for (auto _ : state)
    {
        state.PauseTiming();
        made.clear();
        results.clear();
        for (const Prepared& each : prepared)
        {
            results.push_back(FromOcctShape(*GetIwContext(), each.occtResult, 0.001));
            ResetTolerances(results.back(), 0, false);
        }
        state.ResumeTiming();
        BRep::CreateOptions options;
        options.noMeshes = true;
        for (IwBrep* result : results)
            made.emplace_back(BRep::Create(result, options));
    }
}

// The document tolerances the command gives OCCT's result before it becomes a document B-rep: a body
// larger than the size-relative rule's flat range takes them from its tight box.
void ToleranceShare(benchmark::State& state, Booleans booleans)
{
    std::list<Prepared> prepared = Prepare(booleans);
    std::vector<std::unique_ptr<IwBrep>> results;
    for (const Prepared& each : prepared)
        results.emplace_back(FromOcctShape(*GetIwContext(), each.occtResult, 0.001));
    for (auto _ : state)
        for (const std::unique_ptr<IwBrep>& result : results)
            ResetTolerances(result.get(), 0, false);
}

// The command's two checks: the faces OCCT made, as its result comes, and the whole new body.
void CheckShare(benchmark::State& state, Booleans booleans)
{
    const std::list<Prepared> prepared = Prepare(booleans);
    for (auto _ : state)
        for (const Prepared& each : prepared)
        {
            benchmark::DoNotOptimize(FacesToCheckPass(TopoDS::Compound(each.madeFaces)));
            // A result that does not go back to OCCT is refused before OCCT's checker sees it.
            if (!each.resultAgain.IsNull())
                benchmark::DoNotOptimize(IsValidShape(each.resultAgain));
        }
}

// The display meshes of the result the command builds beside its full check (here every face, where the
// command takes the meshes of the faces an operand kept as they were from that operand), face by face on
// the machine's cores as the command meshes them.
void MeshShare(benchmark::State& state, Booleans booleans)
{
    const std::list<Prepared> prepared = Prepare(booleans);
    IwSetThreadParallelism(static_cast<int>(GetNumPhysicalProcessors()));
    for (auto _ : state)
        for (const Prepared& each : prepared)
            each.result->Update(nullptr);
    IwSetThreadParallelism(1);
}

Commands ModelsCutCommands()
{
    Commands commands;
    for (const auto& [model, cutter] : ModelCuts())
        Add(commands, L"booleandifference", Breps({model}), Breps({cutter}));
    return commands;
}

void ModelsCut(benchmark::State& state)
{
    const Commands commands = ModelsCutCommands();
    if (commands.factories.empty())
        state.SkipWithError("no shared models");
    Run(state, commands);
}

void OcctModelsCut(benchmark::State& state)
{
    const auto cuts = ModelCuts();
    if (cuts.empty())
        state.SkipWithError("no shared models");
    for (auto _ : state)
        for (const auto& [model, cutter] : cuts)
            benchmark::DoNotOptimize(BRepAlgoAPI_Cut(model, cutter).Shape());
}

void OcctModelsCutConverted(benchmark::State& state)
{
    std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> cuts;
    for (const auto& [model, cutter] : ModelCuts())
        cuts.emplace_back(Converted({model}).front(), Converted({cutter}).front());
    if (cuts.empty())
        state.SkipWithError("no shared models");
    for (auto _ : state)
        for (const auto& [model, cutter] : cuts)
            benchmark::DoNotOptimize(BRepAlgoAPI_Cut(model, cutter).Shape());
}
}

BENCHMARK(UnionOfCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctUnionOfCylindersAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctUnionOfCylindersOneAfterAnother)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctUnionOfCylindersConverted)->Unit(benchmark::kMillisecond);
BENCHMARK(PlateMinusHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlateMinusHolesAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlateMinusHolesOneAfterAnother)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlateMinusHolesConverted)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelsCut)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctModelsCut)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctModelsCutConverted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToOcctShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromOcctShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CheckShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToOcctShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromOcctShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CheckShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToOcctShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FromOcctShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CheckShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CreateShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeshShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeshShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeshShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToleranceShare, UnionOfCylinders, &UnionOfTheCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToleranceShare, PlateMinusHoles, &PlateAndHoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToleranceShare, ModelsCut, &ModelsAndCylinders)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetUpShare, UnionOfCylinders, &UnionOfCylindersCommand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetUpShare, PlateMinusHoles, &PlateMinusHolesCommand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetUpShare, ModelsCut, &ModelsCutCommands)->Unit(benchmark::kMillisecond);
