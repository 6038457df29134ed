// qor.view.spinInteractive with the user's mouse in a shown Top viewport: the press picks the centre, the
// model turns with the mouse about it, a move onto the centre turns nothing and keeps the reference, a
// release ends the spin, and the picked-point history is as it was before.

// The test library comes before the X headers of the user input, whose macros would rename its names.
#include <gtest/gtest.h>

#include "tests/picking/PointPickerFixture.h"

#include "commands/WaitableObjectManager.h"
#include "objectmodel/ViewObjectModel.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <cmath>

namespace
{
class ViewSpinTest : public PointPickerViewportTest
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
} // namespace
