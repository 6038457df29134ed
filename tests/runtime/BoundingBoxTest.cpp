#include "runtime/BoundingBox.h"
#include "runtime/DisplayMesh.h"

#include "FakeView.h"
#include "GeometryExpect.h"

#include <numbers>

namespace
{

BoundingBox MakeBox(const BasePoint3D<double>& lo, const BasePoint3D<double>& hi)
{
    const BasePoint3D<double> points[2] = {lo, hi};
    BoundingBox box;
    box.Initialize(points, 2);
    return box;
}

} // namespace

TEST(BoundingBoxTest, InitializeAndCornerNumbering)
{
    BoundingBox box;
    box.Initialize(static_cast<const BasePoint3D<double>*>(nullptr), 0);
    EXPECT_FALSE(box.valid);

    const BasePoint3D<double> points[3] = {{1, 5, 3}, {4, 2, 6}, {2, 3, -1}};
    box.Initialize(points, 3);
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.min, (BasePoint3D<double>{1, 2, -1}));
    EXPECT_EQ(box.max, (BasePoint3D<double>{4, 5, 6}));
    EXPECT_EQ(box.corners[0], box.min);
    EXPECT_EQ(box.corners[7], box.max);
    EXPECT_EQ(box.corners[4], (BasePoint3D<double>{4, 2, -1}));
    EXPECT_EQ(box.corners[1], (BasePoint3D<double>{1, 2, 6}));

    const BoundingBox before = box;
    box.Initialize(points, 0);
    EXPECT_EQ(box.min, before.min);
    EXPECT_EQ(box.max, before.max);

    const BasePoint4D<double> weighted[2] = {{2, 4, 6, 2}, {-3, 0, 3, 3}};
    box.Initialize(weighted, 2);
    EXPECT_EQ(box.min, (BasePoint3D<double>{-1, 0, 1}));
    EXPECT_EQ(box.max, (BasePoint3D<double>{1, 2, 3}));
}

TEST(BoundingBoxTest, UnionLeavesCornersStale)
{
    BoundingBox box;
    const BasePoint3D<double> far[1] = {{10, 10, 10}};
    box.Union(far, 0);
    EXPECT_FALSE(box.valid);

    box = MakeBox({0, 0, 0}, {1, 1, 1});
    box.Union(far, 1);
    EXPECT_EQ(box.max, far[0]);
    EXPECT_EQ(box.corners[7], (BasePoint3D<double>{1, 1, 1}));
    box.UpdateBoxPoints();
    EXPECT_EQ(box.corners[7], far[0]);

    BoundingBox empty;
    empty.Union(MakeBox({-1, 0, 0}, {0, 2, 0}));
    EXPECT_TRUE(empty.valid);
    empty.Union(MakeBox({0, 0, -3}, {1, 1, 1}));
    EXPECT_EQ(empty.min, (BasePoint3D<double>{-1, 0, -3}));
    EXPECT_EQ(empty.max, (BasePoint3D<double>{1, 2, 1}));

    const BasePoint4D<double> weighted[1] = {{-4, 0, 0, 2}};
    empty.Union(weighted, 1);
    EXPECT_EQ(empty.min.x, -2);
}

TEST(BoundingBoxTest, UnionWithDisplayMeshes)
{
    const DisplayMeshVertex vertices[2] = {{1, 2, 3, 0, 0, 1, 0xFFFFFFFF}, {-1, 5, 0.5f, 0, 0, 1, 0}};
    BoundingBox box;
    box.Union(DisplayMeshVertices{});
    EXPECT_FALSE(box.valid);
    DisplayMeshList meshes(2);
    for (int i = 0; i < 2; ++i)
    {
        meshes[i].AllocateVertices(1);
        meshes[i].vertices[0] = vertices[i];
        CalculateBBox(meshes[i]);
    }
    box.Union(meshes);
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.min, (BasePoint3D<double>{-1, 2, 0.5}));
    EXPECT_EQ(box.max, (BasePoint3D<double>{1, 5, 3}));
}

TEST(BoundingBoxTest, ClipStatusAgainstView)
{
    const FakeView perspective(true);
    EXPECT_EQ(perspective.volume.maxCorner[0], 7);
    EXPECT_EQ(perspective.volume.minCorner[0], 0);
    EXPECT_EQ(perspective.volume.maxCorner[1], 3);
    EXPECT_EQ(perspective.volume.minCorner[4], 1);

    struct Case
    {
        const char* name;
        BoundingBox box;
        ClipStatus status;
    };
    const Case cases[] = {
        {"inside", MakeBox({-1, -1, -1}, {1, 1, 1}), c_ClipInside},
        {"a corner exactly on a side plane", MakeBox({-10, -1, -1}, {1, 1, 1}), c_ClipPartial},
        {"across a side plane", MakeBox({5, -1, -1}, {15, 1, 1}), c_ClipPartial},
        {"beyond a side plane", MakeBox({11, -1, -1}, {15, 1, 1}), c_ClipOutside},
        {"in front of the near plane", MakeBox({-1, -1, 9.5}, {1, 1, 12}), c_ClipOutside},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.box.GetClipStatus(perspective.volume), c.status) << c.name;
        EXPECT_EQ(c.box.IsCulled(perspective.volume), c.status == c_ClipOutside) << c.name;
    }
}

TEST(BoundingBoxTest, FarPlaneCullsOnlyMovedBoxesInParallelView)
{
    const FakeView parallel(false);
    const BoundingBox beyondFar = MakeBox({-1, -1, -300}, {1, 1, -200});
    EXPECT_EQ(beyondFar.GetClipStatus(parallel.volume), c_ClipInside);
    EXPECT_FALSE(beyondFar.IsCulled(parallel.volume));
    EXPECT_TRUE(beyondFar.IsCulled(parallel.volume, BaseMatrix<double>()));

    // Corners outside different planes do not cull.
    const BoundingBox across = MakeBox({-20, -1, -1}, {20, 1, 1});
    EXPECT_FALSE(across.IsCulled(parallel.volume, BaseMatrix<double>()));

    BaseMatrix<double> moveAway;
    moveAway.m[3][0] = 50;
    EXPECT_TRUE(MakeBox({-1, -1, -1}, {1, 1, 1}).IsCulled(parallel.volume, moveAway));
    EXPECT_FALSE(BoundingBox().IsCulled(parallel.volume, moveAway));
}

TEST(BoundingBoxTest, ContainmentAndSize)
{
    const BoundingBox box = MakeBox({0, 0, 0}, {10, 2, 1});
    EXPECT_TRUE(box.Contains(MakeBox({0, 0, 0}, {10, 1, 1})));
    EXPECT_FALSE(box.Contains(MakeBox({0, 0, 0}, {10, 1, 1.5})));
    EXPECT_TRUE(box.Contains(BasePoint3D<double>{10, 2, 1}));
    EXPECT_FALSE(box.IsDisjoint(MakeBox({10, 2, 1}, {11, 3, 2})));
    EXPECT_TRUE(box.IsDisjoint(MakeBox({10, 2.5, 1}, {11, 3, 2})));

    EXPECT_DOUBLE_EQ(box.CalculateZBias(true), 0.15);
    EXPECT_DOUBLE_EQ(box.CalculateZBias(false), 0.01 * 13 / 3);
    EXPECT_EQ(BoundingBox().CalculateZBias(true), 0);

    EXPECT_FALSE(box.IsDegenerate());
    EXPECT_TRUE(MakeBox({1, 1, 1}, {1, 1, 1 + 1e-13}).IsDegenerate());

    BoundingBox grown = MakeBox({0, 0, 0}, {3, 4, 0});
    EXPECT_EQ(grown.DiagonalLength(), 5);
    grown.Grow(0.1);
    EXPECT_EQ(grown.min, (BasePoint3D<double>{-0.5, -0.5, -0.5}));
    EXPECT_EQ(grown.corners[7], (BasePoint3D<double>{3.5, 4.5, 0.5}));
}

TEST(BoundingBoxTest, TransformKeepsBoxAxisAligned)
{
    BoundingBox box = MakeBox({0, 0, 0}, {1, 1, 1});
    BaseMatrix<double> turn;
    turn.Rotation(c_Origin, c_ZAxis, std::numbers::pi / 4);
    box.Transform(turn);
    const double h = std::sqrt(0.5);
    ExpectNear(box.min, {-h, 0, 0});
    ExpectNear(box.max, {h, 2 * h, 1});
    ExpectNear(box.corners[7], box.max);

    BoundingBox empty;
    empty.Transform(turn);
    EXPECT_FALSE(empty.valid);
}

TEST(BoundingBoxTest, ProjectedExtents)
{
    const FakeView view(false);
    float width = 0;
    float height = 0;
    MakeBox({-1, 2, 0}, {3, 7, 5}).GetProjectedExtents(view, width, height);
    EXPECT_EQ(width, 4.0f);
    EXPECT_EQ(height, 5.0f);
}
