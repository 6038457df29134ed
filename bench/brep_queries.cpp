// links: qor_lib
// The closest point of a B-rep's face to a point, and the accurate box of a
// whole B-rep in a turned frame, against OCCT's distance tool on the same shape.
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/Primitives.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void FaceClosestPoint(benchmark::State& state)
{
    CRefPtr<BRep> sphere = CreateSphere({}, 5);
    const Face& face = *sphere->GetFaces().front();
    for (auto _ : state)
    {
        BasePoint3D<double> closest;
        IwPoint2d uv;
        benchmark::DoNotOptimize(face.GetClosestPoint({3, 4, 7}, closest, uv));
    }
}
BENCHMARK(FaceClosestPoint);

void OcctClosestPoint(benchmark::State& state)
{
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(5).Shape();
    for (auto _ : state)
    {
        BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(gp_Pnt(3, 4, 7)).Vertex(), sphere);
        benchmark::DoNotOptimize(dist.Value());
    }
}
BENCHMARK(OcctClosestPoint);

// In the world frame (arg 0) and in a frame turned 45 degrees about z (arg 1).
void AccurateTightBox(benchmark::State& state)
{
    const double s = std::sqrt(0.5);
    BaseParamPlane<double> frame;
    if (state.range(0) == 1)
    {
        frame.xaxis = {s, s, 0};
        frame.yaxis = {-s, s, 0};
    }
    for (auto _ : state)
    {
        // A new object each time: the box is cached on the object.
        CRefPtr<BRep> box = CreateBox({}, 2, 3, 4);
        BoundingBox result;
        benchmark::DoNotOptimize(box->GetAccurateTightBoundingBox(result, frame));
    }
}
BENCHMARK(AccurateTightBox)->Arg(0)->Arg(1);

} // namespace
