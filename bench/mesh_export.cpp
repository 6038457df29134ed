// links: qor_lib qor_occt_mesh
// Export meshes of closed solids: every face meshed into polygons, every edge's
// shared polyline, every face aligned and triangulated (one thread), against
// OCCT's BRepMesh_IncrementalMesh on the same solids at the same angle, with
// its linear deflection so large that the angle alone decides, and at 0.01
// and 0.001 (the export settings have no linear deflection). Counters give the
// triangle counts of both.
#include "objects/Primitives.h"
#include "tessellation/AlignedVertices.h"
#include "tessellation/FaceTessellation.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/PrepareEdge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double c_AngleDegrees = 10;

IwBrep* MakeSolid(int kind)
{
    switch (kind)
    {
    case 0:
        return CreateIwBox({}, 2, 3, 4);
    case 1:
        return CreateIwCylinder({}, 1, 3);
    case 2:
        return CreateIwCone({}, 2, 3);
    default:
        return CreateIwSphere({}, 2);
    }
}

TopoDS_Shape MakeOcctSolid(int kind)
{
    switch (kind)
    {
    case 0:
        return BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    case 1:
        return BRepPrimAPI_MakeCylinder(1, 3).Shape();
    case 2:
        return BRepPrimAPI_MakeCone(2, 0, 3).Shape();
    default:
        return BRepPrimAPI_MakeSphere(2).Shape();
    }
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

void OwnExport(benchmark::State& state)
{
    std::unique_ptr<IwBrep> brep(MakeSolid(int(state.range(0))));
    uint64_t triangles = 0;
    for (auto _ : state)
    {
        triangles = ExportMesh(brep.get());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(OwnExport)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// range(1): linear deflection in thousandths (1000000: the angle alone decides).
void OcctIncrementalMesh(benchmark::State& state)
{
    TopoDS_Shape shape = MakeOcctSolid(int(state.range(0)));
    const double deflection = double(state.range(1)) / 1000;
    uint64_t triangles = 0;
    for (auto _ : state)
    {
        BRepTools::Clean(shape);
        BRepMesh_IncrementalMesh mesh(shape, deflection, false, c_AngleDegrees * M_PI / 180, false);
        state.PauseTiming();
        triangles = 0;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
            triangles += t.IsNull() ? 0 : uint64_t(t->NbTriangles());
        }
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(OcctIncrementalMesh)
    ->ArgsProduct({{0, 1, 2, 3}, {1000000, 10, 1}})
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
