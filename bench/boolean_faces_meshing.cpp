// links: qor_lib
// Display meshing of the kinds of face a boolean result is made of, one face at a time on one thread as the
// command's threads mesh them: the cylinder face a hole leaves in a plate (between two circles, with its
// seam) and the plate's face around the hole. The B-rep is the plate minus one hole of the boolean benchmark,
// or the boolean benchmark's whole plate minus its 200 holes (HoledPlateFace200: the plate's face around
// them; PlateMinus200Holes: all its faces), with the tolerances the command gives its result. triangles is
// the face's mesh.
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "objects/DisplayTessellation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// A plate with columns by rows holes 5 apart, cut all at once as the command cuts them.
std::unique_ptr<IwBrep> PlateWithHoles(int columns, int rows)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 5.0 * columns + 5, 5.0 * rows + 5, 2).Shape();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(plate);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            tools.Append(
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5.0 + 5 * i, 5.0 + 5 * j, -1), gp::DZ()), 1.5, 4).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), cut.Shape(), 0.001));
    ResetTolerances(brep.get(), 0, false);
    return brep;
}

// A hole's face, or a planar face with holes.
IwFace* FaceOf(IwBrep& brep, bool hole)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        const bool planar = face->GetSurface()->IsKindOf(IW_TYPE_PLANE);
        if (hole ? !planar : planar && loops.GetSize() > 1)
            return face;
    }
    return nullptr;
}

void MeshOneFace(benchmark::State& state, bool hole, int columns, int rows)
{
    const std::unique_ptr<IwBrep> brep = PlateWithHoles(columns, rows);
    IwFace* face = FaceOf(*brep, hole);
    if (face == nullptr)
    {
        state.SkipWithError("no such face");
        return;
    }
    // Once before the loop, as in a process that has meshed before: the first call also binds the
    // library's symbols, which a single iteration under callgrind would count.
    Mesh first;
    DisplayTessellateFaces(brep.get(), &face, 1, &first);
    uint32_t triangles = 0;
    for (auto _ : state)
    {
        Mesh mesh;
        DisplayTessellateFaces(brep.get(), &face, 1, &mesh);
        triangles = mesh.triangleCount;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = triangles;
}
// Every face of the B-rep in one call, as the command meshes its result (here on one thread): faces that
// share an edge share its polyline.
void MeshAllFaces(benchmark::State& state, int columns, int rows)
{
    const std::unique_ptr<IwBrep> brep = PlateWithHoles(columns, rows);
    IwTArray<IwFace*> found;
    brep->GetFaces(found);
    std::vector<IwFace*> faces(found.begin(), found.end());
    std::vector<Mesh> first(faces.size());
    DisplayTessellateFaces(brep.get(), faces.data(), faces.size(), first.data());
    uint32_t triangles = 0;
    for (auto _ : state)
    {
        std::vector<Mesh> meshes(faces.size());
        DisplayTessellateFaces(brep.get(), faces.data(), faces.size(), meshes.data());
        triangles = 0;
        for (const Mesh& mesh : meshes)
            triangles += mesh.triangleCount;
        benchmark::DoNotOptimize(meshes);
    }
    state.counters["triangles"] = triangles;
}
} // namespace

BENCHMARK_CAPTURE(MeshOneFace, HoleFace, true, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeshOneFace, HoledPlateFace, false, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeshOneFace, HoledPlateFace200, false, 20, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeshAllFaces, PlateMinus200Holes, 20, 10)->Unit(benchmark::kMicrosecond);
