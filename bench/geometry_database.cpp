// links: qor_lib
// The document store at 10 thousand and 1.1 million objects (ten points to each curve): adding and removing
// an object, and finding objects by id, each reported per operation.
#include "database/GeometryDatabase.h"
#include "objects/CurveConstructors.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace
{
// A standalone curve of one straight segment.
GeomObjectBase* MakeCurveObject()
{
    return CreateLineCurve({0, 0, 0}, {1, 0, 0});
}

// Shared by the benchmarks for one size: ids holds the id of each object put in while filling, so
// lookups drawn from it ask for ids that were added.
struct FilledStore
{
    CRefPtr<GeometryDatabase> database;
    std::vector<QUuid> ids;
};

FilledStore& StoreWith(int64_t points)
{
    // QCoreApplication keeps references to these for its whole life, so they must be static rather
    // than locals.
    static int argc = 1;
    static char name[] = "bench_geometry_database";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    // Google Benchmark may call a benchmark function several times to settle the iteration count;
    // keeping one store per size means only the first call pays for filling it.
    static std::map<int64_t, std::unique_ptr<FilledStore>> stores;
    std::unique_ptr<FilledStore>& store = stores[points];
    if (!store)
    {
        store = std::make_unique<FilledStore>();
        store->database = new GeometryDatabase();
        for (int64_t i = 0; i < points + points / 10; ++i)
        {
            // Every eleventh object is a curve: for points = 10000 the loop runs 11000 times,
            // giving 10000 points and 1000 curves.
            GeomObjectBase* object = i % 11 == 10 ? MakeCurveObject() : CreatePointObject({double(i), 0, 0});
            store->database->AddObject(object);
            store->ids.push_back(object->GetId());
        }
    }
    return *store;
}

void BM_AddAndRemove(benchmark::State& state)
{
    FilledStore& store = StoreWith(state.range(0));
    // These references outlive each removal, so the same two objects go in and out on every pass
    // and no construction is timed.
    CRefPtr<GeomObjectBase> point = CreatePointObject({1, 2, 3});
    CRefPtr<GeomObjectBase> curve = MakeCurveObject();
    for (auto _ : state)
    {
        store.database->AddObject(point);
        store.database->AddObject(curve);
        // Removing both restores the shared store's population for the next pass and the next
        // benchmark.
        store.database->RemoveObject(point);
        store.database->RemoveObject(curve);
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.counters["objects"] = double(store.database->GetObjectCount());
    // The inverted rate is elapsed time divided by operations, four to a pass.
    state.counters["per_op_ns"] = benchmark::Counter(
        double(state.iterations() * 4), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FindById(benchmark::State& state)
{
    FilledStore& store = StoreWith(state.range(0));
    // The fixed seed repeats the same picks on each call; they are drawn before the loop to keep
    // the generator out of the timing.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, store.ids.size() - 1);
    std::vector<QUuid> lookups;
    for (int i = 0; i < 4096; ++i)
        lookups.push_back(store.ids[pick(random)]);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store.database->FindObject(lookups[next]));
        // The mask wraps 4095 to 0 and relies on the lookup count being 4096, a power of two.
        next = (next + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = double(store.database->GetObjectCount());
}

void BM_CreateAddRemoveDestroy(benchmark::State& state)
{
    FilledStore& store = StoreWith(state.range(0));
    for (auto _ : state)
    {
        // Declared inside the loop, so creation and the release at the end of each pass are timed
        // too.
        CRefPtr<GeomObjectBase> point = CreatePointObject({1, 2, 3});
        store.database->AddObject(point);
        store.database->RemoveObject(point);
    }
    state.SetItemsProcessed(state.iterations());
}

// The argument counts points only; a tenth as many curves come on top.
BENCHMARK(BM_AddAndRemove)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_FindById)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_CreateAddRemoveDestroy)->Arg(10000)->Arg(1000000);
} // namespace
