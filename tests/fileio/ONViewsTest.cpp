// The four views and the construction plane derived from the views a 3DM file stores.

#include "fileio/ONViews.h"
#include "fileio/ONViewsWriter.h"

#include "platform/opennurbs/ON_3dmView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ON_3dmView View(bool perspective, const ON_3dVector& direction, const ON_3dVector& up,
                const ON_Plane& cplane = ON_Plane(), const ON_3dPoint& camera = ON_3dPoint(0, 0, 100))
{
    ON_3dmView view;
    view.m_vp.SetProjection(perspective ? ON_Viewport::projection::perspective : ON_Viewport::projection::parallel);
    view.m_vp.SetCameraLocation(camera);
    view.m_vp.SetCameraDirection(direction);
    view.m_vp.SetCameraUp(up);
    view.m_vp.SetFrustum(-10, 10, -5, 5, 1, 1000);
    view.m_cplane.m_plane = cplane;
    return view;
}

// Construction planes of the ortho views in the world: looking down, from the front, from the right.
const ON_Plane kTopPlane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
const ON_Plane kFrontPlane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
const ON_Plane kRightPlane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));

ON_3dmView Top()
{
    return View(false, ON_3dVector(0, 0, -1), ON_3dVector(0, 1, 0), kTopPlane);
}
ON_3dmView Front(const ON_3dPoint& camera = ON_3dPoint(0, -100, 0))
{
    return View(false, ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1), kFrontPlane, camera);
}
ON_3dmView Right()
{
    return View(false, ON_3dVector(-1, 0, 0), ON_3dVector(0, 0, 1), kRightPlane);
}
ON_3dmView Perspective(const ON_Plane& cplane = kTopPlane)
{
    return View(true, ON_3dVector(-1, 1, -1), ON_3dVector(0, 0, 1), cplane);
}
} // namespace

TEST(ONViews, PerspectiveAndThreeOrthoViewsOnTheWorldPlaneRestoreAllFour)
{
    const ONViewResult r = DeriveONViews({Top(), Front(), Right(), Perspective()}, true);
    EXPECT_TRUE(r.view3D.present && r.top.present && r.front.present && r.right.present);
    EXPECT_TRUE(r.view3D.perspective);
    EXPECT_NEAR(r.view3D.size, 2 * 5.0, 1e-12); // 2·tan of the half angle: 5 at a near distance of 1
    EXPECT_FALSE(r.cplaneDiffers);
    EXPECT_FALSE(r.top.reversed || r.front.reversed || r.right.reversed);
    EXPECT_EQ(r.mainViewMode, 0);
}

TEST(ONViews, BottomFillsTheTopRecordReversed)
{
    const ONViewResult r =
        DeriveONViews({View(false, ON_3dVector(0, 0, 1), ON_3dVector(0, -1, 0), kTopPlane)}, true);
    EXPECT_TRUE(r.top.present);
    EXPECT_TRUE(r.top.reversed);
    EXPECT_FALSE(r.front.present || r.right.present || r.view3D.present);
}

TEST(ONViews, TheFirstOfTwoFrontViewsWins)
{
    const ONViewResult r = DeriveONViews({Front(ON_3dPoint(1, -100, 0)), Front(ON_3dPoint(2, -100, 0))}, true);
    ASSERT_TRUE(r.front.present);
    EXPECT_EQ(r.front.camera.x, 1);
}

TEST(ONViews, ARotatedConstructionPlaneAppliesToAllViewsOnlyWhenTheOrthoViewsShareIt)
{
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const ON_Plane rotated(ON_3dPoint(0, 0, 0), ON_3dVector(c, s, 0), ON_3dVector(-s, c, 0));
    ON_3dmView top = View(false, ON_3dVector(0, 0, -1), ON_3dVector(-s, c, 0), rotated);

    ONViewResult r = DeriveONViews({Perspective(rotated), top}, true);
    EXPECT_TRUE(r.cplaneDiffers);
    EXPECT_TRUE(r.applyToAllViews);
    ASSERT_TRUE(r.top.present);
    EXPECT_NEAR(r.top.frame.xaxis.x, c, 1e-12);

    r = DeriveONViews({Perspective(rotated), Top()}, true);
    EXPECT_TRUE(r.cplaneDiffers);
    EXPECT_FALSE(r.applyToAllViews);
    ASSERT_TRUE(r.top.present);
    EXPECT_EQ(r.top.frame.xaxis.x, 1);
}

TEST(ONViews, AMaximizedViewSetsTheMainViewModeOnlyWhenOpening)
{
    ON_3dmView right = Right();
    right.m_position.m_bMaximized = true;
    EXPECT_EQ(DeriveONViews({right}, true).mainViewMode, 5);
    EXPECT_EQ(DeriveONViews({right}, false).mainViewMode, 0);
    EXPECT_FALSE(DeriveONViews({}, true).top.present);
}

// The views the writer makes from the four viewports are read back as the same cameras and sizes, and a
// maximized viewport gives its main view mode.
TEST(ONViews, WrittenViewsReadBackAsTheViewportsWere)
{
    const auto source = [](int type, BasePoint3D<double> camera, BasePoint3D<double> direction,
                           BasePoint3D<double> up, bool perspective, double scale, BaseParamPlane<double> cplane)
    {
        ONViewSource s;
        s.type = type;
        s.camera = camera;
        s.direction = direction;
        s.up = up;
        s.perspective = perspective;
        s.scale = scale;
        s.pivot = {1, 2, 3};
        s.cplane = cplane;
        s.label = L"label";
        return s;
    };
    const BaseParamPlane<double> world;
    const BaseParamPlane<double> front({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    const BaseParamPlane<double> right({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    std::vector<ONViewSource> sources = {
        source(0, {0, 0, 100}, {0, 0, -1}, {0, 1, 0}, false, 40, world),
        source(1, {0, -100, 0}, {0, 1, 0}, {0, 0, 1}, false, 25, front),
        source(2, {100, 0, 0}, {-1, 0, 0}, {0, 0, 1}, false, 12.5, right),
        source(3, {50, -60, 40}, {-0.5, 0.6, -0.4}, {-0.2, 0.24, 0.95}, true, 0.48, world)};
    sources[2].maximized = true;
    std::vector<ON_3dmView> views;
    for (const ONViewSource& s : sources)
        views.push_back(MakeONView(s));
    EXPECT_EQ(views[3].m_name, L"Perspective");
    EXPECT_EQ(views[0].m_name, L"label");
    EXPECT_TRUE(views[3].m_vp.IsPerspectiveProjection());
    EXPECT_EQ(views[2].m_position.m_wnd_left, 0.5);
    EXPECT_EQ(views[1].m_position.m_wnd_top, 0.5);

    const ONViewResult read = DeriveONViews(views, true);
    const std::pair<const ONViewRecord*, const ONViewSource*> pairs[] = {
        {&read.top, &sources[0]}, {&read.front, &sources[1]}, {&read.right, &sources[2]}, {&read.view3D, &sources[3]}};
    for (const auto& [record, s] : pairs)
    {
        SCOPED_TRACE(s->type);
        ASSERT_TRUE(record->present);
        EXPECT_NEAR(record->camera.x, s->camera.x, 1e-9);
        EXPECT_NEAR(record->camera.y, s->camera.y, 1e-9);
        EXPECT_NEAR(record->camera.z, s->camera.z, 1e-9);
        EXPECT_NEAR(record->size, s->scale, 1e-9);
    }
    EXPECT_EQ(read.mainViewMode, 5); // Right
    // The 3D view's target is its rotation pivot brought onto the line of sight.
    const ON_3dPoint target = views[3].TargetPoint();
    const BasePoint3D<double>& c = sources[3].camera;
    const BasePoint3D<double>& d = sources[3].direction;
    const double cx = (target.y - c.y) * d.z - (target.z - c.z) * d.y;
    const double cy = (target.z - c.z) * d.x - (target.x - c.x) * d.z;
    const double cz = (target.x - c.x) * d.y - (target.y - c.y) * d.x;
    EXPECT_NEAR(std::sqrt(cx * cx + cy * cy + cz * cz), 0, 1e-9);
}
