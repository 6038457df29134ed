// The crease division's own surface and edge tools answer as OCCT's tools they stand in for: the same patches,
// joints, statuses and closedness of a split surface; the same answer, edge after edge, on whether an edge is
// to be divided, with the curve tools' statuses that later edges read.

#include "platform/kernel/occt/OcctCreaseEdgeDivide.h"
#include "platform/kernel/occt/OcctCreaseSurfaceSplit.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeExtend_CompositeSurface.hxx>
#include <ShapeUpgrade_SplitCurve2dContinuity.hxx>
#include <ShapeUpgrade_SplitCurve3dContinuity.hxx>
#include <ShapeUpgrade_SplitSurfaceContinuity.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Degree 2 knots over [0, 1]: a double knot at 0.5 (a crease where its poles bend) or none.
struct Knots
{
    TColStd_Array1OfReal values;
    TColStd_Array1OfInteger mults;
    // The sum of the multiplicities less degree + 1: 3 + 2 + 3 - 3 = 5 with the inner knot, 3 + 3
    // - 3 = 3 without it.
    int poles;
};

Knots DegreeTwoKnots(bool creased)
{
    Knots k{TColStd_Array1OfReal(1, creased ? 3 : 2), TColStd_Array1OfInteger(1, creased ? 3 : 2), creased ? 5 : 3};
    k.values(1) = 0;
    k.mults(1) = 3;
    if (creased)
    {
        k.values(2) = 0.5;
        k.mults(2) = 2;
    }
    // Upper() finds the end knot in both layouts, at index 3 with the inner knot and 2 without.
    // Threefold ends make the shape start and finish on its outer poles.
    k.values(k.values.Upper()) = 1;
    k.mults(k.mults.Upper()) = 3;
    return k;
}

// `pole` gets OCCT's one-based indices. A creased direction has five poles, the third of them
// lying on the double knot at 0.5, so bending the net there makes the crease; an uncreased
// direction has three.
Handle(Geom_BSplineSurface) Surface(bool creasedU, bool creasedV, const std::function<gp_Pnt(int, int)>& pole)
{
    const Knots u = DegreeTwoKnots(creasedU), v = DegreeTwoKnots(creasedV);
    TColgp_Array2OfPnt poles(1, u.poles, 1, v.poles);
    for (int i = 1; i <= u.poles; ++i)
        for (int j = 1; j <= v.poles; ++j)
            poles(i, j) = pole(i, j);
    return new Geom_BSplineSurface(poles, u.values, v.values, u.mults, v.mults, 2, 2);
}

// Points of a loop around the z axis, the first again at `count`, bent at the middle one.
gp_Pnt Around(int i, int count, double z)
{
    // With count = 5 the poles stand at 0, 90, 180, 270 and 360 degrees, and the third, at radius
    // 1.5, falls on the double knot. The last pole repeats the first only up to the rounding of
    // sin(2 pi), so a loop's ends are not equal to the last bit.
    const double angle = 2 * M_PI * (i - 1) / (count - 1);
    const double radius = i == (count + 1) / 2 ? 1.5 : 1;
    return {radius * std::cos(angle), radius * std::sin(angle), z};
}

// Exact equality: bounds, knots, weights and poles must match without any tolerance, so results
// that differ by rounding count as different. It takes B-splines and rectangular trims, following
// a trim to its basis surface. Callers must pass no other type, since the downcasts to a B-spline
// would then give null handles.
bool SameSurface(const Handle(Geom_Surface)& a, const Handle(Geom_Surface)& b)
{
    if (a->DynamicType() != b->DynamicType())
        return false;
    if (const auto ta = Handle(Geom_RectangularTrimmedSurface)::DownCast(a))
    {
        // The dynamic types were found equal above, so this downcast succeeds whenever the one for
        // `a` did.
        const auto tb = Handle(Geom_RectangularTrimmedSurface)::DownCast(b);
        double a1, a2, a3, a4, b1, b2, b3, b4;
        ta->Bounds(a1, a2, a3, a4);
        tb->Bounds(b1, b2, b3, b4);
        return a1 == b1 && a2 == b2 && a3 == b3 && a4 == b4 && SameSurface(ta->BasisSurface(), tb->BasisSurface());
    }
    const auto sa = Handle(Geom_BSplineSurface)::DownCast(a), sb = Handle(Geom_BSplineSurface)::DownCast(b);
    // Degrees and counts are settled first because the loops below take their ranges from sa and
    // use them to index sb, which a smaller net would not bear.
    if (sa->UDegree() != sb->UDegree() || sa->VDegree() != sb->VDegree() || sa->NbUPoles() != sb->NbUPoles() ||
        sa->NbVPoles() != sb->NbVPoles() || sa->NbUKnots() != sb->NbUKnots() || sa->NbVKnots() != sb->NbVKnots())
        return false;
    for (int i = 1; i <= sa->NbUPoles(); ++i)
        for (int j = 1; j <= sa->NbVPoles(); ++j)
            if (!sa->Pole(i, j).IsEqual(sb->Pole(i, j), 0) || sa->Weight(i, j) != sb->Weight(i, j))
                return false;
    for (int i = 1; i <= sa->NbUKnots(); ++i)
        if (sa->UKnot(i) != sb->UKnot(i) || sa->UMultiplicity(i) != sb->UMultiplicity(i))
            return false;
    for (int i = 1; i <= sa->NbVKnots(); ++i)
        if (sa->VKnot(i) != sb->VKnot(i) || sa->VMultiplicity(i) != sb->VMultiplicity(i))
            return false;
    return true;
}

void ExpectSameValues(const Handle(TColStd_HSequenceOfReal)& occt, const Handle(TColStd_HSequenceOfReal)& ours)
{
    // The lengths must agree before values are read by index. A failure here leaves only this
    // function, and the calling test goes on with its other checks.
    ASSERT_EQ(ours->Length(), occt->Length());
    for (int i = 1; i <= occt->Length(); ++i)
        EXPECT_EQ(ours->Value(i), occt->Value(i)) << "split value " << i;
}

void Split(ShapeUpgrade_SplitSurfaceContinuity& tool, const Handle(Geom_Surface)& surface,
           const std::vector<double>& uValues)
{
    // Init starts the split values afresh with the bounds 0 and 1, and SetUSplitValues merges the
    // extra ones between them. They therefore have to be set after Init and before Perform, which
    // cuts at them.
    tool.Init(surface, 0, 1, 0, 1);
    if (!uValues.empty())
    {
        Handle(TColStd_HSequenceOfReal) values = new TColStd_HSequenceOfReal;
        for (const double u : uValues)
            values->Append(u);
        tool.SetUSplitValues(values);
    }
    // With true, the patches of a B-spline are cut out as segments with poles and knots of their
    // own, which SameSurface then compares.
    tool.Perform(true);
}
} // namespace

TEST(CreaseSurfaceSplit, GivesOcctsPatchesJointsStatusesAndClosedness)
{
    // Lifts the third pole each way to height 1. Across five poles the heights 0, 0, 1, 0, 0 bend
    // at the double knot; across three poles the third is the end pole, so it makes no crease.
    const auto bent = [](int i, int j) { return gp_Pnt(i, j, i == 3 || j == 3 ? 1 : 0); };
    struct Case
    {
        std::string name;
        Handle(Geom_BSplineSurface) surface;
        std::vector<double> uValues;
        // The closedness that OCCT's own result must show. Ours is compared with OCCT's, so
        // without these values a tube that failed to close in both would go unnoticed.
        bool uClosed, vClosed;
    };
    const std::vector<Case> cases{
        {"creased across u", Surface(true, false, bent), {}, false, false},
        {"creased across u and v", Surface(true, true, bent), {}, false, false},
        {"a tube closed across u", Surface(true, false, [](int i, int j) { return Around(i, 5, j); }), {}, true, false},
        {"a tube closed across v", Surface(true, true, [](int i, int j) { return Around(j, 5, i); }), {}, false, true},
        // OCCT's first points across the ends meet; farther along they lie apart.
        {"ends meeting at one corner",
         Surface(true, false, [](int i, int j) { return Around(i, 5, j) .Translated(gp_Vec(0, i == 5 ? 0.1 * (j - 1) : 0, 0)); }),
         {}, false, false},
        // Joints closer than OCCT's grid takes, which then makes its own from the patches.
        {"split values closer than the grid takes", Surface(true, false, bent), {0.25, 0.25 + 5e-10}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both tools are made anew for each case, so no status or split value carries over from
        // the case before.
        ShapeUpgrade_SplitSurfaceContinuity occt;
        occt.SetCriterion(GeomAbs_C1);
        occt.SetTolerance(Precision::Confusion());
        OcctCreaseSurfaceSplit ours(GeomAbs_C1);
        Split(occt, c.surface, c.uValues);
        Split(ours, c.surface, c.uValues);
        for (const ShapeExtend_Status status :
             {ShapeExtend_OK, ShapeExtend_DONE1, ShapeExtend_DONE2, ShapeExtend_DONE3, ShapeExtend_FAIL1})
            EXPECT_EQ(ours.Status(status), occt.Status(status)) << "status " << int(status);
        ExpectSameValues(occt.USplitValues(), ours.USplitValues());
        ExpectSameValues(occt.VSplitValues(), ours.VSplitValues());
        const Handle(ShapeExtend_CompositeSurface)& a = occt.ResSurfaces();
        const Handle(ShapeExtend_CompositeSurface)& b = ours.ResSurfaces();
        // Asserted, not just expected, because the loops below index both results by OCCT's patch
        // counts.
        ASSERT_EQ(b->NbUPatches(), a->NbUPatches());
        ASSERT_EQ(b->NbVPatches(), a->NbVPatches());
        // An unsplit surface would have no inner joint to compare, so every case must give at
        // least two patches.
        EXPECT_GT(a->NbUPatches() * a->NbVPatches(), 1);
        // A row of n patches has n + 1 joints, counting its two outer ends.
        for (int i = 1; i <= a->NbUPatches() + 1; ++i)
            EXPECT_EQ(b->UJointValue(i), a->UJointValue(i)) << "u joint " << i;
        for (int j = 1; j <= a->NbVPatches() + 1; ++j)
            EXPECT_EQ(b->VJointValue(j), a->VJointValue(j)) << "v joint " << j;
        for (int i = 1; i <= a->NbUPatches(); ++i)
            for (int j = 1; j <= a->NbVPatches(); ++j)
                EXPECT_TRUE(SameSurface(a->Patch(i, j), b->Patch(i, j))) << "patch " << i << ", " << j;
        EXPECT_EQ(a->IsUClosed(), c.uClosed);
        EXPECT_EQ(a->IsVClosed(), c.vClosed);
        EXPECT_EQ(b->IsUClosed(), a->IsUClosed());
        EXPECT_EQ(b->IsVClosed(), a->IsVClosed());
    }
}

namespace
{
// A degree 2 curve over [0, 1] with a double knot at 0.5 whose pole there bends the curve (a crease) or lies
// in line (a knot that can be removed); or, not creased, a single knot there.
template <typename Curve, typename Point, typename Array>
opencascade::handle<Curve> DegreeTwoCurve(bool doubleKnot, double bend, const std::function<Point(double, double)>& at)
{
    const Knots k = DegreeTwoKnots(doubleKnot);
    if (!doubleKnot)
    {
        // A single inner knot keeps the first derivative continuous.
        TColStd_Array1OfReal values(1, 3);
        TColStd_Array1OfInteger mults(1, 3);
        values(1) = 0;
        values(2) = 0.5;
        values(3) = 1;
        mults(1) = mults(3) = 3;
        mults(2) = 1;
        // The multiplicities 3 + 1 + 3 less 3 leave four poles, at t = 0, 1/3, 2/3 and 1. `bend`
        // plays no part on this path, so the poles stay in line.
        Array poles(1, 4);
        for (int i = 1; i <= 4; ++i)
            poles(i) = at((i - 1) / 3.0, 0);
        return new Curve(poles, values, mults, 2);
    }
    Array poles(1, k.poles);
    // The third of five poles sits at t = 0.5, on the double knot. With bend 0 it is the midpoint
    // of its neighbours at 0.25 and 0.75, so one of the two knots can go without changing the
    // curve. With bend 0.3 the curve's direction jumps there.
    for (int i = 1; i <= k.poles; ++i)
        poles(i) = at((i - 1) / double(k.poles - 1), i == 3 ? bend : 0);
    return new Curve(poles, k.values, k.mults, 2);
}

Handle(Geom_Curve) Curve3d(bool doubleKnot, double bend = 0.3)
{
    return DegreeTwoCurve<Geom_BSplineCurve, gp_Pnt, TColgp_Array1OfPnt>(
        doubleKnot, bend, [](double t, double lift) { return gp_Pnt(t, 0.5, lift); });
}

// The bend goes into v here, as the parameter plane has no third axis to lift into. The bent pole
// lies at 0.5 + 0.3 = 0.8, still inside the face's [0, 1].
Handle(Geom2d_Curve) Curve2d(bool doubleKnot, double bend = 0.3)
{
    return DegreeTwoCurve<Geom2d_BSplineCurve, gp_Pnt2d, TColgp_Array1OfPnt2d>(
        doubleKnot, bend, [](double t, double lift) { return gp_Pnt2d(t, 0.5 + lift); });
}

// An edge over [first, last] of its curves; either may be missing.
TopoDS_Edge Edge(const Handle(Geom_Curve)& curve, const Handle(Geom2d_Curve)& pcurve, const TopoDS_Face& face,
                 double first = 0, double last = 1)
{
    // The edge gets no vertices, only its curves and a range.
    BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge);
    if (!curve.IsNull())
        builder.UpdateEdge(edge, curve, 1e-7);
    if (!pcurve.IsNull())
        builder.UpdateEdge(edge, pcurve, face, 1e-7);
    // Range sets the limits on the curves the edge already holds, so it has to follow both
    // updates; set earlier, it would not reach a curve added later.
    builder.Range(edge, first, last);
    return edge;
}
} // namespace

TEST(CreaseEdgeDivide, AnswersAsOcctsEdgeToolEdgeAfterEdge)
{
    // A face on a flat B-spline surface (no plane, which would make up a missing curve in its parameter plane).
    const TopoDS_Face face =
        BRepBuilderAPI_MakeFace(Surface(false, false, [](int i, int j) { return gp_Pnt(i, j, 0); }), 1e-7);
    const Handle(Geom2d_Curve) line = new Geom2d_Line(gp_Pnt2d(0, 0.5), gp_Dir2d(1, 0));
    const Handle(Geom_Curve) smooth = Curve3d(false), creased = Curve3d(true);
    struct Step
    {
        std::string name;
        TopoDS_Edge edge;
    };
    // In order: the curve tools keep their statuses from one edge to the next, and OCCT's tool reads a tool's
    // status for an edge without that curve.
    const std::vector<Step> steps{
        {"both curves smooth", Edge(smooth, Curve2d(false), face)},
        {"a creased curve in the parameter plane", Edge(smooth, Curve2d(true), face)},
        {"smooth curves after a creased one", Edge(smooth, line, face)},
        {"no curve in the parameter plane after smooth ones", Edge(smooth, nullptr, face)},
        {"a creased curve in space", Edge(creased, line, face)},
        {"smooth curves after a creased one in space", Edge(smooth, line, face)},
        {"no curve in space after smooth ones", Edge(nullptr, line, face)},
        {"a crease beyond the edge's range", Edge(creased, line, face, 0, 0.4)},
        {"a knot the tool removes", Edge(Curve3d(true, 0), line, face)},
        {"a trimmed creased curve", Edge(new Geom_TrimmedCurve(creased, 0, 1), line, face)},
        {"a trimmed smooth curve", Edge(new Geom_TrimmedCurve(smooth, 0, 1), line, face)},
    };
    // Each call makes its own pair of curve tools. Were they shared between the two edge tools,
    // one tool's Compute would overwrite the statuses that the other is checked on.
    const auto setUp = [&](ShapeUpgrade_EdgeDivide& tool) {
        Handle(ShapeUpgrade_SplitCurve3dContinuity) curves = new ShapeUpgrade_SplitCurve3dContinuity;
        curves->SetCriterion(GeomAbs_C1);
        Handle(ShapeUpgrade_SplitCurve2dContinuity) pcurves = new ShapeUpgrade_SplitCurve2dContinuity;
        pcurves->SetCriterion(GeomAbs_C1);
        tool.SetSplitCurve3dTool(curves);
        tool.SetSplitCurve2dTool(pcurves);
        tool.SetFace(face);
    };
    // Both edge tools are made once, ahead of the loop, since making them anew for each edge would
    // drop the statuses that later steps depend on.
    ShapeUpgrade_EdgeDivide occt;
    OcctCreaseEdgeDivide ours(GeomAbs_C1);
    setUp(occt);
    setUp(ours);
    int divided = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Each tool computes an edge exactly once and the answer is kept. A second call on one of
        // them would put its statuses out of step with the other's.
        const bool answer = occt.Compute(step.edge);
        // Adds 0 or 1. After the loop the tally must lie between 1 and 10 for the eleven steps, so
        // two tools that agreed on one constant answer would not pass.
        divided += answer;
        EXPECT_EQ(ours.Compute(step.edge), answer);
        // ShapeExtend_DONE holds when any of the numbered DONE statuses is set, so this compares
        // whether each curve tool reports having done something, not which status it gave.
        EXPECT_EQ(ours.GetSplitCurve3dTool()->Status(ShapeExtend_DONE),
                  occt.GetSplitCurve3dTool()->Status(ShapeExtend_DONE));
        EXPECT_EQ(ours.GetSplitCurve2dTool()->Status(ShapeExtend_DONE),
                  occt.GetSplitCurve2dTool()->Status(ShapeExtend_DONE));
    }
    // Both answers are among the steps.
    EXPECT_GT(divided, 0);
    EXPECT_LT(divided, static_cast<int>(steps.size()));
}
