/*
 * Checks that cutting a B-spline surface to a smaller parameter rectangle, or mapping it onto
 * another one, leaves its points where they were. The trim tests cut the small spline built by
 * Bump, once into a new surface and once in place, and compare points read through PointAt. The
 * reparameterize test builds each surface twice, because the change happens in place and the
 * untouched twin has to supply the expected points.
 */
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/NLib.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace
{
// A bicubic-by-quadratic bump over [0, 4] × [0, 2] with interior knots, so that cutting moves knots.
std::unique_ptr<IwBSplineSurface> Bump()
{
    NLibSurface record;
    record.degreeU = 3;
    record.degreeV = 2;
    record.countU = 5;
    record.countV = 4;
    // Each knot list holds count + degree + 1 entries, 5 + 3 + 1 = 9 in u and 4 + 2 + 1 = 7 in v,
    // so a change of count or degree has to change its list too.
    record.knotsU = {0, 0, 0, 0, 2, 4, 4, 4, 4};
    record.knotsV = {0, 0, 0, 1, 2, 2, 2};
    // Points run with u fastest, four numbers each: x, y, z and weight. For i = 2, j = 1 the
    // height is (14 + 3) % 5 = 2.
    for (int j = 0; j < record.countV; ++j)
        for (int i = 0; i < record.countU; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), double((i * 7 + j * 3) % 5), 1});
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(Context(), record));
}

IwPoint3d PointAt(const IwSurface& surface, double u, double v)
{
    IwPoint3d p;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(surface.EvaluatePoint({u, v}, p), IW_SUCCESS);
    return p;
}

TEST(SurfaceTrim, CreateTrimmedCutsANewSurfaceAndLeavesTheSourceWhole)
{
    const auto source = Bump();
    ASSERT_TRUE(source);
    const IwExtent2d whole = source->GetNaturalUVDomain();
    // The rectangle keeps the interior knots u = 2 and v = 1 inside it, and the samples below
    // include that crossing as well as two opposite corners.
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
        EXPECT_LT(PointAt(*cut, uv.x, uv.y).DistanceBetween(PointAt(*source, uv.x, uv.y)), 1e-12);
        EXPECT_LT(PointAt(*cut, uv.x, uv.y).DistanceBetween(PointAt(*copy, uv.x, uv.y)), 1e-15);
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
        // The surface is whole and each rectangle breaks one rule only, so a null result can be
        // put down to that rule.
        std::unique_ptr<IwBSplineSurface> cut(IwBSplineSurface::CreateTrimmed(Context(), *source, part));
        EXPECT_FALSE(cut) << part.u.min << ' ' << part.u.max << ' ' << part.v.min << ' ' << part.v.max;
    }
}

// Every point keeps its place under the linearly mapped parameters, also on
// exact surfaces, whose own B-spline form runs with other parameters.
TEST(SurfaceReparameterize, PointsKeepTheirPlaceUnderTheMappedParameters)
{
    const double pi = std::numbers::pi;
    const gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    // The bump and its OcctGeometry are temporaries that end with this declaration; the handle
    // alone keeps the spline alive for the loop.
    const std::pair<const char*, std::pair<Handle(Geom_Surface), IwExtent2d>> cases[] = {
        {"cylinder", {new Geom_CylindricalSurface(frame, 3), {{0, 2 * pi}, {-13616.8, -13599.4}}}},
        {"sphere", {new Geom_SphericalSurface(frame, 2), {{0.5, 2.5}, {-pi / 2, 1}}}},
        {"spline", {OcctGeometry(*Bump()).Nurbs(), {{0, 4}, {0, 2}}}},
    };
    for (const auto& [name, shape] : cases)
    {
        SCOPED_TRACE(name);
        const auto& [occt, domain] = shape;
        std::unique_ptr<IwSurface> original(MakeIwSurface(Context(), occt, domain));
        std::unique_ptr<IwSurface> copy(MakeIwSurface(Context(), occt, domain));
        // Guards the static_cast below: the cylinder and the sphere must arrive as this kind too.
        ASSERT_TRUE(copy->IsKindOf(IW_TYPE_BSPLINE_SURFACE));
        auto* surface = static_cast<IwBSplineSurface*>(copy.get());
        const IwExtent2d unit{{0, 1}, {0, 1}};
        ASSERT_EQ(surface->Reparameterize(unit), IW_SUCCESS);
        EXPECT_EQ(surface->GetNaturalUVDomain(), unit);
        for (int i = 0; i <= 8; ++i)
        {
            for (int j = 0; j <= 8; ++j)
            {
                // Eighths are exact in binary, so the samples hit 0 and 1 exactly. For the
                // cylinder t = 0.5 maps to v = -13616.8 + 0.5 * 17.4 = -13608.1.
                const double s = i / 8.0, t = j / 8.0;
                const IwPoint3d before = PointAt(*original, domain.u.min + s * (domain.u.max - domain.u.min),
                                            domain.v.min + t * (domain.v.max - domain.v.min));
                EXPECT_LT(PointAt(*surface, s, t).DistanceBetween(before), 1e-5) << s << ", " << t;
            }
        }
    }
}
} // namespace
