// Whether the crease division would split a face is told without measuring the face's bounds where its trims'
// poles and a knot's removal settle it; the answer must be that of OCCT's surface tool on the measured bounds.

#include "platform/kernel/occt/OcctCreaseBandsApart.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeUpgrade_SplitSurfaceContinuity.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// A surface of U degree 2 over [0, 1] with a double knot at each of `knots`, flat across V; `heights` lifts its
// U poles (a bend at a knot's pole is a crease, poles in line there a knot that can be removed).
Handle(Geom_BSplineSurface) Surface(const std::vector<double>& knots, const std::vector<double>& heights)
{
    const int inner = static_cast<int>(knots.size());
    TColStd_Array1OfReal uKnots(1, inner + 2);
    TColStd_Array1OfInteger uMults(1, inner + 2);
    uKnots(1) = 0;
    uMults(1) = 3;
    for (int i = 0; i < inner; ++i)
    {
        uKnots(i + 2) = knots[static_cast<std::size_t>(i)];
        uMults(i + 2) = 2;
    }
    uKnots(inner + 2) = 1;
    uMults(inner + 2) = 3;
    const int uPoles = 3 + 2 * inner;
    TColgp_Array2OfPnt poles(1, uPoles, 1, 2);
    for (int i = 1; i <= uPoles; ++i)
    {
        // The poles of each knot's span at a third and the knot's own pole at the knot, so that poles in line lie
        // where a single knot would put them.
        const double u = (i - 1) / double(uPoles - 1);
        for (int j = 1; j <= 2; ++j)
            poles(i, j) = gp_Pnt(u, j - 1.0, heights[static_cast<std::size_t>(i - 1)]);
    }
    TColStd_Array1OfReal vKnots(1, 2);
    TColStd_Array1OfInteger vMults(1, 2);
    vKnots(1) = 0;
    vKnots(2) = 1;
    vMults(1) = vMults(2) = 2;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 2, 1);
}

// A face over [u0, u1] x [0, 1] of `surface`, or over [u0, u1] x [0.2, 1] with its lower side a B-spline trim whose
// middle pole is `pole`.
TopoDS_Face Face(const Handle(Geom_BSplineSurface)& surface, double u0, double u1,
                 std::optional<gp_Pnt2d> pole = std::nullopt)
{
    if (!pole)
        return BRepBuilderAPI_MakeFace(surface, u0, u1, 0, 1, 1e-7);
    const double v0 = 0.2;
    TColgp_Array1OfPnt2d arc(1, 3);
    arc(1) = gp_Pnt2d(u0, v0);
    arc(2) = *pole;
    arc(3) = gp_Pnt2d(u1, v0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 3;
    const Handle(Geom2d_Curve) lower = new Geom2d_BSplineCurve(arc, knots, mults, 2);
    const auto side = [&](const gp_Pnt2d& a, const gp_Pnt2d& b) {
        return BRepBuilderAPI_MakeEdge(new Geom2d_Line(a, gp_Dir2d(b.XY() - a.XY())), surface, 0, a.Distance(b))
            .Edge();
    };
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(lower, surface).Edge());
    wire.Add(side({u1, v0}, {u1, 1}));
    wire.Add(side({u1, 1}, {u0, 1}));
    wire.Add(side({u0, 1}, {u0, v0}));
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, wire.Wire());
    BRepLib::BuildCurves3d(face);
    return face;
}

// OCCT's surface tool as the division sets it up, on the face's measured bounds.
bool ToolSplits(const TopoDS_Face& face)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ShapeAnalysis::GetFaceUVBounds(face, u0, u1, v0, v1);
    ShapeUpgrade_SplitSurfaceContinuity tool;
    tool.SetCriterion(GeomAbs_C1);
    tool.SetTolerance(Precision::Confusion());
    tool.Init(BRep_Tool::Surface(face), u0, u1, v0, v1);
    tool.Compute(true);
    return tool.USplitValues()->Length() > 2 || tool.VSplitValues()->Length() > 2;
}
} // namespace

TEST(CreaseSplits, AreThoseOfOcctsSurfaceToolOnTheMeasuredBounds)
{
    const auto creased = Surface({0.5}, {0, 0, 0, 0.5, 1});
    const auto smooth = Surface({0.5}, {0, 0.25, 0.5, 0.75, 1});
    const auto twoSmooth = Surface({1.0 / 3, 2.0 / 3}, {0, 1, 2, 3, 4, 5, 6});
    const auto creasedAndSmooth = Surface({1.0 / 3, 2.0 / 3}, {0, 1, 2, 3, 4, 6, 8});
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        bool splits;
    };
    const std::vector<Case> cases{
        {"crease inside the face", Face(creased, 0, 1), true},
        {"crease just inside the face's side", Face(creased, 0, 0.5 + 1e-6), true},
        {"crease beyond the face", Face(creased, 0, 0.4), false},
        {"crease on the face's side", Face(creased, 0, 0.5), false},
        {"crease within the tool's margin of the side", Face(creased, 0, 0.5 + 5e-8), false},
        {"knot the tool removes", Face(smooth, 0, 1), false},
        {"two knots the tool removes", Face(twoSmooth, 0, 1), false},
        {"a crease beside a knot the tool removes", Face(creasedAndSmooth, 0, 1), true},
        // The trim reaches u = 0.463 only, its middle pole 0.52.
        {"crease under a trim's pole only", Face(creased, 0.2, 0.45, gp_Pnt2d(0.52, 0.1)), false},
        {"crease under a trim", Face(creased, 0.2, 0.55, gp_Pnt2d(0.4, 0.1)), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.face.IsNull());
        EXPECT_EQ(ToolSplits(c.face), c.splits);
        EXPECT_EQ(SplitsAtCreases(c.face, GeomAbs_C1), c.splits);
    }
}
