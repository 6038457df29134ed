// links: qor_lib
// Moving a meshed sphere B-rep: the object transform (kernel copy moved exactly, display
// meshes moved vertex by vertex) against meshing it afresh, the kernel move alone (rigid and
// general), and OCCT moving the same shape alone.  Then the work of a committed move of 834 boxes
// (5,004 faces): each box copied, moved and made a document object, on the worker threads the
// transform commands use and on one thread, against OCCT moving the same shapes one by one; the
// results of each move are kept, as a commit keeps them, and let go outside the timing.
#include "factories/editing/ParallelTransforms.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/BRepTransform.h"
#include "objects/DisplayTessellation.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t c_Grid = 48;

// A grid over each face's surface domain: about 4600 triangles a face, like a display mesh.
void GridTessellate(IwBrep*, IwFace* const* faces, size_t count, Mesh* meshes, const DisplayFaceMeshed& meshed)
{
    for (size_t f = 0; f < count; ++f)
    {
        const IwSurface* surface = faces[f]->GetSurface();
        const IwExtent2d d = surface->GetNaturalUVDomain();
        const uint32_t n = c_Grid + 1;
        Mesh& mesh = meshes[f];
        mesh.Allocate(0, 0, 2 * c_Grid * c_Grid, n * n);
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; i < n; ++i)
            {
                const IwPoint2d uv{d.u.min + (d.u.max - d.u.min) * i / c_Grid,
                                   d.v.min + (d.v.max - d.v.min) * j / c_Grid};
                IwPoint3d p;
                IwVector3d normal(0, 0, 1);
                surface->EvaluatePoint(uv, p);
                surface->EvaluateNormal(uv, normal);
                mesh.positions[j * n + i] = {p.x, p.y, p.z};
                mesh.normals[j * n + i] = {normal.x, normal.y, normal.z};
                mesh.texturePoints[j * n + i] = {double(i) / c_Grid, double(j) / c_Grid};
            }
        uint32_t t = 0;
        for (uint32_t j = 0; j < c_Grid; ++j)
            for (uint32_t i = 0; i < c_Grid; ++i)
            {
                const uint32_t a = j * n + i;
                mesh.triangles[t++] = {{a, a + 1, a + n + 1}, 0};
                mesh.triangles[t++] = {{a, a + n + 1, a + n}, 0};
            }
        meshed(f);
    }
}

const BaseParamPlane<double> c_World{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

BaseMatrix<double> Move(double x = 3)
{
    BaseMatrix<double> m;
    m.Scaling(BasePoint3D<double>{0, 0, 0}, 1, 1, 1);
    m.m[3][0] = x;
    m.m[3][1] = -1;
    return m;
}

struct MeshedSphere
{
    MeshedSphere() : previous(SetDisplayTessellateFaces(&GridTessellate)), sphere(CreateSphere(c_World, 5)) {}
    ~MeshedSphere() { SetDisplayTessellateFaces(previous); }
    DisplayTessellateFacesFunction previous;
    CRefPtr<BRep> sphere;
};

void ObjectMove(benchmark::State& state)
{
    MeshedSphere meshed;
    const BaseMatrix<double> m = Move();
    BaseMatrix<double> inverse = m;
    inverse.Invert();
    for (auto _ : state)
    {
        CRefPtr<GeomObjectBase> result;
        meshed.sphere->Transform(m, inverse, 0, result);
        benchmark::DoNotOptimize(result.Get());
    }
}
BENCHMARK(ObjectMove)->Unit(benchmark::kMicrosecond);

void ObjectRemesh(benchmark::State& state)
{
    MeshedSphere meshed;
    for (auto _ : state)
    {
        meshed.sphere->ClearMeshes();
        meshed.sphere->Update(nullptr);
    }
}
BENCHMARK(ObjectRemesh)->Unit(benchmark::kMicrosecond);

void KernelMove(benchmark::State& state, bool rigid)
{
    CRefPtr<BRep> sphere(CreateSphere(c_World, 5));
    BaseMatrix<double> m = Move();
    if (!rigid)
        m.m[0][0] = 2;
    for (auto _ : state)
    {
        std::unique_ptr<IwBrep> copy(NewIwBrep(sphere->GetIwBrep()));
        benchmark::DoNotOptimize(Transform(copy.get(), m));
    }
}
BENCHMARK_CAPTURE(KernelMove, rigid, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KernelMove, stretch, false)->Unit(benchmark::kMicrosecond);

void KernelCopy(benchmark::State& state)
{
    CRefPtr<BRep> sphere(CreateSphere(c_World, 5));
    for (auto _ : state)
    {
        std::unique_ptr<IwBrep> copy(NewIwBrep(sphere->GetIwBrep()));
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(KernelCopy)->Unit(benchmark::kMicrosecond);

void OcctMove(benchmark::State& state)
{
    CRefPtr<BRep> sphere(CreateSphere(c_World, 5));
    const TopoDS_Shape shape = ToOcctShape(*sphere->GetIwBrep());
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(3, -1, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BRepBuilderAPI_Transform(shape, trsf, true).Shape());
}
BENCHMARK(OcctMove)->Unit(benchmark::kMicrosecond);

// 834 unit boxes on a grid, as document objects and as OCCT shapes.
struct Boxes
{
    static constexpr int c_Count = 834;

    Boxes()
    {
        // The worker threads run event loops.
        static int argc = 1;
        static char name[] = "bench_brep_transform";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        for (int i = 0; i < c_Count; ++i)
        {
            BRep* box = CreateBox({{2.0 * (i % 30), 2.0 * (i / 30), 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1);
            objects.emplace_back(box);
            shapes.push_back(ToOcctShape(*box->GetIwBrep()));
        }
    }

    std::vector<CRefPtr<GeomObjectBase>> objects;
    std::vector<TopoDS_Shape> shapes;
};

const Boxes& GetBoxes()
{
    static const Boxes boxes;
    return boxes;
}

// A new move each time.  A commit keeps its results (and undo the originals), so on both sides the results of a
// move are let go outside the timing.
void BoxesMove(benchmark::State& state, bool threads)
{
    const Boxes& boxes = GetBoxes();
    double x = 0;
    std::vector<CRefPtr<GeomObjectBase>> results;
    for (auto _ : state)
    {
        state.PauseTiming();
        results.clear();
        state.ResumeTiming();
        const BaseMatrix<double> m = Move(x += 0.01);
        BaseMatrix<double> inverse = m;
        inverse.Invert();
        const TransformOne transform = [&](const GeomObjectBase& original, CRefPtr<GeomObjectBase>& result)
        { original.Transform(m, inverse, 0, result); };
        if (threads)
        {
            TransformEach(boxes.objects, transform, results);
        }
        else
        {
            results.resize(boxes.objects.size());
            for (size_t i = 0; i < boxes.objects.size(); ++i)
                transform(*boxes.objects[i], results[i]);
        }
        if (!results.back())
            state.SkipWithError("a box was not moved");
    }
}
BENCHMARK_CAPTURE(BoxesMove, threads, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoxesMove, oneThread, false)->Unit(benchmark::kMillisecond);

void BoxesOcctMove(benchmark::State& state)
{
    const Boxes& boxes = GetBoxes();
    double x = 0;
    std::vector<TopoDS_Shape> results;
    results.reserve(boxes.shapes.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        results.clear();
        state.ResumeTiming();
        gp_Trsf trsf;
        trsf.SetTranslation(gp_Vec(x += 0.01, -1, 0));
        for (const TopoDS_Shape& shape : boxes.shapes)
            results.push_back(BRepBuilderAPI_Transform(shape, trsf, true).Shape());
    }
}
BENCHMARK(BoxesOcctMove)->Unit(benchmark::kMillisecond);
} // namespace
