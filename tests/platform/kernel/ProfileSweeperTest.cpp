#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurveContinuity.h"
#include "platform/kernel/IwProfileSweeper.h"
#include "platform/kernel/IwSweepProfile.h"
#include "platform/kernel/IwSweepRail.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A straight B-spline over [0, 1], as every profile of one sweep runs over one interval.
IwBSplineCurve* SweeperLine(const IwPoint3d& a, const IwPoint3d& b)
{
    IwBSplineCurve* line = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(Context(), 3, 1, {0, 0, 1, 1}, {a, b}, {}, line), IW_SUCCESS);
    return line;
}

// Each profile is its own curve moved up the rail (along z) to the parameter and bent out along x by
// sin(t), so the sections change smoothly but not linearly.
class LiftingSweeper : public IwProfileSweeper
{
public:
    using IwProfileSweeper::IwProfileSweeper;
    IwStatus SweepProfile(IwContext& context, const IwSweepProfile& profile, const std::vector<double>& parameters,
                          int side, std::vector<IwBSplineCurve*>& out) override
    {
        out.assign(parameters.size(), nullptr);
        const IwExtent1d stretch = side == 0 ? profile.GetBefore() : profile.GetAfter();
        for (std::size_t i = 0; i < parameters.size(); ++i)
        {
            const double t = parameters[i];
            if (t < stretch.min || t > stretch.max)
                continue;
            IwTArray<IwPoint3d> points;
            profile.GetCurve()->GetControlPoints(points);
            out[i] = SweeperLine(points[0] + IwVector3d{std::sin(t), 0, t}, points[1] + IwVector3d{std::sin(t), 0, t});
        }
        return IW_SUCCESS;
    }
};
} // namespace

TEST(ProfileSweeper, TheSurfaceRunsOverZeroToOneAlongTheRailThroughBlendedProfiles)
{
    LiftingSweeper sweeper(0.001);
    // Two profiles, 1 and 3 long, at rail parameters 2 and 4 of a rail over [2, 6].
    sweeper.AddProfile(new IwSweepProfile(Context(), SweeperLine({0, 0, 0}, {0, 1, 0}), 2, 2, 4));
    sweeper.AddProfile(new IwSweepProfile(Context(), SweeperLine({0, 0, 0}, {0, 3, 0}), 2, 4, 6));
    sweeper.SetRails(Context(), SweeperLine({0, 0, 2}, {0, 0, 6}), nullptr);
    sweeper.SetSectionParameters({2, 4, 6});
    IwBSplineSurface* made = nullptr;
    ASSERT_EQ(sweeper.CreateRailSweep(Context(), made), IW_SUCCESS);
    std::unique_ptr<IwBSplineSurface> surface(made);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    EXPECT_EQ(domain.u, (IwExtent1d{0, 1}));
    // u = (t - 2) / 4: the first profile at t = 2, the second from t = 4 on, halfway between at t = 3.
    for (const auto& [t, length] : {std::pair{2.0, 1.0}, {3.0, 2.0}, {4.0, 3.0}, {5.0, 3.0}, {6.0, 3.0}})
    {
        IwPoint3d start, end;
        ASSERT_EQ(surface->EvaluatePoint({(t - 2) / 4, domain.v.min}, start), IW_SUCCESS);
        ASSERT_EQ(surface->EvaluatePoint({(t - 2) / 4, domain.v.max}, end), IW_SUCCESS);
        EXPECT_NEAR(start.x, std::sin(t), 1e-5) << t;
        EXPECT_NEAR(start.z, t, 1e-5) << t;
        EXPECT_NEAR((end - start).Length(), length, 1e-5) << t;
    }
    // Without a rail, or with parameters that do not increase, there is no surface.
    LiftingSweeper railless(0.001);
    railless.AddProfile(new IwSweepProfile(Context(), SweeperLine({0, 0, 0}, {0, 1, 0}), 0, 0, 1));
    railless.SetSectionParameters({0, 1});
    EXPECT_EQ(railless.CreateRailSweep(Context(), made), IW_ERR_GENERAL);
    sweeper.SetSectionParameters({2, 2, 6});
    EXPECT_EQ(sweeper.CreateRailSweep(Context(), made), IW_ERR_GENERAL);
    EXPECT_EQ(made, nullptr);
}

TEST(ProfileSweeper, KnotsAreClassedByHowSmoothlyTheCurveRunsThrough)
{
    // A quadratic with a double knot at 1 (a corner), then a single knot at 2 (C1).
    IwTArray<double> knots{0, 0, 0, 1, 1, 2, 3, 3, 3};
    IwTArray<IwPoint3d> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    IwTArray<double> weights;
    IwBSplineCurve* made = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromData(Context(), 3, 2, knots, points, weights, made), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> curve(made);
    IwTArray<double> distinct;
    IwTArray<IwContinuityType> classes;
    ASSERT_EQ(IwGetKnotContinuity(*curve, distinct, classes), IW_SUCCESS);
    ASSERT_EQ(distinct.GetSize(), 4u);
    EXPECT_EQ(classes[1], IW_CT_C0);
    EXPECT_EQ(classes[2], IW_CT_C1);
}
