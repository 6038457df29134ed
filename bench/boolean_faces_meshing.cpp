// links: qor_lib
// Display meshing of the kinds of face a boolean result is made of, one face at a time on one thread as the
// command's threads mesh them: the cylinder face a hole leaves in a plate (between two circles, with its
// seam) and the plate's face around the hole. The B-rep is the plate minus one hole of the boolean benchmark,
// with the tolerances the command gives its result. triangles is the face's mesh.
#include "kernel/BrepSewing.h"
#include "kernel/KernelContext.h"
#include "objects/DisplayTessellation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::unique_ptr<IwBrep> PlateWithHole()
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 2).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 1.5, 4).Shape();
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), BRepAlgoAPI_Cut(plate, hole).Shape(), 0.001));
    ResetTolerances(brep.get(), 0, false);
    return brep;
}

// The hole's face, or the planar face with two loops.
IwFace* FaceOf(IwBrep& brep, bool hole)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        const bool planar = face->GetSurface()->IsKindOf(IW_TYPE_PLANE);
        if (hole ? !planar : planar && loops.GetSize() == 2)
            return face;
    }
    return nullptr;
}

void MeshOneFace(benchmark::State& state, bool hole)
{
    const std::unique_ptr<IwBrep> brep = PlateWithHole();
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
} // namespace

BENCHMARK_CAPTURE(MeshOneFace, HoleFace, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeshOneFace, HoledPlateFace, false)->Unit(benchmark::kMicrosecond);
