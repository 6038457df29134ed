/*
 * Checks that IwCopyAndAddAnalytics replaces a flat rectangular B-spline patch by a plane with the
 * same domain and points, and returns other patches as B-spline surfaces. Patches are built from
 * four corners, and original and copy are evaluated at the same parameters.
 */
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurfaceAnalytics.h"
#include "platform/kernel/NLib.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A bilinear patch through four corners, (u0, v0), (u1, v0), (u0, v1), (u1, v1), over [2, 4] × [1, 3].
std::unique_ptr<IwBSplineSurface> Bilinear(const std::vector<IwPoint3d>& corners)
{
    NLibSurface record;
    record.degreeU = record.degreeV = 1;
    record.countU = record.countV = 2;
    // Degree 1 with two poles needs 2 + 1 + 1 = 4 knots, and the doubled ends make the patch reach
    // its corners. The poles follow with u running fastest, each with weight 1.
    record.knotsU = {2, 2, 4, 4};
    record.knotsV = {1, 1, 3, 3};
    for (const IwPoint3d& p : corners)
        record.points.insert(record.points.end(), {p.x, p.y, p.z, 1});
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(Context(), record));
}

IwPoint3d At(const IwSurface& surface, double u, double v)
{
    IwPoint3d p;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(surface.EvaluatePoint({u, v}, p), IW_SUCCESS);
    return p;
}

TEST(SurfaceAnalytics, RectangleBecomesAPlaneUnderTheSameParameters)
{
    // The sides are 2 along x and 3 along z over parameter ranges of length 2 each, so the plane
    // must keep a stretch of 1.5 in v: (2.5, 2.7) is x = 0.5, z = 3.55.
    const auto rectangle = Bilinear({{0, 0, 1}, {2, 0, 1}, {0, 0, 4}, {2, 0, 4}});
    IwSurface* raw = nullptr;
    ASSERT_EQ(IwCopyAndAddAnalytics(Context(), *rectangle, raw), IW_SUCCESS);
    std::unique_ptr<IwSurface> copy(raw);
    EXPECT_EQ(copy->GetType(), IW_TYPE_PLANE);
    EXPECT_EQ(copy->GetNaturalUVDomain(), rectangle->GetNaturalUVDomain());
    for (const IwPoint2d uv : {IwPoint2d{2, 1}, IwPoint2d{4, 3}, IwPoint2d{2.5, 2.7}})
        EXPECT_LT(At(*copy, uv.x, uv.y).DistanceBetween(At(*rectangle, uv.x, uv.y)), 1e-12);
}

TEST(SurfaceAnalytics, OtherPatchesComeAsPlainCopies)
{
    // The first patch is flat, but its sides are not perpendicular; the second has one corner
    // lifted out of the plane.
    for (const auto& corners : {std::vector<IwPoint3d>{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}},
                                std::vector<IwPoint3d>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}})
    {
        const auto patch = Bilinear(corners);
        IwSurface* raw = nullptr;
        ASSERT_EQ(IwCopyAndAddAnalytics(Context(), *patch, raw), IW_SUCCESS);
        std::unique_ptr<IwSurface> copy(raw);
        EXPECT_EQ(copy->GetType(), IW_TYPE_BSPLINE_SURFACE);
        EXPECT_LT(At(*copy, 3, 2).DistanceBetween(At(*patch, 3, 2)), 1e-12);
    }
}
} // namespace
