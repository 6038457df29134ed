// links: halvern_static qor_platform_kernel
// Point inversion and line intersection on a bicubic B-spline record, 10,000
// points or lines a run, next to OCCT's projection and line intersection of
// the same surface.  Cold runs build the search structure (OCCT: the
// projector's sampling) inside the run; warm runs reuse it.  OCCT comes in
// through the geometry-kernel stand-in, which links it.
#include "runtime/bbox_tree.h"
#include "surfaces/line_intersect.h"
#include "surfaces/point_inversion.h"
#include "surfaces/surface_point.h"

#include "../tests/halvern/support/wavy_bspline.h"

#include <algorithm>
#include <cmath>

#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Line.hxx>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int count = 10000;

struct workload
{
    inversion_surfaces::bspline_record surface;
    Handle(Geom_Surface) occt = surface.occt();
    std::vector<point3> points;           // near the surface, off it by up to 0.05
    std::vector<point3> line_q, line_d;   // lines through surface points
    std::vector<point2> starts;           // starts for the line iteration, off the hits

    workload()
    {
        for (int k = 0; k < count; ++k)
        {
            const double u = std::fmod(0.6180339887 * k, 1.0), v = std::fmod(0.7548776662 * k, 1.0);
            double d1[6];
            const point3 s = sfcdata_point(&surface.ref, d1, nullptr, u, v);
            const point3 n = point3_normalize(point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]}));
            const double lift = 0.05 * std::sin(3.0 * k);
            points.push_back(point3_add(s, point3_scale(lift, n)));
            const point3 d = point3_add(n, {0.2 * std::cos(k), 0.2 * std::sin(k), 0});
            line_q.push_back(point3_add(s, point3_scale(0.5, d)));
            line_d.push_back(d);
            starts.push_back({std::clamp(u + 0.03, 0.0, 1.0), std::clamp(v - 0.03, 0.0, 1.0)});
        }
    }
};

workload& data()
{
    static workload w;
    return w;
}

void invert_all(benchmark::State& state, mesh_search* ms)
{
    workload& w = data();
    for (const point3& p : w.points)
        benchmark::DoNotOptimize(sfcdata_invert_point(&w.surface.ref, ms, 0.01, 0.1, p.x, p.y, p.z));
}

void BM_InvertCold_Ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        mesh_search* ms = mesh_search_new(4, &data().surface.ref, 0);
        invert_all(state, ms);
        mesh_search_free(ms);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_InvertWarm_Ours(benchmark::State& state)
{
    mesh_search* ms = mesh_search_new(4, &data().surface.ref, 0);
    invert_all(state, ms);
    for (auto _ : state)
        invert_all(state, ms);
    mesh_search_free(ms);
    state.SetItemsProcessed(state.iterations() * count);
}

void project_all(GeomAPI_ProjectPointOnSurf& proj)
{
    for (const point3& p : data().points)
    {
        proj.Perform(gp_Pnt(p.x, p.y, p.z));
        double u = 0, v = 0;
        if (proj.NbPoints() > 0)
            proj.LowerDistanceParameters(u, v);
        benchmark::DoNotOptimize(u + v);
    }
}

void BM_InvertCold_Occt(benchmark::State& state)
{
    for (auto _ : state)
    {
        GeomAPI_ProjectPointOnSurf proj;
        proj.Init(data().occt, 0, 1, 0, 1);
        project_all(proj);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_InvertWarm_Occt(benchmark::State& state)
{
    GeomAPI_ProjectPointOnSurf proj;
    proj.Init(data().occt, 0, 1, 0, 1);
    project_all(proj);
    for (auto _ : state)
        project_all(proj);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_IntersectLines_Ours(benchmark::State& state)
{
    workload& w = data();
    for (auto _ : state)
        for (int k = 0; k < count; ++k)
        {
            const double q[3] = {w.line_q[k].x, w.line_q[k].y, w.line_q[k].z};
            const double d[3] = {w.line_d[k].x, w.line_d[k].y, w.line_d[k].z};
            benchmark::DoNotOptimize(sfcdata_intersect_line(&w.surface.ref, w.starts[k].x, w.starts[k].y, q, d));
        }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_IntersectLines_Occt(benchmark::State& state)
{
    workload& w = data();
    GeomAPI_IntCS cs;
    for (auto _ : state)
        for (int k = 0; k < count; ++k)
        {
            Handle(Geom_Line) line = new Geom_Line(gp_Pnt(w.line_q[k].x, w.line_q[k].y, w.line_q[k].z),
                                                   gp_Dir(w.line_d[k].x, w.line_d[k].y, w.line_d[k].z));
            cs.Perform(line, w.occt);
            benchmark::DoNotOptimize(cs.IsDone() ? cs.NbPoints() : 0);
        }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_InvertCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertCold_Occt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertWarm_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertWarm_Occt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectLines_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectLines_Occt)->Unit(benchmark::kMillisecond);
