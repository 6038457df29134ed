// qor.view with a shown view panel.  spinInteractive with the user's mouse in the Top viewport: the press
// picks the centre, the model turns with the mouse about it, a move onto the centre turns nothing and keeps
// the reference, a release ends the spin, and the picked-point history is as it was before.  A change of
// the rotation style to one without free tilt levels the 3D view.

// The test library comes before the X headers of the user input, whose macros would rename its names.
#include <gtest/gtest.h>

#include "tests/picking/PointPickerFixture.h"

#include "commands/WaitableObjectManager.h"
#include "objectmodel/ViewObjectModel.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <cmath>
#include <vector>

namespace
{
class ViewWindowTest : public PointPickerViewportTest
{
protected:
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        view = new ViewObjectModel();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        view.Reset();
        PointPickerViewportTest::TearDown();
    }

    // The world point of the construction plane under the pixel.
    BasePoint3D<double> Under(const QPoint& pixel) const
    {
        BasePoint3D<double> point;
        EXPECT_TRUE(viewport->CalculateScreenRayPlaneIntersection(pixel.x(), pixel.y(), viewport->GetCPlane(), point));
        return point;
    }
    // Whether the world point shows at the pixel, within a pixel.
    ::testing::AssertionResult ShowsAt(const BasePoint3D<double>& point, const QPoint& pixel) const
    {
        const BasePoint2D<double> s = Screen(*viewport, point);
        if (std::hypot(s.x - pixel.x(), s.y - pixel.y()) <= 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows at " << s.x << ", " << s.y << " instead of " << pixel.x()
                                             << ", " << pixel.y();
    }
    void Spin()
    {
        MethodArgs none(0, nullptr);
        EXPECT_TRUE(view->spinInteractive(none).IsUndefined());
    }

    CRefPtr<ViewObjectModel> view;
};
using ViewSpinTest = ViewWindowTest;
using ViewLevellingTest = ViewWindowTest;

TEST_F(ViewSpinTest, TheModelTurnsWithTheMouseAboutThePickedCentreUntilTheRelease)
{
    const QPoint centre(400, 300);
    const QPoint right = centre + QPoint(100, 0), below = centre + QPoint(0, 100), left = centre - QPoint(100, 0);
    const BasePoint3D<double> marked = Under(right);
    size_t historyDuringSpin = 0;
    bool followed = false;

    UserInput user;
    user.Move(viewport, centre).Press(viewport, Qt::LeftButton, centre);
    // The first move only sets the reference; the quarter turn to below carries the marked point along.
    user.Move(viewport, right).Move(viewport, below);
    user.Step(
        [&]
        {
            followed = ShowsAt(marked, below);
            historyDuringSpin = GetPointPickerData().points.size();
        });
    // Onto the centre: nothing turns and the reference stays below, so the next quarter is measured from
    // there.
    user.Move(viewport, centre).Move(viewport, left).Release(viewport, Qt::LeftButton, left);
    // After the release the mouse turns nothing.
    user.Move(viewport, below);
    user.Start();
    Spin();
    EXPECT_TRUE(user.Finish());

    EXPECT_TRUE(followed);
    EXPECT_EQ(historyDuringSpin, 1u);
    EXPECT_TRUE(ShowsAt(marked, left));
    EXPECT_TRUE(GetPointPickerData().points.empty());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The program's Escape reaches the waiting picker as this cancel does.
TEST_F(ViewSpinTest, ACancelBeforeThePickTurnsNothing)
{
    const QPoint right(500, 300);
    const BasePoint3D<double> marked = Under(right);
    UserInput user;
    user.Move(viewport, QPoint(400, 300));
    user.Step([] { EXPECT_TRUE(GetWaitableObjectManager().WaitableObjectCancel(CancelReason_ScriptCall)); });
    user.Press(viewport, Qt::LeftButton, right).Move(viewport, QPoint(400, 400)).Release(viewport, Qt::LeftButton, QPoint(400, 400));
    user.Start();
    Spin();
    EXPECT_TRUE(user.Finish());
    EXPECT_TRUE(ShowsAt(marked, right));
    EXPECT_TRUE(GetPointPickerData().points.empty());
}
TEST_F(ViewLevellingTest, WorldAndFirstPersonTakeTheTiltOutOfThe3DViewAndFreeKeepsIt)
{
    Viewport* view3D = panel->Get3DViewport();
    ASSERT_NE(view3D, nullptr);
    auto angles = [&]
    {
        double leftRight = 0, upDown = 0, tilt = 0;
        view3D->GetAngles(&leftRight, &upDown, &tilt);
        return std::vector<double>{leftRight, upDown, tilt};
    };
    auto style = [&](const wchar_t* name)
    {
        QorVariant value{std::wstring(name)};
        view->PutProperty(L"rotationStyle", value);
    };
    const double leftRight = 0.5, upDown = 0.3, tilt = 0.2;
    view3D->SetAngles(leftRight, upDown, tilt);
    const std::vector<double> tilted = angles();
    ASSERT_NEAR(tilted[2], tilt, 1e-9);

    style(L"free");
    EXPECT_EQ(angles(), tilted);
    style(L"World");
    std::vector<double> level = angles();
    EXPECT_NEAR(level[0], tilted[0], 1e-9);
    EXPECT_NEAR(level[1], tilted[1], 1e-9);
    EXPECT_NEAR(level[2], 0, 1e-9);

    view3D->SetAngles(leftRight, upDown, tilt);
    style(L"FirstPerson");
    EXPECT_NEAR(angles()[2], 0, 1e-9);
    // Writing the style it has changes nothing, so the tilt stays.
    view3D->SetAngles(leftRight, upDown, tilt);
    style(L"firstperson");
    EXPECT_NEAR(angles()[2], tilt, 1e-9);
}
} // namespace
