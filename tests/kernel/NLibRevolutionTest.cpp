/*
 * Checks the approximate surface of revolution by turning profiles, mostly straight lines, about
 * the z axis. Revolve builds the line, frees it on return and passes on the null of a refused
 * call. AtFraction addresses the surface by fractions of its domain, s along the arc and t along
 * the profile, so the tests need not know the knot range.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRevolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<IwBSplineSurface> Revolve(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double angle)
{
    std::unique_ptr<IwBSplineCurve> profile(NewLine(a, b, 3));
    return std::unique_ptr<IwBSplineSurface>(NLibApproximateRevSrf(profile.get(), {0, 0, 0}, {0, 0, 1}, angle, 15));
}

IwPoint3d AtFraction(const IwSurface& surface, double s, double t)
{
    const IwExtent2d d = surface.GetNaturalUVDomain();
    IwPoint3d p;
    surface.EvaluatePoint({d.u.min + s * (d.u.max - d.u.min), d.v.min + t * (d.v.max - d.v.min)}, p);
    return p;
}

double Radius(const IwPoint3d& p)
{
    return std::hypot(p.x, p.y);
}
}

TEST(NLibRevolution, ACylinderFromAParallelLine)
{
    auto surface = Revolve({2, 0, 0}, {2, 0, 5}, 360);
    ASSERT_NE(surface, nullptr);
    long countU = 0, countV = 0;
    IwTArray<IwPoint3d> points;
    surface->GetControlPoints(countU, countV, points);
    // Also guards the loop below, which reads the second row at i + countU.
    ASSERT_EQ(countV, 2);
    for (long i = 0; i < countU; ++i)
    {
        // Every row is the same arc.
        EXPECT_NEAR(points[i].x, points[i + countU].x, 1e-12);
        EXPECT_NEAR(points[i].y, points[i + countU].y, 1e-12);
    }
    // The arc only approximates a circle, hence 1e-3 for the radius, while the seam is held to
    // 1e-12.
    for (double s : {0.0, 0.13, 0.5, 0.77, 1.0})
        EXPECT_NEAR(Radius(AtFraction(*surface, s, 0.5)), 2, 1e-3) << s;
    // Closed: the first and last columns coincide.
    EXPECT_LT(AtFraction(*surface, 0, 0.3).DistanceBetween(AtFraction(*surface, 1, 0.3)), 1e-12);
}

TEST(NLibRevolution, APointOnTheAxisGivesADegenerateRow)
{
    auto surface = Revolve({0, 0, 0}, {2, 0, 5}, 90);
    ASSERT_NE(surface, nullptr);
    for (double s : {0.0, 0.4, 1.0})
        EXPECT_LT(AtFraction(*surface, s, 0).DistanceBetween({0, 0, 0}), 1e-12);
    // (2, 0, 5) goes to (0, -2, 5), so a positive angle turns from +x towards -y.
    EXPECT_LT(AtFraction(*surface, 1, 1).DistanceBetween({0, -2, 5}), 1e-9); // a quarter turn
}

TEST(NLibRevolution, RefusedProfilesAndAngles)
{
    // Anything above a full turn is refused, however slightly, and so is an angle of zero.
    EXPECT_EQ(Revolve({2, 0, 0}, {2, 0, 5}, 360.0001), nullptr);
    EXPECT_EQ(Revolve({2, 0, 0}, {2, 0, 5}, 0), nullptr);
    EXPECT_EQ(Revolve({0, 0, 1}, {0, 0, 5}, 90), nullptr); // on the axis
    std::unique_ptr<IwBSplineCurve> arc(NewArc(BaseParamPlane<double>(), 2, 0, 90, 3));
    EXPECT_EQ(NLibApproximateRevSrf(arc.get(), {0, 0, 0}, {0, 0, 1}, 90, 15), nullptr); // rational
}

TEST(NLibRevolution, PointsAcrossTheAxisRevolveThemselves)
{
    // The profile runs from x = -2 to x = 1 and crosses the axis on the way. Its end keeps its own
    // radius of 1 on its own side, so half a turn takes it from x = 1 to x = -1.
    auto surface = Revolve({-2, 0, 0}, {1, 0, 4}, 180);
    ASSERT_NE(surface, nullptr);
    EXPECT_LT(AtFraction(*surface, 0, 1).DistanceBetween({1, 0, 4}), 1e-12);
    for (double s : {0.1, 0.5, 0.9, 1.0})
    {
        const IwPoint3d p = AtFraction(*surface, s, 1);
        EXPECT_NEAR(Radius(p), 1, 1e-3) << s;
        EXPECT_NEAR(p.z, 4, 1e-12);
    }
    EXPECT_LT(AtFraction(*surface, 1, 1).DistanceBetween({-1, 0, 4}), 1e-9);
}
