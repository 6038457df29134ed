// "orient"'s frame of the view the user picks in: the construction plane of a Top, Front or Right view, and
// in the 3D view a frame square to the line of sight about the point the view turns around; anything but a
// point picker is refused.

#include "PointPickerFixture.h"

#include "commands/FactoryRegistry.h"
#include "factories/editing/OrientFactories.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"

namespace
{
class OrientViewFrameTest : public PointPickerViewportTest
{
protected:
    // Split mode gives one panel both a Top and a 3D viewport, which the test needs side by side.
    OrientViewFrameTest() { m_PanelMode = ViewPanel::ViewMode_Split; }

    // Calls the method as a script would, with one argument, on a new factory each time so that no
    // state carries over between calls.
    static QorVariant ViewFrame(QorScriptable* argument)
    {
        CRefPtr<GeometryFactoryBase> orient(CreateFactory(L"orient", nullptr));
        EXPECT_TRUE(orient);
        const QorVariant value(argument);
        MethodArgs args(1, &value);
        return static_cast<OrientFactory*>(orient.Get())->getViewFrame(args);
    }
    // Compares each axis by the length of the difference, so a reversed axis fails with 2 instead
    // of passing as parallel.
    static void ExpectFrame(const QorVariant& result, const BaseParamPlane<double>& expected, const char* what)
    {
        auto* frame = dynamic_cast<QorCoordinateFrame*>(result.ToObject());
        ASSERT_TRUE(frame) << what;
        const BaseParamPlane<double>& got = frame->GetFrame();
        EXPECT_LT((got.origin - expected.origin).Length(), 1e-12) << what;
        EXPECT_LT((got.xaxis - expected.xaxis).Length(), 1e-12) << what;
        EXPECT_LT((got.yaxis - expected.yaxis).Length(), 1e-12) << what;
        EXPECT_LT((got.zaxis - expected.zaxis).Length(), 1e-12) << what;
    }
};
} // namespace

TEST_F(OrientViewFrameTest, IsThePickersViewsPlaneOrSquareToTheLineOfSightIn3D)
{
    Viewport* top = panel->GetTopViewport();
    Viewport* perspective = panel->Get3DViewport();
    ASSERT_TRUE(top && perspective);

    const QPoint middle = top->rect().center();
    // Calculating a point ties the picker to this viewport; the frame asked for next follows from
    // it.
    ASSERT_TRUE(picker->CalculatePoint(top, middle.x(), middle.y()));
    ExpectFrame(ViewFrame(picker.Get()), top->GetCPlane(), "Top: its construction plane");

    const QPoint centre = perspective->rect().center();
    ASSERT_TRUE(picker->CalculatePoint(perspective, centre.x(), centre.y()));
    const View& view = perspective->GetView();
    BaseParamPlane<double> sight;
    sight.origin = perspective->GetRotationPivot();
    sight.xaxis = view.RightAxis;
    sight.yaxis = view.TrueUpAxis;
    // Right cross up points back towards the viewer: (1,0,0) and (0,1,0) give (0,0,1) for a camera
    // looking along -Z.
    sight.zaxis = view.RightAxis.Cross(view.TrueUpAxis);
    ExpectFrame(ViewFrame(picker.Get()), sight, "3D: square to the line of sight");
    // Guards the check above: unit normals that agree have a dot product of 1, and the margin of
    // 0.001 demands a tilt of about 2.6 degrees or more.
    EXPECT_GT(std::abs(sight.zaxis.Dot(perspective->GetCPlane().zaxis) - 1), 1e-3)
        << "the 3D view's default camera is not looking straight down, so the two frames differ";

    CRefPtr<GeometryFactoryBase> other(CreateFactory(L"move", nullptr));
    // Refusal comes back as an exception value in the result, for a wrong object and for null
    // alike.
    EXPECT_TRUE(ViewFrame(other.Get()).IsException()) << "a factory is no point picker";
    EXPECT_TRUE(ViewFrame(nullptr).IsException());
}
