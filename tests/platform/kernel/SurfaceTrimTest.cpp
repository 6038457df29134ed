#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/NLib.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
IwContext& Context()
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    return context;
}

// A bicubic-by-quadratic bump over [0, 4] × [0, 2] with interior knots, so that cutting moves knots.
std::unique_ptr<IwBSplineSurface> Bump()
{
    NLibSurface record;
    record.degreeU = 3;
    record.degreeV = 2;
    record.countU = 5;
    record.countV = 4;
    record.knotsU = {0, 0, 0, 0, 2, 4, 4, 4, 4};
    record.knotsV = {0, 0, 0, 1, 2, 2, 2};
    for (int j = 0; j < record.countV; ++j)
        for (int i = 0; i < record.countU; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), double((i * 7 + j * 3) % 5), 1});
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(Context(), record));
}

IwPoint3d At(const IwSurface& surface, double u, double v)
{
    IwPoint3d p;
    EXPECT_EQ(surface.EvaluatePoint({u, v}, p), IW_SUCCESS);
    return p;
}

TEST(SurfaceTrim, CreateTrimmedCutsANewSurfaceAndLeavesTheSourceWhole)
{
    const auto source = Bump();
    ASSERT_TRUE(source);
    const IwExtent2d whole = source->GetNaturalUVDomain();
    const IwExtent2d part{{0.5, 3.25}, {0.75, 1.5}};
    std::unique_ptr<IwBSplineSurface> cut(IwBSplineSurface::CreateTrimmed(Context(), *source, part));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetNaturalUVDomain(), part);
    EXPECT_EQ(source->GetNaturalUVDomain(), whole);

    // The same shape as cutting a copy in place.
    std::unique_ptr<IwSurface> copy(source->Copy(Context()));
    ASSERT_EQ(copy->TrimWithDomain(part), IW_SUCCESS);
    for (const IwPoint2d uv : {IwPoint2d{0.5, 0.75}, IwPoint2d{3.25, 1.5}, IwPoint2d{2, 1}, IwPoint2d{1.1, 1.3}})
    {
        EXPECT_LT(At(*cut, uv.x, uv.y).DistanceBetween(At(*source, uv.x, uv.y)), 1e-12);
        EXPECT_LT(At(*cut, uv.x, uv.y).DistanceBetween(At(*copy, uv.x, uv.y)), 1e-15);
    }
}

TEST(SurfaceTrim, CreateTrimmedRefusesRectanglesOutsideOrEmpty)
{
    const auto source = Bump();
    ASSERT_TRUE(source);
    const IwExtent2d refused[] = {
        {{-0.5, 1}, {0, 1}}, // past the start in u
        {{1, 2}, {1, 2.5}},  // past the end in v
        {{2, 2}, {0, 1}},    // no width
        {{3, 1}, {0, 1}},    // reversed
    };
    for (const IwExtent2d& part : refused)
    {
        std::unique_ptr<IwBSplineSurface> cut(IwBSplineSurface::CreateTrimmed(Context(), *source, part));
        EXPECT_FALSE(cut) << part.u.min << ' ' << part.u.max << ' ' << part.v.min << ' ' << part.v.max;
    }
}
} // namespace
