/*
 * Creates the parts that describe a fillet, namely solvers, radius laws, cross sections and a
 * sweep rail, and checks that they return the values they were given and that unusable input gives
 * null. Ownership differs between them: solvers loaded into the driver pass to it, whereas breps,
 * laws and rail curves are merely pointed to and stay with the test. Those objects are therefore
 * declared ahead of what refers to them, so they are destroyed after it.
 */
#include "kernel/FilletConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwSweepRail.h"
#include "kernel/KernelConstruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

TEST(FilletConstruction, DefinitionsKeepTheirValuesAndTheDriverOwnsThem)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    std::unique_ptr<IwFilletExecutive> driver(NewIwFilletExecutive(brep.get(), 0));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetBrep(), brep.get());
    EXPECT_EQ(NewIwFilletExecutive(nullptr, 0), nullptr);

    // The second value is passed by address, so a null pointer can mean that there is none, as
    // plain shows below.
    const double second = 0.5;
    IwConstantRadiusFS* radius = NewIwConstantRadiusFS(0.01, 1, 2, 3, nullptr, &second);
    EXPECT_EQ(radius->GetRadius(), 3);
    EXPECT_EQ(radius->GetSecondValue(), 0.5);
    // From here on the driver owns the definition, so the test must not delete it. The one called
    // plain is not loaded and needs its own owner.
    driver->LoadFilletSolver(radius);
    std::unique_ptr<IwConstantRadiusFS> plain(NewIwConstantRadiusFS(0.01, 1, 2, 3, nullptr, nullptr));
    EXPECT_FALSE(plain->GetSecondValue());
    driver->LoadFilletSolver(NewIwConstantDistanceFS(0.01, 1, 2, 4, nullptr));
    EXPECT_EQ(driver->GetSolverCount(), 2u);

    // Radii 1, 3 and 1 at parameters 0, 2 and 5; the interval spans the first to the last
    // parameter.
    std::unique_ptr<IwBSplineFilletLaw> law(NewIwBSplineFilletLaw({0, 2, 5}, {1, 3, 1}));
    ASSERT_NE(law, nullptr);
    EXPECT_EQ(law->GetInterval(), (IwExtent1d{0, 5}));
    std::unique_ptr<IwVariableRadiusFS> variable(NewIwVariableRadiusFS(0.01, 1, 2, nullptr, law.get(), 1));
    // With a law attached the constant value reads 0, and the law is held by pointer, not copied.
    EXPECT_EQ(variable->GetValue(), 0);
    EXPECT_EQ(variable->GetLaw(), law.get());
}

TEST(FilletConstruction, BadLawsGiveNull)
{
    // The three refusals are an empty law, two parameters with a single radius, and a repeated
    // parameter, as parameters must strictly increase.
    EXPECT_EQ(NewIwBSplineFilletLaw({}, {}), nullptr);
    EXPECT_EQ(NewIwBSplineFilletLaw({0, 1}, {1}), nullptr);
    EXPECT_EQ(NewIwBSplineFilletLaw({0, 1, 1}, {1, 2, 3}), nullptr);
}

TEST(FilletConstruction, CrossSectionsAndRails)
{
    std::unique_ptr<IwCircularCrossSectionFSG> circular(
        NewIwCircularCrossSectionFSG(false, 0.05, false, true));
    EXPECT_EQ(circular->GetValue(), 0.05);
    EXPECT_TRUE(circular->GetFlag3());
    std::unique_ptr<IwBlendCurveCrossSectionFSG> blend(NewIwBlendCurveCrossSectionFSG(2, 1.5));
    EXPECT_EQ(blend->GetContinuity(), 2u);
    EXPECT_EQ(blend->GetBulge(), 1.5);
    std::unique_ptr<IwLinearCrossSectionFSG> linear(NewIwLinearCrossSectionFSG());
    EXPECT_NE(linear, nullptr);

    std::unique_ptr<IwBSplineCurve> curve(NewLine({0, 0, 0}, {1, 0, 0}, 3));
    std::unique_ptr<IwSweepRail> rail(NewIwSweepRail(curve.get()));
    // The rail points at the caller's curve, so the curve must live as long as the rail. Kind 0
    // and the z direction are what it starts with.
    EXPECT_EQ(rail->GetCurve(), curve.get());
    EXPECT_EQ(rail->GetKind(), 0);
    EXPECT_EQ(rail->GetDirection(), (IwVector3d{0, 0, 1}));
}

TEST(FilletConstruction, LawFromACurveFollowsItsHeightOverItsInterval)
{
    std::unique_ptr<IwBSplineCurve> line(NewLine({0, 1, 0}, {10, 3, 0}, 3));
    std::unique_ptr<IwBSplineFilletLaw> straight(NewIwBSplineFilletLaw(line.get()));
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->GetInterval(), line->GetNaturalInterval());
    // The radius is the curve's y: it goes from 1 to 3 while x is ignored. A straight line needs
    // no more than its two ends.
    EXPECT_EQ(straight->GetRadii(), (std::vector<double>{1, 3}));

    // A half circle of radius 2 about (0, 1): the radius rises to 3 and falls back to 1.
    const BaseParamPlane<double> frame({0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // At angle a the height is 1 + 2 · sin(a): 1 at 0 degrees, 3 at 90 and 1 again at 180.
    std::unique_ptr<IwBSplineCurve> arc(NewArc(frame, 2, 0, 180, 3));
    std::unique_ptr<IwBSplineFilletLaw> curved(NewIwBSplineFilletLaw(arc.get()));
    ASSERT_NE(curved, nullptr);
    EXPECT_EQ(curved->GetInterval(), arc->GetNaturalInterval());
    const auto& parameters = curved->GetParameters();
    const auto& radii = curved->GetRadii();
    // A curved source has to be broken into many steps, as its two ends alone would give a
    // constant radius of 1.
    ASSERT_GT(parameters.size(), 8u);
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        IwPoint3d point;
        ASSERT_EQ(arc->EvaluatePoint(parameters[i], point), IW_SUCCESS);
        EXPECT_NEAR(radii[i], point.y, 1e-12);
        EXPECT_LE(radii[i], 3 + 1e-9);
        EXPECT_GE(radii[i], 1 - 1e-9);
    }
    // No step has to fall exactly on the top. Being within 0.1 radians of it costs 2 · (1 - cos
    // 0.1), which is just under 0.01.
    EXPECT_NEAR(*std::max_element(radii.begin(), radii.end()), 3, 0.01);

    EXPECT_EQ(NewIwBSplineFilletLaw(static_cast<const IwBSplineCurve*>(nullptr)), nullptr);
    // A curve object without any data is refused in the same way as a null pointer.
    std::unique_ptr<IwBSplineCurve> empty(NewIwBSplineCurve(nullptr));
    EXPECT_EQ(NewIwBSplineFilletLaw(empty.get()), nullptr);
}
