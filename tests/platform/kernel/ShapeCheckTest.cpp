// A body is checked face by face (faces with many holes in parts) and its shells and solids on their own;
// the verdict must be OCCT's checker's on the body whole.

#include "RebuiltSolid.h"
#include "RefusedShapes.h"
#include "platform/kernel/occt/OcctShapeCheck.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// A 55 by 30 plate 2 thick through which a 10 by 5 grid of cylinders is cut: top and bottom have 50 holes.
TopoDS_Shape Plate()
{
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 55, 30, 2).Shape());
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j)
            tools.Append(
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5.0 + 5 * i, 5.0 + 5 * j, -1), gp::DZ()), 1.5, 4).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}
} // namespace

TEST(ShapeCheck, ABodyWithManyHolesGetsTheCheckersVerdict)
{
    const TopoDS_Shape plate = Plate();
    struct Case
    {
        std::string name;
        std::function<TopoDS_Shape(const TopoDS_Shape&, int)> change;
        bool valid;
    };
    const Case cases[] = {
        {"as cut", [](const TopoDS_Shape& face, int) { return face; }, true},
        {"a hole's wall missing", [](const TopoDS_Shape& face, int i) { return i == 20 ? TopoDS_Shape() : face; },
         false},
        {"a face turned over", [](const TopoDS_Shape& face, int i) { return i == 20 ? face.Reversed() : face; },
         false},
    };
    for (const Case& each : cases)
    {
        const TopoDS_Shape shape = each.name == "as cut" ? plate : RebuiltSolid(plate, each.change);
        ASSERT_EQ(BRepCheck_Analyzer(shape).IsValid() == Standard_True, each.valid) << each.name;
        EXPECT_EQ(IsValidShape(shape), each.valid) << each.name;
    }
}

// A body without such faces goes face by face too, each face on an analyzer of its own: a face refused on
// its own, a shell left open, an edge outside every face (which only the checker on the whole shape sees)
// and an edge's polygon off the edge (which only the first face holding the edge checks) are refused as the
// checker refuses them.
TEST(ShapeCheck, ABodyCheckedFaceByFaceGetsTheCheckersVerdict)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    TopoDS_Compound withLooseEdge;
    BRep_Builder builder;
    builder.MakeCompound(withLooseEdge);
    builder.Add(withLooseEdge, box);
    builder.Add(withLooseEdge, EdgeEndingOffItsCurve());
    struct Case
    {
        std::string name;
        TopoDS_Shape shape;
        bool valid;
    };
    const Case cases[] = {
        {"as made", box, true},
        {"a face's wires reversed",
         RebuiltSolid(box, [](const TopoDS_Shape& face, int i) { return i == 3 ? WiresReversed(TopoDS::Face(face)) : face; }),
         false},
        {"a face missing", RebuiltSolid(box, [](const TopoDS_Shape& face, int i) { return i == 3 ? TopoDS_Shape() : face; }),
         false},
        {"an edge beside the box ending off its curve", withLooseEdge, false},
        {"an edge's polygon off the edge", MeshedBoxWithAPolygonOffItsEdge(), false},
    };
    for (const Case& each : cases)
    {
        ASSERT_EQ(BRepCheck_Analyzer(each.shape).IsValid() == Standard_True, each.valid) << each.name;
        EXPECT_EQ(IsValidShape(each.shape), each.valid) << each.name;
    }
}
