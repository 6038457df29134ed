// A shape checked face by face, its faces spread over several threads, gets OCCT's checker's verdict on the
// shape whole and its words, whatever fails: a face, a shell, an edge outside every face, or an edge's own
// check, which only the first face holding the edge takes.

#include "RebuiltSolid.h"
#include "RefusedShapes.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A box's solid rebuilt from its faces, each given to `change` with its index (a null face is left out).
TopoDS_Shape Box(const std::function<TopoDS_Shape(const TopoDS_Face&, int)>& change)
{
    return RebuiltSolid(BRepPrimAPI_MakeBox(10, 20, 30).Shape(),
                        [&](const TopoDS_Shape& face, int index) { return change(TopoDS::Face(face), index); });
}

struct Hole
{
    gp_Pnt2d centre;
    double radius;
    bool clockwise = true;
};

// A 10 by 10 plate in the XY plane with round holes, each a wire of its own (running clockwise, as a hole
// does, unless told otherwise).
TopoDS_Shape Plate(const std::vector<Hole>& holes)
{
    BRepBuilderAPI_MakeFace plate(gp_Pln(gp::XOY()),
                                  BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0),
                                                             gp_Pnt(0, 10, 0), true)
                                      .Wire());
    for (const Hole& hole : holes)
    {
        const gp_Circ circle(gp_Ax2(gp_Pnt(hole.centre.X(), hole.centre.Y(), 0), gp::DZ()), hole.radius);
        const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire();
        plate.Add(hole.clockwise ? TopoDS::Wire(wire.Reversed()) : wire);
    }
    return plate.Face();
}
} // namespace

TEST(FaceByFaceCheck, GetsTheCheckersVerdictOnOneAndOnFourThreads)
{
    const auto asMade = [](const TopoDS_Face& face, int) -> TopoDS_Shape { return face; };
    TopoDS_Compound withLooseEdge;
    BRep_Builder builder;
    builder.MakeCompound(withLooseEdge);
    builder.Add(withLooseEdge, Box(asMade));
    builder.Add(withLooseEdge, EdgeEndingOffItsCurve());
    // Two faces refused for different reasons, the later one with more edges.
    TopoDS_Compound twoRefused;
    builder.MakeCompound(twoRefused);
    builder.Add(twoRefused, Plate({{{3, 3}, 1}, {{7, 7}, 2, false}}));
    builder.Add(twoRefused, Plate({{{2, 2}, 0.5}, {{4, 4}, 2}, {{6, 6}, 2}}));
    struct Case
    {
        std::string name;
        TopoDS_Shape shape;
        bool valid;
        std::string problem;
    };
    const Case cases[] = {
        {"as made", Box(asMade), true, ""},
        {"a face's wire reversed",
         Box([](const TopoDS_Face& face, int i) { return i == 3 ? WiresReversed(face) : TopoDS_Shape(face); }), false,
         "BRepCheck_BadOrientationOfSubshape"},
        {"a face missing", Box([](const TopoDS_Face& face, int i) { return i == 3 ? TopoDS_Shape() : TopoDS_Shape(face); }),
         false, "checker refused the shape"},
        {"a face turned over", Box([](const TopoDS_Face& face, int i) { return i == 3 ? face.Reversed() : TopoDS_Shape(face); }),
         false, "checker refused the shape"},
        {"an edge beside the box ending off its curve", withLooseEdge, false, "checker refused the shape"},
        // A face with several wires has its wires' checks and the crossing of its wires run side by side.
        {"a plate with two holes", Plate({{{3, 3}, 1}, {{7, 7}, 2}}), true, ""},
        {"a hole crossing the plate's side", Plate({{{3, 3}, 1}, {{9, 5}, 2}}), false, "BRepCheck_IntersectingWires"},
        {"two holes crossing each other", Plate({{{4, 4}, 2}, {{6, 6}, 2}}), false, "BRepCheck_IntersectingWires"},
        {"a hole running the way the outside does", Plate({{{3, 3}, 1}, {{7, 7}, 2, false}}), false,
         "BRepCheck_BadOrientationOfSubshape"},
        {"a hole outside the plate", Plate({{{3, 3}, 1}, {{20, 20}, 2}}), false,
         "BRepCheck_InvalidImbricationOfWires"},
        {"an edge's polygon off the edge", MeshedBoxWithAPolygonOffItsEdge(), false,
         "BRepCheck_InvalidPolygonOnTriangulation"},
        // The costliest faces begun first still give the words of the first face refused in the shape's order.
        {"two faces refused", twoRefused, false, "BRepCheck_BadOrientationOfSubshape"},
    };
    for (const Case& each : cases)
    {
        ASSERT_EQ(BRepCheck_Analyzer(each.shape).IsValid() == Standard_True, each.valid) << each.name;
        for (const int threads : {1, 4})
            for (const bool costliestFirst : {false, true})
            {
                SCOPED_TRACE(each.name + " on " + std::to_string(threads) + " threads" +
                             (costliestFirst ? ", costliest faces first" : ""));
                IwSetThreadParallelism(threads);
                std::string problem;
                EXPECT_EQ(PassesFaceByFace(each.shape, problem, costliestFirst), each.valid);
                EXPECT_EQ(problem, each.problem);
            }
        IwSetThreadParallelism(1);
    }
}
