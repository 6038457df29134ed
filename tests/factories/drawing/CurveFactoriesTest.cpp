// Control-point, interpolated and sketched curves: how picked points and corner flags become segments,
// checked against the kernel curves they make and, for interpolation, against OCCT's projection.

#include "DrawingFixture.h"

#include "factories/drawing/PointSequences.h"
#include "factories/drawing/SketchCurveFactory.h"
#include "objects/CurveInterpolation.h"

#include <Geom_BSplineCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <map>
#include <numbers>

namespace
{
const Point3 A{0, 0, 0}, B{2, 0, 0}, C{2, 2, 0}, D{0, 2, 1}, E{-1, 3, 0};

struct CurveCase
{
    const char* what;
    std::vector<Point3> points;
    // Indices of the points flagged as corners.
    std::vector<size_t> corners;
    bool periodic;
    // Degree and control points of each segment.
    std::vector<std::pair<long, std::vector<Point3>>> segments;
};

// The kernel curve (in its clamped form) as OCCT's own B-spline, for OCCT's independent projection.
Handle(Geom_BSplineCurve) ToOcct(const IwBSplineCurve* curve)
{
    const int n = int(curve->GetControlPointCount()), degree = int(curve->GetDegree());
    std::vector<double> flat(size_t(n + degree + 1)), homogeneous(size_t(4 * n));
    curve->CopyHomogeneousData(flat.data(), homogeneous.data());
    std::map<double, int> multiplicities;
    for (double knot : flat)
        ++multiplicities[knot];
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i)
    {
        const double* p = &homogeneous[size_t(4 * i)];
        poles(i + 1) = gp_Pnt(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
        weights(i + 1) = p[3];
    }
    TColStd_Array1OfReal knots(1, int(multiplicities.size()));
    TColStd_Array1OfInteger mults(1, int(multiplicities.size()));
    int k = 1;
    for (const auto& [value, count] : multiplicities)
        knots(k) = value, mults(k++) = count;
    return new Geom_BSplineCurve(poles, weights, knots, mults, degree);
}

double DistanceToCurve(const Curve& curve, const Point3& point)
{
    double best = 1e300;
    for (size_t s = 0; s < curve.GetSegmentCount(); ++s)
    {
        GeomAPI_ProjectPointOnCurve projection(gp_Pnt(point.x, point.y, point.z),
                                               ToOcct(curve.GetSegment(s)->GetCurve()));
        if (projection.NbPoints() > 0)
            best = std::min(best, projection.LowerDistance());
    }
    return best;
}

class CurveFactoryTest : public DrawingTest
{
protected:
    CRefPtr<Curve> Draw(const wchar_t* name, const std::vector<Point3>& points, const std::vector<size_t>& corners)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(name);
        for (size_t i = 0; i < points.size(); ++i)
        {
            AppendPoint(factory, points[i]);
            if (std::find(corners.begin(), corners.end(), i) != corners.end())
                AppendCorner(factory);
        }
        return OneCurve(factory);
    }
};

TEST_F(CurveFactoryTest, ControlPointsAndCornersMakeTheExpectedSegments)
{
    const CurveCase cases[] = {
        {"two points: a line", {A, B}, {}, false, {{1, {A, B}}}},
        {"three points: degree 2", {A, B, C}, {}, false, {{2, {A, B, C}}}},
        {"closed: periodic cubic", {A, B, C, D, A}, {}, true, {{3, {A, B, C, D}}}},
        {"closed with a corner at the seam: open cubic", {A, B, C, D, A}, {0}, false, {{3, {A, B, C, D, A}}}},
        {"interior corner: two quadratics", {A, B, C, D, E}, {2}, false, {{2, {A, B, C}}, {2, {C, D, E}}}},
        {"closed with one corner: the seam inside", {A, B, C, D, A}, {2}, false, {{3, {C, D, A, B, C}}}},
    };
    for (const CurveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CRefPtr<Curve> curve = Draw(L"curve", c.points, c.corners);
        ASSERT_TRUE(curve);
        ASSERT_EQ(c.segments.size(), curve->GetSegmentCount());
        EXPECT_EQ(c.periodic, curve->IsPeriodic());
        for (size_t s = 0; s < c.segments.size(); ++s)
        {
            const IwBSplineCurve* kernel = curve->GetSegment(s)->GetCurve();
            const std::vector<Point3>& expected = c.segments[s].second;
            EXPECT_EQ(c.segments[s].first, kernel->GetDegree());
            if (c.periodic)
            {
                // The kernel shows a periodic curve in clamped form: a uniform cubic over the control points
                // P passes through (P[i−1] + 4 P[i] + P[i+1]) / 6 for every i, round the seam.
                const size_t n = expected.size();
                for (size_t i = 0; i < n; ++i)
                    EXPECT_LT(DistanceToCurve(*curve, (expected[(i + n - 1) % n] + expected[i] * 4.0 +
                                                       expected[(i + 1) % n]) *
                                                          (1.0 / 6)),
                              1e-9);
                continue;
            }
            const std::vector<Point3> points = ControlPoints(kernel);
            ASSERT_EQ(expected.size(), points.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(Near(points[i], expected[i])) << i;
        }
    }
}

TEST_F(CurveFactoryTest, SequencesSplitAtCornersAndReportASmoothClosedRun)
{
    auto corners = [](std::vector<Point3> points, std::vector<size_t> flagged)
    {
        std::vector<PointAndCorner> result;
        for (size_t i = 0; i < points.size(); ++i)
            result.push_back({points[i], std::find(flagged.begin(), flagged.end(), i) != flagged.end()});
        return result;
    };
    std::vector<PointSequence> sequences;
    bool closed = true;
    EXPECT_FALSE(GetPointSequences(corners({A}, {}), sequences, closed));
    EXPECT_TRUE(GetPointSequences(corners({A, B, A}, {}), sequences, closed));
    EXPECT_FALSE(closed); // three points never close
    EXPECT_TRUE(GetPointSequences(corners({A, B, C, A}, {}), sequences, closed));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(GetPointSequences(corners({A, B, C, D, E}, {1, 3}), sequences, closed));
    ASSERT_EQ(3u, sequences.size());
    EXPECT_EQ((PointSequence{A, B}), sequences[0]);
    EXPECT_EQ((PointSequence{B, C, D}), sequences[1]);
    EXPECT_EQ((PointSequence{D, E}), sequences[2]);
}

TEST_F(CurveFactoryTest, InterpolatedCurvesPassThroughTheirPoints)
{
    const std::vector<Point3> wavy = {{0, 0, 0}, {3, 4, 1}, {7, 2, -2}, {10, 8, 0}, {14, 5, 3}, {20, 0, 0}};
    const std::vector<Point3> loop = {{0, 0, 0}, {10, 0, 0}, {10, 10, 2}, {0, 10, 0}, {0, 0, 0}};
    const double size = 20;
    for (const auto& [points, corners] : {std::pair(wavy, std::vector<size_t>{}), std::pair(wavy, std::vector<size_t>{3}),
                                           std::pair(loop, std::vector<size_t>{})})
    {
        const CRefPtr<Curve> curve = Draw(L"interpcurve", points, corners);
        ASSERT_TRUE(curve);
        for (const Point3& point : points)
            EXPECT_LT(DistanceToCurve(*curve, point), 1e-9 * size);
        EXPECT_TRUE(Near(curve->GetStartPoint(), points.front()));
        EXPECT_TRUE(Near(curve->GetEndPoint(), points.back()));
    }
    // A closed run is one periodic spline, smooth across its seam.
    const CRefPtr<Curve> closed = Draw(L"interpcurve", loop, {});
    ASSERT_EQ(1u, closed->GetSegmentCount());
    EXPECT_TRUE(closed->IsPeriodic());
    EXPECT_TRUE(Near(closed->GetStartTangent().Normalized(), closed->GetEndTangent().Normalized(), 1e-9));
    // Through two points: a straight line; a corner splits the curve there.
    EXPECT_TRUE(Draw(L"interpcurve", {A, B}, {})->IsLine());
    EXPECT_EQ(2u, Draw(L"interpcurve", wavy, {3})->GetSegmentCount());
}

// A sketch of n screen points along a parametric path.
template <class F> std::vector<BasePoint2D<double>> Sketch(int n, F&& path)
{
    std::vector<BasePoint2D<double>> points;
    for (int i = 0; i < n; ++i)
        points.push_back(path(double(i) / (n - 1)));
    return points;
}

TEST_F(CurveFactoryTest, SketchesCloseByTheirGapTurningAndStraying)
{
    const double pi = std::numbers::pi;
    // A hand-drawn circle of radius 100 whose ends are the given gap apart.
    auto circle = [pi](double gap)
    {
        const double open = gap / 100;
        return Sketch(60, [=](double t) { return BasePoint2D<double>{100 * std::cos(t * (2 * pi - open)),
                                                                      100 * std::sin(t * (2 * pi - open))}; });
    };
    EXPECT_TRUE(IsSketchClosed(circle(10)));
    EXPECT_FALSE(IsSketchClosed(circle(30)));
    // An S whose ends meet: barely any turning in total; it closes only when it strays beyond three gaps.
    auto figure = [pi](double size)
    {
        return Sketch(80, [=](double t) { return BasePoint2D<double>{size * std::sin(2 * pi * t), size * std::sin(4 * pi * t) / 2 + 10 * t}; });
    };
    EXPECT_TRUE(IsSketchClosed(figure(100)));
    EXPECT_FALSE(IsSketchClosed(figure(12)));
    // Five points can close, four cannot.
    const std::vector<BasePoint2D<double>> five = {{0, 0}, {100, 0}, {50, 86.6}, {-20, -10}, {-10, -20}};
    EXPECT_TRUE(IsSketchClosed(five));
    EXPECT_FALSE(IsSketchClosed({five[0], five[1], five[2], five[4]}));
}

TEST_F(CurveFactoryTest, AClosedSketchBecomesOneSmoothClosedCurve)
{
    const double pi = std::numbers::pi;
    CRefPtr<GeometryFactoryBase> factory = Make(L"sketchcurve");
    for (int i = 0; i < 40; ++i)
    {
        const double a = 2 * pi * i / 40.5;
        const Point3 point{10 * std::cos(a), 10 * std::sin(a), 0};
        factory->CreateInputType(FactoryInput_Point);
        factory->SetInput(factory->GetNumInputs() - 1,
                          QorVariant(static_cast<QorScriptable*>(
                              CreatePickedPoint(point, {2 * point.x, 2 * point.y}, {}, nullptr))));
    }
    const CRefPtr<Curve> curve = OneCurve(factory);
    ASSERT_TRUE(curve);
    EXPECT_TRUE(curve->IsClosed());
    EXPECT_TRUE(Near(curve->GetStartTangent().Normalized(), curve->GetEndTangent().Normalized(), 1e-6));
    // Knot reduction leaves far fewer control points than samples, within the smallest sample spacing
    // (about 1.5 here) of the smoothed circle, itself a little inside the drawn one.
    EXPECT_LT(curve->GetControlPoints().size(), 30u);
    for (double t : {0.1, 0.4, 0.7})
    {
        const IwExtent1d domain = curve->GetDomain();
        const Point3 p = curve->EvaluatePoint(domain.GetMin() + t * (domain.GetMax() - domain.GetMin()));
        EXPECT_NEAR(10, std::hypot(p.x, p.y), 2.5) << t;
    }
}
} // namespace
