// links: qor_lib
// The array and intersect commands on larger inputs: a 10 × 10 × 10 grid array of a 50-face plate, its
// preview update (transform proxies) and its commit (real copies); and the intersection of two plates of
// about 1,000 faces each, by the "intersect" command, by the kernel's section alone, and by OCCT's
// BRepAlgoAPI_Section on the same shapes with the same fuzzy value.
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/TransformProxies.h"
#include "factories/curvesfrom/Intersections.h"
#include "factories/surfaces/MergeTolerances.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIntersection.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// A plate of the size with round holes through it on a grid, drilled along its thin axis.
TopoDS_Shape Plate(const gp_Ax2& frame, int across, int along, double pitch)
{
    // The pins go into one compound, so the plate is cut once instead of once for each hole.
    BRep_Builder builder;
    TopoDS_Compound pins;
    builder.MakeCompound(pins);
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < along; ++j)
        {
            // Each pin stands in the middle of its grid cell and starts 1 below the plate. With
            // height 4 it runs from -1 to 3 through a plate from 0 to 2, so no pin end lies flush
            // with a plate face. At pitch 3 the radius is 0.75, which leaves 1.5 between
            // neighbouring holes.
            const gp_Pnt at = frame.Location().Translated(gp_Vec(frame.XDirection()) * (pitch * (i + 0.5)) +
                                                          gp_Vec(frame.YDirection()) * (pitch * (j + 0.5)) -
                                                          gp_Vec(frame.Direction()));
            builder.Add(pins, BRepPrimAPI_MakeCylinder(gp_Ax2(at, frame.Direction()), pitch / 4, 4).Shape());
        }
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Ax2(frame.Location(), frame.Direction(), frame.XDirection()),
                                                 pitch * across, pitch * along, 2)
                                 .Shape();
    return BRepAlgoAPI_Cut(box, pins).Shape();
}

int FaceCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        ++count;
    return count;
}

// The inputs that the benchmarks share, built once. Each benchmark must leave the three objects
// and the shapes as it found them, since the next one uses them again.
struct Scene
{
    Scene()
    {
        static int argc = 1;
        static char name[] = "bench_arrays_intersect";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        database = CreateDocumentGeometryDatabase();
        // 6 faces of the box and 44 holes.
        plate = CreateBRep(FromOcctShape(*GetIwContext(), Plate(gp_Ax2(), 11, 4, 3), 0.001), nullptr);
        database->AddObject(plate);
        // About 1,000 faces each: 6 and 31 × 32 holes, the second plate upright through the first.
        const TopoDS_Shape lying = Plate(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 31, 32, 3);
        // The frame's axes turn the grid so that the plate spans y from -1 to 95 and z from -40 to
        // 53, and is 2 thick from x = 46.7. The lying plate covers x 0 to 93, y 0 to 96 and z 0 to
        // 2, so the two cross.
        const TopoDS_Shape standing =
            Plate(gp_Ax2(gp_Pnt(46.7, -1, -40), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 32, 31, 3);
        first = CreateBRep(FromOcctShape(*GetIwContext(), lying, 0.001), nullptr);
        second = CreateBRep(FromOcctShape(*GetIwContext(), standing, 0.001), nullptr);
        database->AddObject(first);
        database->AddObject(second);
        double angle = 0;
        // The tolerance is kept for the kernel and OCCT sections, so both work with the same
        // value. The angle is not used further.
        GetBooleanTolerances(first->GetIwBrep(), second->GetIwBrep(), 0, tolerance, angle);
        // Taken from the finished objects, not from the plates above, so OCCT intersects the
        // shapes that belong to the kernel's own B-reps.
        shapes[0] = CachedOcctShape(*first->GetIwBrep())->shape;
        shapes[1] = CachedOcctShape(*second->GetIwBrep())->shape;
    }

    GeometryDatabase* database = nullptr;
    CRefPtr<BRep> plate;
    CRefPtr<BRep> first;
    CRefPtr<BRep> second;
    double tolerance = 0;
    TopoDS_Shape shapes[2];
};

Scene& GetScene()
{
    // Built on the first call. The benchmarks call this before their loops, so building the scene
    // is not timed.
    static Scene scene;
    return scene;
}

// Inputs 6 to 8 are 10 each, which makes 1,000 places; the plate itself takes one and 999 are new.
// Input 1 is left to the caller, because the preview changes it on each pass.
CRefPtr<GeometryFactoryBase> GridOfPlate(Scene& s)
{
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"arraygrid", nullptr));
    AddFactoryToActiveList(factory);
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(s.plate);
    factory->SetObjectListInput(9, list);
    factory->SetCoordinateFrameInput(0, BaseParamPlane<double>());
    factory->SetDoubleInput(4, 5);
    for (size_t i = 6; i <= 8; ++i)
        factory->SetIntInput(i, 10);
    return factory;
}

void BM_GridArrayPreview(benchmark::State& state)
{
    Scene& s = GetScene();
    CRefPtr<GeometryFactoryBase> factory = GridOfPlate(s);
    state.counters["faces"] = double(s.plate->GetFaces().size());
    double x = 40;
    for (auto _ : state)
    {
        // x grows by 0.01 each time, so no two updates get the same point: 40.01, then 40.02.
        factory->SetPointInput(1, {x += 0.01, 20, 0});
        factory->Update();
    }
    // Checked before Cancel, while the preview is still up.
    if (GetBRepTransformProxies().size() != 999)
        state.SkipWithError("the preview shows no proxies");
    factory->Cancel();
}
BENCHMARK(BM_GridArrayPreview)->Unit(benchmark::kMillisecond);

void BM_GridArrayCommit(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
    {
        // A new factory for each pass, since each one is committed. Its set-up is therefore part
        // of the measured time.
        CRefPtr<GeometryFactoryBase> factory = GridOfPlate(s);
        factory->SetPointInput(1, {40, 20, 0});
        factory->Commit();
        state.PauseTiming();
        // Counted before the clean-up: the scene's three objects and 999 copies make 1,002. The
        // clean-up then restores the database, without which the next pass would count too many.
        const size_t objects = s.database->GetObjects().size();
        // Walks a copy of the list, because RemoveObject changes the original during the loop.
        for (const CRefPtr<GeomObjectBase>& object : std::list(s.database->GetObjects()))
            if (object != s.plate && object != s.first && object != s.second)
                s.database->RemoveObject(object);
        if (objects != 3 + 999)
            state.SkipWithError("commit made no 999 copies");
        state.ResumeTiming();
    }
}
// The number of passes is fixed because the library would choose it from the measured time, which
// leaves out the clean-up.
BENCHMARK(BM_GridArrayCommit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IntersectCommand(benchmark::State& state)
{
    Scene& s = GetScene();
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"intersect", nullptr));
    AddFactoryToActiveList(factory);
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(s.first);
    list->Add(s.second);
    factory->SetObjectListInput(0, list);
    state.counters["faces"] = double(s.first->GetFaces().size() + s.second->GetFaces().size());
    for (auto _ : state)
        factory->Update();
    // Read before Cancel, while the factory still has its results.
    state.counters["curves"] = double(factory->GetCreatedObjects().size());
    factory->Cancel();
}
BENCHMARK(BM_IntersectCommand)->Unit(benchmark::kMillisecond);

void BM_KernelSection(benchmark::State& state)
{
    Scene& s = GetScene();
    size_t curves = 0;
    for (auto _ : state)
    {
        std::vector<IwBSplineCurve*> made;
        IwIntersectBreps(*GetIwContext(), *s.first->GetIwBrep(), *s.second->GetIwBrep(), s.tolerance, made);
        curves = made.size();
        // The curves belong to the caller. They are freed on each pass, so freeing them is part of
        // the measured time.
        for (IwBSplineCurve* curve : made)
            delete curve;
    }
    state.counters["edges"] = double(curves);
}
BENCHMARK(BM_KernelSection)->Unit(benchmark::kMillisecond);

// What the command adds to the kernel's section: the tolerance and the chains made into curves.
void BM_ToleranceAndChains(benchmark::State& state)
{
    Scene& s = GetScene();
    std::vector<IwBSplineCurve*> section;
    // Intersected once outside the loop, so the section's own cost stays out of this measurement.
    IwIntersectBreps(*GetIwContext(), *s.first->GetIwBrep(), *s.second->GetIwBrep(), s.tolerance, section);
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"intersect", nullptr));
    for (auto _ : state)
    {
        double tolerance = 0, angle = 0;
        GetBooleanTolerances(s.first->GetIwBrep(), s.second->GetIwBrep(), 0, tolerance, angle);
        std::vector<IwBSplineCurve*> curves;
        // Each pass hands over fresh copies, so the section curves stay intact for the next pass
        // and are freed once at the end. The copying is timed too.
        for (IwBSplineCurve* curve : section)
            curves.push_back(static_cast<IwBSplineCurve*>(curve->Copy(*GetIwContext())));
        GeometryFactoryBase::ObjectVector created;
        ProcessIntersectResultCurves(curves, tolerance, {s.first, s.second}, *factory, created);
    }
    for (IwBSplineCurve* curve : section)
        delete curve;
}
BENCHMARK(BM_ToleranceAndChains)->Unit(benchmark::kMillisecond);

void BM_OcctSection(benchmark::State& state)
{
    Scene& s = GetScene();
    int edges = 0;
    for (auto _ : state)
    {
        // The false holds the calculation back until Build, so that the options set in between
        // take effect.
        BRepAlgoAPI_Section section(s.shapes[0], s.shapes[1], false);
        section.SetFuzzyValue(s.tolerance);
        // Keeps the input shapes unmodified, as each pass and the face count below use them again.
        section.SetNonDestructive(true);
        section.Approximation(true);
        section.Build();
        // Reset on each pass, so the counter shows the edges of one section and not a running
        // total.
        edges = 0;
        for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next())
            ++edges;
    }
    state.counters["edges"] = edges;
    state.counters["faces"] = FaceCount(s.shapes[0]) + FaceCount(s.shapes[1]);
}
BENCHMARK(BM_OcctSection)->Unit(benchmark::kMillisecond);
} // namespace
