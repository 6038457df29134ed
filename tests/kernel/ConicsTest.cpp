#include "kernel/Conics.h"

#include "../runtime/GeometryExpect.h"
#include "BezierTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

const double c_Half = std::sqrt(0.5);

// The quadratic span from p0 to p2 with apex p1 and middle weight w.
std::vector<Point4> Span(const Point3& p0, const Point3& p1, const Point3& p2, double w)
{
    return {{p0.x, p0.y, p0.z, 1}, {p1.x * w, p1.y * w, p1.z * w, w}, {p2.x, p2.y, p2.z, 1}};
}

// The quarter arcs of the ellipse about centre with radii rx and ry along x and y,
// counter-clockwise from +x (or clockwise when reversed).
std::vector<std::vector<Point4>> Quarters(const Point3& centre, double rx, double ry, bool clockwise = false)
{
    const Point3 x{rx, 0, 0}, y{0, clockwise ? -ry : ry, 0};
    return {Span(centre + x, centre + x + y, centre + y, c_Half),
            Span(centre + y, centre + y - x, centre - x, c_Half)};
}

std::vector<RationalBezier> Spans(std::vector<std::vector<Point4>>& points)
{
    std::vector<RationalBezier> spans;
    for (auto& p : points)
        spans.emplace_back(p.data(), uint32_t(p.size()));
    return spans;
}
} // namespace

TEST(Conics, TypeFollowsTheNormalisedMiddleWeight)
{
    struct Case
    {
        std::vector<Point4> points;
        bool known;
        ConicType type;
    };
    // End weights of 4 leave the normalised middle weight at w / 4.
    const Case cases[] = {
        {Span({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, c_Half), true, c_ConicEllipse},
        {Span({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1), true, c_ConicParabola},
        {Span({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 2), true, c_ConicHyperbola},
        {{{4, 0, 0, 4}, {2, 2, 0, 2}, {0, 4, 0, 4}}, true, c_ConicEllipse},
        {Span({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.5), true, c_ConicDegenerate},
        {{{1, 0, 0, 1}, {1, 1, 0, 1}, {0, -1, 0, -1}}, false, c_ConicDegenerate},
        {{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, false, c_ConicDegenerate},
    };
    for (const Case& c : cases)
    {
        std::vector<Point4> points = c.points;
        ConicType type = c_ConicDegenerate;
        ASSERT_EQ(GetConicType(RationalBezier(points.data(), uint32_t(points.size())), type), c.known);
        EXPECT_EQ(type, c.type);
    }
}

TEST(Conics, QuarterArcsOfOneEllipseAreRecognisedWhicheverRadiusIsLonger)
{
    for (const auto& [rx, ry] : {std::pair{3.0, 1.0}, std::pair{1.0, 3.0}})
    {
        auto points = Quarters({1, 2, -1}, rx, ry);
        const auto spans = Spans(points);
        BaseParamPlane<double> frame;
        double r1 = 0, r2 = 0;
        ASSERT_TRUE(IsEllipse(spans.data(), spans.size(), 1e-9, frame, r1, r2));
        EXPECT_NEAR(r1, 3, 1e-12);
        EXPECT_NEAR(r2, 1, 1e-12);
        ExpectNear(frame.origin, {1, 2, -1});
        EXPECT_NEAR(std::abs(frame.xaxis.Dot(rx > ry ? c_XAxis : c_YAxis)), 1, 1e-12);
        ExpectNear(frame.zaxis, c_ZAxis);
        ExpectNear(frame.xaxis.Cross(frame.yaxis), frame.zaxis);
    }
}

TEST(Conics, ClockwiseEllipseTurnsItsFrameOver)
{
    auto points = Quarters({0, 0, 0}, 2, 1, true);
    const auto spans = Spans(points);
    BaseParamPlane<double> frame;
    double r1 = 0, r2 = 0;
    ASSERT_TRUE(IsEllipse(spans.data(), spans.size(), 1e-9, frame, r1, r2));
    ExpectNear(frame.zaxis, -c_ZAxis);
    ExpectNear(frame.xaxis.Cross(frame.yaxis), frame.zaxis);
}

TEST(Conics, SpansOfDifferentEllipsesOrKindsAreNotOneEllipse)
{
    BaseParamPlane<double> frame;
    double r1 = 0, r2 = 0;
    // A circle quarter next to an ellipse quarter about the same centre.
    std::vector<std::vector<Point4>> mixed = {Quarters({0, 0, 0}, 1, 1)[0], Quarters({0, 0, 0}, 2, 1)[1]};
    auto spans = Spans(mixed);
    EXPECT_FALSE(IsEllipse(spans.data(), spans.size(), 1e-6, frame, r1, r2));
    // The same ellipse about a centre moved by 0.01: within a tolerance of 0.02 only.
    std::vector<std::vector<Point4>> moved = {Quarters({0, 0, 0}, 2, 1)[0], Quarters({0.01, 0, 0}, 2, 1)[1]};
    spans = Spans(moved);
    EXPECT_FALSE(IsEllipse(spans.data(), spans.size(), 0.005, frame, r1, r2));
    EXPECT_TRUE(IsEllipse(spans.data(), spans.size(), 0.02, frame, r1, r2));
    // A parabola, a cubic first span, no spans.
    std::vector<std::vector<Point4>> others = {Span({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1),
                                               {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}};
    spans = Spans(others);
    EXPECT_FALSE(IsEllipse(&spans[0], 1, 1, frame, r1, r2));
    EXPECT_FALSE(IsEllipse(&spans[1], 1, 1, frame, r1, r2));
    EXPECT_FALSE(IsEllipse(spans.data(), 0, 1, frame, r1, r2));
}

TEST(Conics, WeightThroughAShoulderPoint)
{
    double weight = 0;
    // The circle's quarter through its middle, and the parabola's own middle point.
    ASSERT_TRUE(NLibGetConicWeight({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {c_Half, c_Half, 0}, weight));
    EXPECT_NEAR(weight, c_Half, 1e-12);
    ASSERT_TRUE(NLibGetConicWeight({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.75, 0.75, 0}, weight));
    EXPECT_NEAR(weight, 1, 1e-12);

    weight = 7;
    // Collinear, a shoulder beyond the start's tangent line, and weights past the limit.
    EXPECT_FALSE(NLibGetConicWeight({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, weight));
    EXPECT_FALSE(NLibGetConicWeight({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1.5, 0.5, 0}, weight));
    // With the apex at the origin and the ends on the axes the weight is (1 − 2a)/(2a)
    // for a shoulder at (a, a): about 1e8 ± 20.
    EXPECT_FALSE(
        NLibGetConicWeight({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {4.9999999e-9, 4.9999999e-9, 0}, weight));
    EXPECT_EQ(weight, 7);
    EXPECT_TRUE(NLibGetConicWeight({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {5.000001e-9, 5.000001e-9, 0}, weight));
    EXPECT_LE(weight, c_MaxConicWeight);
}

TEST(Conics, ConicArcPassesThroughItsShoulder)
{
    const Point3 shoulder{2 * c_Half, 2 * c_Half, 1};
    std::unique_ptr<IwBSplineCurve> conic(NLibCreateConic({2, 0, 1}, {0, 2, 1}, {2, 2, 1}, shoulder));
    ASSERT_TRUE(conic);
    EXPECT_EQ(conic->GetDim(), 3);
    ExpectNear(CurvePoint(*conic, 0.5), shoulder, 1e-12);
    ExpectNear(CurvePoint(*conic, 0), {2, 0, 1});
    ExpectNear(CurvePoint(*conic, 1), {0, 2, 1});
    EXPECT_EQ(NLibCreateConic({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}), nullptr);
}
