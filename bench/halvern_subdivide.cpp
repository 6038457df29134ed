// links: halvern_static osdCPU
// One Catmull-Clark step on a 100,000-quad mesh (a 316 x 316 grid over a
// wavy height field with a few crease lines of sharpness 2): the library's
// subdivision step against one uniform level of OpenSubdiv on the same
// mesh.  The OpenSubdiv figure includes building its topology from the
// face list, as the library builds the new mesh's tables.
#include "conversion/subdivide_step.h"
#include "mesh/mesh_edges.h"

#include "../tests/halvern/support/creased_mesh.h"
#include "../tests/halvern/support/osd_step.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

constexpr int side = 316;

mesh_ptr bench_mesh()
{
    const auto height = [](int i, int j) { return 0.5 * std::sin(0.05 * i) * std::cos(0.07 * j); };
    std::vector<crease_input> creases;
    for (int line = 40; line < side; line += 80)
        for (int i = 0; i < side; ++i)
            creases.push_back({line * (side + 1) + i, line * (side + 1) + i + 1, 2.f});
    return make_creased_mesh(grid_vertices(side, height), grid_quads(side), creases);
}

void BM_HalvernSubdivideOnce(benchmark::State& state)
{
    mesh_ptr m = bench_mesh();
    for (auto _ : state)
    {
        mesh_ptr r(subdivide_mesh_once(m.get(), nullptr, nullptr, nullptr, nullptr));
        benchmark::DoNotOptimize(r.get());
    }
    state.counters["quads"] = double(hvec_size(m->quads));
}
BENCHMARK(BM_HalvernSubdivideOnce)->Unit(benchmark::kMillisecond);

// The angle-weighted normals of the subdivided mesh alone (about 800,000
// triangles), the largest single cost of the step.
void BM_HalvernNormalsOfTheStep(benchmark::State& state)
{
    mesh_ptr m = bench_mesh();
    mesh_ptr r(subdivide_mesh_once(m.get(), nullptr, nullptr, nullptr, nullptr));
    for (auto _ : state)
    {
        tri_mesh_compute_normals_sound(r.get(), 0);
        benchmark::DoNotOptimize(r->normals);
    }
    state.counters["triangles"] = double(r->numf);
}
BENCHMARK(BM_HalvernNormalsOfTheStep)->Unit(benchmark::kMillisecond);

void BM_OpenSubdivOneLevel(benchmark::State& state)
{
    mesh_ptr m = bench_mesh();
    osd_step peer(m.get());
    for (auto _ : state)
    {
        auto fine = peer.refine();
        benchmark::DoNotOptimize(fine.data());
    }
    state.counters["quads"] = double(hvec_size(m->quads));
}
BENCHMARK(BM_OpenSubdivOneLevel)->Unit(benchmark::kMillisecond);

} // namespace
