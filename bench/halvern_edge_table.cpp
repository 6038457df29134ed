// links: halvern_static
// The edge table of a mesh of a million triangles: tri_mesh_do_edges on a
// grid of 707 x 707 quads (stored as triangles with their quad vector, as
// the subdivision step rebuilds it) and on the same grid as plain triangles.
#include "mesh/mesh_edges.h"

#include "../tests/halvern/support/creased_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

constexpr int side = 707;

mesh_ptr quad_grid()
{
    return make_creased_mesh(grid_vertices(side, [](int, int) { return 0.0; }), grid_quads(side), {});
}

void BM_DoEdgesQuads(benchmark::State& state)
{
    mesh_ptr m = quad_grid();
    for (auto _ : state)
        benchmark::DoNotOptimize(tri_mesh_do_edges(m.get()));
    state.counters["triangles"] = double(m->numf);
}
BENCHMARK(BM_DoEdgesQuads)->Unit(benchmark::kMillisecond);

void BM_DoEdgesTriangles(benchmark::State& state)
{
    mesh_ptr m = quad_grid();
    hvec_free(m->quads);
    m->quads = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(tri_mesh_do_edges(m.get()));
    state.counters["triangles"] = double(m->numf);
}
BENCHMARK(BM_DoEdgesTriangles)->Unit(benchmark::kMillisecond);

} // namespace
