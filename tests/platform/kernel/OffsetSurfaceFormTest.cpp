#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctBSplineForm.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_UndefinedValue.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A bicubic patch over [0, 1] x [0, 1] whose poles are given by their grid position.
Handle(Geom_BSplineSurface) Patch(const std::function<gp_Pnt(int, int)>& pole)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            poles(i, j) = pole(i, j);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0, knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

Handle(Geom_RectangularTrimmedSurface) Trimmed(const Handle(Geom_Surface) & surface, double u0, double u1, double v0,
                                               double v1)
{
    return new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1);
}

void ExpectSameNet(const Handle(Geom_BSplineSurface) & a, const Handle(Geom_BSplineSurface) & b)
{
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    ASSERT_EQ(a->NbUPoles(), b->NbUPoles());
    ASSERT_EQ(a->NbVPoles(), b->NbVPoles());
    ASSERT_EQ(a->NbUKnots(), b->NbUKnots());
    ASSERT_EQ(a->NbVKnots(), b->NbVKnots());
    EXPECT_EQ(a->UDegree(), b->UDegree());
    EXPECT_EQ(a->VDegree(), b->VDegree());
    for (int i = 1; i <= a->NbUKnots(); ++i)
        EXPECT_EQ(a->UKnot(i), b->UKnot(i)) << i;
    for (int j = 1; j <= a->NbVKnots(); ++j)
        EXPECT_EQ(a->VKnot(j), b->VKnot(j)) << j;
    for (int i = 1; i <= a->NbUPoles(); ++i)
        for (int j = 1; j <= a->NbVPoles(); ++j)
        {
            EXPECT_EQ(a->Pole(i, j).X(), b->Pole(i, j).X());
            EXPECT_EQ(a->Pole(i, j).Y(), b->Pole(i, j).Y());
            EXPECT_EQ(a->Pole(i, j).Z(), b->Pole(i, j).Z());
            EXPECT_EQ(a->Weight(i, j), b->Weight(i, j));
        }
}
} // namespace

// Offset surfaces defined everywhere, with and without an elementary equivalent, get the net OCCT's own
// conversion gives, to the bit.
TEST(OffsetSurfaceForm, IsOcctsFormWhereTheOffsetIsDefined)
{
    const Handle(Geom_BSplineSurface) dome =
        Patch([](int i, int j) { return gp_Pnt(i, j, 0.3 * (i - 2.5) * (i - 2.5) - 0.2 * (j - 2.5) * (j - 2.5)); });
    TColgp_Array1OfPnt profilePoles(1, 4);
    profilePoles(1) = gp_Pnt(1, 0, 0), profilePoles(2) = gp_Pnt(2, 0, 1), profilePoles(3) = gp_Pnt(1.5, 0, 2),
    profilePoles(4) = gp_Pnt(2.5, 0, 3);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0, knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    const Handle(Geom_Surface) vase = new Geom_SurfaceOfRevolution(
        new Geom_BSplineCurve(profilePoles, knots, mults, 3), gp_Ax1(gp::Origin(), gp::DZ()));
    const Handle(Geom_Surface) plane = new Geom_Plane(gp::XOY());
    // Rows that collapse to a point, where the basis' first derivatives give no normal and OCCT finds
    // it from higher ones or a step off the row.
    const Handle(Geom_BSplineSurface) cap = Patch([](int i, int j) {
        return i == 1 ? gp_Pnt(0, 0, 1) : gp_Pnt(i - 1, j - 2.5, 1 - 0.2 * (i - 1) * (i - 1));
    });
    TColgp_Array1OfPnt arcPoles(1, 4);
    arcPoles(1) = gp_Pnt(0, 0, -1), arcPoles(2) = gp_Pnt(1.3, 0, -1), arcPoles(3) = gp_Pnt(1.3, 0, 1),
    arcPoles(4) = gp_Pnt(0, 0, 1);
    const Handle(Geom_Surface) ball = new Geom_SurfaceOfRevolution(new Geom_BSplineCurve(arcPoles, knots, mults, 3),
                                                                   gp_Ax1(gp::Origin(), gp::DZ()));
    const struct
    {
        std::string name;
        Handle(Geom_RectangularTrimmedSurface) surface;
    } cases[] = {
        {"dome, whole", Trimmed(new Geom_OffsetSurface(dome, 0.25), 0, 1, 0, 1)},
        {"dome, inside", Trimmed(new Geom_OffsetSurface(dome, -0.4), 0.2, 0.7, 0.1, 0.9)},
        {"vase", Trimmed(new Geom_OffsetSurface(vase, 0.1), 0, 4, 0, 1)},
        {"plane", Trimmed(new Geom_OffsetSurface(plane, 2.0), -1, 3, 0, 2)},
        {"cap", Trimmed(new Geom_OffsetSurface(cap, 0.3), 0, 1, 0, 1)},
        {"cap, inwards", Trimmed(new Geom_OffsetSurface(cap, -0.2), 0, 1, 0.2, 0.6)},
        {"ball", Trimmed(new Geom_OffsetSurface(ball, 0.2), 0, 2 * M_PI, 0, 1)},
        {"ball, part", Trimmed(new Geom_OffsetSurface(ball, -0.3), 0.5, 2, 0, 0.7)},
        {"dome itself", Trimmed(dome, 0.1, 0.8, 0, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameNet(OcctBSplineForm(c.surface), GeomConvert::SurfaceToBSplineSurface(c.surface));
    }
}

// Where the basis has no normal, the offset is undefined: there is no B-spline form, and the surface
// says so rather than showing OCCT's approximation of made-up points.
TEST(OffsetSurfaceForm, AnOffsetWithAPointWithoutANormalHasNoForm)
{
    const Handle(Geom_BSplineSurface) point = Patch([](int, int) { return gp_Pnt(1, 2, 3); });
    const Handle(Geom_RectangularTrimmedSurface) offset = Trimmed(new Geom_OffsetSurface(point, 0.5), 0, 1, 0, 1);
    EXPECT_THROW(OcctBSplineForm(offset), Geom_UndefinedValue);

    IwSurfaceGeometry geometry;
    geometry.surface = new Geom_OffsetSurface(point, 0.5);
    geometry.domain.u = {0.0, 1.0};
    geometry.domain.v = {0.0, 1.0};
    const IwSurface surface(Context(), std::move(geometry));
    EXPECT_TRUE(OcctGeometry(surface).Nurbs().IsNull());
}

// A cone so thin that its basis has no normal over nearly all of a huge domain: OCCT would step off
// each point a hundred times toward the middle and take minutes over the approximation. Past a bound
// on those steps the offset counts as having no normal, and the answer comes at once.
TEST(OffsetSurfaceForm, AnOffsetWhoseBasisHasNoNormalOverMostOfItsDomainHasNoForm)
{
    gp_Ax3 axes(gp::Origin(), gp::DZ());
    axes.YReverse(); // left-handed, which OCCT gives no offset cone for
    const Handle(Geom_Surface) needle = Trimmed(new Geom_ConicalSurface(axes, 1e-42, 1e-76), 0, 3e-5, 0, 4e34);
    const Handle(Geom_OffsetSurface) offset = new Geom_OffsetSurface(needle, 4e-29);
    ASSERT_TRUE(offset->Surface().IsNull()); // no elementary equivalent: the approximation is asked
    EXPECT_THROW(OcctBSplineForm(Trimmed(offset, 0, 3e-5, 0, 4e34)), Geom_UndefinedValue);
}
