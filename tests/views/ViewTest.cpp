#include "views/View.h"

#include "kernel/LinearizeScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void ExpectNear(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

View MakeView(int type, int width = 800, int height = 600)
{
    View view;
    view.SetToDefaultView(BaseParamPlane<double>(), type, true, true);
    view.SetScreenSize(width, height);
    return view;
}
} // namespace

TEST(View, TopDefaultOnWorldPlane)
{
    const View view = MakeView(View_Top);
    ExpectNear(view.Camera, {0, 0, 50});
    ExpectNear(view.Direction, {0, 0, -1});
    ExpectNear(view.RightAxis, {1, 0, 0});
    ExpectNear(view.TrueUpAxis, {0, 1, 0});
    EXPECT_EQ(view.Scale, 30);
    EXPECT_EQ(view.NearClip, 0.1);
    EXPECT_EQ(view.FarClip, 1000);
    int type = -1;
    EXPECT_TRUE(view.IsOrthoWorldView(&type));
    EXPECT_EQ(type, View_Top);
}

TEST(View, TopDefaultOnRotatedPlane)
{
    const BaseParamPlane<double> plane({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    View view;
    view.SetToDefaultView(plane, View_Top, true, true);
    view.SetScreenSize(800, 600);
    ExpectNear(view.Camera, {10, 0, 50});
    ExpectNear(view.RightAxis, plane.xaxis);
    EXPECT_FALSE(view.IsOrthoWorldView(nullptr));
}

TEST(View, ThreeDDefaultLooksAtOriginInPerspective)
{
    const View view = MakeView(View_3D);
    EXPECT_TRUE(view.Perspective);
    EXPECT_EQ(view.Scale, 0.48);
    BasePoint2D<double> p;
    view.ProjectPointToScreen({0, 0, 0}, p);
    EXPECT_NEAR(p.x, 400, 1e-9);
    EXPECT_NEAR(p.y, 300, 1e-9);
    EXPECT_FALSE(view.IsOrthoWorldView(nullptr));
}

TEST(View, UpParallelToDirectionIsReplaced)
{
    View view;
    view.SetCameraAndDir({0, 0, 10}, {0, 0, -1}, {0, 0, 1});
    ExpectNear(view.Up, {0, 1, 0});
    ExpectNear(view.TrueUpAxis, {0, 1, 0});
    ExpectNear(view.RightAxis, {1, 0, 0});
}

TEST(View, ParallelProjectionScalesAndPixelSize)
{
    const View view = MakeView(View_Top);
    EXPECT_DOUBLE_EQ(view.PixelSize, 0.05);
    EXPECT_DOUBLE_EQ(view.ProjectionScaleY, 2.0 / 30);
    EXPECT_DOUBLE_EQ(view.ProjectionScaleX, 2.0 * 600 / (30 * 800));
    // The world origin sits at the screen centre, one world unit is 20 pixels, y down.
    BasePoint2D<double> p;
    view.ProjectPointToScreen({1, 1, 0}, p);
    EXPECT_NEAR(p.x, 420, 1e-9);
    EXPECT_NEAR(p.y, 280, 1e-9);
}

TEST(View, RoundProjectedPoint)
{
    const struct
    {
        BasePoint2D<double> in;
        int x, y;
    } cases[] = {{{2.5, -2.5}, 3, -2}, {{3.5, 0.4999}, 4, 0}, {{-0.6, 1.49}, -1, 1}};
    for (const auto& c : cases)
    {
        int x = 0, y = 0;
        View::RoundProjectedPoint(c.in, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(View, InvalidChangesAreIgnoredAndKeepTheRevision)
{
    View view = MakeView(View_Top);
    const uint64_t revision = view.Revision;
    const double scale = view.Scale;
    const BasePoint3D<double> camera = view.Camera;
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 0.0})
    {
        view.SetScale(bad);
    }
    view.SetCamera({std::numeric_limits<double>::infinity(), 0, 0}, false);
    view.SetCameraAndDir({0, 0, 1}, {std::nan(""), 0, 0}, {0, 1, 0});
    view.SetClipPlanes(std::nan(""), 10);
    EXPECT_EQ(view.Revision, revision);
    EXPECT_EQ(view.Scale, scale);
    EXPECT_EQ(view.Camera, camera);
    EXPECT_EQ(view.NearClip, 0.1);
}

TEST(View, RevisionAdvancesAndSkipsZero)
{
    View view = MakeView(View_Top);
    uint64_t revision = view.Revision;
    view.SetScale(20); // once itself, once through the screen size
    EXPECT_EQ(view.Revision, revision + 2);
    revision = view.Revision;
    view.SetClipPlanes(1, 100);
    view.CalculateViewAxes();
    view.SetCamera({1, 2, 3}, true);
    EXPECT_EQ(view.Revision, revision);
    view.Revision = std::numeric_limits<uint64_t>::max();
    view.SetCamera({1, 2, 4}, false);
    EXPECT_EQ(view.Revision, 1u);
}

TEST(View, ZeroScreenSizeIsClampedToOnePixel)
{
    View view = MakeView(View_Top, 0, 0);
    EXPECT_EQ(view.ScreenWidth, 1);
    EXPECT_EQ(view.ScreenHeight, 1);
    for (const auto& row : view.ScreenMatrix.m)
    {
        for (double v : row)
        {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(View, BoxFitMovesParallelCameraBack)
{
    View view = MakeView(View_Top);
    // Depths 0..10 in front of the eye at z = 50 looking down.
    BoundingBox box;
    const BasePoint3D<double> corners[2] = {{-1, -1, 40}, {1, 1, 50}};
    box.Initialize(corners, 2);
    bool moved = false;
    view.SetClipPlanes(box, 0, &moved);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(view.Camera.z, 50 + 2.014, 1e-9);
    EXPECT_NEAR(view.NearClip, 2.004, 1e-9);
    EXPECT_NEAR(view.FarClip, 12.024, 1e-9);
}

TEST(View, BoxFitInPerspectiveKeepsCameraAndFloorsNear)
{
    View view = MakeView(View_3D);
    const BasePoint3D<double> camera = view.Camera;
    BoundingBox box;
    const BasePoint3D<double> corners[2] = {{-100, -100, -100}, {100, 100, 100}};
    box.Initialize(corners, 2);
    double dmin = 1e300, dmax = -1e300;
    for (const auto& corner : box.corners)
    {
        dmin = std::min(dmin, view.EyePlanes[0].Value(corner));
        dmax = std::max(dmax, view.EyePlanes[0].Value(corner));
    }
    ASSERT_LT(dmin, 0); // the box surrounds the eye
    const double margin = (dmax - dmin) * 0.001;
    bool moved = true;
    view.SetClipPlanes(box, 0, &moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(view.Camera, camera);
    EXPECT_NEAR(view.FarClip, dmax + margin, 1e-9);
    EXPECT_NEAR(view.NearClip, (dmax - dmin + 2 * margin) * 1e-4, 1e-12);
}

TEST(View, PerspectiveDepthRangeMapsToClipSpace)
{
    const bool saved = g_UseOpenGLClipSpace;
    for (bool openGL : {false, true})
    {
        g_UseOpenGLClipSpace = openGL;
        View view = MakeView(View_3D);
        view.SetClipPlanes(2, 200);
        EXPECT_NEAR(view.CameraSpaceDepthToClipSpace(2), openGL ? -1 : 0, 1e-12);
        EXPECT_NEAR(view.CameraSpaceDepthToClipSpace(200), 1, 1e-12);
        // The pixel clip-space matrix agrees with the clip matrix scaled by the half size.
        const BasePoint3D<double> p{3, 4, 5};
        BasePoint3D<double> pixel;
        view.ProjectPointsToPixelClipSpace(&p, 1, &pixel);
        const BasePoint4D<double> clip = view.ClipMatrix.Transform(p);
        EXPECT_NEAR(pixel.x, clip.x / clip.w * 400, 1e-9);
        EXPECT_NEAR(pixel.y, clip.y / clip.w * 300, 1e-9);
        EXPECT_NEAR(pixel.z, clip.z / clip.w, 1e-12);
    }
    g_UseOpenGLClipSpace = saved;
}

TEST(View, FrustumPlanesContainVisiblePointsAndCornersMatchNormals)
{
    for (int type : {int(View_Front), int(View_3D)})
    {
        View view = MakeView(type);
        BaseLine3D<double> ray;
        view.CreateScreenRay(10, 590, ray); // near the bottom-left corner
        const BasePoint3D<double> inside = ray.start + (ray.end - ray.start) * 20.0;
        for (const BasePlane<double>& plane : view.FrustumPlanes)
        {
            EXPECT_GT(plane.Value(inside), 0);
        }
        for (int i = 0; i < View::c_FrustumPlaneCount; ++i)
        {
            BoundingBox box;
            const BasePoint3D<double> c[2] = {{-1, -2, -3}, {4, 5, 6}};
            box.Initialize(c, 2);
            double lo = 1e300, hi = -1e300;
            for (const auto& corner : box.corners)
            {
                lo = std::min(lo, view.FrustumPlanes[i].Value(corner));
                hi = std::max(hi, view.FrustumPlanes[i].Value(corner));
            }
            EXPECT_DOUBLE_EQ(view.FrustumPlanes[i].Value(box.corners[view.CornerIndices[2 * i]]), lo);
            EXPECT_DOUBLE_EQ(view.FrustumPlanes[i].Value(box.corners[view.CornerIndices[2 * i + 1]]), hi);
        }
    }
}

TEST(View, ScreenRayProjectsBackToItsPixel)
{
    for (int type : {int(View_Right), int(View_3D)})
    {
        const View view = MakeView(type);
        BasePoint3D<double> start, direction;
        view.CreateScreenRay(123, 456, start, direction);
        EXPECT_NEAR(direction.Length(), 1, 1e-12);
        BasePoint2D<double> p;
        view.ProjectPointToScreen(start + direction * 30.0, p);
        EXPECT_NEAR(p.x, 123, 1e-6);
        EXPECT_NEAR(p.y, 456, 1e-6);
    }
}

TEST(View, ScreenAndPixelClipSpaceRoundTrip)
{
    const View view = MakeView(View_Top);
    const BasePoint2D<double> screen{100, 50};
    BasePoint3D<double> pixel;
    view.ScreenPointsToPixelClipSpace(1, &screen, &pixel);
    EXPECT_EQ(pixel.x, -300);
    EXPECT_EQ(pixel.y, 250);
    BasePoint2D<double> back;
    view.PixelClipSpacePointsToScreen(1, &pixel, &back);
    EXPECT_EQ(back, screen);
    BasePoint3D<float> clip;
    view.ScreenPointsToClipSpace(1, &screen, &clip);
    EXPECT_FLOAT_EQ(clip.x, -0.75f);
    EXPECT_FLOAT_EQ(clip.y, 250.0f / 300.0f);
}

TEST(View, ProjectVectorAndExtendedLine)
{
    const View top = MakeView(View_Top);
    BasePoint2D<double> point, dir;
    EXPECT_FALSE(top.ProjectVectorToScreen({0, 0, 0}, {0, 0, 1}, point, dir));
    EXPECT_TRUE(top.ProjectVectorToScreen({0, 0, 0}, {0, 3, 0}, point, dir));
    EXPECT_NEAR(dir.x, 0, 1e-12);
    EXPECT_NEAR(dir.y, -1, 1e-12);

    // A line through the eye of a perspective view starts at its near-plane crossing.
    const View persp = MakeView(View_3D);
    const BaseLine3D<double> line{persp.Camera - persp.RightAxis * 5.0 - persp.Direction,
                                  persp.Camera + persp.RightAxis * 5.0 + persp.Direction * 3.0};
    BaseLine2D<double> line2d;
    ASSERT_TRUE(persp.ProjectExtendedLineToScreen(line, line2d));
    BasePoint3D<double> nearCrossing;
    ASSERT_TRUE(persp.FrustumPlanes[View::c_NearPlane].IntersectLine(line, nearCrossing));
    BasePoint2D<double> expected;
    persp.ProjectPointToScreen(nearCrossing, expected);
    EXPECT_NEAR(line2d.start.x, expected.x, 1e-6);
    EXPECT_NEAR(line2d.start.y, expected.y, 1e-6);
    EXPECT_NEAR((line2d.end - line2d.start).Length(), 1, 1e-9);
}

TEST(View, FitLineToViewVolumeTrimsToFrustum)
{
    const View view = MakeView(View_Top);
    BaseLine3D<double> line{{-1000, 0, 0}, {1000, 0, 0}};
    view.FitLineToViewVolume(line);
    // The parallel view spans 40 × 30 units about the origin.
    EXPECT_NEAR(line.start.x, -20, 1e-9);
    EXPECT_NEAR(line.end.x, 20, 1e-9);
}

TEST(View, ViewingPlaneDegenerateOrtho)
{
    const View top = MakeView(View_Top);
    EXPECT_TRUE(top.ViewingPlaneDegenerateOrtho(BasePoint3D<double>{1, 0, 0}));
    EXPECT_FALSE(top.ViewingPlaneDegenerateOrtho(BasePoint3D<double>{0, 0, 1}));
    EXPECT_FALSE(MakeView(View_3D).ViewingPlaneDegenerateOrtho(BasePoint3D<double>{0, 0, 1}));
}

TEST(View, ViewVolumeCullsBoxesOutsideTheView)
{
    const View view = MakeView(View_Top);
    BoundingBox inside, outside;
    const BasePoint3D<double> a[2] = {{-1, -1, 0}, {1, 1, 1}};
    const BasePoint3D<double> b[2] = {{100, 100, 0}, {101, 101, 1}};
    inside.Initialize(a, 2);
    outside.Initialize(b, 2);
    EXPECT_FALSE(inside.IsCulled(view.GetViewVolume()));
    EXPECT_TRUE(outside.IsCulled(view.GetViewVolume()));
}
