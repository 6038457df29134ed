#include "tessellation/MemoryPool.h"
#include "runtime/EmergencyMemory.h"
#include "tessellation/MeshBuffer.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/TessVars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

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
            EXPECT_EQ(vars.splitNodePool.ChunkCount(), 0u);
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
