/*
 * Sweeps sections along rail parameters and checks that the resulting B-spline surface passes
 * through them. The parameters are set first; CreateRailSweep then obtains the sections from the
 * SweepProfile override and joins them, with v as the rail parameter. A failing section or
 * unusable parameters must give an error.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurfaceSweeper.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Sections of different degrees and knots: a quadratic arch at rail parameter t, lifted by sin(t), or a
// straight line at every third parameter.
class ArchSweeper : public IwSurfaceSweeper
{
public:
    // Index of the section at which SweepProfile gives up; -1 matches no index, so the sweep runs
    // through.
    int failAt = -1;
    IwStatus SweepProfile(IwContext& context, const std::vector<double>& parameters,
                          std::vector<IwBSplineCurve*>& sections) override
    {
        for (std::size_t i = 0; i < parameters.size(); ++i)
        {
            // Sections made before this point are already in the list when the error is returned.
            if (static_cast<int>(i) == failAt)
                return IW_ERR_GENERAL;
            IwBSplineCurve* section = nullptr;
            const double t = parameters[i], z = std::sin(t);
            IwTArray<IwPoint3d> points;
            IwTArray<double> knots, weights;
            // Lines and arches have different degrees and knots, so they must be brought to a
            // common form before they can be joined. Both have y = 2s at parameter s, which lets
            // the test expect one y for all sections.
            if (i % 3 == 0)
            {
                points = {{t, 0, z}, {t, 2, z}};
                knots = {0, 0, 1, 1};
                EXPECT_EQ(IwBSplineCurve::CreateFromData(context, 3, 1, knots, points, weights, section), IW_SUCCESS);
            }
            else
            {
                points = {{t, 0, z}, {t, 1, z + 1}, {t, 2, z}};
                knots = {0, 0, 0, 1, 1, 1};
                EXPECT_EQ(IwBSplineCurve::CreateFromData(context, 3, 2, knots, points, weights, section), IW_SUCCESS);
            }
            sections.push_back(section);
        }
        return IW_SUCCESS;
    }
};
} // namespace

TEST(SurfaceSweeper, TheSurfacePassesThroughEverySectionAtItsParameter)
{
    ArchSweeper sweeper;
    // Unevenly spaced, so v must follow the given values and not the section index. Sections 0 and
    // 3, at t = 0 and t = 2, are the straight ones.
    const std::vector<double> parameters = {0, 0.5, 1.25, 2, 2.5, 3};
    sweeper.SetSectionParameters(parameters);
    IwBSplineSurface* made = nullptr;
    ASSERT_EQ(sweeper.CreateRailSweep(Context(), made), IW_SUCCESS);
    std::unique_ptr<IwBSplineSurface> surface(made);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    EXPECT_EQ(domain.v, (IwExtent1d{0, 3}));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        for (double s : {0.0, 0.25, 0.5, 1.0})
        {
            const double t = parameters[i], z = std::sin(t);
            // The middle pole is 1 higher, and its quadratic weight is 2s(1 - s): the arch rises
            // 0.375 at s = 0.25 and 0.5 at s = 0.5.
            const double height = i % 3 == 0 ? z : z + 2 * s * (1 - s) * 1; // the arch's quadratic lift
            IwPoint3d point;
            ASSERT_EQ(surface->EvaluatePoint({domain.u.min + s * domain.u.GetLength(), t}, point), IW_SUCCESS);
            EXPECT_NEAR(point.x, t, 1e-9);
            EXPECT_NEAR(point.y, 2 * s, 1e-9);
            EXPECT_NEAR(point.z, height, 1e-9) << i << " " << s;
        }
}

TEST(SurfaceSweeper, MissingSectionsOrParametersMakeNoSurface)
{
    ArchSweeper failing;
    // Two sections succeed and the third fails, so the error arises with a partly filled list.
    failing.failAt = 2;
    failing.SetSectionParameters({0, 1, 2, 3});
    IwBSplineSurface* surface = nullptr;
    EXPECT_EQ(failing.CreateRailSweep(Context(), surface), IW_ERR_GENERAL);
    EXPECT_EQ(surface, nullptr);
    // One section alone spans no surface, and the repeated 1 would put two sections at the same v.
    for (const std::vector<double>& parameters : {std::vector<double>{1}, std::vector<double>{0, 1, 1}})
    {
        ArchSweeper sweeper;
        sweeper.SetSectionParameters(parameters);
        EXPECT_EQ(sweeper.CreateRailSweep(Context(), surface), IW_ERR_GENERAL);
    }
}
