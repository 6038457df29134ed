#include "tessellation/MemoryPool.h"
#include "tessellation/SpareChunks.h"
#include "runtime/EmergencyMemory.h"
#include "tessellation/MeshBuffer.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/TessVars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

TEST(MemoryPool, ChunkFillsExactlyThenOpensNext)
{
    MemoryPool<int> pool(8);
    int* first = pool.Allocate(8);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.Used(), 8u);
    int* next = pool.Allocate(1);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_NE(next, first + 8);

    pool.Reset();
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.Allocate(1), first);
}

TEST(MemoryPool, ResetOfUnusedPoolKeepsItEmpty)
{
    MemoryPool<double> pool(4);
    pool.Reset();
    EXPECT_EQ(pool.ChunkCount(), 0u);
    EXPECT_EQ(pool.begin(), pool.end());
}

TEST(MemoryPool, OversizeRequestGetsDedicatedChunk)
{
    MemoryPool<uint64_t> pool(4);
    pool.Allocate(2);
    uint64_t* big = pool.Allocate(10);
    for (uint64_t i = 0; i < 10; ++i)
    {
        big[i] = i;
    }
    EXPECT_EQ(pool.ChunkCount(), 2u);
    // The next request does not land inside the dedicated block.
    uint64_t* after = pool.Allocate(1);
    EXPECT_TRUE(after < big || after >= big + 10);
    EXPECT_EQ(big[9], 9u);
}

TEST(MemoryPool, IteratorVisitsElementsInAllocationOrder)
{
    MemoryPool<int> pool(5);
    for (int i = 0; i < 2 * 5 + 3; ++i)
    {
        *pool.Allocate(1) = i;
    }
    int expected = 0;
    for (int value : pool)
    {
        EXPECT_EQ(value, expected++);
    }
    EXPECT_EQ(expected, 13);
}

// The visit walks what the iterator walks, elements allocated while it runs included, over chunks left
// short by a request that did not fit, an oversize chunk and chunks kept by a rewind.
TEST(MemoryPool, ForEachVisitsWhatTheIteratorVisits)
{
    MemoryPool<int> pool(4);
    pool.Allocate(6);
    pool.Rewind();
    int value = 0;
    for (uint64_t n : {3u, 2u, 1u, 6u, 1u})
    {
        int* block = pool.Allocate(n);
        for (uint64_t i = 0; i < n; ++i)
            block[i] = value++;
    }
    std::vector<int> visited;
    pool.ForEach(
        [&](int& v)
        {
            visited.push_back(v);
            // Growing the pool from the visit: the new elements are visited too, in a chunk of their own.
            if (v == 4)
                for (int k = 0; k < 5; ++k)
                    *pool.Allocate(1) = 100 + k;
        });
    std::vector<int> iterated;
    for (int v : pool)
        iterated.push_back(v);
    EXPECT_EQ(visited, iterated);
    EXPECT_EQ(pool.Count(), iterated.size());
    EXPECT_EQ(visited.back(), 104);
}

TEST(MemoryPool, RewoundPoolRefillsItsChunksInOrder)
{
    MemoryPool<int> pool(4);
    int* first = pool.Allocate(4);
    int* second = pool.Allocate(3);
    pool.Allocate(4);
    pool.Rewind();
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.begin(), pool.end());
    EXPECT_EQ(pool.Allocate(2), first);
    *pool.Allocate(2) = 7;
    EXPECT_EQ(pool.Allocate(1), second);
    EXPECT_EQ(pool.ChunkCount(), 2u);
    int visited = 0;
    for (int& value : pool)
    {
        (void)value;
        ++visited;
    }
    // Only what was handed out since the rewind: the first chunk whole, one of the second.
    EXPECT_EQ(visited, 5);
}

TEST(MemoryPool, RewoundPoolKeepsNoMoreThanItsBound)
{
    constexpr uint64_t quarter = MemoryPool<uint8_t>::c_KeptBytes / 4;
    MemoryPool<uint8_t> pool(quarter);
    uint8_t* first = pool.Allocate(quarter);
    for (int i = 0; i < 5; ++i)
    {
        pool.Allocate(quarter);
    }
    pool.Allocate(3 * quarter);
    EXPECT_EQ(pool.HeldBytes(), 9 * quarter);
    pool.Rewind();
    EXPECT_EQ(pool.HeldBytes(), 4 * quarter);
    EXPECT_EQ(pool.Allocate(quarter), first);
    // A first chunk larger than the bound is kept alone.
    MemoryPool<uint8_t> large(quarter);
    large.Allocate(5 * quarter);
    large.Allocate(1);
    large.Rewind();
    EXPECT_EQ(large.HeldBytes(), 5 * quarter);
}

// The chunks a rewound pool lets go of serve the next pool that opens chunks of their size, on any thread,
// and never the pool that let them go: its own chunks opened again are others, and every element keeps
// what was written to it.
TEST(MemoryPool, ChunksARewoundPoolLetsGoServeAnotherThreadsPoolAlone)
{
    FreeSpareChunks();
    constexpr uint64_t half = MemoryPool<uint64_t>::c_KeptBytes / 2 / sizeof(uint64_t);
    MemoryPool<uint64_t> first(half);
    std::vector<uint64_t*> letGo;
    for (int i = 0; i < 4; ++i)
    {
        uint64_t* block = first.Allocate(half);
        if (i >= 2)
            letGo.push_back(block);
    }
    first.Rewind();
    std::vector<uint64_t*> taken;
    std::thread other(
        [&]
        {
            MemoryPool<uint64_t> second(half);
            for (int i = 0; i < 2; ++i)
                taken.push_back(second.Allocate(half));
            for (uint64_t* block : taken)
                std::fill(block, block + half, 2);
            std::vector<uint64_t*> again;
            for (int i = 0; i < 4; ++i)
                again.push_back(first.Allocate(half));
            for (uint64_t* block : again)
                std::fill(block, block + half, 1);
            for (uint64_t* block : again)
                EXPECT_EQ(std::count(block, block + half, 1), std::ptrdiff_t(half));
            for (uint64_t* block : taken)
                EXPECT_EQ(std::count(block, block + half, 2), std::ptrdiff_t(half));
            for (uint64_t* block : again)
                EXPECT_EQ(std::count(taken.begin(), taken.end(), block), 0);
        });
    other.join();
    std::sort(letGo.begin(), letGo.end());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, letGo);
    FreeSpareChunks();
}

// The store keeps no more than its bound, giving back the blocks given longest ago, hands the latest of a
// size first, and compaction empties it.
TEST(MemoryPool, SpareChunksStayWithinTheirBound)
{
    FreeSpareChunks();
    constexpr uint64_t quarter = c_SpareChunkBytes / 4;
    std::vector<void*> given;
    for (uint64_t bytes : {quarter, quarter + 16, quarter, quarter})
    {
        given.push_back(std::malloc(bytes));
        GiveSpareChunk(given.back(), bytes);
    }
    // The first, given longest ago, made room for the last.
    std::vector<void*> taken;
    for (uint64_t bytes : {quarter, quarter, quarter, quarter + 16})
        taken.push_back(TakeSpareChunk(bytes));
    EXPECT_EQ(taken, (std::vector<void*>{given[3], given[2], nullptr, given[1]}));
    for (void* block : taken)
        std::free(block);
    GiveSpareChunk(std::malloc(c_SpareChunkBytes + 16), c_SpareChunkBytes + 16);
    EXPECT_EQ(TakeSpareChunk(c_SpareChunkBytes + 16), nullptr);
    GiveSpareChunk(std::malloc(quarter), quarter);
    CompactTessellateBuffers();
    EXPECT_EQ(TakeSpareChunk(quarter), nullptr);
}

// A rewound pool opens chunks of the sizes a fresh pool would, whatever it held before, so that the
// counts read off it (cells of a face) do not depend on the faces meshed before on the thread.
TEST(MemoryPool, RewoundPoolFillsAsAFreshOne)
{
    MemoryPool<uint64_t> rewound(4);
    for (uint64_t n : {4u, 10u, 1u, 3u, 9u})
    {
        rewound.Allocate(n);
    }
    rewound.Rewind();
    MemoryPool<uint64_t> fresh(4);
    std::vector<std::pair<uint64_t*, uint64_t>> handed;
    uint64_t value = 0;
    for (uint64_t n : {1u, 4u, 10u, 2u, 4u, 9u, 1u})
    {
        uint64_t* block = rewound.Allocate(n);
        fresh.Allocate(n);
        EXPECT_EQ(rewound.ChunkCount(), fresh.ChunkCount()) << n;
        EXPECT_EQ(rewound.Used(), fresh.Used()) << n;
        for (uint64_t i = 0; i < n; ++i)
        {
            block[i] = value++;
        }
        handed.emplace_back(block, n);
    }
    // No block handed out since the rewind overlaps another.
    value = 0;
    for (const auto& [block, n] : handed)
    {
        for (uint64_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(block[i], value++);
        }
    }
}

TEST(MeshBuffer, GrowsOnlyWhenNeededAndZeroesRequestedVertices)
{
    MeshBuffer buffer;
    buffer.Allocate(10, 4);
    BasePoint3D<double>* points = buffer.points;
    points[2] = {1, 2, 3};
    points[8] = {4, 5, 6};
    buffer.vertexDone[2] = 1;
    buffer.Allocate(5, 2);
    EXPECT_EQ(buffer.points, points);
    EXPECT_EQ(buffer.vertexCapacity, 10u);
    EXPECT_EQ(buffer.points[2], (BasePoint3D<double>{}));
    EXPECT_EQ(buffer.vertexDone[2], 0);
    EXPECT_EQ(buffer.points[8], (BasePoint3D<double>{4, 5, 6}));
    buffer.Allocate(20, 8);
    EXPECT_EQ(buffer.vertexCapacity, 20u);
    EXPECT_EQ(buffer.triangleCapacity, 8u);
    buffer.Destroy();
    EXPECT_EQ(buffer.points, nullptr);
    EXPECT_EQ(buffer.vertexCapacity, 0u);
}

TEST(MeshSettings, ThreeValueFormAlwaysCoarsensLargeSurfaces)
{
    MeshSettings saved;
    GetMeshSettings(saved);
    SetMeshSettings(MeshSettings{20, 30, true, false});
    MeshSettings read;
    GetMeshSettings(read);
    EXPECT_FALSE(read.degradeLargeSurfaces);
    EXPECT_EQ(read.srfAngleDegrees, 30);
    SetMeshSettings(15, 16, false);
    GetMeshSettings(read);
    EXPECT_TRUE(read.degradeLargeSurfaces);
    EXPECT_EQ(read.trimAngleDegrees, 15);
    EXPECT_EQ(read.srfAngleDegrees, 16);
    EXPECT_FALSE(read.doDetailedInflections);
    SetMeshSettings(saved);
}

TEST(TessVars, CompactionOnFreshThreadCreatesAnEmptyUsableRecord)
{
    std::thread worker(
        []
        {
            CompactTessellateBuffers();
            TessVars& vars = GetTessVars();
            // The record may be one a thread that ended left: compaction keeps its pools' first chunks.
            EXPECT_LE(vars.splitNodePool.ChunkCount(), 1u);
            EXPECT_EQ(vars.meshBuffer.vertexCapacity, 0u);
            for (int i = 0; i < 3000; ++i)
            {
                vars.bezierNodePool.Allocate(1);
            }
            vars.meshBuffer.Allocate(10, 10);
            vars.trimParams.push_back(1);
            CompactTessellateBuffers();
            EXPECT_EQ(vars.bezierNodePool.ChunkCount(), 1u);
            EXPECT_EQ(vars.bezierNodePool.Used(), 0u);
            EXPECT_EQ(vars.meshBuffer.points, nullptr);
            EXPECT_EQ(vars.trimParams.capacity(), 0u);
            vars.trimParams.push_back(2);
            EXPECT_EQ(vars.trimParams.size(), 1u);
        });
    worker.join();
}

TEST(TessVars, EachThreadHasItsOwnRecord)
{
    TessVars* mine = &GetTessVars();
    TessVars* theirs = nullptr;
    std::thread worker([&] { theirs = &GetTessVars(); });
    worker.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine, &GetTessVars());
}

// The file loader starts its pool's threads anew for every load: the next thread takes over the record
// of the last that ended, its pools' chunks and arrays as they were.
TEST(TessVars, ARecordOutlivesItsThreadForTheNextOne)
{
    std::thread first(
        []
        {
            TessVars& vars = GetTessVars();
            vars.trimParams.clear();
            vars.trimParams.push_back(42);
        });
    first.join();
    std::vector<double> params;
    std::thread next(
        [&]
        {
            const TessVars& vars = GetTessVars();
            params.assign(vars.trimParams.begin(), vars.trimParams.end());
        });
    next.join();
    EXPECT_EQ(params, std::vector<double>{42});
}

TEST(TessVars, CompactionFreesTheRecordsOfThreadsThatEnded)
{
    std::thread first([] { GetTessVars().trimParams.push_back(42); });
    first.join();
    CompactTessellateBuffers();
    size_t params = 1;
    std::thread next([&] { params = GetTessVars().trimParams.size(); });
    next.join();
    EXPECT_EQ(params, 0u);
}

TEST(TessVars, RuntimeCompactionReachesTheTessellator)
{
    std::thread worker(
        []
        {
            TessVars& vars = GetTessVars();
            vars.meshBuffer.Allocate(4, 4);
            CompactTlsBuffers();
            EXPECT_EQ(vars.meshBuffer.vertexCapacity, 0u);
        });
    worker.join();
}
