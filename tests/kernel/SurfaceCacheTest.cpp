/*
 * Compares a surface cache with the surface it was built from, using a half-turn cone whose normal
 * changes around the axis. A cache covers a rectangle of the surface's uv domain and hands back
 * the six values it was given. The tests cover evaluation over that rectangle, the cache's life
 * after its surface is gone, and the arguments for which no cache is made.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwSurfaceCache.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRevolution.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A curved surface: a slanted line turned a half turn about the z axis.
std::unique_ptr<IwBSplineSurface> Cone()
{
    // The profile is freed on return, so the surface has to hold its own data by then.
    std::unique_ptr<IwBSplineCurve> profile(NewLine({1, 0, 0}, {2, 0, 3}, 3));
    return std::unique_ptr<IwBSplineSurface>(
        NLibApproximateRevSrf(profile.get(), {0, 0, 0}, {0, 0, 1}, 180, 15));
}
} // namespace

TEST(SurfaceCache, EvaluatesLikeTheSurfaceOverItsExtent)
{
    auto surface = Cone();
    ASSERT_NE(surface, nullptr);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    // Half the u range with all of v: a cache that mapped its extent onto the whole domain would
    // give other points.
    const IwExtent2d extent{{domain.u.min, (domain.u.min + domain.u.max) / 2}, domain.v};
    const std::array<double, 6> values{1, 2, 3, 4, 5, 6};
    std::unique_ptr<IwSurfaceCache> cache(NewIwSurfaceCache(surface.get(), extent, values));
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetExtent(), extent);
    EXPECT_EQ(cache->GetValues(), values);

    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j)
        {
            // Steps 0 and 6 land on the borders of the extent, so the 49 points include its edges
            // and corners.
            const IwPoint2d uv{extent.u.min + extent.u.GetLength() * i / 6,
                               extent.v.min + extent.v.GetLength() * j / 6};
            IwPoint3d expected, point, cachedPoint;
            IwVector3d expectedNormal, normal;
            ASSERT_EQ(surface->EvaluatePoint(uv, expected), IW_SUCCESS);
            ASSERT_EQ(surface->EvaluateNormal(uv, expectedNormal), IW_SUCCESS);
            ASSERT_EQ(cache->EvaluatePoint(uv, point), IW_SUCCESS);
            ASSERT_EQ(cache->Evaluate(uv, cachedPoint, normal), IW_SUCCESS);
            for (const auto& [a, b] : {std::pair{point, expected}, std::pair{cachedPoint, expected}})
            {
                EXPECT_NEAR(a.x, b.x, 1e-12);
                EXPECT_NEAR(a.y, b.y, 1e-12);
                EXPECT_NEAR(a.z, b.z, 1e-12);
            }
            EXPECT_NEAR(normal.x, expectedNormal.x, 1e-12);
            EXPECT_NEAR(normal.y, expectedNormal.y, 1e-12);
            EXPECT_NEAR(normal.z, expectedNormal.z, 1e-12);
        }
}

TEST(SurfaceCache, KeepsItsOwnSnapshotOfTheSurface)
{
    auto surface = Cone();
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    std::unique_ptr<IwSurfaceCache> cache(NewIwSurfaceCache(surface.get(), domain, {}));
    const IwPoint2d uv{domain.u.max, domain.v.max};
    IwPoint3d before, after;
    ASSERT_EQ(cache->EvaluatePoint(uv, before), IW_SUCCESS);
    // With the surface destroyed, the second evaluation can draw only on what the cache holds, and
    // x and z must match exactly, without a tolerance.
    surface.reset();
    ASSERT_EQ(cache->EvaluatePoint(uv, after), IW_SUCCESS);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);
}

TEST(SurfaceCache, RefusesExtentsOutsideTheDomainAndMissingSurfaces)
{
    auto surface = Cone();
    const IwExtent2d d = surface->GetNaturalUVDomain();
    const IwExtent2d bad[] = {
        {{d.u.min, d.u.min}, d.v},     // no width
        {{d.u.max, d.u.min}, d.v},     // reversed
        {{d.u.min - 1, d.u.max}, d.v}, // past the start
        {d.u, {d.v.min, d.v.max + 1}}, // past the end
    };
    // Each entry spoils one direction and leaves the other at its full range, so a refusal can be
    // traced to that direction.
    for (const IwExtent2d& extent : bad)
        EXPECT_EQ(NewIwSurfaceCache(surface.get(), extent, {}), nullptr);
    EXPECT_EQ(NewIwSurfaceCache(nullptr, d, {}), nullptr);
}
