// links: qor_lib qor_occt_step
// High-density linearization of the curves of the closed model solids of each
// model file, as the export meshing asks for them: every edge's curve under a
// length limit of a twentieth of its control polygon and every B-spline UV
// curve without one, at the trim angles 0.5, 1 and 2 degrees (parameters
// only). The model solids' UV curves are high-degree B-splines and their
// edges include conics, so this is where the subdivision spends its time.
#include "../tests/tessellation/BRepEdgeuses.h"
#include "../tests/tessellation/OcctSolids.h"

#include "kernel/KernelContext.h"
#include "kernel/LinearizeHighDensity.h"
#include "objects/BRep.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
struct ModelCurve
{
    IwBSplineCurve* curve = nullptr;
    double maxLength = 0;
};

// The document B-reps of a model file's closed solids, kept alive with their
// curves.
struct ModelCurves
{
    std::vector<CRefPtr<BRep>> breps;
    std::vector<ModelCurve> curves;
};

IwBSplineCurve* AsBSpline(IwCurve* curve)
{
    return curve != nullptr && curve->IsKindOf(IW_TYPE_BSPLINE_CURVE) ? static_cast<IwBSplineCurve*>(curve)
                                                                      : nullptr;
}

ModelCurves LoadModelCurves(const std::string& file)
{
    ModelCurves made;
    BRep::CreateOptions options;
    options.noMeshes = true;
    for (const occt_solids::NamedShape& solid : occt_solids::ModelSolids(file))
    {
        CRefPtr<BRep> brep(BRep::Create(FromOcctShape(*GetIwContext(), solid.second, 0.001), options));
        if (!brep)
        {
            continue;
        }
        IwTArray<IwEdge*> edges;
        brep->GetIwBrep()->GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            if (IwBSplineCurve* curve = AsBSpline(edge->GetCurve()))
            {
                made.curves.push_back({curve, GetControlPolygonLength(curve) / 20});
            }
        }
        for (IwEdgeuse* use : EdgeusesOf(*brep->GetIwBrep()))
        {
            if (IwBSplineCurve* uv = AsBSpline(use->GetParameterSpaceCurve()))
            {
                made.curves.push_back({uv, 0});
            }
        }
        made.breps.push_back(brep);
    }
    return made;
}

// range(0): the angle in tenths of a degree.
void LinearizeModelCurves(benchmark::State& state, const std::string& file)
{
    const ModelCurves model = LoadModelCurves(file);
    const double angle = double(state.range(0)) / 10;
    Buffer<double> params;
    uint64_t points = 0;
    for (auto _ : state)
    {
        points = 0;
        for (const ModelCurve& item : model.curves)
        {
            LinearizeCurveHighDensityParams(item.curve, item.maxLength, 0, angle, params);
            points += params.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["curves"] = double(model.curves.size());
    state.counters["points"] = double(points);
}

void RegisterModelFiles()
{
    for (const std::string& file : occt_solids::ModelFiles())
    {
        benchmark::RegisterBenchmark(("LinearizeModelCurves/" + file).c_str(), LinearizeModelCurves, file)
            ->Arg(5)
            ->Arg(10)
            ->Arg(20)
            ->Unit(benchmark::kMicrosecond);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterModelFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
