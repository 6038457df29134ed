#include "platform/kernel/occt/OcctBooleanRun.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// How many curves each edge of the shape holds (in space and on surfaces).
std::vector<int> Representations(const TopTools_IndexedMapOfShape& edges)
{
    std::vector<int> counts;
    for (int i = 1; i <= edges.Extent(); ++i)
        counts.push_back(Handle(BRep_TEdge)::DownCast(edges(i).TShape())->Curves().Extent());
    return counts;
}
} // namespace

// Three cylinders standing on one plane, of different heights, overlapping in a row: OCCT's non-destructive
// fuse leaves the trims of the edges it makes on the planes unstored. After the run every edge of a plane
// face has its trim stored, and it is the projection of the edge's curve in the plane's axes; the operands'
// edges hold no more curves than before, and the result is valid with OCCT's volume.
TEST(BooleanRun, NewEdgesOnPlanesHaveTheirProjectionStoredAndTheOperandsStayAsTheyWere)
{
    TopTools_ListOfShape arguments, tools;
    TopTools_IndexedMapOfShape operandEdges;
    for (int i = 0; i < 3; ++i)
    {
        const TopoDS_Shape cylinder =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.7 * i, 0.1 * i, 0), gp::DZ()), 0.5, 2 + 0.01 * i)
                .Shape();
        (i == 0 ? arguments : tools).Append(cylinder);
        TopExp::MapShapes(cylinder, TopAbs_EDGE, operandEdges);
    }
    const std::vector<int> before = Representations(operandEdges);

    BRepAlgoAPI_Fuse fuse;
    const IwOcctRun run = OcctRunBoolean(fuse, arguments, tools, Message_ProgressRange());
    ASSERT_FALSE(run.result.IsNull());

    EXPECT_EQ(Representations(operandEdges), before);
    int planeEdges = 0, newOnes = 0;
    for (TopExp_Explorer faces(run.result, TopAbs_FACE); faces.More(); faces.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (plane.IsNull())
            continue;
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
            ++planeEdges;
            newOnes += !operandEdges.Contains(edge);
            double first = 0, last = 0, t0 = 0, t1 = 0;
            bool stored = false;
            const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last, &stored);
            EXPECT_TRUE(stored);
            ASSERT_FALSE(trim.IsNull());
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, t0, t1);
            for (const double f : {0.0, 0.3, 1.0})
            {
                const double t = t0 + f * (t1 - t0);
                double u = 0, v = 0;
                ElSLib::Parameters(plane->Pln(), curve->Value(t), u, v);
                EXPECT_LT(trim->Value(t).Distance(gp_Pnt2d(u, v)), 1e-12);
            }
        }
    }
    EXPECT_GT(newOnes, 0);
    EXPECT_GT(planeEdges, newOnes);

    EXPECT_TRUE(BRepCheck_Analyzer(run.result).IsValid());
    BRepAlgoAPI_Fuse all;
    all.SetArguments(arguments);
    all.SetTools(tools);
    all.Build();
    GProp_GProps ours, theirs;
    BRepGProp::VolumeProperties(run.result, ours);
    BRepGProp::VolumeProperties(all.Shape(), theirs);
    EXPECT_NEAR(ours.Mass(), theirs.Mass(), 1e-7 * theirs.Mass());
}
