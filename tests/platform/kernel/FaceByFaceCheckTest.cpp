// A shape checked face by face, its faces spread over several threads, gets OCCT's checker's verdict on the
// shape whole and its words, whatever fails: a face, a shell, or an edge outside every face.

#include "RebuiltSolid.h"
#include "RefusedShapes.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// A box's solid rebuilt from its faces, each given to `change` with its index (a null face is left out).
TopoDS_Shape Box(const std::function<TopoDS_Shape(const TopoDS_Face&, int)>& change)
{
    return RebuiltSolid(BRepPrimAPI_MakeBox(10, 20, 30).Shape(),
                        [&](const TopoDS_Shape& face, int index) { return change(TopoDS::Face(face), index); });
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
    };
    for (const Case& each : cases)
    {
        ASSERT_EQ(BRepCheck_Analyzer(each.shape).IsValid() == Standard_True, each.valid) << each.name;
        for (const int threads : {1, 4})
        {
            IwSetThreadParallelism(threads);
            std::string problem;
            EXPECT_EQ(PassesFaceByFace(each.shape, problem), each.valid) << each.name << " on " << threads << " threads";
            EXPECT_EQ(problem, each.problem) << each.name << " on " << threads << " threads";
        }
        IwSetThreadParallelism(1);
    }
}
