#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurfOfRevolution.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
std::unique_ptr<IwSurface> Make(const Handle(Geom_Surface) & surface, const IwExtent2d& domain)
{
    return std::unique_ptr<IwSurface>(MakeIwSurface(Context(), surface, domain));
}

TEST(SurfOfRevolution, SphereGivesANonRationalMeridianOnItsAxis)
{
    const double pi = std::numbers::pi;
    const gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    auto sphere = Make(new Geom_SphericalSurface(frame, 2), {{0, 2 * pi}, {-pi / 2, pi / 2}});
    ASSERT_TRUE(IwSurfOfRevolution::IsSurfOfRevolution(*sphere));

    IwBSplineCurve* raw = nullptr;
    IwPoint3d axisPoint;
    IwVector3d axisDirection;
    double start = -1, end = -1;
    ASSERT_EQ(
        IwSurfOfRevolution::GetCanonical(Context(), *sphere, 1e-4, raw, axisPoint, axisDirection, start, end),
        IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> profile(raw);
    EXPECT_FALSE(profile->IsRational());
    EXPECT_NEAR(start, 0, 1e-12);
    EXPECT_NEAR(end, 360, 1e-9);
    EXPECT_NEAR(axisDirection.z, 1, 1e-12);
    // Every point of the profile lies on the sphere, from pole to pole.
    const IwExtent1d interval = profile->GetNaturalInterval();
    const IwPoint3d centre{1, 2, 3};
    for (int k = 0; k <= 10; ++k)
    {
        IwPoint3d p;
        ASSERT_EQ(profile->EvaluatePoint(interval.min + interval.GetLength() * k / 10, p), IW_SUCCESS);
        EXPECT_NEAR(p.DistanceBetween(centre), 2, 1e-4);
        if (k == 0 || k == 10)
            EXPECT_NEAR(std::abs(p.z - 3), 2, 1e-6);
    }
}

TEST(SurfOfRevolution, PlanesAndFreeFormSurfacesAreNone)
{
    auto plane = Make(new Geom_Plane(gp_Ax3()), {{0, 1}, {0, 1}});
    EXPECT_FALSE(IwSurfOfRevolution::IsSurfOfRevolution(*plane));
    IwBSplineCurve* profile = nullptr;
    IwPoint3d point;
    IwVector3d direction;
    double start = 0, end = 0;
    EXPECT_NE(
        IwSurfOfRevolution::GetCanonical(Context(), *plane, 1e-4, profile, point, direction, start, end),
        IW_SUCCESS);
    EXPECT_EQ(profile, nullptr);
}
} // namespace
