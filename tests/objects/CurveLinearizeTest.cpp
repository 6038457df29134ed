/*
 * Checks how curves and single segments turn into points for drawing in a parallel view. Straight
 * spans should cost no more than their ends, while round ones need enough points to look smooth.
 */
#include "../kernel/TestView.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveLinearize.h"

#include <gtest/gtest.h>

TEST(CurveLinearizeTest, CurvesAndSegmentsDrawThroughTheirSpans)
{
    const TestView view = TestView::Parallel();
    CRefPtr<Curve> square(CreateRectangle(c_WorldPlane, 20, 10));
    Buffer<BasePoint3D<double>> points;
    Buffer<uint64_t> breaks;
    LinearizeCurve(*square, points, breaks, 0.5, view, view.lineData, nullptr, nullptr);
    ASSERT_EQ(breaks.size(), 1u) << "a curve inside the view is one run";
    EXPECT_EQ(points.size(), 5u) << "four straight spans, the closing corner repeated";

    // The buffers still hold the square's points. A count of 2 shows that a call replaces their
    // content and does not append.
    LinearizeCurveSegment(*square->GetSegment(1), points, breaks, 0.5, view, view.lineData, nullptr, nullptr);
    EXPECT_EQ(points.size(), 2u);

    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 20, nullptr));
    LinearizeCurve(*circle, points, breaks, 0.5, view, view.lineData, nullptr, nullptr);
    EXPECT_GT(points.size(), 16u);
}
