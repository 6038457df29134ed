// links: qor_lib qor_occt_mesh qor_occt_step
// Export meshes of closed solids: every face meshed into polygons, every edge's
// shared polyline, every face aligned and triangulated (one thread), against
// OCCT's BRepMesh_IncrementalMesh on the same solids at the same angle, with
// its linear deflection so large that the angle alone decides, and at 0.01
// and 0.001 (the export settings have no linear deflection). Both run in turn
// in every iteration, so that a loaded machine slows both alike; the reported
// time is ours, the counters give OCCT's time, the ratio OCCT / ours and the
// triangle counts of both.
#include "../tests/tessellation/OcctSolids.h"

#include "kernel/KernelContext.h"
#include "tessellation/AlignedVertices.h"
#include "tessellation/FaceTessellation.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/PrepareEdge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <Poly_Triangulation.hxx>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_AngleDegrees = 10;

std::vector<occt_solids::NamedShape> Solids()
{
    std::vector<occt_solids::NamedShape> solids = occt_solids::BuiltSolids();
    solids.insert(solids.begin() + 1, {{"cylinder", BRepPrimAPI_MakeCylinder(1, 3).Shape()},
                                       {"cone", BRepPrimAPI_MakeCone(2, 0, 3).Shape()},
                                       {"sphere", BRepPrimAPI_MakeSphere(2).Shape()}});
    return solids;
}

uint64_t ExportMesh(IwBrep* brep)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ExportTessParams params;
    params.trimAngleDegrees = params.srfAngleDegrees = c_AngleDegrees;
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(brep, faces, params, reversed, planar);
    TessFaceMap faceMap;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        TessFaceData& data = faceMap[faces[i]];
        data = {faces[i], bool(reversed[i]), bool(planar[i]), i, {}};
        ExportTessellateFace(faces[i], reversed[i], planar[i], params, edgeMap, data.mesh);
    }
    for (auto& [edge, data] : edgeMap)
    {
        PrepareEdge(data, faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                    params.avoidSmallerThanRoughAngle);
    }
    uint64_t triangles = 0;
    for (auto& [face, data] : faceMap)
    {
        CreateAlignedVertices(face, data.reversed, data.planar, edgeMap, data.mesh);
        ConvertToTriangles(face, data.mesh, data.reversed, false, false, false);
        triangles += data.mesh.triangleCount;
    }
    return triangles;
}

uint64_t OcctMesh(TopoDS_Shape& shape, double deflection)
{
    BRepTools::Clean(shape);
    BRepMesh_IncrementalMesh mesh(shape, deflection, false, c_AngleDegrees * M_PI / 180, false);
    uint64_t triangles = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        triangles += t.IsNull() ? 0 : uint64_t(t->NbTriangles());
    }
    return triangles;
}

// range(0): solid; range(1): OCCT's linear deflection in thousandths
// (1000000: the angle alone decides).
void ExportVsOcct(benchmark::State& state)
{
    occt_solids::NamedShape solid = Solids()[size_t(state.range(0))];
    state.SetLabel(solid.first);
    std::unique_ptr<IwBrep> brep(FromOcctShape(*GetIwContext(), solid.second, 0.001));
    const double deflection = double(state.range(1)) / 1000;
    using Clock = std::chrono::steady_clock;
    double ourSeconds = 0, occtSeconds = 0;
    uint64_t ours = 0, occt = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        ours = ExportMesh(brep.get());
        const Clock::time_point middle = Clock::now();
        occt = OcctMesh(solid.second, deflection);
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);
        ourSeconds += seconds;
        occtSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double iterations = double(state.iterations());
    state.counters["occt_us"] = 1e6 * occtSeconds / iterations;
    state.counters["triangles"] = double(ours);
    state.counters["occt_triangles"] = double(occt);
    state.counters["occt_per_ours"] = occtSeconds / ourSeconds;
}
BENCHMARK(ExportVsOcct)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1000000, 10, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
