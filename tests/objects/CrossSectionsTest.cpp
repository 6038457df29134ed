#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/CrossSections.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveFitServices.h"

namespace
{
BaseParamPlane<double> PlaneAt(double z)
{
    BaseParamPlane<double> plane = c_WorldPlane;
    plane.origin = {0, 0, z};
    return plane;
}

void Delete(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}

// Installs fitting hooks for one test and restores the defaults afterwards.
struct FitHooks
{
    explicit FitHooks(CurveFitServices hooks) { GetCurveFitServices() = hooks; }
    ~FitHooks() { GetCurveFitServices() = {}; }
};

// Neither approximation nor refit can make the curves compatible.
CurveFitServices NoFitting()
{
    CurveFitServices hooks;
    hooks.makeCurvesCompatibleByApproximation = [](std::vector<IwBSplineCurve*>&, double, int) { return false; };
    hooks.refitCurves = [](const std::vector<IwBSplineCurve*>&, double, double, std::vector<IwBSplineCurve*>&)
    { return false; };
    return hooks;
}

IwBSplineCurve* Cubic(double z)
{
    return MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, z}, {1, 1, z}, {2, -1, z}, {3, 0, z}});
}
} // namespace

TEST(CrossSectionsTest, TypeNamesCompareWithoutCase)
{
    const std::pair<const char*, MakeCompatible_Type> cases[] = {
        {"Exact", MakeCompatible_Exact},         {"exact", MakeCompatible_Exact},
        {"REFIT", MakeCompatible_Refit},         {"numpoints", MakeCompatible_NumPoints},
        {"NumPoints", MakeCompatible_NumPoints}, {"", MakeCompatible_Auto},
        {"Automatic", MakeCompatible_Auto},      {"exactly", MakeCompatible_Auto},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(ParseMakeCompatibleType(text), type) << text;
}

TEST(CrossSectionsTest, SimpleKnotStructure)
{
    std::unique_ptr<IwBSplineCurve> plain(Cubic(0));
    EXPECT_TRUE(HasSimpleKnotStructure(plain.get(), 0));
    EXPECT_TRUE(HasSimpleKnotStructure(plain.get(), 2));
    EXPECT_FALSE(HasSimpleKnotStructure(plain.get(), 1));
    std::unique_ptr<IwBSplineCurve> close(MakeSpline(3, {0, 0, 0, 0, 0.5, 0.5005, 1, 1, 1, 1},
                                                     {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}));
    EXPECT_FALSE(HasSimpleKnotStructure(close.get(), 0));
    std::unique_ptr<IwBSplineCurve> kink(
        MakeSpline(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(HasSimpleKnotStructure(kink.get(), 0));
}

TEST(CrossSectionsTest, FailuresLeaveTheListUnchanged)
{
    std::vector<IwBSplineCurve*> one = {Cubic(0)};
    const std::vector<IwBSplineCurve*> before = one;
    EXPECT_TRUE(MakeCurvesCompatible(one, 0.01, MakeCompatible_Exact, 0));
    EXPECT_EQ(one, before);

    // When approximation and refit both fail, the list stays as given.
    FitHooks installed(NoFitting());
    std::vector<IwBSplineCurve*> two = {Cubic(0), Cubic(1)};
    const std::vector<IwBSplineCurve*> given = two;
    for (MakeCompatible_Type type : {MakeCompatible_Exact, MakeCompatible_Refit, MakeCompatible_Auto})
    {
        EXPECT_FALSE(MakeCurvesCompatible(two, 0.01, type, 0)) << type;
        EXPECT_EQ(two, given);
    }
    Delete(one);
    Delete(two);
}

TEST(CrossSectionsTest, AutomaticChoiceFallsBackToRefitWhenKnotsMultiply)
{
    static int refits = 0;
    refits = 0;
    CurveFitServices hooks;
    // An approximation that crowds the knots, which the automatic choice must refuse.
    hooks.makeCurvesCompatibleByApproximation = [](std::vector<IwBSplineCurve*>& curves, double, int)
    {
        for (IwBSplineCurve*& curve : curves)
        {
            delete curve;
            curve = MakeSpline(3, {0, 0, 0, 0, 0.5, 0.5001, 1, 1, 1, 1},
                               {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}});
        }
        return true;
    };
    hooks.refitCurves = [](const std::vector<IwBSplineCurve*>& curves, double end, double inner,
                           std::vector<IwBSplineCurve*>& output)
    {
        ++refits;
        EXPECT_DOUBLE_EQ(inner, 10 * end);
        for (const IwBSplineCurve* curve : curves)
            output.push_back(NewIwBSplineCurve(curve));
        return true;
    };
    FitHooks installed(hooks);
    std::vector<IwBSplineCurve*> curves = {Cubic(0), Cubic(1)};
    EXPECT_TRUE(MakeCurvesCompatible(curves, 0.01, MakeCompatible_Auto, 0));
    EXPECT_EQ(refits, 1);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_TRUE(HasSimpleKnotStructure(curves[0], 0));
    Delete(curves);
}

TEST(CrossSectionsTest, NumPointsRebuildsThroughAtLeastFourPoints)
{
    std::unique_ptr<IwBSplineCurve> reference(Cubic(0));
    std::unique_ptr<IwBSplineCurve> four(RebuildByInterpolation(reference.get(), 4, false));
    std::unique_ptr<IwBSplineCurve> seven(RebuildByInterpolation(reference.get(), 7, false));
    ASSERT_TRUE(four && seven);
    for (const auto& [count, expected] : {std::pair{2, four.get()}, std::pair{7, seven.get()}})
    {
        std::vector<IwBSplineCurve*> curves = {Cubic(0), Cubic(1)};
        ASSERT_TRUE(MakeCurvesCompatible(curves, 0.01, MakeCompatible_NumPoints, count));
        for (const IwBSplineCurve* curve : curves)
        {
            EXPECT_EQ(curve->GetControlPointCount(), expected->GetControlPointCount()) << count;
            EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{0, 1}));
        }
        Delete(curves);
    }
}

TEST(CrossSectionsTest, RectanglesAlignSegmentBySegment)
{
    CRefPtr<Curve> lower(CreateRectangle(PlaneAt(0), 2, 1));
    CRefPtr<Curve> upper(CreateRectangle(PlaneAt(1), 3, 3));
    std::vector<const Curve*> sections = {lower.Get(), upper.Get()};
    std::vector<CurveOrientationData> records;
    GetCurveOrientation(sections, records);
    std::vector<IwBSplineCurve*> curves;
    std::vector<double> params;
    EXPECT_TRUE(CreateAlignedCrossSections(sections, records, 0.01, MakeCompatible_NumPoints, 4, curves, params));
    EXPECT_EQ(params, (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(curves.size(), 2u);
    for (const IwBSplineCurve* curve : curves)
        EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{0, 4}));
    Delete(curves);
    params.clear();

    // A segment group that cannot be made compatible makes the whole answer false.
    FitHooks installed(NoFitting());
    EXPECT_FALSE(CreateAlignedCrossSections(sections, records, 0.01, MakeCompatible_Exact, 0, curves, params));
    EXPECT_EQ(curves.size(), 2u);
    Delete(curves);
}

TEST(CrossSectionsTest, SingleSegmentSectionsAreMadeCompatibleWhole)
{
    CRefPtr<Curve> low(CreateCircleCurve(PlaneAt(0), 1, nullptr));
    CRefPtr<Curve> high(CreateCircleCurve(PlaneAt(2), 2, nullptr));
    std::vector<IwBSplineCurve*> curves;
    std::vector<double> params;
    EXPECT_TRUE(CreateAlignedCrossSections({low.Get(), high.Get()}, {}, 0.01, MakeCompatible_NumPoints, 8, curves,
                                           params));
    EXPECT_TRUE(params.empty());
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->GetNaturalInterval(), (IwExtent1d{0, 1}));
    Delete(curves);
    // Joined sections that cannot be made compatible are reported as a failure.
    FitHooks installed(NoFitting());
    EXPECT_FALSE(CreateAlignedCrossSections({low.Get(), high.Get()}, {}, 0.01, MakeCompatible_Refit, 0, curves,
                                            params));
    Delete(curves);
}
