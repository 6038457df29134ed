#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/CurveBlend.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveJoin.h"
#include "objects/CurveUtilities.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

double Degrees(double d) { return d * std::numbers::pi / 180; }

// The curvature at t by differences of the tangent over a small step inside the interval.
double CurvatureAt(const IwBSplineCurve* curve, double t)
{
    const IwExtent1d r = curve->GetNaturalInterval();
    const double h = (t > (r.min + r.max) / 2 ? -1 : 1) * 1e-6 * r.GetLength();
    P3 p0, d0, p1, d1;
    EvaluateCurve(curve, t, p0, d0);
    EvaluateCurve(curve, t + h, p1, d1);
    return (d1 / d1.Length() - d0 / d0.Length()).Length() / (p1 - p0).Length();
}
} // namespace

TEST(CurveBlend, BlendMeetsEndsWithContinuity)
{
    std::unique_ptr<IwBSplineCurve> line(NewLine({-3, 0, 0}, {0, 0, 0}, 3));
    BaseParamPlane<double> frame;
    frame.origin = {3, 2, 0};
    std::unique_ptr<IwBSplineCurve> arc(NewArc(frame, 1, 180, 300, 3));
    ASSERT_TRUE(line && arc);
    const double ta = line->GetNaturalInterval().max, tb = arc->GetNaturalInterval().min;
    EXPECT_EQ(CreateBlendCurve(line.get(), ta, false, arc.get(), tb, false, 0, 1), nullptr);
    EXPECT_EQ(CreateBlendCurve(line.get(), ta, false, arc.get(), tb, false, 4, 1), nullptr);
    for (int continuity = 1; continuity <= 3; ++continuity)
    {
        std::unique_ptr<IwBSplineCurve> blend(CreateBlendCurve(line.get(), ta, false, arc.get(), tb, false, continuity, 1));
        ASSERT_TRUE(blend) << continuity;
        EXPECT_EQ(blend->GetDegree(), 2 * continuity + 1);
        EXPECT_LT((GetStartPoint(blend.get()) - GetEndPoint(line.get())).Length(), 1e-12);
        EXPECT_LT((GetEndPoint(blend.get()) - GetStartPoint(arc.get())).Length(), 1e-12);
        EXPECT_GT(GetStartTangent(blend.get()).Dot(GetEndTangent(line.get())), 1 - 1e-9);
        EXPECT_GT(GetEndTangent(blend.get()).Dot(GetStartTangent(arc.get())), 1 - 1e-9);
        if (continuity >= 2)
        {
            EXPECT_NEAR(CurvatureAt(blend.get(), 0), 0, 1e-3);
            EXPECT_NEAR(CurvatureAt(blend.get(), 1), 1, 2e-2);
        }
    }
    // Flipped at the arc: the blend arrives against the arc's direction.
    std::unique_ptr<IwBSplineCurve> flipped(CreateBlendCurve(line.get(), ta, false, arc.get(), tb, true, 1, 1));
    ASSERT_TRUE(flipped);
    EXPECT_LT(GetEndTangent(flipped.get()).Dot(GetStartTangent(arc.get())), -1 + 1e-9);
}

TEST(CurveBlend, FuseG1JoinsOnlyNearlyTangentCurves)
{
    const auto chain = [](double degrees, bool arc) {
        std::vector<IwBSplineCurve*> curves = {NewLine({-2, 0, 0}, {0, 0, 0}, 3)};
        const P3 direction{std::cos(Degrees(degrees)), std::sin(Degrees(degrees)), 0};
        if (arc)
        {
            // An arc of radius 1 leaving the origin along the direction, turning left.
            BaseParamPlane<double> frame;
            frame.origin = P3{-direction.y, direction.x, 0};
            const double start = degrees - 90;
            curves.push_back(NewArc(frame, 1, start, start + 90, 3));
        }
        else
            curves.push_back(NewLine({0, 0, 0}, direction * 2.0, 3));
        CRefPtr<Curve> fused(CreateCurveFuseG1(curves));
        IwTArray<IwBSplineCurve*> segments;
        fused->GetSegments(segments);
        return segments.GetSize();
    };
    EXPECT_EQ(chain(2, false), 2u);
    EXPECT_EQ(chain(2, true), 1u);
    EXPECT_EQ(chain(4, true), 2u);
    std::vector<IwBSplineCurve*> empty = {nullptr};
    EXPECT_EQ(CreateCurveFuseG1(empty), nullptr);
}

TEST(CurveBlend, TrueUpEndsMovesOnlyFreeCurves)
{
    BaseParamPlane<double> frame;
    IwBSplineCurve* arc = NewArc(frame, 1, 0, 90, 3);
    ASSERT_TRUE(arc->IsAnalytic());
    IwBSplineCurve* free = MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0.01, 1.01, 0}, {-1, 1, 0}, {-2, 0, 0}, {-3, 0, 0}});
    const P3 arcEnd = GetEndPoint(arc);
    TrueUpEnds(&arc, &free, 0);
    EXPECT_EQ(GetEndPoint(arc), arcEnd);
    EXPECT_LT((GetStartPoint(free) - arcEnd).Length(), 1e-12);
    delete arc;
    delete free;

    // Two free curves meet at the midpoint; 1 degree apart with angle 0 the tangents stay, with angle 2
    // they turn to the average direction.
    for (double angle : {0.0, 2.0})
    {
        IwBSplineCurve* a = MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{-3, 0, 0}, {-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}});
        const P3 d{std::cos(Degrees(1)), std::sin(Degrees(1)), 0};
        IwBSplineCurve* b =
            MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0.002, 0}, d * 1.0 + P3{0, 0.002, 0}, d * 2.0, d * 3.0});
        TrueUpEnds(&a, &b, angle);
        EXPECT_LT((GetEndPoint(a) - P3{0, 0.001, 0}).Length(), 1e-12);
        EXPECT_LT((GetStartPoint(b) - P3{0, 0.001, 0}).Length(), 1e-12);
        const double cosine = GetEndTangent(a).Dot(GetStartTangent(b));
        if (angle == 0)
            EXPECT_LT(cosine, 1 - 1e-6);
        else
            EXPECT_GT(cosine, 1 - 1e-12);
        delete a;
        delete b;
    }
}

TEST(CurveBlend, AdjustStartTangentRaisesAStraightCurve)
{
    IwBSplineCurve* line = MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {2, 0, 0}});
    AdjustStartTangent(&line, {0, 1, 0});
    ASSERT_TRUE(line);
    EXPECT_GE(line->GetDegree(), 2);
    EXPECT_LT(GetStartPoint(line).Length(), 1e-12);
    EXPECT_LT((GetStartTangent(line) - P3{0, 1, 0}).Length(), 1e-9);
    EXPECT_LT((GetEndPoint(line) - P3{2, 0, 0}).Length(), 1e-12);
    SetEndPoint(&line, {3, 1, 0});
    EXPECT_LT((GetEndPoint(line) - P3{3, 1, 0}).Length(), 1e-12);
    delete line;
}

TEST(CurveBlend, BreakIntoG1Segments)
{
    std::unique_ptr<IwBSplineCurve> zigzag(
        MakeSpline(1, {0, 0, 1, 2, 3, 4, 4}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));
    std::vector<IwBSplineCurve*> pieces;
    BreakIntoG1Segments(zigzag.get(), pieces);
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(IsG1Discontinuity(zigzag.get(), 1, 4));
    for (IwBSplineCurve* p : pieces)
        delete p;
    pieces.clear();

    // A closed curve with its seam in the middle of a smooth stretch: two corners give two pieces.
    std::unique_ptr<IwBSplineCurve> upper(NewArc(c_WorldPlane, 1, 0, 90, 3)), lower(NewArc(c_WorldPlane, 1, 270, 360, 3));
    std::unique_ptr<IwBSplineCurve> side(NewLine({0, 1, 0}, {0, -1, 0}, 3));
    std::unique_ptr<IwBSplineCurve> closed(JoinCurves({upper.get(), side.get(), lower.get()}, 1e-9));
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closed->IsClosed());
    BreakIntoG1Segments(closed.get(), pieces);
    EXPECT_EQ(pieces.size(), 2u);
    for (IwBSplineCurve* p : pieces)
        delete p;
}
