// What making an edge same-parameter found of its trims at the checker's points spares the face check its own
// comparison: only while the trim, its curve and its surface are the ones measured, and only where the checker
// finds the trim within the edge's tolerance too. The face's verdict stays the checker's.

#include "platform/kernel/IwFileTrims.h"
#include "platform/kernel/occt/OcctEdgeInFace.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctSameParameter.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"

#include "EdgeRecordInFace.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double c_Radius = 5, c_Height = 10;
// The bottom circle's trim lies this far off it along the axis, within its tolerance.
constexpr double c_Off = 5e-4, c_Tolerance = 1e-3;

Handle(Geom_Circle) Profile(double x)
{
    return new Geom_Circle(gp_Ax2(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1)), c_Radius);
}

// The side of a cylinder as a linear extrusion of a circle, its bottom circle's trim moved up by c_Off and
// the circle and its vertex widened to c_Tolerance.
struct Side
{
    Handle(Geom_SurfaceOfLinearExtrusion) surface;
    TopoDS_Face face;
    TopoDS_Edge bottom;

    Side() : surface(new Geom_SurfaceOfLinearExtrusion(Profile(0), gp_Dir(0, 0, 1)))
    {
        face = BRepBuilderAPI_MakeFace(surface, 0, 2 * M_PI, 0, c_Height, Precision::Confusion());
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            double first = 0, last = 0;
            if (!BRep_Tool::IsClosed(edge, face) &&
                std::abs(BRep_Tool::Curve(edge, first, last)->Value(first).Z()) < Precision::Confusion())
                bottom = edge;
        }
        BRep_Builder builder;
        builder.UpdateEdge(bottom, MovedTrim(c_Off), face, c_Tolerance);
        for (TopExp_Explorer v(bottom, TopAbs_VERTEX); v.More(); v.Next())
            builder.UpdateVertex(TopoDS::Vertex(v.Current()), c_Tolerance);
    }

    Handle(Geom2d_Curve) Trim() const
    {
        double first = 0, last = 0;
        return BRep_Tool::CurveOnSurface(bottom, face, first, last);
    }

    Handle(Geom2d_Curve) MovedTrim(double dv) const
    {
        const Handle(Geom2d_Curve) trim = Handle(Geom2d_Curve)::DownCast(Trim()->Copy());
        trim->Translate(gp_Vec2d(0, dv));
        return trim;
    }

    bool MeasuredWithin(const OcctTraceMeasures& measured) const
    {
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(bottom, first, last);
        return measured.LiesWithin(curve, first, last, Trim(), surface, BRep_Tool::Tolerance(bottom));
    }
};

struct MeasuredCase
{
    std::string name;
    // What changes after the edges were made same-parameter.
    std::function<void(Side&)> change;
    bool within;
};
} // namespace

TEST(TraceMeasures, ATrimIsTakenAsMeasuredOnlyWhileItLiesWithinAsMeasured)
{
    const std::vector<MeasuredCase> cases = {
        {"as measured", [](Side&) {}, true},
        // The measure's allowance for rounding, a few billionths of the coordinates, is far below this.
        {"tolerance just above the distance measured",
         [](Side& s) { Handle(BRep_TEdge)::DownCast(s.bottom.TShape())->Tolerance(c_Off * 1.001); }, true},
        // Nearer to it than the rounding of the evaluations could move the distance: the checker decides.
        {"tolerance within rounding of the distance measured",
         [](Side& s) { Handle(BRep_TEdge)::DownCast(s.bottom.TShape())->Tolerance(c_Off + 1e-13); }, false},
        {"tolerance just below the distance measured",
         [](Side& s) { Handle(BRep_TEdge)::DownCast(s.bottom.TShape())->Tolerance(c_Off * 0.999); }, false},
        {"trim replaced by one beyond the tolerance",
         [](Side& s) { BRep_Builder().UpdateEdge(s.bottom, s.MovedTrim(2 * c_Tolerance), s.face, c_Tolerance); },
         false},
        // As OCCT's division at creases does to an extrusion: the surface is the one measured, its points not.
        {"profile replaced in place", [](Side& s) { s.surface->SetBasisCurve(Profile(2 * c_Tolerance)); }, false},
    };
    for (const MeasuredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const IwFileTrimsScope scope;
        Side side;
        std::vector<TopoDS_Edge> edges;
        for (TopExp_Explorer e(side.face, TopAbs_EDGE); e.More(); e.Next())
            edges.push_back(TopoDS::Edge(e.Current()));
        ASSERT_TRUE(MakeEdgesSameParameter(edges, c_Tolerance, true));
        ASSERT_EQ(BRep_Tool::Tolerance(side.bottom), c_Tolerance);
        const OcctTraceMeasures* measured = KeptTraceMeasures();
        ASSERT_NE(measured, nullptr);
        c.change(side);
        EXPECT_EQ(side.MeasuredWithin(*measured), c.within);
        const bool onEdge = TrimsLieOnEdge(side.bottom, side.face, measured);
        EXPECT_EQ(onEdge, c.within);
        // Where told, the checker's record without its comparison is the one with it.
        if (onEdge)
        {
            EXPECT_EQ(RecordInFace(side.bottom, side.face, true),
                      RecordInFace(side.bottom, side.face, false));
        }
        EXPECT_EQ(IsValidFaceAlone(side.face, 1, nullptr, measured),
                  BRepCheck_Analyzer(side.face).IsValid() == Standard_True);
    }
}
