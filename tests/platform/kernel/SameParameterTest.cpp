// Edges made to run with their parameter-plane curves: trims that already agree keep their
// parametrisation and give the edge the tolerance they need, found between evenly spread points too;
// others are reparametrised or refused.

#include "platform/kernel/occt/OcctSameParameter.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

#include <algorithm>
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

struct Fixture
{
    TopoDS_Edge edge;
    TopoDS_Face face;
};

// The edge from (0,0,0) to (1,0,0) over [0, 1] on the plane z = 0, with the given trim held over
// [first, last].
Fixture EdgeWithTrim(const Handle(Geom2d_Curve) & trim, double first = 0, double last = 1)
{
    BRep_Builder builder;
    Fixture f;
    const Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
    builder.MakeFace(f.face, plane, c_Stored);
    builder.MakeEdge(f.edge, new Geom_Line(gp::Origin(), gp::DX()), c_Stored);
    TopoDS_Vertex start, end;
    builder.MakeVertex(start, gp::Origin(), c_Stored);
    builder.MakeVertex(end, gp_Pnt(1, 0, 0), c_Stored);
    builder.Add(f.edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(f.edge, end.Oriented(TopAbs_REVERSED));
    builder.Range(f.edge, 0, 1);
    builder.UpdateEdge(f.edge, trim, f.face, c_Stored);
    if (first != 0 || last != 1)
    {
        builder.Range(f.edge, f.face, first, last);
        builder.SameRange(f.edge, false);
    }
    return f;
}

// The largest distance between the edge and its trim at equal parameters, sampled finely.
double TrueDeviation(const Fixture& f)
{
    double first = 0, last = 0, pfirst = 0, plast = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(f.edge, first, last);
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(f.edge, f.face, pfirst, plast);
    double deviation = 0;
    for (int i = 0; i <= 10000; ++i)
    {
        const double s = i / 10000.0;
        const gp_Pnt2d uv = trim->Value(pfirst + s * (plast - pfirst));
        deviation = std::max(deviation, curve->Value(first + s * (last - first)).Distance(gp_Pnt(uv.X(), uv.Y(), 0)));
    }
    return deviation;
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
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance));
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
    // The trim's path is the edge's, at an uneven pace: OCCT brings it to the edge's.
    {
        const Fixture f = EdgeWithTrim(Polyline({0, 0.5, 1}, {gp_Pnt2d(0, 0), gp_Pnt2d(0.8, 0), gp_Pnt2d(1, 0)}));
        double vertexTolerance = -1;
        ASSERT_TRUE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance));
        EXPECT_TRUE(BRep_Tool::SameParameter(f.edge));
        EXPECT_LE(BRep_Tool::Tolerance(f.edge), c_Allowed);
        EXPECT_LE(TrueDeviation(f), BRep_Tool::Tolerance(f.edge) * 1.01);
    }
    // Off the edge by more than the B-rep's tolerance.
    const Fixture f = EdgeWithTrim(new Geom2d_Line(gp_Pnt2d(0, 0.01), gp::DX2d()));
    double vertexTolerance = -1;
    EXPECT_FALSE(MakeSameParameter(f.edge, c_Allowed, vertexTolerance));
}
