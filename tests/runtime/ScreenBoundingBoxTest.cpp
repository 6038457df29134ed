#include "runtime/ScreenBoundingBox.h"
#include "runtime/DisplayMesh.h"

#include "FakeView.h"

#include <gtest/gtest.h>

namespace
{

const BasePoint2D<double> c_WindowLo{-1e9, -1e9};
const BasePoint2D<double> c_WindowHi{1e9, 1e9};

} // namespace

TEST(ScreenBoundingBoxTest, StatesFollowPointsBehindTheEye)
{
    const FakeView view(true);
    const BasePoint3D<double> behind{0, 0, 20};
    const BasePoint3D<double> visible{3, 4, 0};

    ScreenBoundingBox nothing;
    nothing.AddPoints(view, &behind, 1);
    EXPECT_TRUE(nothing.initialized);
    EXPECT_EQ(nothing.state, c_ScreenBoxNothingVisible);
    EXPECT_TRUE(nothing.IsDisjointFromWindow(c_WindowLo, c_WindowHi));

    ScreenBoundingBox partly;
    const BasePoint3D<double> mixed[2] = {behind, visible};
    partly.AddPoints(view, mixed, 2);
    EXPECT_EQ(partly.state, c_ScreenBoxUnbounded);
    EXPECT_EQ(partly.minX, 103);
    EXPECT_EQ(partly.maxY, 46);
    EXPECT_FALSE(partly.IsDisjointFromWindow({500, 500}, {600, 600}));
    EXPECT_FALSE(partly.IsContainedByWindow(c_WindowLo, c_WindowHi));

    ScreenBoundingBox bounded;
    const BasePoint3D<double> both[2] = {visible, {-3, 0, 1}};
    bounded.AddPoints(view, both, 2);
    EXPECT_EQ(bounded.state, c_ScreenBoxBounded);
    EXPECT_TRUE(bounded.IsContainedByWindow({97, 46}, {103, 50}));
    EXPECT_FALSE(bounded.IsContainedByWindow({98, 46}, {103, 50}));
    EXPECT_TRUE(bounded.IsDisjointFromWindow({104, 0}, {200, 100}));
    EXPECT_FALSE(bounded.IsDisjointFromWindow({103, 0}, {200, 100}));
    bounded.AddPoints(view, &behind, 1);
    EXPECT_EQ(bounded.state, c_ScreenBoxUnbounded);

    // A parallel view has no "behind the eye".
    ScreenBoundingBox parallel;
    parallel.AddPoints(FakeView(false), &behind, 1);
    EXPECT_EQ(parallel.state, c_ScreenBoxBounded);
}

TEST(ScreenBoundingBoxTest, BoxesAndMeshes)
{
    const FakeView view(false);
    const BasePoint3D<double> points[2] = {{-1, -2, 0}, {1, 2, 0}};
    BoundingBox box;
    box.Initialize(points, 2);
    ScreenBoundingBox screen;
    screen.AddBBox(view, box);
    EXPECT_EQ(screen.minX, 99);
    EXPECT_EQ(screen.minY, 48);
    EXPECT_EQ(screen.maxY, 52);

    const DisplayMeshVertex vertices[1] = {{10, 0, 0, 0, 0, 1, 0}};
    DisplayMeshList meshes(1);
    meshes[0].AllocateVertices(1);
    meshes[0].vertices[0] = vertices[0];
    screen.AddMeshList(view, nullptr);
    EXPECT_EQ(screen.maxX, 101);
    screen.AddMeshList(view, &meshes);
    EXPECT_EQ(screen.maxX, 110);
}

TEST(ScreenBoundingBoxTest, PixelClipSpacePoints)
{
    const FakeView view(true);
    ScreenBoundingBox screen;
    screen.InitializeToPixelClipSpacePoints(view, nullptr, 0);
    EXPECT_EQ(screen.state, c_ScreenBoxBounded);
    EXPECT_GT(screen.minX, screen.maxX);
    EXPECT_TRUE(screen.IsDisjointFromWindow(c_WindowLo, c_WindowHi));

    const BasePoint3D<double> points[2] = {{-5, 5, 0.5}, {5, -5, 0.5}};
    screen.InitializeToPixelClipSpacePoints(view, points, 2);
    EXPECT_EQ(screen.minX, 95);
    EXPECT_EQ(screen.maxX, 105);
    EXPECT_EQ(screen.minY, 45);
    EXPECT_TRUE(screen.IsContainedByWindow({95, 45}, {105, 55}));
}
