// A face's check takes its vertices in the face only where they carry points on a surface, the only thing
// that step compares, and checks a vertex with no points given on its edges without the checker's record of
// it: a vertex whose point on the face's surface lies off it, or that lies off its edges' ends, still refuses
// the face, placed or not.

#include "platform/kernel/occt/OcctFaceCheck.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(VertexChecks, PointsOnTheSurfaceAreStillChecked)
{
    struct Case
    {
        std::string name;
        double offU; // the point on the surface, off the vertex's own parameters; NaN for a point on the edge
        bool valid;
    };
    const std::vector<Case> cases{
        {"no point given", 0, true},
        {"a point on the surface at the vertex", 0, true},
        {"a point on the surface 5 off", 5, false},
        {"a point on its edge at the vertex", std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
        const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
        const TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
        const TopoDS_Vertex vertex = TopExp::FirstVertex(edge);
        const BRep_Builder builder;
        if (std::isnan(c.offU))
            builder.UpdateVertex(vertex, BRep_Tool::Parameter(vertex, edge), edge,
                                 BRep_Tool::Tolerance(vertex));
        else if (i > 0)
        {
            const gp_Pnt2d uv = BRep_Tool::Parameters(vertex, face);
            builder.UpdateVertex(vertex, uv.X() + c.offU, uv.Y(), face, BRep_Tool::Tolerance(vertex));
        }
        EXPECT_EQ(BRepCheck_Analyzer(face).IsValid() == Standard_True, c.valid);
        EXPECT_EQ(IsValidFaceAlone(face, 1), c.valid);
    }
}

TEST(VertexChecks, AVertexOffItsEdgesEndsRefusesTheFace)
{
    struct Case
    {
        std::string name;
        double off; // how far the vertex is moved, against its tolerance of 1e-7
        bool placed;
        bool valid;
    };
    const std::vector<Case> cases{
        {"as made", 0, false, true},
        {"moved within its tolerance", 5e-8, false, true},
        {"moved off", 1e-3, false, false},
        {"placed", 0, true, true},
        {"placed, moved off", 1e-3, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
        TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
        const TopoDS_Vertex vertex =
            TopExp::FirstVertex(TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current()));
        BRep_Builder().UpdateVertex(vertex, BRep_Tool::Pnt(vertex).Translated(gp_Vec(0, 0, c.off)),
                                    BRep_Tool::Tolerance(vertex));
        if (c.placed)
        {
            gp_Trsf turn;
            turn.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
            face.Move(TopLoc_Location(turn));
        }
        EXPECT_EQ(BRepCheck_Analyzer(face).IsValid() == Standard_True, c.valid);
        EXPECT_EQ(IsValidFaceAlone(face, 1), c.valid);
    }
}
