/*
 * Checks that picking a curve with the mouse finds the right point in a parallel and in a
 * perspective view. Each half projects a known point of a line to a pixel, then picks at or near
 * that pixel and expects the same point back.
 */
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "views/CurveMousePick.h"
#include "views/View.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CurveMousePick, PointerInParallelAndPerspectiveViews)
{
    View top;
    top.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
    top.SetScreenSize(800, 600);
    std::unique_ptr<IwBSplineCurve> line(NewLine({-5, 0, 0}, {5, 0, 0}, 3));
    BasePoint2D<double> pixel;
    top.ProjectPointToScreen({2, 0, 0}, pixel);
    double t = 0;
    BasePoint3D<double> point;
    // The line runs horizontally on screen, so 7 pixels of vertical offset must not shift the
    // result from x = 2.
    ASSERT_TRUE(FindClosestPointToMouse(line.get(), top, pixel.x, pixel.y + 7, t, point));
    EXPECT_LT((point - BasePoint3D<double>{2, 0, 0}).Length(), 1e-9);

    // A curve reaching behind the eye of a perspective view is picked along the 3D ray.
    View perspective;
    perspective.SetToDefaultView(BaseParamPlane<double>(), View_3D, true, true);
    perspective.SetScreenSize(800, 600);
    const BasePoint3D<double> target{1, 0, 0};
    const BasePoint3D<double> behind = perspective.Camera - perspective.Direction * 5.0 + perspective.RightAxis * 3.0;
    ASSERT_TRUE(perspective.IsPerspectiveBehindEye(behind));
    // Extending the line by half its length beyond the target puts the target two thirds along it,
    // away from both ends.
    std::unique_ptr<IwBSplineCurve> through(NewLine(behind, target + (target - behind) * 0.5, 3));
    perspective.ProjectPointToScreen(target, pixel);
    ASSERT_TRUE(FindClosestPointToMouse(through.get(), perspective, pixel.x, pixel.y, t, point));
    EXPECT_LT((point - target).Length(), 1e-6);
}
