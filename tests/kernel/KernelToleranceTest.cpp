#include "kernel/Bezier.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<IwBrep> BoxOfSize(double x, double y, double z)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(x, y, z, IwAxis2Placement());
    return brep;
}

std::unique_ptr<IwBrep> SphereOfRadius(double r)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateSphere(r, 0, 360, IwAxis2Placement());
    return brep;
}
}

// A sphere's two vertices at its poles say little of its size, and the box of its control points is
// larger than the sphere: the tolerance still comes from the tight box, 2r sqrt(3) across.
TEST(KernelTolerance, CurvedBrepsByTheirTightBox)
{
    for (double r : {0.2, 0.5, 20.0, 30.0, 40.0, 1000.0})
    {
        const double d = 2 * r * std::sqrt(3.0);
        const double expected = d >= 1 && d <= 100 ? 0.001 : d * 1e-5;
        EXPECT_NEAR(GetRelativeTolerance(SphereOfRadius(r).get(), false), expected, expected * 1e-6) << r;
    }
}

TEST(KernelTolerance, BrepByItsBoxOrLoweredToItsEdges)
{
    EXPECT_DOUBLE_EQ(GetRelativeTolerance(BoxOfSize(10, 10, 10).get(), false), 0.001);
    auto big = BoxOfSize(1000, 1000, 0.3);
    const double whole = std::sqrt(2 * 1000.0 * 1000 + 0.09) * 1e-5;
    EXPECT_NEAR(GetRelativeTolerance(big.get(), false), whole, 1e-9);
    // The short edges (0.3 long) would give 3e-6; the B-rep never goes below a hundredth of its own value.
    EXPECT_NEAR(GetRelativeTolerance(big.get(), true), whole / 100, 1e-11);
    auto mixed = BoxOfSize(1000, 1000, 80);
    EXPECT_NEAR(GetRelativeTolerance(mixed.get(), true), 0.001, 1e-12); // the 80-long edges
    EXPECT_EQ(GetRelativeTolerance(static_cast<IwBrep*>(nullptr), true), 0.001);
}

TEST(KernelTolerance, CurveSetsByTheirUnionOrTheirSmallestCurve)
{
    std::unique_ptr<IwBSplineCurve> longLine(NewLine({0, 0, 0}, {2000, 0, 0}, 3));
    std::unique_ptr<IwBSplineCurve> shortLine(NewLine({0, 1, 0}, {0.5, 1, 0}, 3));
    const std::vector<IwBSplineCurve*> curves{longLine.get(), nullptr, shortLine.get()};
    EXPECT_NEAR(GetRelativeTolerance(curves, false), 2000.00025 * 1e-5, 1e-9);
    EXPECT_NEAR(GetRelativeTolerance(curves, true), 5e-6, 1e-15);
    IwTArray<IwCurve*> array{longLine.get(), shortLine.get()};
    EXPECT_NEAR(GetRelativeTolerance(array, true), 5e-6, 1e-15);
    EXPECT_NEAR(GetRelativeTolerance(longLine.get()), 0.02, 1e-12);

    // A Bezier span counts its control points at their weighted positions.
    BasePoint4D<double> points[3] = {{0, 0, 0, 1}, {1000, 0, 0, 1}, {4000, 0, 0, 2}};
    EXPECT_NEAR(GetRelativeTolerance(RationalBezier(points, 3)), 0.02, 1e-12);
}

TEST(KernelTolerance, SurfaceBySmallestControlPointRow)
{
    std::unique_ptr<IwPlane> plane(NewPlane(BaseParamPlane<double>(), 1000, 0.5, IwExtent2d{{0, 1}, {0, 1}}));
    EXPECT_NEAR(GetRelativeToleranceBySmallestControlPointRow(plane.get()), 5e-6, 1e-15);
    EXPECT_NEAR(GetRelativeTolerance(static_cast<IwSurface*>(plane.get())), 1000.000125 * 1e-5, 1e-9);
}
