// An edge's trims on a face told to lie on it spare OCCT's checker its comparison of them: that may be
// said only where the checker's comparison finds nothing, on both trims of a seam, and never of trims the
// checker compares otherwise or of distances within rounding of the tolerance. The face's verdict stays
// the checker's.

#include "platform/kernel/occt/OcctEdgeInFace.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"

#include "EdgeRecordInFace.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double c_SideRadius = 5, c_SideHeight = 10;

// The side of a cylinder: a seam (trims at u = 0 and u = 2 pi) and two circles (trims along v = 0 and
// v = 10), every edge at OCCT's tolerance of 1e-7.
TopoDS_Face CylinderSide()
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(c_SideRadius, c_SideHeight).Shape();
    for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next())
        if (BRep_Tool::Surface(TopoDS::Face(f.Current()))->IsUClosed())
            return TopoDS::Face(f.Current());
    return {};
}

TopoDS_Edge SideEdge(const TopoDS_Face& face, bool seam)
{
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        if (BRep_Tool::IsClosed(TopoDS::Edge(e.Current()), face) == seam)
            return TopoDS::Edge(e.Current());
    return {};
}

// The edge's trim in the face for the edge in `orientation` (a seam's second one reversed), moved by
// (du, dv).
Handle(Geom2d_Curve) MovedTrim(const TopoDS_Edge& edge, const TopoDS_Face& face, double du, double dv,
                               TopAbs_Orientation orientation = TopAbs_FORWARD)
{
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) trim = Handle(Geom2d_Curve)::DownCast(
        BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Oriented(orientation)), face, first, last)->Copy());
    trim->Translate(gp_Vec2d(du, dv));
    return trim;
}

// A circle's trim moved off it by `distance` along the cylinder's axis.
void MoveCircleTrim(const TopoDS_Face& face, double distance)
{
    const TopoDS_Edge circle = SideEdge(face, false);
    BRep_Builder().UpdateEdge(circle, MovedTrim(circle, face, 0, distance), face,
                              BRep_Tool::Tolerance(circle));
}

struct EdgeInFaceCase
{
    std::string name;
    std::function<TopoDS_Face(TopoDS_Face)> change;
    bool circleOnEdge, seamOnEdge;
};

} // namespace

TEST(EdgeInFace, TrimsAreToldOnTheirEdgeOnlyWhereTheCheckersComparisonFindsNothing)
{
    const double tolerance = 1e-7;
    const std::vector<EdgeInFaceCase> cases = {
        {"as made", [](TopoDS_Face f) { return f; }, true, true},
        // Farther off than the tolerance: the checker finds the trim apart.
        {"circle trim off by twice the tolerance",
         [&](TopoDS_Face f)
         {
             MoveCircleTrim(f, 2 * tolerance);
             return f;
         },
         false, true},
        // Within it, but too near it to be told apart from the checker's rounding: the checker decides.
        {"circle trim within rounding of the tolerance",
         [&](TopoDS_Face f)
         {
             MoveCircleTrim(f, tolerance * (1 - 1e-12));
             return f;
         },
         false, true},
        // A seam's second trim is compared too.
        {"seam's second trim off",
         [&](TopoDS_Face f)
         {
             const TopoDS_Edge seam = SideEdge(f, true);
             BRep_Builder().UpdateEdge(TopoDS::Edge(seam.Oriented(TopAbs_FORWARD)), MovedTrim(seam, f, 0, 0),
                                       MovedTrim(seam, f, 4 * tolerance / c_SideRadius, 0, TopAbs_REVERSED),
                                       f, tolerance);
             return f;
         },
         true, false},
        // Held over another interval, the trim is compared by projection or refused.
        {"circle trim held over another interval",
         [&](TopoDS_Face f)
         {
             const TopoDS_Edge circle = SideEdge(f, false);
             double first = 0, last = 0;
             BRep_Tool::Range(circle, first, last);
             BRep_Builder().Range(circle, f, first, last + 0.5);
             return f;
         },
         false, true},
        // Placed geometry the checker transforms.
        {"face placed",
         [](TopoDS_Face f)
         {
             gp_Trsf shift;
             shift.SetTranslation(gp_Vec(1, 2, 3));
             return TopoDS::Face(f.Moved(TopLoc_Location(shift)));
         },
         false, false},
    };
    for (const EdgeInFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = c.change(CylinderSide());
        ASSERT_FALSE(face.IsNull());
        for (const bool seam : {false, true})
        {
            SCOPED_TRACE(seam ? "seam" : "circle");
            const TopoDS_Edge edge = SideEdge(face, seam);
            const bool onEdge = TrimsLieOnEdge(edge, face);
            EXPECT_EQ(onEdge, seam ? c.seamOnEdge : c.circleOnEdge);
            // Where told, the checker's record without its comparison is the one with it.
            if (onEdge)
            {
                EXPECT_EQ(RecordInFace(edge, face, true), RecordInFace(edge, face, false));
            }
        }
        EXPECT_EQ(IsValidFaceAlone(face, 1), BRepCheck_Analyzer(face).IsValid() == Standard_True);
    }
}

// A line trim of a line edge on a plane is told by its ends alone, its gap to the edge growing along it: a
// trim turned about its start is told only while its far end stays within the tolerance.
TEST(EdgeInFace, LineTrimsOnAPlaneAreToldByTheirEnds)
{
    const double tolerance = 1e-7;
    for (const double offAtEnd : {0.0, 0.5 * tolerance, 2 * tolerance})
    {
        SCOPED_TRACE(offAtEnd);
        const TopoDS_Face face =
            TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeBox(2, 3, 4).Shape(), TopAbs_FACE).Current());
        const TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) trim =
            Handle(Geom2d_Curve)::DownCast(BRep_Tool::CurveOnSurface(edge, face, first, last)->Copy());
        trim->Rotate(trim->Value(first), offAtEnd / (last - first));
        BRep_Builder().UpdateEdge(edge, trim, face, tolerance);
        const bool told = TrimsLieOnEdge(edge, face);
        EXPECT_EQ(told, offAtEnd < tolerance);
        const std::vector<BRepCheck_Status> checked = RecordInFace(edge, face, true);
        EXPECT_EQ(checked == std::vector<BRepCheck_Status>{BRepCheck_NoError}, offAtEnd < tolerance);
        if (told)
        {
            EXPECT_EQ(checked, RecordInFace(edge, face, false));
        }
    }
}

namespace
{
// The cylinder's top: a plane bounded by one circle, its trim a circle in the plane.
TopoDS_Face CylinderTop()
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(c_SideRadius, c_SideHeight).Shape();
    for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face face = TopoDS::Face(f.Current());
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (plane && plane->Location().Z() == c_SideHeight)
            return face;
    }
    return {};
}

// The circle of the edge's trim on the face, as a copy.
Handle(Geom2d_Circle) CopiedCircleTrim(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    double first = 0, last = 0;
    Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(trim))
        trim = trimmed->BasisCurve();
    return Handle(Geom2d_Circle)::DownCast(trim->Copy());
}
} // namespace

// A circle's trim on a plane, and a torus' circles, their trims lines of constant u or v, are told in closed
// form: the gap between two circles run by the same angle is no longer than the gap between their centres
// and between their radii turned. A trim turned about its centre or grown stands off the edge all along it
// and is told only while that stays within the tolerance, as the checker finds.
TEST(EdgeInFace, CircleTrimsAreToldInClosedForm)
{
    const double tolerance = 1e-7;
    struct TurnedCase
    {
        std::string name;
        double turn, grow;
        bool reversed, told;
    };
    const std::vector<TurnedCase> cases = {
        {"as made", 0, 0, false, true},
        {"turned half the tolerance along it", 0.5 * tolerance / c_SideRadius, 0, false, true},
        {"turned twice the tolerance along it", 2 * tolerance / c_SideRadius, 0, false, false},
        {"grown by half the tolerance", 0, 0.5 * tolerance, false, true},
        {"grown by twice the tolerance", 0, 2 * tolerance, false, false},
        // Its points where the edge's are at the start and halfway, its mirror image between: the gap is
        // nought at the two but not along the cosine and sine between.
        {"run the other way round", 0, 0, true, false},
    };
    for (const TurnedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = CylinderTop();
        ASSERT_FALSE(face.IsNull());
        const TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
        const Handle(Geom2d_Circle) trim = CopiedCircleTrim(edge, face);
        ASSERT_FALSE(trim.IsNull());
        trim->Rotate(trim->Location(), c.turn);
        trim->SetRadius(trim->Radius() + c.grow);
        if (c.reversed)
            trim->Reverse();
        BRep_Builder().UpdateEdge(edge, trim, face, tolerance);
        EXPECT_EQ(TrimsLieOnEdge(edge, face), c.told);
        const std::vector<BRepCheck_Status> checked = RecordInFace(edge, face, true);
        EXPECT_EQ(checked == std::vector<BRepCheck_Status>{BRepCheck_NoError}, c.told);
    }
    const TopoDS_Face torus =
        TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeTorus(5, 1).Shape(), TopAbs_FACE).Current());
    for (TopExp_Explorer e(torus, TopAbs_EDGE); e.More(); e.Next())
    {
        SCOPED_TRACE("a torus' circle");
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        EXPECT_TRUE(TrimsLieOnEdge(edge, torus));
        EXPECT_EQ(RecordInFace(edge, torus, true), RecordInFace(edge, torus, false));
    }
}

namespace
{
double Bernstein(int degree, int k, double s)
{
    double binomial = 1;
    for (int i = 1; i <= k; ++i)
        binomial = binomial * (degree - k + i) / i;
    return binomial * std::pow(s, k) * std::pow(1 - s, degree - k);
}

// The line v = 0 on a cylinder over u in [from, to] as a polynomial piece of evenly spread poles, which runs
// as u does, its pole `lifted` moved along v by `lift`: a Bezier curve over [0, 1] or a B-spline of one span
// over [from, to].
Handle(Geom2d_Curve) LiftedPiece(bool bezier, int degree, double from, double to, int lifted, double lift)
{
    TColgp_Array1OfPnt2d poles(1, degree + 1);
    for (int i = 0; i <= degree; ++i)
        poles(i + 1) = gp_Pnt2d(from + (to - from) * i / degree, i == lifted ? lift : 0);
    if (bezier)
        return new Geom2d_BezierCurve(poles);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = from;
    knots(2) = to;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(degree + 1);
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, degree);
}
} // namespace

// A trim of one polynomial piece on a cylinder, beside an edge along a circle about its axis, is compared at
// the checker's points without its adaptors: told only where every point lies within the tolerance, as the
// checker finds. A pole lifted off the line moves the checker's points off the circle by its Bernstein
// polynomial's share of the lift, inside the piece or at its end.
TEST(EdgeInFace, PolynomialTrimsOnACylinderAreComparedAtTheCheckersPoints)
{
    const double tolerance = 1e-7;
    struct PieceCase
    {
        std::string name;
        bool bezier;
        int degree, lifted;
        double share;
        bool told;
    } cases[] = {
        {"as made", false, 5, 2, 0, true},
        {"a pole lifted within the tolerance", false, 5, 2, 0.9, true},
        {"a pole lifted past it", false, 5, 2, 1.1, false},
        {"the last pole lifted past it", false, 7, 7, 1.1, false},
        {"a Bezier piece's pole lifted within the tolerance", true, 7, 3, 0.9, true},
        {"a Bezier piece's pole lifted past it", true, 7, 3, 1.1, false},
    };
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp::XOY(), c_SideRadius);
    for (const PieceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A Bezier curve runs over [0, 1]; a B-spline's span anywhere, its parameter the edge's angle.
        const double from = c.bezier ? 0 : 1, to = c.bezier ? 1 : 1 + M_PI;
        double largest = 0;
        for (int i = 0; i < c_CheckerPoints; ++i)
            largest = std::max(largest, Bernstein(c.degree, c.lifted, i / (c_CheckerPoints - 1.0)));
        const Handle(Geom2d_Curve) trim =
            LiftedPiece(c.bezier, c.degree, from, to, c.lifted, c.share * tolerance / largest);
        // The face holds the edge in a wire of its own, which the checker's record of the edge in it asks.
        BRep_Builder builder;
        TopoDS_Face face;
        builder.MakeFace(face, cylinder, tolerance);
        const TopoDS_Edge edge =
            BRepBuilderAPI_MakeEdge(new Geom_Circle(gp::XOY(), c_SideRadius), from, to).Edge();
        builder.UpdateEdge(edge, trim, face, tolerance);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        builder.Add(wire, edge);
        builder.Add(face, wire);
        EXPECT_EQ(TrimsLieOnEdge(edge, face), c.told);
        const std::vector<BRepCheck_Status> checked = RecordInFace(edge, face, true);
        EXPECT_EQ(checked == std::vector<BRepCheck_Status>{BRepCheck_NoError}, c.told);
    }
}
