// links: halvern_static
// Bigpatch growth and the quad queries under it, on all-quad blocks of
// growing size: one growth from a corner (the whole block becomes one
// bigpatch), growth from every seed of a block cut by barrier edges into
// strips, and the rotational quad fan of every vertex.
#include "conversion/bigpatch_growth.h"
#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
struct block
{
    tri_mesh* mesh;
    std::vector<int32_t> regularity;
    ~block() { tri_mesh_destroy(mesh, TM_FREE_ALL); }
};

// An n x n block of quads, each two triangles, with its quad tables.
block* make_block(int32_t n)
{
    const int32_t nv = (n + 1) * (n + 1);
    tri_mesh* m = tri_mesh_new(nv, 2 * n * n);
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t i = 0; i <= n; ++i)
        {
            double* v = m->verts[j * (n + 1) + i];
            v[0] = i;
            v[1] = -j;
            v[2] = 0;
        }
    m->quads = static_cast<int32_t(*)[4]>(hvec_new(uint64_t(n) * n, sizeof(int32_t[4])));
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t a = j * (n + 1) + i, q = j * n + i;
            const int32_t c[4] = {a, a + 1, a + n + 2, a + n + 1};
            std::copy_n(c, 4, m->quads[q]);
            const int32_t t0[3] = {c[0], c[1], c[2]}, t1[3] = {c[2], c[3], c[0]};
            std::copy_n(t0, 3, m->faces[2 * q]);
            std::copy_n(t1, 3, m->faces[2 * q + 1]);
        }
    tri_mesh_sort_faces(m, nullptr);
    tri_mesh_build_edges(m, 1);
    tri_mesh_tri_to_quad(m);
    tri_mesh_build_vertex_faces(m);
    return new block{m, std::vector<int32_t>(size_t(nv), 4)};
}

void BM_GrowWholeBlock(benchmark::State& state)
{
    block* b = make_block(int32_t(state.range(0)));
    for (auto _ : state)
    {
        int32_t rows = 0, cols = 0;
        int32_t* grid = grow_bigpatch(b->mesh, b->regularity.data(), 0, nullptr, 0, &rows, &cols, nullptr);
        benchmark::DoNotOptimize(grid);
        lib_free(grid);
    }
    state.SetComplexityN(state.range(0));
    delete b;
}
BENCHMARK(BM_GrowWholeBlock)->RangeMultiplier(2)->Range(8, 128)->Complexity();

void BM_GrowEverySeedBetweenBarriers(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    block* b = make_block(n);
    // A barrier wall after every 8th column: strips 8 quads wide.
    std::vector<int32_t> wall;
    for (int32_t i = 8; i < n; i += 8)
        for (int32_t j = 0; j < n; ++j)
            wall.push_back(tri_mesh_find_edge(b->mesh, j * (n + 1) + i, (j + 1) * (n + 1) + i));
    std::sort(wall.begin(), wall.end());
    auto barriers = static_cast<int32_t*>(shvec_new(wall.size(), sizeof(int32_t)));
    std::copy(wall.begin(), wall.end(), barriers);
    const int32_t nquad = int32_t(hvec_size(b->mesh->quads));
    for (auto _ : state)
        for (int32_t seed = 0; seed < nquad; ++seed)
        {
            int32_t rows = 0, cols = 0;
            int32_t* grid =
                grow_bigpatch(b->mesh, b->regularity.data(), seed, nullptr, 0, &rows, &cols, barriers);
            benchmark::DoNotOptimize(grid);
            lib_free(grid);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * nquad);
    shvec_free(barriers);
    delete b;
}
BENCHMARK(BM_GrowEverySeedBetweenBarriers)->Arg(16)->Arg(32);

void BM_QuadsAtEveryVertex(benchmark::State& state)
{
    block* b = make_block(int32_t(state.range(0)));
    for (auto _ : state)
        for (int32_t v = 0; v < b->mesh->numv; ++v)
        {
            int32_t* fan = quads_at_vertex(b->mesh, v);
            benchmark::DoNotOptimize(fan);
            shvec_free(fan);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * b->mesh->numv);
    delete b;
}
BENCHMARK(BM_QuadsAtEveryVertex)->Arg(64)->Arg(256);
} // namespace
