// links: qor_lib
// Display linearization of a long curve with many spans: the per-frame cost of
// drawing a curve, fully in view and crossing the view's edges.
#include "kernel/BezierDecomposition.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"
#include "kernel/LinearizeDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// A parallel view of a 1600 × 1000 pixel viewport centred on the origin.
class ParallelView : public ViewProjection
{
public:
    explicit ParallelView(double pixelsPerUnit)
    {
        lineData.m[0][0] = lineData.m[1][1] = pixelsPerUnit;
        lineData.m[2][2] = -0.001;
        const double x = c_HalfWidth / pixelsPerUnit, y = c_HalfHeight / pixelsPerUnit;
        const BasePlane<double> planes[ViewVolume::c_PlaneCount] = {
            {1, 0, 0, x}, {-1, 0, 0, x}, {0, 1, 0, y}, {0, -1, 0, y}, {0, 0, -1, 0}, {0, 0, 1, 1000}};
        volume.SetClipPlanes(planes);
    }

    const ViewVolume& GetViewVolume() const override { return volume; }
    void ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                               BasePoint2D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const BasePoint3D<double> p = lineData.TransformNoW(points[i]);
            out[i] = {c_HalfWidth + p.x, c_HalfHeight - p.y};
        }
    }
    void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                       BasePoint3D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = lineData.TransformNoW(points[i]);
        }
    }
    void PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                      BasePoint2D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = {c_HalfWidth + points[i].x, c_HalfHeight - points[i].y};
        }
    }

    static constexpr double c_HalfWidth = 800;
    static constexpr double c_HalfHeight = 500;
    BaseMatrix<double> lineData;
    ViewVolume volume;
};

// A wavy cubic through range(0) control points across x from −100 to 100.
std::unique_ptr<IwBSplineCurve> LongCurve(int64_t count)
{
    IwTArray<double> knots;
    IwTArray<IwPoint3d> points;
    for (int64_t i = 0; i < count; ++i)
    {
        const double x = -100 + 200.0 * double(i) / double(count - 1);
        points.Add({x, 40 * std::sin(x * 0.7) + 10 * std::cos(x * 3.1), -1});
    }
    for (int i = 0; i < 4; ++i)
        knots.Add(0);
    for (int64_t i = 1; i < count - 3; ++i)
        knots.Add(double(i));
    for (int i = 0; i < 4; ++i)
        knots.Add(double(count - 3));
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, points, {}, curve);
    return std::unique_ptr<IwBSplineCurve>(curve);
}

// pixelsPerUnit 8 keeps the whole curve in view; 40 makes it cross the edges.
void Linearize(benchmark::State& state, double pixelsPerUnit)
{
    const auto curve = LongCurve(state.range(0));
    std::vector<RationalBezier> spans;
    CreateBeziers(curve.get(), spans, true, nullptr);
    const ParallelView view(pixelsPerUnit);
    Buffer<BasePoint3D<double>> points;
    Buffer<uint64_t> breaks;
    for (auto _ : state)
    {
        LinearizeBeziers(spans.size(), spans.data(), points, breaks, 0.5, view, view.lineData, nullptr,
                         nullptr);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(spans.size()));
    state.counters["points"] = double(points.size());
    state.counters["runs"] = double(breaks.size());
}

void BM_LinearizeCurveInView(benchmark::State& state)
{
    Linearize(state, 8);
}
void BM_LinearizeCurveClipped(benchmark::State& state)
{
    Linearize(state, 40);
}
} // namespace

BENCHMARK(BM_LinearizeCurveInView)->Arg(200)->Arg(5000);
BENCHMARK(BM_LinearizeCurveClipped)->Arg(200)->Arg(5000);
