// links: halvern_static
// The mesh core on grids of growing size: the edge-table build with its
// topology check, the canonical face sort and the normalising rebuild.
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// An n x n grid of split squares, faces in a scrambled order.
tri_mesh* grid(int32_t n)
{
    tri_mesh* m = tri_mesh_new((n + 1) * (n + 1), 2 * n * n);
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t i = 0; i <= n; ++i)
        {
            double* v = m->verts[j * (n + 1) + i];
            v[0] = i;
            v[1] = j;
            v[2] = 0.01 * ((i * 7 + j * 13) % 5);
        }
    const int64_t nf = 2 * int64_t(n) * n;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            const int64_t q = j * int64_t(n) + i;
            // A multiplicative shuffle of the face slots.
            const int64_t s0 = (2 * q * 7919) % nf, s1 = ((2 * q + 1) * 7919) % nf;
            const int32_t t0[3] = {b, c, a}, t1[3] = {d, a, c};
            std::memcpy(m->faces[s0], t0, sizeof t0);
            std::memcpy(m->faces[s1], t1, sizeof t1);
        }
    return m;
}

void BM_DoEdges(benchmark::State& state)
{
    tri_mesh* m = grid(int32_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tri_mesh_do_edges(m));
    state.SetItemsProcessed(state.iterations() * m->numf);
    tri_mesh_destroy(m, TM_FREE_ALL);
}
BENCHMARK(BM_DoEdges)->Arg(32)->Arg(256);

// Times op on a fresh scrambled grid per iteration.
template <class Op> void on_fresh_grid(benchmark::State& state, Op op)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        tri_mesh* m = grid(int32_t(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(op(m));
        state.PauseTiming();
        tri_mesh_destroy(m, TM_FREE_ALL);
        state.ResumeTiming();
    }
}

void BM_SortFaces(benchmark::State& state)
{
    on_fresh_grid(state, [](tri_mesh* m) { return tri_mesh_sort_faces(m, nullptr); });
}
BENCHMARK(BM_SortFaces)->Arg(32)->Arg(256);

void BM_RebuildDerived(benchmark::State& state)
{
    on_fresh_grid(state, [](tri_mesh* m) { return tri_mesh_rebuild_derived(m, 1, MERGE_SNAP, 0, 0); });
}
BENCHMARK(BM_RebuildDerived)->Arg(32)->Arg(256);
} // namespace

BENCHMARK_MAIN();
