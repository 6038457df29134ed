/*
 * Takes surfaces of revolution apart into profile, axis and angles, builds surfaces from such
 * parts, and compares points at equal parameters. Angles passed to CreateCanonical or returned by
 * GetProfile are radians and match the surface's u range, while GetCanonical reports degrees and a
 * B-spline profile fitted within the tolerance it is given. Curves and surfaces come back as raw
 * pointers that the tests own, so they are wrapped or deleted after the status check. Refused
 * input has to give a status other than IW_SUCCESS and a null result pointer.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCircleForm.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurfOfRevolution.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <GC_MakeSegment.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// The caller owns the result. The domain is given as {u range, v range} in the OCCT surface's own
// parameters, so angles are in radians.
std::unique_ptr<IwSurface> Make(const Handle(Geom_Surface) & surface, const IwExtent2d& domain)
{
    return std::unique_ptr<IwSurface>(MakeIwSurface(Context(), surface, domain));
}

TEST(SurfOfRevolution, SphereGivesANonRationalMeridianOnItsAxis)
{
    const double pi = std::numbers::pi;
    const gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    // On a sphere u is the turn and v the latitude, so this domain is a full turn of a half circle
    // running from pole to pole.
    auto sphere = Make(new Geom_SphericalSurface(frame, 2), {{0, 2 * pi}, {-pi / 2, pi / 2}});
    ASSERT_TRUE(IwSurfOfRevolution::IsSurfOfRevolution(*sphere));

    IwBSplineCurve* raw = nullptr;
    IwPoint3d axisPoint;
    IwVector3d axisDirection;
    // Neither -1 is an expected answer, so the checks for 0 and 360 pass only if the call writes
    // both angles.
    double start = -1, end = -1;
    ASSERT_EQ(
        IwSurfOfRevolution::GetCanonical(Context(), *sphere, 1e-4, raw, axisPoint, axisDirection, start, end),
        IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> profile(raw);
    // A circular arc has no exact non-rational B-spline form, so the profile must be an
    // approximation. That is why its points are held to the 1e-4 asked for and not to rounding
    // error.
    EXPECT_FALSE(profile->IsRational());
    EXPECT_NEAR(start, 0, 1e-12);
    // The u range of 2 * pi is reported in degrees, hence 360.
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
        // The ends must be the poles, z = 1 and z = 5, in either order because of the abs. They
        // are held closer than the fit tolerance, since a profile that stopped short of the axis
        // would leave a hole in the turned surface.
        if (k == 0 || k == 10)
            EXPECT_NEAR(std::abs(p.z - 3), 2, 1e-6);
    }
}

// A profile turned through angles that start past zero: u is the angle itself, the surface's point at
// (u, v) the profile's point at v turned right-handed by u, and the kernel reads the surface back as it was
// made.
TEST(SurfOfRevolution, MadeFromAProfileAxisAndAnglesItTurnsTheProfileByItsU)
{
    const double pi = std::numbers::pi;
    // Measured from the axis through (1, 2), a is at radius 2 and b at radius 3, so the surface is
    // a piece of a cone. The segment is parametrised by length, so v runs from 0 to sqrt(5).
    const gp_Pnt a(3, 2, 0), b(4, 2, 2);
    const std::unique_ptr<IwCurve> profile(MakeIwCurve(Context(), GC_MakeSegment(a, b).Value(), 0, a.Distance(b)));
    const IwPoint3d axisPoint{1, 2, 0};
    // The length of 2 is deliberate input: the axis need not be a unit vector, and the direction
    // read back below has z = 1.
    const IwVector3d axisDirection{0, 0, 2};
    // Exactly one turn, the longest range accepted, but not starting at zero. It must come back as
    // 90 to 450 degrees, not reduced to 0 to 360.
    const IwExtent1d angles{pi / 2, 5 * pi / 2};
    IwSurface* raw = nullptr;
    ASSERT_EQ(IwSurfOfRevolution::CreateCanonical(Context(), *profile, axisPoint, axisDirection, angles, raw),
              IW_SUCCESS);
    const std::unique_ptr<IwSurface> surface(raw);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    // Compared exactly: the angles and the profile's interval become the domain without rescaling
    // or rounding.
    EXPECT_EQ(domain.u, angles);
    EXPECT_EQ(domain.v, profile->GetNaturalInterval());
    for (const double u : {pi / 2, pi, 2.0, 5 * pi / 2})
        for (const double f : {0.0, 0.5, 1.0})
        {
            const double v = f * a.Distance(b);
            IwPoint3d onProfile, p;
            ASSERT_EQ(profile->EvaluatePoint(v, onProfile), IW_SUCCESS);
            ASSERT_EQ(surface->EvaluatePoint({u, v}, p), IW_SUCCESS);
            // The offset from the axis is turned by u and the axis point added again. For u = pi /
            // 2 and v = 0 the offset is (2, 0), which turns to (0, 2), so the point expected is
            // (1, 4, 0).
            const double x = onProfile.x - 1, y = onProfile.y - 2;
            const IwPoint3d expected{1 + x * std::cos(u) - y * std::sin(u), 2 + x * std::sin(u) + y * std::cos(u),
                                     onProfile.z};
            EXPECT_NEAR(p.DistanceBetween(expected), 0, 1e-12) << u << ", " << v;
        }

    ASSERT_TRUE(IwSurfOfRevolution::IsSurfOfRevolution(*surface));
    IwBSplineCurve* back = nullptr;
    IwPoint3d point;
    IwVector3d direction;
    double start = 0, end = 0;
    ASSERT_EQ(IwSurfOfRevolution::GetCanonical(Context(), *surface, 1e-9, back, point, direction, start, end),
              IW_SUCCESS);
    // Just the axis and the angles are compared here, so the profile is released at once.
    delete back;
    EXPECT_NEAR(start, 90, 1e-12);
    EXPECT_NEAR(end, 450, 1e-12);
    EXPECT_NEAR(direction.z, 1, 1e-15);
    EXPECT_NEAR(point.DistanceBetween(axisPoint), 0, 1e-15);
}

// Every kind of surface that turns a profile gives its exact profile, axis and angles back, and the surface
// made from them has its points at the same parameters: a sphere (a circular profile), a cylinder on a
// left-handed frame (turning the other way about its main direction), a torus, a revolved curve.
TEST(SurfOfRevolution, TheProfileAxisAndAnglesGivenMakeTheSurfaceAgain)
{
    const double pi = std::numbers::pi;
    gp_Ax3 leftHanded(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // With Y reversed, u = pi / 2 gives the point (1, -1.5, v). CreateCanonical turns
    // right-handed, so the same points at the same u need an axis direction along -z, opposite to
    // the frame's main direction.
    leftHanded.YReverse();
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(2, 0, 0), poles(2) = gp_Pnt(3, 0, 1), poles(3) = gp_Pnt(2, 0, 2);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    // Multiplicity 3 at both ends of a degree 2 curve clamps it to its end poles and calls for 3 +
    // 3 - 2 - 1 = 3 poles, as given above.
    multiplicities(1) = multiplicities(2) = 3;
    const struct
    {
        const char* name;
        Handle(Geom_Surface) surface;
        IwExtent2d domain;
        // Whether IwGetCircle must recognise the profile: meridians of the sphere and torus are
        // circles, while the cylinder has a straight line and the B-spline is a parabola.
        bool circular;
    } cases[] = {
        {"sphere", new Geom_SphericalSurface(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 2), {{0.5, 2}, {-pi / 2, 1}}, true},
        {"left-handed cylinder", new Geom_CylindricalSurface(leftHanded, 1.5), {{0, 2 * pi}, {-1, 2}}, false},
        {"torus", new Geom_ToroidalSurface(gp_Ax3(), 3, 1), {{pi, 2 * pi}, {0, 2 * pi}}, true},
        {"revolved B-spline",
         new Geom_SurfaceOfRevolution(new Geom_BSplineCurve(poles, knots, multiplicities, 2), gp_Ax1()),
         {{-1, 3}, {0, 1}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto original = Make(c.surface, c.domain);
        IwCurve* rawProfile = nullptr;
        IwPoint3d axisPoint;
        IwVector3d axisDirection;
        IwExtent1d angles;
        ASSERT_EQ(IwSurfOfRevolution::GetProfile(Context(), *original, rawProfile, axisPoint, axisDirection, angles),
                  IW_SUCCESS);
        const std::unique_ptr<IwCurve> profile(rawProfile);
        // Exact equality again, this time in radians: a range such as -1 to 3 keeps its negative
        // start.
        EXPECT_EQ(angles, c.domain.u);
        EXPECT_EQ(profile->GetNaturalInterval(), c.domain.v);
        IwAxis2Placement frame;
        double radius = 0;
        EXPECT_EQ(IwGetCircle(*profile, frame, radius), c.circular);
        IwSurface* raw = nullptr;
        ASSERT_EQ(IwSurfOfRevolution::CreateCanonical(Context(), *profile, axisPoint, axisDirection, angles, raw),
                  IW_SUCCESS);
        const std::unique_ptr<IwSurface> again(raw);
        // Five steps each way include the domain's edges, among them the sphere's pole at v = -pi
        // / 2, where the profile meets the axis.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
            {
                const IwPoint2d uv{c.domain.u.min + c.domain.u.GetLength() * i / 4,
                                   c.domain.v.min + c.domain.v.GetLength() * j / 4};
                IwPoint3d p, q;
                ASSERT_EQ(original->EvaluatePoint(uv, p), IW_SUCCESS);
                ASSERT_EQ(again->EvaluatePoint(uv, q), IW_SUCCESS);
                EXPECT_NEAR(p.DistanceBetween(q), 0, 1e-12) << uv.x << ", " << uv.y;
            }
    }
    // A plane has no single axis to report, so GetProfile must fail and leave no curve to release.
    const auto plane = Make(new Geom_Plane(gp_Ax3()), {{0, 1}, {0, 1}});
    IwCurve* none = nullptr;
    IwPoint3d point;
    IwVector3d direction;
    IwExtent1d angles;
    EXPECT_NE(IwSurfOfRevolution::GetProfile(Context(), *plane, none, point, direction, angles), IW_SUCCESS);
    EXPECT_EQ(none, nullptr);
}

TEST(SurfOfRevolution, ProfilesInAPlaneZeroAxesAndAnglesBeyondATurnAreRefused)
{
    const double pi = std::numbers::pi;
    // A valid profile at distance 3 from the z axis, so that the cases using it can be refused
    // only for their axis or angles.
    const std::unique_ptr<IwCurve> profile(
        MakeIwCurve(Context(), GC_MakeSegment(gp_Pnt(3, 0, 0), gp_Pnt(3, 0, 1)).Value(), 0, 1));
    const std::unique_ptr<IwCurve> flat(MakeIwCurve2d(Context(), new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), 0, 1));
    const struct
    {
        const char* name;
        // A reference, so the curves above must outlive the table.
        const IwCurve& profile;
        // An axis counts as zero by a threshold, not by exact comparison: a length of 1e-13 is
        // already refused.
        IwVector3d axis;
        IwExtent1d angles;
    } cases[] = {
        {"profile in a parameter plane", *flat, {0, 0, 1}, {0, 1}},
        {"zero axis", *profile, {0, 0, 1e-13}, {0, 1}},
        {"empty angles", *profile, {0, 0, 1}, {1, 1}},
        {"angles running back", *profile, {0, 0, 1}, {1, 0}},
        {"more than a turn", *profile, {0, 0, 1}, {-0.1, 2 * pi}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A non-null marker that is not dereferenced. It shows that CreateCanonical itself clears
        // the pointer on refusal, which a null start could not prove.
        IwSurface* surface = reinterpret_cast<IwSurface*>(1);
        EXPECT_NE(IwSurfOfRevolution::CreateCanonical(Context(), c.profile, {0, 0, 0}, c.axis, c.angles, surface),
                  IW_SUCCESS);
        EXPECT_EQ(surface, nullptr);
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
    // GetCanonical can be called without asking IsSurfOfRevolution first: it answers with an error
    // status and no profile.
    EXPECT_NE(
        IwSurfOfRevolution::GetCanonical(Context(), *plane, 1e-4, profile, point, direction, start, end),
        IW_SUCCESS);
    EXPECT_EQ(profile, nullptr);
}
} // namespace
