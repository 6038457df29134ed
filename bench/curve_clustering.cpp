// links: qor_lib
// Clustering loose lines into chains: a closed polygon of n sides given in
// shuffled order and with every other side drawn backwards. Chain growing
// rescans the pending curves at each attachment, so time grows with n².
#include "kernel/CurveClustering.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
void ClusterShuffledPolygon(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> lines;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2 * std::numbers::pi * i / n;
        const double b = 2 * std::numbers::pi * (i + 1) / n;
        BasePoint3D<double> p{100 * std::cos(a), 100 * std::sin(a), 0};
        BasePoint3D<double> q{100 * std::cos(b), 100 * std::sin(b), 0};
        owned.emplace_back(i % 2 ? NewLine(q, p, 3) : NewLine(p, q, 3));
        lines.push_back(owned.back().get());
    }
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    for (auto _ : state)
    {
        std::list<CurveIndexCluster> clusters;
        CalculateIndexedClusters(lines.data(), lines.size(), clusters);
        if (clusters.size() != 1 || !clusters.front().closed)
            state.SkipWithError("the polygon did not close");
        benchmark::DoNotOptimize(clusters);
    }
    state.SetComplexityN(n);
}
} // namespace

BENCHMARK(ClusterShuffledPolygon)->RangeMultiplier(4)->Range(16, 1024)->Unit(benchmark::kMillisecond)->Complexity();
