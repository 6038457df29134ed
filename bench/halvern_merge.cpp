// links: halvern_static
// The vertex merge of the normalising rebuild on grids of 100k, 1M and 4M
// faces whose every vertex is stored twice (faces alternate between the
// copies), lying in the plane x = 0, where every point shares its x value,
// or in the plane z = 0.  The time per face (items per second) should hold
// across the sizes.
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"

#include <benchmark/benchmark.h>

namespace
{
// An n x n grid of split squares in the plane normal to `axis`, each
// vertex stored twice.
tri_mesh* doubled_grid(int32_t n, int axis)
{
    const int32_t side = n + 1;
    tri_mesh* m = tri_mesh_new(2 * side * side, 2 * n * n);
    for (int32_t copy = 0; copy < 2; ++copy)
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i)
            {
                double* v = m->verts[copy * side * side + j * side + i];
                v[axis] = 0;
                v[(axis + 1) % 3] = i;
                v[(axis + 2) % 3] = j;
            }
    int64_t f = 0;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t base = ((i + j) % 2) * side * side;
            const int32_t a = base + j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            const int32_t t0[3] = {a, b, c}, t1[3] = {c, d, a};
            for (int k = 0; k < 3; ++k)
            {
                m->faces[f][k] = t0[k];
                m->faces[f + 1][k] = t1[k];
            }
            f += 2;
        }
    return m;
}

// range(0): squares per side; range(1): the plane's normal axis;
// range(2): tolerance in millionths (0: exact).
void BM_RebuildMerge(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const int axis = int(state.range(1));
    const double tolerance = double(state.range(2)) * 1e-6;
    int64_t faces = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        tri_mesh* m = doubled_grid(n, axis);
        faces += m->numf;
        state.ResumeTiming();
        benchmark::DoNotOptimize(tri_mesh_rebuild_derived(m, 0, MERGE_EXACT, 0, tolerance));
        state.PauseTiming();
        if (m->numv != (n + 1) * (n + 1))
            state.SkipWithError("the copies were not merged");
        tri_mesh_destroy(m, TM_FREE_ALL);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(faces);
}

// 224, 707 and 1414 squares per side: about 100k, 1M and 4M faces.
void sizes(benchmark::internal::Benchmark* b)
{
    for (const int64_t tolerance : {0, 1})
        for (const int64_t axis : {0, 2})
        {
            b->Args({224, axis, tolerance});
            b->Args({707, axis, tolerance});
            b->Args({1414, axis, tolerance});
        }
    b->ArgNames({"side", "normal_axis", "tol_1e-6"})->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_RebuildMerge)->Apply(sizes);
} // namespace

BENCHMARK_MAIN();
