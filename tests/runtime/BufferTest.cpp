#include "runtime/Buffer.h"

#include "runtime/Point.h"

#include <gtest/gtest.h>

#include <type_traits>

static_assert(!std::is_copy_constructible_v<Buffer<double>>);
static_assert(!std::is_copy_assignable_v<Buffer<double>>);

TEST(BufferTest, CapacityHasAFloorOfFourAndDoubles)
{
    Buffer<double> buffer;
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
    buffer.reserve(3);
    EXPECT_EQ(buffer.capacity(), 4u);
    const double* block = buffer.data();
    buffer.reserve(4);
    EXPECT_EQ(buffer.data(), block);

    Buffer<BasePoint3D<double>> points;
    for (int i = 0; i < 5; ++i)
    {
        points.push_back({double(i), 0, 0});
    }
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(points.capacity(), 8u);
    EXPECT_EQ(points[4].x, 4);
}

TEST(BufferTest, PushingAnOwnElementWhileGrowing)
{
    Buffer<uint64_t> buffer;
    for (uint64_t i = 0; i < 4; ++i)
    {
        buffer.push_back(i + 10);
    }
    buffer.push_back(buffer[1]);
    EXPECT_EQ(buffer[4], 11u);
}

TEST(BufferTest, ClearKeepsTheBlockAndMoveHandsItOver)
{
    Buffer<double> buffer;
    buffer.push_back(1.5);
    const double* block = buffer.data();
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), block);

    buffer.push_back(2.5);
    Buffer<double> moved(std::move(buffer));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved[0], 2.5);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(BufferTest, ImpossibleReserveThrowsAndKeepsContents)
{
    Buffer<double> buffer;
    buffer.push_back(7);
    EXPECT_THROW(buffer.reserve(UINT64_MAX / 2), std::bad_alloc);
    EXPECT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer.capacity(), 4u);
    EXPECT_EQ(buffer[0], 7);
}
