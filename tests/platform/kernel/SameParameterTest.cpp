// Edges made to run with their parameter-plane curves: trims that already agree keep their
// parametrisation and give the edge the tolerance they need, found between evenly spread points too;
// others are reparametrised or refused.

#include "platform/kernel/occt/OcctSameParameter.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2dConvert.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double c_Stored = 1e-4;
constexpr double c_Allowed = 1e-3;

// A degree-1 parameter-plane curve through the points at the parameters.
Handle(Geom2d_Curve) Polyline(const std::vector<double>& at, const std::vector<gp_Pnt2d>& points)
{
    TColgp_Array1OfPnt2d poles(1, static_cast<int>(points.size()));
    TColStd_Array1OfReal knots(1, static_cast<int>(at.size()));
    TColStd_Array1OfInteger multiplicities(1, static_cast<int>(at.size()));
    for (int i = 1; i <= poles.Upper(); ++i)
    {
        poles(i) = points[static_cast<std::size_t>(i - 1)];
        knots(i) = at[static_cast<std::size_t>(i - 1)];
        multiplicities(i) = i == 1 || i == poles.Upper() ? 2 : 1;
    }
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, 1);
}

// A cubic along the line v = 0 from (0, 0) to (1, 0), its poles crowded toward the end: on the x axis's path
// but rushing ahead of its pace.
Handle(Geom2d_Curve) RushingCubic()
{
    TColgp_Array1OfPnt2d bezier(1, 4);
    bezier(1) = gp_Pnt2d(0, 0);
    bezier(2) = gp_Pnt2d(0.6, 0);
    bezier(3) = gp_Pnt2d(0.9, 0);
    bezier(4) = gp_Pnt2d(1, 0);
    TColStd_Array1OfReal ends(1, 2);
    ends(1) = 0;
    ends(2) = 1;
    TColStd_Array1OfInteger fours(1, 2);
    fours.Init(4);
    return new Geom2d_BSplineCurve(bezier, ends, fours, 3);
}

struct Fixture
{
    TopoDS_Edge edge;
    TopoDS_Face face;
};

// An edge on the plane z = 0 (or another surface) with the given trim held over [first, last]: by default
// the edge from (0,0,0) to (1,0,0) over [0, 1], or the curve over [0, end].
Fixture EdgeWithTrim(const Handle(Geom2d_Curve) & trim, double first = 0, double last = 1,
                     const Handle(Geom_Curve) & curve = new Geom_Line(gp::Origin(), gp::DX()), double end = 1,
                     const Handle(Geom_Surface) & surface = new Geom_Plane(gp::XOY()))
{
    BRep_Builder builder;
    Fixture f;
    builder.MakeFace(f.face, surface, c_Stored);
    builder.MakeEdge(f.edge, curve, c_Stored);
    TopoDS_Vertex start, stop;
    builder.MakeVertex(start, curve->Value(0), c_Stored);
    builder.MakeVertex(stop, curve->Value(end), c_Stored);
    builder.Add(f.edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(f.edge, stop.Oriented(TopAbs_REVERSED));
    builder.Range(f.edge, 0, end);
    builder.UpdateEdge(f.edge, trim, f.face, c_Stored);
    if (first != 0 || last != 1)
    {
        builder.Range(f.edge, f.face, first, last);
        builder.SameRange(f.edge, false);
    }
    return f;
}

// A second face, on the plane z = 0, on which the fixture's edge also runs, along the given trim.
TopoDS_Face SecondFaceAlong(const Fixture& f, const Handle(Geom2d_Curve) & trim)
{
    TopoDS_Face other;
    BRep_Builder builder;
    builder.MakeFace(other, new Geom_Plane(gp::XOY()), c_Stored);
    builder.UpdateEdge(f.edge, trim, other, c_Stored);
    return other;
}

// The largest distance between the edge and its trim at equal parameters, sampled finely.
double TrueDeviation(const Fixture& f)
{
    double first = 0, last = 0, pfirst = 0, plast = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(f.edge, first, last);
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(f.edge, f.face, pfirst, plast);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(f.face);
    double deviation = 0;
    for (int i = 0; i <= 10000; ++i)
    {
        const double s = i / 10000.0;
        const gp_Pnt2d uv = trim->Value(pfirst + s * (plast - pfirst));
        deviation = std::max(deviation, curve->Value(first + s * (last - first)).Distance(surface->Value(uv.X(), uv.Y())));
    }
    return deviation;
}

// Makes the fixture's edge same-parameter, expecting its trim paced within the edge's own stored tolerance.
void ExpectPacedWithinTheStoredTolerance(const Fixture& f)
{
    double vertexTolerance = -1;
    bool paced = false;
    ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true, &paced));
    EXPECT_TRUE(paced);
    EXPECT_EQ(BRep_Tool::Tolerance(f.edge), c_Stored);
    EXPECT_LE(TrueDeviation(f), c_Stored);
}

} // namespace

TEST(SameParameter, TrimsAgreeingWithTheirEdgesKeepTheirParametrisation)
{
    struct Case
    {
        const char* name;
        std::function<Fixture()> make;
        double tolerance; // the edge's at least, and its vertices' (0: left as they were)
    };
    const Case cases[] = {
        {"on the edge", [] { return EdgeWithTrim(new Geom2d_Line(gp::Origin2d(), gp::DX2d())); }, 0},
        // A trim over another interval, mapped linearly onto the edge's.
        {"over [10, 12]",
         [] { return EdgeWithTrim(Polyline({10, 12}, {gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}), 10, 12); }, 0},
        // Off the edge in space by less than the B-rep's tolerance and ten times the edge's: the edge's
        // tolerance grows to it.
        {"4e-4 off", [] { return EdgeWithTrim(new Geom2d_Line(gp_Pnt2d(0, 4e-4), gp::DX2d())); }, 4e-4},
        // Off farthest inside a narrow knot span that no evenly spread point reaches.
        {"a narrow bump",
         [] {
             return EdgeWithTrim(Polyline({0, 0.5, 0.503, 0.506, 1},
                                          {gp_Pnt2d(0, 2e-4), gp_Pnt2d(0.5, 2e-4), gp_Pnt2d(0.503, 5e-4),
                                           gp_Pnt2d(0.506, 2e-4), gp_Pnt2d(1, 2e-4)}));
         },
         5e-4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Fixture f = c.make();
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) before = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        double vertexTolerance = -1;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true));
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        EXPECT_TRUE(BRep_Tool::SameRange(f.edge));
        const double tolerance = BRep_Tool::Tolerance(f.edge);
        // The tolerance covers the trim everywhere, and no more than it needs with its margin.
        EXPECT_GE(tolerance, TrueDeviation(f));
        EXPECT_LE(tolerance, std::max(c_Stored, c.tolerance * 1.06));
        EXPECT_GE(tolerance, c.tolerance);
        EXPECT_EQ(vertexTolerance, c.tolerance > 0 ? tolerance : 0.0);
        // Not approximated again: the same curve, or its linear image for another interval.
        const Handle(Geom2d_Curve) after = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        if (c.name == cases[1].name)
        {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(last, 1);
            EXPECT_LT(after->Value(0.5).Distance(gp_Pnt2d(0.5, 0)), 1e-12);
        }
        else
        {
            EXPECT_EQ(after, before);
        }
    }
}

TEST(SameParameter, TrimsRunningOffTheirEdgesAreReparametrisedOrRefused)
{
    // The trim's path is the edge's, at an uneven pace: OCCT brings it to the edge's, or, for a trim as
    // a file stored it, our own reparametrisation along its path.
    for (const bool pace : {false, true})
    {
        SCOPED_TRACE(pace ? "paced along its path" : "by OCCT");
        const Fixture f = EdgeWithTrim(Polyline({0, 0.5, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.8, 0), gp_Pnt2d(1, 0)}));
        double vertexTolerance = -1;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, pace));
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        EXPECT_LE(BRep_Tool::Tolerance(f.edge), c_Allowed);
        EXPECT_LE(TrueDeviation(f), BRep_Tool::Tolerance(f.edge) * 1.01);
    }
    // Off the edge by more than the B-rep's tolerance, or ending short of it: refused either way.
    for (const bool pace : {false, true})
    {
        for (const Handle(Geom2d_Curve) & trim :
             {Handle(Geom2d_Curve)(new Geom2d_Line(gp_Pnt2d(0, 0.01), gp::DX2d())),
              Handle(Geom2d_Curve)(Polyline({0, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.9, 0)}))})
        {
            const Fixture f = EdgeWithTrim(trim);
            double vertexTolerance = -1;
            EXPECT_FALSE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, pace));
        }
    }
}

// Trims as a file stored them, on the edge's path but not at its pace, are brought onto it along their
// own paths: the edge keeps its own tolerance, the trim its path (so the face its area), and the new
// trim is smooth enough that no split at creases divides the edge.
TEST(SameParameter, TrimsAtAnotherPaceKeepTheirPathsAndTheEdgesTolerance)
{
    struct Case
    {
        const char* name;
        Handle(Geom2d_Curve) trim;
        Handle(Geom_Curve) edge = new Geom_Line(gp::Origin(), gp::DX());
        double end = 1;
        // On the unit cylinder about z, u its angle, instead of the plane: the path is the line v = 0.
        bool onCylinder = false;
    };
    // A quarter of the unit circle as a rational quadratic: on the circle, not at its angle's pace.
    const Handle(Geom2d_Curve) arc = Geom2dConvert::CurveToBSplineCurve(
        new Geom2d_TrimmedCurve(new Geom2d_Circle(gp::OX2d(), 1), 0, M_PI / 2), Convert_TgtThetaOver2);
    // Nearly a whole turn (three arcs) whose first two thirds come in the first tenth of its parameters: the
    // edge's point at the pace's guess lies across the circle from the trim's.
    const double turn = 1.9 * M_PI;
    const Handle(Geom2d_BSplineCurve) rushing = Geom2dConvert::CurveToBSplineCurve(
        new Geom2d_TrimmedCurve(new Geom2d_Circle(gp::OX2d(), 1), 0, turn), Convert_TgtThetaOver2);
    {
        TColStd_Array1OfReal knots = rushing->Knots();
        const int spans = knots.Upper() - knots.Lower();
        const int early = 2 * spans / 3;
        ASSERT_GT(spans, early);
        for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        {
            const int k = i - knots.Lower();
            knots(i) = k <= early ? 0.1 * turn * k / early : 0.1 * turn + 0.9 * turn * (k - early) / (spans - early);
        }
        rushing->SetKnots(knots);
    }
    // A straight trim at its angle's pace round a cylinder, on an edge of four rational arcs: at each arc's
    // middle the two paces meet, and they part evenly on both sides.
    const Handle(Geom_Curve) arcs = GeomConvert::CurveToBSplineCurve(
        new Geom_TrimmedCurve(new Geom_Circle(gp::XOY(), 1), 0, 2 * M_PI), Convert_TgtThetaOver2_4);
    const Case cases[] = {
        {"a quarter circle", arc, new Geom_Circle(gp::XOY(), 1), M_PI / 2},
        {"a turn on four rational arcs", new Geom2d_Line(gp::Origin2d(), gp::DX2d()), arcs, 2 * M_PI, true},
        {"nearly a turn rushing ahead", Handle(Geom2d_Curve)(rushing), new Geom_Circle(gp::XOY(), 1), turn},
        {"a polyline whose pace jumps", Polyline({0, 0.5, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.8, 0), gp_Pnt2d(1, 0)})},
        {"a cubic rushing ahead", RushingCubic()},
        {"a polyline of many steps",
         Polyline({0, 0.1, 0.25, 0.3, 0.6, 0.62, 1},
                  {gp_Pnt2d(0, 0), gp_Pnt2d(0.2, 0), gp_Pnt2d(0.3, 0), gp_Pnt2d(0.5, 0), gp_Pnt2d(0.55, 0),
                   gp_Pnt2d(0.9, 0), gp_Pnt2d(1, 0)})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Fixture f = c.onCylinder ? EdgeWithTrim(c.trim, 0, c.end, c.edge, c.end,
                                                      new Geom_CylindricalSurface(gp::XOY(), 1))
                                       : EdgeWithTrim(c.trim, 0, c.end, c.edge, c.end);
        double vertexTolerance = -1;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true));
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        EXPECT_EQ(BRep_Tool::Tolerance(f.edge), c_Stored);
        EXPECT_EQ(vertexTolerance, 0.0);
        EXPECT_LE(TrueDeviation(f), c_Stored);
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) after = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        EXPECT_NE(after, c.trim);
        EXPECT_GE(after->Continuity(), GeomAbs_C1);
        // Off the trim's own path: the x axis, or the unit circle.
        double offPath = 0;
        for (int i = 0; i <= 1000; ++i)
        {
            const gp_Pnt2d uv = after->Value(first + (last - first) * i / 1000);
            offPath = std::max(offPath, c.end == 1 || c.onCylinder ? std::abs(uv.Y()) : std::abs(uv.XY().Modulus() - 1));
        }
        EXPECT_LE(offPath, 0.01 * c_Stored);
    }
}

// A straight trim at another pace than its straight edge's is paced onto the edge's own line, which one span
// holds: the knots at the first points placed are spare and removed, whether the trim's pace changes smoothly
// or jumps at a knot.
TEST(SameParameter, TrimsThatOneSpanPacesKeepOneSpan)
{
    const Handle(Geom2d_Curve) trims[] = {
        RushingCubic(),
        Polyline({0, 0.5, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.8, 0), gp_Pnt2d(1, 0)}),
    };
    for (const Handle(Geom2d_Curve) & trim : trims)
    {
        SCOPED_TRACE(trim == trims[0] ? "a cubic rushing ahead" : "a polyline whose pace jumps");
        const Fixture f = EdgeWithTrim(trim);
        ASSERT_NO_FATAL_FAILURE(ExpectPacedWithinTheStoredTolerance(f));
        double first = 0, last = 0;
        const auto after =
            Handle(Geom2d_BSplineCurve)::DownCast(BRep_Tool::CurveOnSurface(f.edge, f.face, first, last));
        ASSERT_FALSE(after.IsNull());
        EXPECT_EQ(after->NbKnots(), 2);
    }
}

// An edge between two faces, one trim on its path at its pace, the other on its path at another pace: only the
// other is paced, whichever the edge holds first; the one that agrees keeps its very curve.
TEST(SameParameter, OnlyTheTrimAtAnotherPaceIsPacedOfAnEdgesTwo)
{
    const Handle(Geom2d_Curve) agreeing = new Geom2d_Line(gp::Origin2d(), gp::DX2d());
    const Handle(Geom2d_Curve) rushing = RushingCubic();
    for (const bool rushingFirst : {false, true})
    {
        SCOPED_TRACE(rushingFirst ? "the trim at another pace first" : "the agreeing trim first");
        const Fixture f = EdgeWithTrim(rushingFirst ? rushing : agreeing);
        const TopoDS_Face other = SecondFaceAlong(f, rushingFirst ? agreeing : rushing);
        double vertexTolerance = -1;
        bool paced = false;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true, &paced));
        EXPECT_TRUE(paced);
        EXPECT_EQ(BRep_Tool::Tolerance(f.edge), c_Stored);
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        const Handle(Geom2d_Curve) onOther = BRep_Tool::CurveOnSurface(f.edge, other, first, last);
        EXPECT_EQ(rushingFirst ? onOther : onFace, agreeing);
        EXPECT_NE(rushingFirst ? onFace : onOther, rushing);
        EXPECT_LE(TrueDeviation(rushingFirst ? f : Fixture{f.edge, other}), c_Stored);
    }
}

// A file's trim turning a corner with its edge, at another pace on each side: a cubic smooth through the
// corner cannot keep to the path there, so the trim is paced piece by piece between its corners, only
// continuous at them. The trim may also reach the corner in steps whose pace quickens: the guess carried on
// from the first step then lies past the corner, where the edge's nearest point to the trim's is the corner
// itself, not the point before it.
TEST(SameParameter, TrimsTurningCornersAtAnotherPaceArePacedPieceByPiece)
{
    TColgp_Array1OfPnt corner(1, 3);
    corner(1) = gp_Pnt(0, 0, 0);
    corner(2) = gp_Pnt(0.5, 0, 0);
    corner(3) = gp_Pnt(0.5, 0.5, 0);
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0, knots(2) = 0.5, knots(3) = 1;
    TColStd_Array1OfInteger multiplicities(1, 3);
    multiplicities(1) = 2, multiplicities(2) = 1, multiplicities(3) = 2;
    const Handle(Geom_Curve) edge = new Geom_BSplineCurve(corner, knots, multiplicities, 1);
    const Handle(Geom2d_Curve) trims[] = {
        Polyline({0, 0.3, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.5, 0), gp_Pnt2d(0.5, 0.5)}),
        Polyline({0, 0.1, 0.3, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.25, 0), gp_Pnt2d(0.5, 0), gp_Pnt2d(0.5, 0.5)}),
    };
    for (const Handle(Geom2d_Curve) & trim : trims)
    {
        SCOPED_TRACE(trim == trims[0] ? "one step to the corner" : "two steps, the second slower");
        const Fixture f = EdgeWithTrim(trim, 0, 1, edge, 1);
        ASSERT_NO_FATAL_FAILURE(ExpectPacedWithinTheStoredTolerance(f));
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) after = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        double offPath = 0;
        for (int i = 0; i <= 1000; ++i)
        {
            const gp_Pnt2d uv = after->Value(first + (last - first) * i / 1000);
            offPath = std::max(offPath, uv.X() < 0.5 ? std::abs(uv.Y()) : std::abs(uv.X() - 0.5));
        }
        EXPECT_LE(offPath, 0.01 * c_Stored);
    }
}

// A file's trim turning a corner with its edge, and smooth where two of its arcs meet, its pace jumping there
// (the trim's pieces at other paces than the edge's): paced piece by piece between its knots, the trim is
// only continuous at the corner and smooth, with a knot once less, where the arcs meet, as the edge is there;
// a split at creases then divides the edge at the corner only.
TEST(SameParameter, TrimsPacedPieceByPieceAreSmoothWhereTheirPathsAre)
{
    // A quarter of the unit circle in two rational arcs, then a line on from its end at a right angle.
    const double c = std::cos(M_PI / 8), t = std::tan(M_PI / 8);
    const gp_Pnt2d poles[] = {{1, 0},
                              {1, t},
                              {std::cos(M_PI / 4), std::sin(M_PI / 4)},
                              {t, 1},
                              {0, 1},
                              {0, 1.5},
                              {0, 2}};
    TColgp_Array1OfPnt2d flat(1, 7);
    TColgp_Array1OfPnt space(1, 7);
    TColStd_Array1OfReal weights(1, 7), traceKnots(1, 4), edgeKnots(1, 4);
    TColStd_Array1OfInteger multiplicities(1, 4);
    for (int i = 1; i <= 7; ++i)
    {
        flat(i) = poles[i - 1];
        space(i) = gp_Pnt(poles[i - 1].X(), poles[i - 1].Y(), 0);
        weights(i) = i == 2 || i == 4 ? c : 1;
    }
    // The same arcs and line at other paces: each piece is a curve of its own between its knots.
    const double traceAt[] = {0, 0.2, 0.6, 1}, edgeAt[] = {0, 1.0 / 3, 2.0 / 3, 1};
    for (int i = 1; i <= 4; ++i)
    {
        traceKnots(i) = traceAt[i - 1], edgeKnots(i) = edgeAt[i - 1];
        multiplicities(i) = i == 1 || i == 4 ? 3 : 2;
    }
    const Fixture f = EdgeWithTrim(new Geom2d_BSplineCurve(flat, weights, traceKnots, multiplicities, 2), 0, 1,
                                   new Geom_BSplineCurve(space, weights, edgeKnots, multiplicities, 2), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectPacedWithinTheStoredTolerance(f));
    double first = 0, last = 0;
    const auto after = Handle(Geom2d_BSplineCurve)::DownCast(BRep_Tool::CurveOnSurface(f.edge, f.face, first, last));
    ASSERT_FALSE(after.IsNull());
    double offPath = 0;
    for (int i = 0; i <= 1000; ++i)
    {
        const gp_Pnt2d uv = after->Value(first + (last - first) * i / 1000);
        offPath = std::max(offPath, uv.Y() <= 1 && uv.X() >= 0 ? std::abs(uv.XY().Modulus() - 1) : std::abs(uv.X()));
    }
    EXPECT_LE(offPath, 0.01 * c_Stored);
    const auto turn = [&](double at) { return std::abs(after->DN(at - 1e-9, 1).Angle(after->DN(at + 1e-9, 1))); };
    EXPECT_LE(turn(1.0 / 3), 1e-6);
    EXPECT_NEAR(turn(2.0 / 3), M_PI / 2, 1e-3);
    for (int i = after->FirstUKnotIndex() + 1; i < after->LastUKnotIndex(); ++i)
        if (after->Multiplicity(i) >= after->Degree())
        {
            EXPECT_NEAR(after->Knot(i), 2.0 / 3, 1e-9) << "only continuous away from the corner";
        }
}

// A file's trim may lie off its edge by nearly all that is allowed, its ends too: it is paced within
// that, the margin for the stretches between the points compared going no farther.
TEST(SameParameter, TrimsNearlyAllowedOffTheirEdgesArePacedWithinWhatIsAllowed)
{
    const double off = 0.99 * c_Allowed;
    const Fixture f =
        EdgeWithTrim(Polyline({0, 0.5, 1}, {gp_Pnt2d(0, off), gp_Pnt2d(0.8, off), gp_Pnt2d(1, off)}));
    double vertexTolerance = -1;
    bool paced = false;
    ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true, &paced));
    EXPECT_TRUE(paced);
    EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
    EXPECT_LE(BRep_Tool::Tolerance(f.edge), c_Allowed);
    EXPECT_GE(BRep_Tool::Tolerance(f.edge), off);
    EXPECT_LE(TrueDeviation(f), 1.01 * BRep_Tool::Tolerance(f.edge));
}

// A file's trim whose path lies off its edge by more than is allowed, but within twice that (the looseness of
// the file's own tolerances), is paced and the edge takes the tolerance it needs; farther off, or where the
// trims are not a file's, it is refused.
TEST(SameParameter, TrimsOffByTheFilesLoosenessGiveTheEdgeTheToleranceTheyNeed)
{
    struct Case
    {
        double off; // as a share of what is allowed
        bool fileTrim, made;
    };
    for (const Case c : {Case{1.5, true, true}, Case{2.5, true, false}, Case{1.5, false, false}})
    {
        SCOPED_TRACE(std::to_string(c.off) + (c.fileTrim ? " off, as a file stored it" : " off"));
        const double off = c.off * c_Allowed;
        const Fixture f =
            EdgeWithTrim(Polyline({0, 0.5, 1}, {gp_Pnt2d(0, off), gp_Pnt2d(0.8, off), gp_Pnt2d(1, off)}));
        double vertexTolerance = -1;
        ASSERT_EQ(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, c.fileTrim), c.made);
        if (!c.made)
            continue;
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        EXPECT_GE(BRep_Tool::Tolerance(f.edge), TrueDeviation(f));
        EXPECT_LE(BRep_Tool::Tolerance(f.edge), 2 * c_Allowed);
        EXPECT_EQ(vertexTolerance, BRep_Tool::Tolerance(f.edge));
    }
}

// A straight trim at its angle's pace round a large cylinder, on an edge of rational arcs: where the arcs
// meet, the edge's pace turns (its second derivative jumps), or, over uneven knot spans, jumps. A cubic smooth
// through them settles off the edge between the points it is compared at, and OCCT's reparametrisation needs
// far more than is allowed. In pieces between the arcs, joined smooth where the edge's pace runs on, the trim
// keeps to the edge's own tolerance and to its path.
TEST(SameParameter, TrimsOnEdgesOfRationalArcsArePacedInPiecesBetweenTheArcs)
{
    struct Case
    {
        double radius;
        bool unevenSpans;
    };
    constexpr int arcs = 8;
    for (const Case c : {Case{1000, false}, Case{1000, true}})
    {
        SCOPED_TRACE(std::to_string(c.radius) + (c.unevenSpans ? ", uneven spans" : ""));
        TColgp_Array1OfPnt poles(1, 2 * arcs + 1);
        TColStd_Array1OfReal weights(1, 2 * arcs + 1);
        TColStd_Array1OfReal knots(1, arcs + 1);
        TColStd_Array1OfInteger multiplicities(1, arcs + 1);
        const double half = M_PI / arcs;
        for (int i = 0; i <= 2 * arcs; ++i)
        {
            const double a = i * half, r = c.radius * (i % 2 ? 1 / std::cos(half) : 1);
            poles(i + 1) = gp_Pnt(r * std::cos(a), r * std::sin(a), 0);
            weights(i + 1) = i % 2 ? std::cos(half) : 1;
        }
        for (int i = 0; i <= arcs; ++i)
        {
            knots(i + 1) = i == 0 ? 0 : knots(i) + (c.unevenSpans && i % 2 ? 2 : 1);
            multiplicities(i + 1) = i == 0 || i == arcs ? 3 : 2;
        }
        for (int i = 0; i <= arcs; ++i)
            knots(i + 1) *= 2 * M_PI / knots(arcs + 1);
        const Handle(Geom_Curve) edge = new Geom_BSplineCurve(poles, weights, knots, multiplicities, 2);
        const Fixture f = EdgeWithTrim(new Geom2d_Line(gp::Origin2d(), gp::DX2d()), 0, 2 * M_PI, edge, 2 * M_PI,
                                       new Geom_CylindricalSurface(gp::XOY(), c.radius));
        ASSERT_NO_FATAL_FAILURE(ExpectPacedWithinTheStoredTolerance(f));
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) after = BRep_Tool::CurveOnSurface(f.edge, f.face, first, last);
        if (!c.unevenSpans)
        {
            EXPECT_GE(after->Continuity(), GeomAbs_C1);
        }
        double offPath = 0;
        for (int i = 0; i <= 1000; ++i)
            offPath = std::max(offPath, std::abs(after->Value(first + (last - first) * i / 1000).Y()));
        EXPECT_LE(offPath, 0.01 * c_Stored);
    }
}

// A file's trim along a hairpin edge, on its path but quick over the first stretch of the outgoing leg and slow
// over the rest: the pace carried on from the first stretch guesses the next point on the return leg, where
// the edge's point square across the hairpin is nearest only there, farther off than any trim may lie. The
// nearest point is found on the outgoing leg instead, and the trim is paced, as it was not before (OCCT's
// reparametrisation took the edge instead, widening it).
TEST(SameParameter, TrimsWhosePaceGuessesAnotherLegOfTheirEdgeArePaced)
{
    TColgp_Array1OfPnt hairpin(1, 4);
    hairpin(1) = gp_Pnt(0, 0, 0);
    hairpin(2) = gp_Pnt(1, 0, 0);
    hairpin(3) = gp_Pnt(1, 0.2, 0);
    hairpin(4) = gp_Pnt(0, 0.2, 0);
    TColStd_Array1OfReal knots(1, 4);
    knots(1) = 0, knots(2) = 1, knots(3) = 1.2, knots(4) = 2.2;
    TColStd_Array1OfInteger multiplicities(1, 4);
    multiplicities.Init(1);
    multiplicities(1) = multiplicities(4) = 2;
    const Handle(Geom_Curve) edge = new Geom_BSplineCurve(hairpin, knots, multiplicities, 1);
    const Handle(Geom2d_Curve) trim = Polyline({0, 0.3, 1.6, 1.8, 2.2}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.9, 0), gp_Pnt2d(1, 0),
                                                                        gp_Pnt2d(1, 0.2), gp_Pnt2d(0, 0.2)});
    const Fixture f = EdgeWithTrim(trim, 0, 2.2, edge, 2.2);
    ASSERT_NO_FATAL_FAILURE(ExpectPacedWithinTheStoredTolerance(f));
    EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
}

// Where pacing widens an edge, the measure of its trims afterwards takes the distances the pacing and the checks
// before it found, not evaluating them again: the edge has the tolerance a measure of its trims as they now are
// gives, with its margin, to the last bit. One trim slants off the edge at another pace; the other runs with
// the edge (and is measured, not paced) or also lies off it at another pace.
TEST(SameParameter, AWidenedEdgeHasTheToleranceAFreshMeasureOfItsPacedTrimsGives)
{
    const double off = 0.5 * c_Allowed;
    const Handle(Geom2d_Curve) slanting =
        Polyline({0, 0.5, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.8, 0.6 * off), gp_Pnt2d(1, off)});
    const Handle(Geom2d_Curve) agreeing = Polyline({0, 0.25, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.25, 0), gp_Pnt2d(1, 0)});
    const Handle(Geom2d_Curve) lagging =
        Polyline({0, 0.5, 1}, {gp_Pnt2d(0, -0.4 * off), gp_Pnt2d(0.3, -0.8 * off), gp_Pnt2d(1, -0.2 * off)});
    for (const bool bothPaced : {false, true})
    {
        SCOPED_TRACE(bothPaced ? "both trims paced" : "one trim paced");
        const Fixture f = EdgeWithTrim(slanting);
        const TopoDS_Face other = SecondFaceAlong(f, bothPaced ? lagging : agreeing);
        double vertexTolerance = -1;
        bool paced = false;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance, true, &paced));
        EXPECT_TRUE(paced);
        EXPECT_GT(BRep_Tool::Tolerance(f.edge), c_Stored);
        EXPECT_EQ(BRep_Tool::Tolerance(f.edge), 1.05 * MeasureSameParameter(f.edge).overSpans);
        EXPECT_LE(TrueDeviation(f), BRep_Tool::Tolerance(f.edge));
        EXPECT_LE(TrueDeviation(Fixture{f.edge, other}), BRep_Tool::Tolerance(f.edge));
    }
}
