// links: qor_lib
// Wide-line generation: world segments projected into pixel clip space and
// turned into quads, and joined polylines in pixel clip space turned into
// mitred quads, into each thread's own vertex and index arrays (what a display
// worker writes into its batch). Segments per second with 1 and with 8 threads
// working at once; the goal is at least 5 times the rate on 8 threads. On a
// shared machine the scheduler gives a session's threads one share together,
// so the 8-thread rate says more about the load than about the code unless the
// run has the cores: compare the CPU time per iteration, or run it in a session
// of its own with a raised share, e.g. as root
//   setsid sh -c 'echo -15 > /proc/self/autogroup; exec taskset -c 0-8 bench_wide_lines'.

#include "render/LineProjection.h"
#include "render/WideLineVertices.h"
#include "views/View.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

constexpr uint64_t c_Segments = 2500;

View MakeView()
{
    View view;
    view.SetToDefaultView(c_WorldPlane, View_3D, true, true);
    view.SetScreenSize(1920, 1080);
    return view;
}

// Segments of a spiral around the view's target, most of them on screen.
std::vector<BaseLine3D<double>> MakeLines()
{
    std::vector<BaseLine3D<double>> lines;
    for (uint64_t i = 0; i < c_Segments; ++i)
    {
        const double a = 0.01 * double(i), r = 2 + 0.004 * double(i);
        lines.push_back({{r * std::cos(a), r * std::sin(a), 0.002 * double(i)},
                         {r * std::cos(a + 0.01), r * std::sin(a + 0.01), 0.002 * double(i + 1)}});
    }
    return lines;
}

// A zigzag polyline in pixel clip space: every corner is mitred.
std::vector<P3> MakePolyline()
{
    std::vector<P3> points;
    for (uint64_t i = 0; i <= c_Segments; ++i)
        points.push_back({-900 + 0.7 * double(i), (i % 2 ? 10.0 : -10.0) + 0.1 * double(i % 97), 0.5});
    return points;
}

void BM_WideLineGeneration(benchmark::State& state)
{
    static const View s_View = MakeView();
    static const std::vector<BaseLine3D<double>> s_Lines = MakeLines();
    static const std::vector<P3> s_Polyline = MakePolyline();
    LineTextureCoordinates style;
    GetLineTextureCoordinates(2, 0, style);
    std::vector<BaseLine3D<float>> projected(c_Segments);
    std::vector<LineVertex> vertices(4 * c_Segments);
    std::vector<uint16_t> indices(6 * c_Segments);
    uint64_t segments = 0;
    for (auto _ : state)
    {
        uint64_t count = 0, vertexCount = 0, indexCount = 0;
        ProjectLinesToPixelClipSpace(s_View, s_View.LineData, c_Segments, s_Lines.data(), projected.data(), count);
        ComputeLineVertices(count, projected.data(), 2, 0xFF00FFFF, style, s_View, vertices.data(), indices.data(), 0,
                            vertexCount, indexCount);
        benchmark::DoNotOptimize(vertices.data());
        ComputeUnclippedSolidPolylineVertices(s_Polyline.size(), s_Polyline.data(), 3, 0xFF00FFFF, style, s_View,
                                              vertices.data(), vertexCount, indices.data(), indexCount, 0);
        benchmark::DoNotOptimize(indices.data());
        segments += count + c_Segments;
    }
    state.counters["segments_per_second"] = benchmark::Counter(double(segments), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WideLineGeneration)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);
} // namespace
