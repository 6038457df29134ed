// links: halvern_static
// The library's hot runtime paths: radix sorts of indices and k-nearest
// searches in the point tree.
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "runtime/sort.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
void BM_IntSort(benchmark::State& state)
{
    std::mt19937 rng(1);
    std::vector<int32_t> source(size_t(state.range(0)));
    for (auto& v : source)
        v = int32_t(rng() >> 1);
    std::vector<int32_t> values;
    for (auto _ : state)
    {
        values = source;
        int_sort(values.data(), int32_t(values.size()));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntSort)->Arg(1000)->Arg(100000)->Arg(1000000);

void BM_RadixSortRecords(benchmark::State& state)
{
    std::mt19937 rng(2);
    std::vector<uint64_t> source(size_t(state.range(0)));
    for (auto& r : source)
        r = uint64_t(rng() % 1000) | uint64_t(rng()) << 32; // many equal keys
    std::vector<uint64_t> records;
    for (auto _ : state)
    {
        records = source;
        radix_sort_records(records.data(), int32_t(records.size()));
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RadixSortRecords)->Arg(100000)->Arg(1000000);

bbox_tree* random_tree(int32_t n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-1, 1);
    auto points = static_cast<double(*)[3]>(lib_malloc(size_t(n) * sizeof(double[3])));
    for (int32_t i = 0; i < n; ++i)
        points[i][0] = coord(rng), points[i][1] = coord(rng), points[i][2] = coord(rng);
    return bbox_tree_create(points, n);
}

void BM_TreeBuild(benchmark::State& state)
{
    for (auto _ : state)
        bbox_tree_destroy(random_tree(int32_t(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeBuild)->Arg(10000)->Arg(1000000);

void BM_TreeKNearest(benchmark::State& state)
{
    bbox_tree* tree = random_tree(1000000);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> coord(-1, 1);
    for (auto _ : state)
        shvec_free(bbox_tree_k_nearest(int32_t(state.range(0)), tree, coord(rng), coord(rng), coord(rng)));
    bbox_tree_destroy(tree);
}
BENCHMARK(BM_TreeKNearest)->Arg(1)->Arg(20);
} // namespace
