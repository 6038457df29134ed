// A wire shown free of crossings with fewer trim intersections than OCCT's checker makes must be one the
// checker finds free too, and a wire whose edges cross, or whose one trim crosses itself, is never shown free:
// crossings inside the first, last and a middle span of a trim of many spans, whose whole box holds the wire's
// other edges, and a curve crossing back over the straight or curved neighbour it leaves at their shared vertex,
// at an angle or running on in line with it.
// A trim told apart from itself without its intersection must be one whose intersection with itself
// finds nothing, and one that loops or meets itself is never told apart.

#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctTrimSpans.h"
#include "platform/kernel/occt/OcctWireSelfCrossing.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dInt_GInter.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <IntRes2d_Domain.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A cubic B-spline through the points, its parameter running at about the speed of its length.
Handle(Geom2d_BSplineCurve) Spline(const std::vector<gp_Pnt2d>& points)
{
    Handle(TColgp_HArray1OfPnt2d) array = new TColgp_HArray1OfPnt2d(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        array->SetValue(static_cast<int>(i) + 1, points[i]);
    Geom2dAPI_Interpolate interpolation(array, Standard_False, 1e-9);
    interpolation.Perform();
    return interpolation.Curve();
}

// The curve on the XY plane as an edge with its curve in space.
TopoDS_Edge EdgeOf(const Handle(Geom2d_Curve)& curve)
{
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve, new Geom_Plane(gp_Pln(gp::XOY()))).Edge();
    BRepLib::BuildCurves3d(edge);
    return edge;
}

TopoDS_Edge SplineEdge(const std::vector<gp_Pnt2d>& points)
{
    return EdgeOf(Spline(points));
}

// The Bezier curve of the poles as a B-spline edge: it leaves its ends along its first and last legs.
TopoDS_Edge PolesEdge(const std::vector<gp_Pnt2d>& points)
{
    TColgp_Array1OfPnt2d poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles(static_cast<int>(i) + 1) = points[i];
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(poles.Length());
    return EdgeOf(new Geom2d_BSplineCurve(poles, knots, multiplicities, poles.Length() - 1));
}

// The Bezier curve of the poles as a B-spline of one span over [from, to].
Handle(Geom2d_BSplineCurve) OneSpan(const std::vector<gp_Pnt2d>& points, double from = 0, double to = 1)
{
    TColgp_Array1OfPnt2d poles(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        poles(static_cast<int>(i) + 1) = points[i];
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = from;
    knots(2) = to;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(poles.Length());
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, poles.Length() - 1);
}

// A cubic B-spline of two spans meeting at a corner (a triple knot): the Bezier curves of the two sets of poles,
// the second starting where the first ends.
Handle(Geom2d_BSplineCurve) Kinked(const std::vector<gp_Pnt2d>& first, const std::vector<gp_Pnt2d>& second)
{
    TColgp_Array1OfPnt2d poles(1, 7);
    for (int i = 0; i < 4; ++i)
        poles(i + 1) = first[static_cast<std::size_t>(i)];
    for (int i = 0; i < 3; ++i)
        poles(i + 5) = second[static_cast<std::size_t>(i)];
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger multiplicities(1, 3);
    for (int i = 1; i <= 3; ++i)
    {
        knots(i) = 10. * (i - 1);
        multiplicities(i) = i == 2 ? 3 : 4;
    }
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, 3);
}

// An exact arc of a circle of radius 10 about the origin from (10, 0) turning `angle` anticlockwise, in eight
// spans or more.
Handle(Geom2d_BSplineCurve) RationalArc(double angle)
{
    const Handle(Geom2d_BSplineCurve) arc =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(new Geom2d_Circle(gp_Ax2d(), 10), 0, angle));
    const double first = arc->FirstParameter(), last = arc->LastParameter();
    for (int i = 1; i < 8; ++i)
        arc->InsertKnot(first + (last - first) * i / 8);
    return arc;
}

// Points on a circle of radius 10 from (10, 0) turning `angle` anticlockwise, one each 7.5 degrees.
std::vector<gp_Pnt2d> ArcPoints(double angle)
{
    std::vector<gp_Pnt2d> points;
    const int count = static_cast<int>(std::lround(angle / (M_PI / 24)));
    for (int i = 0; i <= count; ++i)
        points.emplace_back(10 * std::cos(angle * i / count), 10 * std::sin(angle * i / count));
    return points;
}

// The upper half of a circle of radius 10 from (10, 0) to (-10, 0), interpolated through 25 points: a trim of
// many spans whose box holds the polyline below.
TopoDS_Edge Arc()
{
    return SplineEdge(ArcPoints(M_PI));
}

// A planar face bounded by the edges and a polyline from the last edge's end through `corners` back to the
// first edge's start.
TopoDS_Face FaceOf(const std::vector<TopoDS_Edge>& edges, const std::vector<gp_Pnt>& corners)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : edges)
        wire.Add(edge);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire.Wire()).Face();
}

BRepCheck_Status CheckersVerdict(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    TopoDS_Edge first, second;
    return Handle(BRepCheck_Wire)(new BRepCheck_Wire(wire))->SelfIntersect(face, first, second);
}
} // namespace

TEST(WireSelfCrossing, IsShownFreeOnlyWhereTheCheckerFindsNoCrossing)
{
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        bool free;
    };
    std::vector<Case> cases;
    // Below the arc a polyline rises to a corner just inside it or just beyond it near an angle, crossing the
    // arc there in the span about that angle, which only the whole arc's box meets.
    const struct
    {
        const char* where;
        double angle;
    } places[] = {{"first", 0.04}, {"last", M_PI - 0.04}, {"middle", M_PI / 2 + 0.05}};
    for (const auto& place : places)
        for (const bool across : {false, true})
        {
            const double radius = across ? 10.3 : 9.7;
            const gp_Pnt corner(radius * std::cos(place.angle), radius * std::sin(place.angle), 0);
            cases.push_back({std::string(across ? "across" : "inside") + " the arc's " + place.where + " span",
                             FaceOf({Arc()}, {gp_Pnt(-10, 0, 0), gp_Pnt(-10, -5, 0), gp_Pnt(0, -5, 0), corner,
                                              gp_Pnt(10, -5, 0), gp_Pnt(10, 0, 0)}),
                             !across});
        }
    // One trim that crosses itself: up to the right, round and down through its own first stretch.
    cases.push_back({"a trim crossing itself",
                     FaceOf({SplineEdge({gp_Pnt2d(0, 0), gp_Pnt2d(8, 4), gp_Pnt2d(8, 8), gp_Pnt2d(4, 8),
                                         gp_Pnt2d(4, 0), gp_Pnt2d(6, -4)})},
                            {gp_Pnt(6, -4, 0), gp_Pnt(0, -4, 0), gp_Pnt(0, 0, 0)}),
                     false});
    // A curve leaving the end of its straight neighbour at an angle, clear of it but at the vertex they share
    // (its poles on one side), and one leaving it the same way that bends back across it.
    cases.push_back({"a curve clear of its straight neighbours",
                     FaceOf({SplineEdge({gp_Pnt2d(0, 0), gp_Pnt2d(4, 3), gp_Pnt2d(8, 4), gp_Pnt2d(10, 0)})},
                            {gp_Pnt(10, 0, 0), gp_Pnt(10, -4, 0), gp_Pnt(0, -4, 0), gp_Pnt(0, 0, 0)}),
                     true});
    cases.push_back({"a curve bending back across its straight neighbour",
                     FaceOf({SplineEdge({gp_Pnt2d(0, 0), gp_Pnt2d(3, 2), gp_Pnt2d(2, -1), gp_Pnt2d(-1, -2),
                                         gp_Pnt2d(-2, -3)})},
                            {gp_Pnt(-2, -3, 0), gp_Pnt(-2, -6, 0), gp_Pnt(4, -6, 0), gp_Pnt(0, -4, 0),
                             gp_Pnt(0, 0, 0)}),
                     false});
    // Two curves meeting at a corner, clear of each other but there, and the second leaving the corner the same
    // way but curling back across the first.
    const std::vector<gp_Pnt2d> rising = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 3), gp_Pnt2d(3, 4.5), gp_Pnt2d(5, 5)};
    cases.push_back({"two curves meeting at a corner",
                     FaceOf({SplineEdge(rising),
                             SplineEdge({gp_Pnt2d(5, 5), gp_Pnt2d(6, 3), gp_Pnt2d(8, 1), gp_Pnt2d(10, 0)})},
                            {gp_Pnt(10, 0, 0), gp_Pnt(10, -4, 0), gp_Pnt(0, -4, 0), gp_Pnt(0, 0, 0)}),
                     true});
    cases.push_back({"a curve curling back across the curve it meets at a corner",
                     FaceOf({SplineEdge(rising), SplineEdge({gp_Pnt2d(5, 5), gp_Pnt2d(6, 3), gp_Pnt2d(5, 1),
                                                             gp_Pnt2d(2, 2), gp_Pnt2d(0, 4)})},
                            {gp_Pnt(0, 4, 0), gp_Pnt(-3, 4, 0), gp_Pnt(-3, -2, 0), gp_Pnt(0, -2, 0),
                             gp_Pnt(0, 0, 0)}),
                     false});
    // Neighbours running on in line, tangent at their shared vertex, where their intersection meets them all
    // along a stretch about it within a tolerance: a curve after a straight edge and one after a curve, each
    // clear of its neighbour, and each leaving the same way but bending back across it.
    cases.push_back({"a curve running on from its straight neighbour",
                     FaceOf({PolesEdge({gp_Pnt2d(0, 0), gp_Pnt2d(-3, 0), gp_Pnt2d(-6, 1), gp_Pnt2d(-8, 3)})},
                            {gp_Pnt(-8, 3, 0), gp_Pnt(-8, 8, 0), gp_Pnt(10, 8, 0), gp_Pnt(10, 0, 0),
                             gp_Pnt(0, 0, 0)}),
                     true});
    cases.push_back({"a curve running on from its straight neighbour and bending back across it",
                     FaceOf({PolesEdge({gp_Pnt2d(0, 0), gp_Pnt2d(-3, 0), gp_Pnt2d(-4, 2), gp_Pnt2d(-1, 2),
                                        gp_Pnt2d(3, -1)})},
                            {gp_Pnt(3, -1, 0), gp_Pnt(3, -4, 0), gp_Pnt(10, -4, 0), gp_Pnt(10, 0, 0),
                             gp_Pnt(0, 0, 0)}),
                     false});
    const std::vector<gp_Pnt2d> straightOn = {gp_Pnt2d(0, 0), gp_Pnt2d(2, 1), gp_Pnt2d(4, 4), gp_Pnt2d(5, 5)};
    cases.push_back({"a curve running on from the curve before it",
                     FaceOf({PolesEdge(straightOn),
                             PolesEdge({gp_Pnt2d(5, 5), gp_Pnt2d(6, 6), gp_Pnt2d(8, 7), gp_Pnt2d(10, 7)})},
                            {gp_Pnt(10, 7, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0)}),
                     true});
    cases.push_back({"a curve running on from the curve before it and bending back across it",
                     FaceOf({PolesEdge(straightOn), PolesEdge({gp_Pnt2d(5, 5), gp_Pnt2d(6, 6), gp_Pnt2d(7, 4),
                                                               gp_Pnt2d(4, 1), gp_Pnt2d(1, 3)})},
                            {gp_Pnt(1, 3, 0), gp_Pnt(-2, 3, 0), gp_Pnt(-2, -2, 0), gp_Pnt(0, -2, 0),
                             gp_Pnt(0, 0, 0)}),
                     false});
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        for (TopoDS_Iterator it(each.face); it.More(); it.Next())
        {
            const TopoDS_Wire& wire = TopoDS::Wire(it.Value());
            ASSERT_EQ(CheckersVerdict(wire, each.face) == BRepCheck_NoError, each.free);
            for (const int threads : {1, 3})
                EXPECT_EQ(IsFreeOfSelfCrossing(wire, each.face, threads), each.free);
        }
        EXPECT_EQ(IsValidFaceAlone(each.face, 2), BRepCheck_Analyzer(each.face).IsValid() == Standard_True);
    }
}

TEST(WireSelfCrossing, ATrimIsToldApartFromItselfOnlyWhereItsIntersectionWithItselfFindsNothing)
{
    // The arc turning just under a half turn has its derivative's poles in one half-plane; just over, it is cut
    // into such stretches whose far spans lie apart. Its parameter a thousand times slower, two points 1e-9 apart
    // in parameter may lie within the checker's 1e-10. Closed, its ends meet; the loop crosses its first stretch
    // and the drop touches it at a point. The rational arcs are exact circles: the one over a half turn is told
    // apart by the speed its weights allow, the whole circle never. The hairpin turns a half turn within four
    // spans, whose poles the spans on either leg share: only their Bezier poles keep apart. A trim turning more
    // than a half turn within two neighbouring spans, at a corner or smoothly, has their boxes meet where they
    // join: their halves near it run on together and the far ones lie apart. At a corner turning back across
    // the first span, the halves never part. One span running along its chord is told apart so, a quarter
    // turn fast or its parameter a thousand times slower alike; one whose middle leg runs back against its
    // chord is left to the stretches, which tell it apart where it bends back without crossing itself and
    // never where it loops.
    const Handle(Geom2d_BSplineCurve) underAHalfTurn = Spline(ArcPoints(M_PI - 0.17));
    Handle(Geom2d_BSplineCurve) slow = Handle(Geom2d_BSplineCurve)::DownCast(underAHalfTurn->Copy());
    TColStd_Array1OfReal knots(1, slow->NbKnots());
    slow->Knots(knots);
    for (double& knot : knots)
        knot *= 1000;
    slow->SetKnots(knots);
    const std::vector<gp_Pnt2d> nearlyClosed = ArcPoints(2 * M_PI - 0.3);
    std::vector<gp_Pnt2d> closed = nearlyClosed;
    closed.back() = closed.front();
    const struct
    {
        const char* name;
        Handle(Geom2d_BSplineCurve) curve;
        bool apart;
    } cases[] = {
        {"under a half turn", underAHalfTurn, true},
        {"over a half turn", Spline(ArcPoints(M_PI + 0.17)), true},
        {"nearly a whole turn", Spline(nearlyClosed), true},
        {"slow", slow, false},
        {"rational over a half turn", RationalArc(M_PI + 0.17), true},
        {"rational whole circle", RationalArc(2 * M_PI), false},
        {"hairpin", Spline({gp_Pnt2d(0, 0), gp_Pnt2d(2, 0), gp_Pnt2d(4, 0), gp_Pnt2d(6, 0), gp_Pnt2d(8, 0),
                            gp_Pnt2d(10, 0), gp_Pnt2d(10.35, 0.15), gp_Pnt2d(10.5, 0.5), gp_Pnt2d(10.35, 0.85),
                            gp_Pnt2d(10, 1), gp_Pnt2d(8, 1), gp_Pnt2d(6, 1),
                            gp_Pnt2d(4, 1), gp_Pnt2d(2, 1), gp_Pnt2d(0, 1)}),
         true},
        {"corner turning over a half turn",
         Kinked({gp_Pnt2d(0, 0), gp_Pnt2d(2, 1), gp_Pnt2d(4, 1), gp_Pnt2d(6, 0)},
                {gp_Pnt2d(6, 2), gp_Pnt2d(4, 3), gp_Pnt2d(2, 3)}),
         true},
        {"sharp smooth turn", Spline({gp_Pnt2d(0, 0), gp_Pnt2d(3, 0), gp_Pnt2d(4, 0.6), gp_Pnt2d(3, 1.2), gp_Pnt2d(0, 1.2)}),
         true},
        {"corner crossing back",
         Kinked({gp_Pnt2d(0, 0), gp_Pnt2d(2, 0), gp_Pnt2d(4, 0), gp_Pnt2d(6, 0)},
                {gp_Pnt2d(3, 2), gp_Pnt2d(2, -2), gp_Pnt2d(4, -3)}),
         false},
        {"one span along its chord", OneSpan({gp_Pnt2d(0, 5), gp_Pnt2d(2, 5), gp_Pnt2d(4, 4), gp_Pnt2d(5, 2),
                                              gp_Pnt2d(5, 0)}),
         true},
        {"one span along its chord, slow",
         OneSpan({gp_Pnt2d(0, 5), gp_Pnt2d(2, 5), gp_Pnt2d(4, 4), gp_Pnt2d(5, 2), gp_Pnt2d(5, 0)}, 2, 2002),
         false},
        {"one span bending back", OneSpan({gp_Pnt2d(0, 0), gp_Pnt2d(4, 3), gp_Pnt2d(3, 3.2), gp_Pnt2d(6, 0)}),
         true},
        {"one span looping", OneSpan({gp_Pnt2d(0, 0), gp_Pnt2d(3, 2), gp_Pnt2d(-1, 2), gp_Pnt2d(2, 0)}),
         false},
        {"closed", Spline(closed), false},
        {"looping", Spline({gp_Pnt2d(0, 0), gp_Pnt2d(8, 4), gp_Pnt2d(8, 8), gp_Pnt2d(4, 8), gp_Pnt2d(4, 0),
                            gp_Pnt2d(6, -4)}),
         false},
        {"touching", Spline({gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), gp_Pnt2d(10, 0), gp_Pnt2d(10, 5), gp_Pnt2d(5, 5),
                             gp_Pnt2d(5, 0)}),
         false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const Geom2dAdaptor_Curve adaptor(each.curve);
        const double first = adaptor.FirstParameter(), last = adaptor.LastParameter();
        Bnd_Box2d box;
        BndLib_Add2dCurve::Add(adaptor, first, last, 0., box);
        EXPECT_EQ(CannotMeetItself(adaptor, first, last, SpansOfTrim(adaptor, first, last, box)), each.apart);
        Geom2dInt_GInter itself;
        itself.Perform(adaptor,
                       IntRes2d_Domain(adaptor.Value(first), first, 1e-10, adaptor.Value(last), last, 1e-10),
                       1e-10, 1e-10);
        if (each.apart)
        {
            EXPECT_EQ(itself.NbPoints(), 0);
        }
        // Closed through a point below the curve's start or, when the curve closes, on its own.
        const TopoDS_Edge edge = EdgeOf(each.curve);
        const gp_Pnt2d start = adaptor.Value(first), end = adaptor.Value(last);
        const TopoDS_Face face =
            start.Distance(end) < 1e-9
                ? BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakeWire(edge).Wire()).Face()
                : FaceOf({edge}, {gp_Pnt(end.X(), end.Y(), 0), gp_Pnt(start.X(), start.Y() - 30, 0),
                                  gp_Pnt(start.X(), start.Y(), 0)});
        for (TopoDS_Iterator it(face); it.More(); it.Next())
        {
            const TopoDS_Wire& wire = TopoDS::Wire(it.Value());
            const bool free = CheckersVerdict(wire, face) == BRepCheck_NoError;
            for (const int threads : {1, 3})
                EXPECT_TRUE(free || !IsFreeOfSelfCrossing(wire, face, threads));
        }
        EXPECT_EQ(IsValidFaceAlone(face, 2), BRepCheck_Analyzer(face).IsValid() == Standard_True);
    }
}

TEST(WireSelfCrossing, AFindingAtASharedVertexIsAcceptedOnlyWithinTheReachTheCheckerAcceptsAtOnce)
{
    // A triangle of straight B-splines whose slanting edge leaves the bottom edge's end vertex (of tolerance
    // 1e-5) from just below it, so that it crosses the bottom edge inside both edges, twenty times as far from
    // the vertex as it starts below: 2e-6 from it, within 1.1 times the tolerance, or 2e-5, where the checker
    // would go on to measure how far the edges stray from the line to the vertex.
    const struct
    {
        const char* name;
        double below;
        bool shown;
    } cases[] = {{"within the vertex's reach", 1e-7, true}, {"beyond it", 1e-6, false}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const gp_Pnt start(0, 0, 0), corner(10, 0, 0), top(0, 0.5, 0), slantStart(10, -each.below, 0);
        TopoDS_Vertex first = BRepBuilderAPI_MakeVertex(start), shared = BRepBuilderAPI_MakeVertex(corner),
                      last = BRepBuilderAPI_MakeVertex(top);
        BRep_Builder().UpdateVertex(shared, 1e-5);
        const auto straight = [](const gp_Pnt& from, const gp_Pnt& to, const TopoDS_Vertex& v0,
                                 const TopoDS_Vertex& v1) {
            TColgp_Array1OfPnt poles(1, 2);
            poles(1) = from;
            poles(2) = to;
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = 0;
            knots(2) = 1;
            TColStd_Array1OfInteger multiplicities(1, 2);
            multiplicities.Init(2);
            return BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, multiplicities, 1), v0, v1).Edge();
        };
        const TopoDS_Face face =
            BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakeWire(straight(start, corner, first, shared),
                                                                               straight(slantStart, top, shared, last),
                                                                               straight(top, start, last, first))
                                                           .Wire())
                .Face();
        for (TopoDS_Iterator it(face); it.More(); it.Next())
        {
            const TopoDS_Wire& wire = TopoDS::Wire(it.Value());
            const bool checkerAccepts = CheckersVerdict(wire, face) == BRepCheck_NoError;
            for (const int threads : {1, 3})
            {
                EXPECT_EQ(IsFreeOfSelfCrossing(wire, face, threads), each.shown);
                EXPECT_TRUE(checkerAccepts || !IsFreeOfSelfCrossing(wire, face, threads));
            }
        }
        EXPECT_EQ(IsValidFaceAlone(face, 2), BRepCheck_Analyzer(face).IsValid() == Standard_True);
    }
}

TEST(WireSelfCrossing, AClosedTrimIsShownFreeOnlyWhereTheCheckerFindsItFree)
{
    // One-edge loops, whose first and last spans meet at the closure: closing at a corner, running on through
    // it (a periodic curve made open at its seam), and two whose last spans cross the first ones on their way
    // back, just before the closure and at a corner where they cross over the first span.
    std::vector<gp_Pnt2d> corner = ArcPoints(2 * M_PI - 0.3);
    corner.back() = corner.front();
    std::vector<gp_Pnt2d> round = ArcPoints(2 * M_PI);
    round.back() = round.front();
    Handle(TColgp_HArray1OfPnt2d) roundPoints = new TColgp_HArray1OfPnt2d(1, static_cast<int>(round.size()));
    for (std::size_t i = 0; i < round.size(); ++i)
        roundPoints->SetValue(static_cast<int>(i) + 1, round[i]);
    Geom2dAPI_Interpolate tangent(roundPoints, Standard_False, 1e-9);
    tangent.Load(gp_Vec2d(0, 1), gp_Vec2d(0, 1), Standard_False);
    tangent.Perform();
    const Handle(Geom2d_BSplineCurve) smooth = tangent.Curve();
    std::vector<gp_Pnt2d> crossingBack = ArcPoints(2 * M_PI - 0.3);
    crossingBack.back() = gp_Pnt2d(10.5, 1.5);
    crossingBack.push_back(gp_Pnt2d(11, -1));
    crossingBack.push_back(crossingBack.front());
    const struct
    {
        const char* name;
        Handle(Geom2d_BSplineCurve) curve;
        bool free;
    } cases[] = {
        {"at a corner", Spline(corner), true},
        {"running on", smooth, true},
        {"crossing back", Spline(crossingBack), false},
        {"crossing at the corner", Spline({gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(12, 8), gp_Pnt2d(5, 8),
                                           gp_Pnt2d(5, -3), gp_Pnt2d(0, 0)}),
         false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const Geom2dAdaptor_Curve adaptor(each.curve);
        ASSERT_LT(adaptor.Value(adaptor.FirstParameter()).Distance(adaptor.Value(adaptor.LastParameter())), 1e-13);
        const TopoDS_Face face =
            BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakeWire(EdgeOf(each.curve)).Wire()).Face();
        const TopoDS_Wire wire = TopoDS::Wire(TopoDS_Iterator(face).Value());
        ASSERT_EQ(CheckersVerdict(wire, face) == BRepCheck_NoError, each.free);
        for (const int threads : {1, 3})
            EXPECT_EQ(IsFreeOfSelfCrossing(wire, face, threads), each.free);
    }
}
