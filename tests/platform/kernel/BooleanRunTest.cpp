#include "platform/kernel/occt/OcctBooleanRun.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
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
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <functional>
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

int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(shape, type, shapes);
    return shapes.Extent();
}

struct Operands
{
    const char* name;
    std::function<std::vector<TopoDS_Shape>()> make;
};
} // namespace

// OCCT's non-destructive fuse leaves the trims on planes of the edges it makes unstored, where its default
// mode stores them before it splits the faces. Each case's run stores every new edge's trim on a plane, the
// projection of the edge's curve in the plane's axes, and leaves the operands' edges as they were: three
// cylinders of different heights overlapping on one plane (pieces of one cylinder's circle in another's
// bottom face), a cylinder standing on a box (its whole circle in the box's top face), and a cylinder
// through a block made from a polygon, whose edges have no trims stored even on their own faces (the
// pieces the cylinder cuts them into inherit none).
// The result is OCCT's own non-destructive fuse, bit for bit in its volume and area, and valid.
TEST(BooleanRun, NewEdgesOnPlanesHaveTheirProjectionStoredAndTheOperandsStayAsTheyWere)
{
    const Operands cases[] = {
        {"three cylinders on a plane",
         []
         {
             std::vector<TopoDS_Shape> shapes;
             for (int i = 0; i < 3; ++i)
                 shapes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.7 * i, 0.1 * i, 0), gp::DZ()), 0.5,
                                                           2 + 0.01 * i)
                                      .Shape());
             return shapes;
         }},
        {"a cylinder standing on a box",
         []
         {
             return std::vector<TopoDS_Shape>{
                 BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 4, 4, 1).Shape(),
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, 1), gp::DZ()), 1, 2).Shape()};
         }},
        {"a cylinder through a block with no trims stored, crossing the block's edges",
         []
         {
             const TopoDS_Face diamond =
                 BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(2, 0, 0), gp_Pnt(4, 2, 0),
                                                                    gp_Pnt(2, 4, 0), gp_Pnt(0, 2, 0), true)
                                             .Wire())
                     .Face();
             return std::vector<TopoDS_Shape>{
                 BRepPrimAPI_MakePrism(diamond, gp_Vec(0, 0, 1)).Shape(),
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1.6, 3).Shape()};
         }},
    };
    for (const Operands& operands : cases)
    {
        SCOPED_TRACE(operands.name);
        TopTools_ListOfShape arguments, tools;
        TopTools_IndexedMapOfShape operandEdges;
        for (const TopoDS_Shape& shape : operands.make())
        {
            (arguments.IsEmpty() ? arguments : tools).Append(shape);
            TopExp::MapShapes(shape, TopAbs_EDGE, operandEdges);
        }
        const std::vector<int> before = Representations(operandEdges);

        BRepAlgoAPI_Fuse fuse;
        const IwOcctRun run = OcctRunBoolean(fuse, arguments, tools, Message_ProgressRange());
        ASSERT_FALSE(run.result.IsNull());

        EXPECT_EQ(Representations(operandEdges), before);
        int newOnes = 0;
        for (TopExp_Explorer faces(run.result, TopAbs_FACE); faces.More(); faces.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(faces.Current());
            const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
            if (plane.IsNull())
                continue;
            for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
            {
                const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
                if (operandEdges.Contains(edge))
                    continue;
                ++newOnes;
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

        EXPECT_TRUE(BRepCheck_Analyzer(run.result).IsValid());
        BRepAlgoAPI_Fuse plain;
        plain.SetArguments(arguments);
        plain.SetTools(tools);
        plain.SetNonDestructive(true);
        plain.Build();
        for (const TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
            EXPECT_EQ(Count(run.result, type), Count(plain.Shape(), type));
        GProp_GProps ourVolume, plainVolume, ourArea, plainArea;
        BRepGProp::VolumeProperties(run.result, ourVolume);
        BRepGProp::VolumeProperties(plain.Shape(), plainVolume);
        BRepGProp::SurfaceProperties(run.result, ourArea);
        BRepGProp::SurfaceProperties(plain.Shape(), plainArea);
        EXPECT_EQ(ourVolume.Mass(), plainVolume.Mass());
        EXPECT_EQ(ourArea.Mass(), plainArea.Mass());
    }
}
