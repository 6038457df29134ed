/*
 * Checks arc lengths, and the division of curves into pieces of equal length, against independent
 * answers. The first tests build a curve twice, once for the kernel and once for OCCT, and
 * ExpectAgreesWithReference compares the kernel's total length and division parameters with OCCT's
 * integration. The later tests use lines and circles whose lengths are known exactly. There an
 * ArcLengthTable is filled by PrepareArcLength before it is asked to turn parameters into length
 * fractions or back.
 */
#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/CurveEvaluation.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <memory>
#include <random>

namespace
{
// The same curve given to the kernel and, independently, to OCCT.
struct CurvePair
{
    // Both members must have the same parametrisation, not just the same shape: ReferenceLength
    // feeds parameters found on the kernel curve straight to the OCCT curve.
    std::unique_ptr<IwBSplineCurve> curve;
    Handle(Geom_Curve) reference;
};

// Knots come as a flat ascending list with repeats, and an empty weight list stands for weight 1
// at every point.
CurvePair NurbsPair(long degree, const std::vector<double>& knots,
                    const std::vector<BasePoint3D<double>>& points, const std::vector<double>& weights = {})
{
    CurvePair pair;
    pair.curve.reset(MakeSpline(degree, knots, points, weights));
    // OCCT arrays are created here with bounds starting at 1, hence the shift by one in the loops.
    TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
    TColStd_Array1OfReal w(1, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
    {
        poles(static_cast<int>(i) + 1) = gp_Pnt(points[i].x, points[i].y, points[i].z);
        w(static_cast<int>(i) + 1) = weights.empty() ? 1.0 : weights[i];
    }
    std::vector<double> distinct;
    std::vector<int> mults;
    // OCCT takes distinct knots with multiplicities, so {0, 0, 1, 1} becomes knots {0, 1} with
    // multiplicities {2, 2}. Exact comparison is enough because the callers repeat a knot as the
    // identical value.
    for (double k : knots)
    {
        if (!distinct.empty() && distinct.back() == k)
            ++mults.back();
        else
        {
            distinct.push_back(k);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal u(1, static_cast<int>(distinct.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(distinct.size()));
    for (size_t i = 0; i < distinct.size(); ++i)
    {
        u(static_cast<int>(i) + 1) = distinct[i];
        m(static_cast<int>(i) + 1) = mults[i];
    }
    pair.reference = new Geom_BSplineCurve(poles, w, u, m, static_cast<int>(degree));
    return pair;
}

// A clamped uniform curve of the degree with `spans` spans, optionally with random weights.
CurvePair WigglePair(long degree, int spans, bool rational)
{
    // The seed depends just on degree and span count, so a failing case can be run again with the
    // same curve.
    std::mt19937 random(static_cast<unsigned>(degree * 7919 + spans));
    std::uniform_real_distribution<double> jitter(-1, 1), weight(0.5, 2);
    // A clamped curve needs count + degree + 1 knots. Degree 3 with 10 spans has 13 points and 17
    // knots: 4 at the start, 9 inside and 4 at the end.
    const int count = spans + static_cast<int>(degree);
    std::vector<double> knots(degree + 1, 0.0);
    for (int i = 1; i < spans; ++i)
        knots.push_back(i * 0.1);
    knots.insert(knots.end(), degree + 1, spans * 0.1);
    std::vector<BasePoint3D<double>> points;
    std::vector<double> weights;
    for (int i = 0; i < count; ++i)
    {
        // Neighbouring points stay at least 0.4 apart in x, since 1 - 2 * 0.3 = 0.4, so the
        // control polygon always advances and cannot fold back on itself. A weight drawn after
        // each point shifts the random sequence, so the rational curve also has other points than
        // the plain one.
        points.push_back({i + 0.3 * jitter(random), 2 * jitter(random), jitter(random)});
        if (rational)
            weights.push_back(weight(random));
    }
    return NurbsPair(degree, knots, points, weights);
}

// Takes ownership of the kernel curve. The caller must supply a reference that runs at the same
// parameters.
CurvePair ExactPair(IwBSplineCurve* curve, Handle(Geom_Curve) reference)
{
    CurvePair pair;
    pair.curve.reset(curve);
    pair.reference = reference;
    return pair;
}

double ReferenceLength(const CurvePair& pair, double from, double to)
{
    GeomAdaptor_Curve adaptor(pair.reference);
    // The integration tolerance is far below the 1e-9 used in the comparisons, so the reference's
    // own error does not decide a result.
    return GCPnts_AbscissaPoint::Length(adaptor, from, to, 1e-13);
}

// Total length and equal division against OCCT's adaptive integration.
void ExpectAgreesWithReference(const CurvePair& pair, uint32_t divisions, const std::string& name)
{
    // A failed ASSERT leaves just this helper, so the calling test goes on with its remaining
    // curves.
    ASSERT_TRUE(pair.curve) << name;
    const IwExtent1d t = pair.curve->GetNaturalInterval();
    const double reference = ReferenceLength(pair, t.min, t.max);
    EXPECT_NEAR(GetArcLength(pair.curve.get()), reference, 1e-9 * reference) << name;
    IwTArray<double> params;
    ASSERT_TRUE(EquallySpacedPoints(pair.curve.get(), divisions, params)) << name;
    ASSERT_EQ(params.GetSize(), divisions + 1u) << name;
    double along = 0;
    for (uint32_t i = 1; i < divisions; ++i)
    {
        // Adds up the pieces between neighbouring parameters. A length of 5 in 4 divisions must
        // show running sums of 1.25, 2.5 and 3.75.
        along += ReferenceLength(pair, params[i - 1], params[i]);
        EXPECT_NEAR(along, reference * i / divisions, 1e-9 * reference) << name << " division " << i;
    }
}
} // namespace

TEST(ArcLengthTest, AgreesWithAdaptiveIntegrationOnAnalyticCurves)
{
    const gp_Ax2 world(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // gp_Dir normalises (3, 4, 0), so the reference line has unit speed. The lengths agree when
    // the kernel line's interval measures length too, which is 5 here.
    ExpectAgreesWithReference(
        ExactPair(NewLine({1, 2, 3}, {4, 6, 3}, 3), new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(3, 4, 0))), 4,
        "line");
    ExpectAgreesWithReference(NurbsPair(1, {0, 0, 1, 1}, {{0, 0, 0}, {3, 4, 12}}), 3, "line as NURBS");
    // The reference is a whole circle; the kernel arc's natural interval cuts the matching part
    // out of it.
    ExpectAgreesWithReference(
        ExactPair(NewArc(c_WorldPlane, 2, 30, 250, 3), new Geom_Circle(gp_Circ(world, 2))), 9, "arc");
    ExpectAgreesWithReference(
        ExactPair(NewEllipse(c_WorldPlane, 3, 1, 3), new Geom_Ellipse(gp_Elips(world, 3, 1))), 12, "ellipse");
    // The same shapes as rational quadratic NURBS.
    for (const auto& [rx, ry, sweep, pieces] :
         {std::tuple{2.0, 2.0, 4.0, 3}, std::tuple{3.0, 1.0, 2 * std::numbers::pi, 4}})
    {
        std::vector<double> knots = {0, 0, 0};
        std::vector<BasePoint3D<double>> points;
        std::vector<double> weights;
        // Each piece is a conic with end weights 1 and middle weight cos(step / 2). Its middle
        // point lies where the end tangents meet, hence the division by w. For the ellipse the
        // step is a quarter turn, w is about 0.707 and the first middle point is the corner (3,
        // 1). A step must stay below a half turn to keep w positive.
        const double step = sweep / pieces, w = std::cos(step / 2);
        for (int i = 0; i < pieces; ++i)
        {
            const double s = i * step, m = s + step / 2;
            // Pieces share their joints, so just the first one adds its start point.
            if (i == 0)
            {
                points.push_back({rx, 0, 0});
                weights.push_back(1);
            }
            points.push_back({rx * std::cos(m) / w, ry * std::sin(m) / w, 0});
            points.push_back({rx * std::cos(s + step), ry * std::sin(s + step), 0});
            weights.insert(weights.end(), {w, 1});
            // Two equal knots per joint, with one more at the end to clamp the curve: three pieces
            // give {0, 0, 0, 1, 1, 2, 2, 3, 3, 3} for 7 points.
            knots.insert(knots.end(), {double(i + 1), double(i + 1)});
        }
        knots.push_back(pieces);
        ExpectAgreesWithReference(NurbsPair(2, knots, points, weights), 7,
                                  rx == ry ? "NURBS arc" : "NURBS ellipse");
    }
}

TEST(ArcLengthTest, AgreesWithAdaptiveIntegrationOnNurbs)
{
    // Few spans get 7 divisions, so with one span several division points fall inside it. From 100
    // spans on there are 50 divisions, and a piece then runs across knots.
    for (long degree : {3L, 5L})
        for (int spans : {1, 10, 100, 1000})
            for (bool rational : {false, true})
                ExpectAgreesWithReference(WigglePair(degree, spans, rational), spans >= 100 ? 50 : 7,
                                          "degree " + std::to_string(degree) + ", " + std::to_string(spans) +
                                              " spans" + (rational ? ", rational" : ""));
}

TEST(ArcLengthTest, EqualDivisionOfALine)
{
    std::unique_ptr<IwBSplineCurve> line(MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {8, 0, 0}}));
    IwTArray<double> params;
    ASSERT_TRUE(EquallySpacedPoints(line.get(), 4, params));
    const double expected[] = {0, 0.25, 0.5, 0.75, 1};
    ASSERT_EQ(params.GetSize(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(params[i], expected[i], 1e-15);
    ASSERT_TRUE(EquallySpacedPoints(line.get(), 1, params));
    EXPECT_EQ(params.GetSize(), 2u);

    // The table answers in fractions of the total length, not in units: the end of this line of
    // length 8 reads 1. Its speed is constant, so fraction and parameter are equal.
    ArcLengthTable table;
    PrepareArcLength(line.get(), table.info);
    double fraction = -1;
    ASSERT_TRUE(GetArcLengthFromParam(table.info, 0, fraction));
    EXPECT_EQ(fraction, 0);
    ASSERT_TRUE(GetArcLengthFromParam(table.info, 1, fraction));
    EXPECT_NEAR(fraction, 1, 1e-15);
    double param = 0;
    ASSERT_TRUE(GetArcLengthParam(table.info, 0.3, param));
    EXPECT_NEAR(param, 0.3, 1e-15);

    // A table whose interval was set reversed still reports ascending ends.
    std::swap(table.info.interval.min, table.info.interval.max);
    std::vector<double> division;
    ASSERT_TRUE(GetArcLengthParams(table.info, 2, division));
    EXPECT_EQ(division.front(), 0);
    EXPECT_EQ(division.back(), 1);
}

TEST(ArcLengthTest, ZeroLengthCurveAnswersFalse)
{
    std::unique_ptr<IwBSplineCurve> point(MakeSpline(1, {0, 0, 1, 1}, {{1, 1, 1}, {1, 1, 1}}));
    ASSERT_TRUE(point);
    IwTArray<double> params;
    // A leftover value, to show that a failing call empties the list instead of leaving old
    // parameters in it.
    params.Add(42);
    EXPECT_FALSE(EquallySpacedPoints(point.get(), 4, params));
    EXPECT_TRUE(params.IsEmpty());
    EXPECT_EQ(GetArcLength(point.get()), 0);
    ArcLengthTable table;
    PrepareArcLength(point.get(), table.info);
    std::vector<double> out;
    // With a total length of zero a fraction of the length has no meaning, so the queries report
    // failure.
    EXPECT_FALSE(GetArcLengthParams(table.info, 3, out));
    EXPECT_FALSE(GetArcLengthFromParams(table.info, {0.5}, out));
}

TEST(ArcLengthTest, TablesWithOwnStorageDoNotOverwriteEachOther)
{
    std::unique_ptr<IwBSplineCurve> shortLine(MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2));
    ArcLengthTable first, second;
    PrepareArcLength(shortLine.get(), first.info);
    PrepareArcLength(circle.get(), second.info);
    // The first table is read after the second was filled. Shared storage would show the circle's
    // 4π here, and the circle's points in the last check.
    EXPECT_NEAR(first.info.totalLength, 1, 1e-15);
    EXPECT_NEAR(second.info.totalLength, 4 * std::numbers::pi, 1e-12);
    double param = 0;
    ASSERT_TRUE(GetArcLengthParam(first.info, 0.5, param));
    EXPECT_NEAR(param, 0.5, 1e-15);
    EXPECT_EQ((*first.info.points)[0], (BasePoint3D<double>{0, 0, 0}));
}

TEST(ArcLengthTest, RebuildByInterpolationThroughEquallySpacedPoints)
{
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2));
    std::unique_ptr<IwBSplineCurve> closed(RebuildByInterpolation(circle.get(), 2, true));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->GetDegree(), 3);
    std::unique_ptr<IwBSplineCurve> arc(MakeConicArc(c_WorldPlane, 2, 2, 0, std::numbers::pi, 2));
    std::unique_ptr<IwBSplineCurve> rebuilt(RebuildByInterpolation(arc.get(), 9, false));
    ASSERT_TRUE(rebuilt);
    for (double f : {0.0, 0.5, 1.0})
    {
        BasePoint3D<double> p;
        const IwExtent1d t = rebuilt->GetNaturalInterval();
        ASSERT_TRUE(EvaluateCurvePoint(rebuilt.get(), t.min + f * (t.max - t.min), p));
        // A cubic without weights cannot follow a circle exactly between the interpolated points,
        // so the distance from the centre is tested far more loosely than the lengths above.
        EXPECT_NEAR(p.Length(), 2, 1e-3) << f;
    }
}
