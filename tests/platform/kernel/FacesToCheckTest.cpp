// A face with many holes goes to OCCT's checker in parts, each on an analyzer of its own; the parts must
// pass exactly when the whole face does, broken faces included, on one thread or several.

#include "platform/kernel/occt/OcctFacesToCheck.h"

#include "platform/kernel/IwParallel.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A circle in the XY plane, running counter-clockwise (an outer wire) or clockwise (a hole).
TopoDS_Wire Circle(double x, double y, double radius, bool hole = true)
{
    const TopoDS_Wire wire =
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), radius)));
    return hole ? TopoDS::Wire(wire.Reversed()) : wire;
}

// A 105 by 75 plate with a 20 by 10 grid of holes of radius 1.5, 5 apart, and a hole of radius 8 above
// them, whose box reaches past three columns of the grid; `change` alters the holes, `changeOutline` the
// outline.
TopoDS_Face Plate(const std::function<void(std::vector<TopoDS_Wire>&)>& change,
                  const std::function<void(const TopoDS_Wire&)>& changeOutline = {})
{
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(105, 0, 0), gp_Pnt(105, 75, 0), gp_Pnt(0, 75, 0),
                                       Standard_True);
    if (changeOutline)
        changeOutline(outline.Wire());
    std::vector<TopoDS_Wire> holes;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j)
            holes.push_back(Circle(5.0 + 5 * i, 5.0 + 5 * j, 1.5));
    holes.push_back(Circle(55, 63, 8));
    change(holes);
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), outline.Wire());
    for (const TopoDS_Wire& hole : holes)
        face.Add(hole);
    return face.Face();
}

int FaceCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        ++count;
    return count;
}
} // namespace

TEST(FacesToCheck, PartsOfAFaceWithManyHolesPassExactlyWhenTheFaceDoes)
{
    struct Case
    {
        std::string name;
        std::function<void(std::vector<TopoDS_Wire>&)> change;
        bool valid;
        std::function<void(const TopoDS_Wire&)> changeOutline = {};
    };
    const auto none = [](std::vector<TopoDS_Wire>&) {};
    const std::vector<Case> cases = {
        {"holes apart", [](std::vector<TopoDS_Wire>&) {}, true},
        // Holes whose boxes overlap without the holes meeting go into one part together.
        {"holes close together", [](std::vector<TopoDS_Wire>& holes) { holes.push_back(Circle(7.5, 7.5, 1)); },
         true},
        // Inside or crossing the large hole, far from it in the order of the boxes' left sides.
        {"a hole inside a hole", [](std::vector<TopoDS_Wire>& holes) { holes.push_back(Circle(59, 63, 1)); },
         false},
        {"two holes crossing", [](std::vector<TopoDS_Wire>& holes) { holes.push_back(Circle(62, 63, 2)); },
         false},
        {"a hole turned as an outer wire",
         [](std::vector<TopoDS_Wire>& holes) { holes[57] = TopoDS::Wire(holes[57].Reversed()); }, false},
        {"a hole crossing the outline", [](std::vector<TopoDS_Wire>& holes) { holes.push_back(Circle(104, 30, 2)); },
         false},
        {"a hole beyond the outline", [](std::vector<TopoDS_Wire>& holes) { holes.push_back(Circle(120, 30, 2)); },
         false},
        // Every part holds the outline's edges; their steps in the face, taken in one part only, must still
        // refuse it.
        {"an outline edge not same-parameter", none, false,
         [](const TopoDS_Wire& outline) {
             BRep_Builder().SameParameter(TopoDS::Edge(TopoDS_Iterator(outline).Value()), Standard_False);
         }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED})
        {
            const TopoDS_Face face = TopoDS::Face(Plate(each.change, each.changeOutline).Oriented(orientation));
            ASSERT_EQ(BRepCheck_Analyzer(face).IsValid() == Standard_True, each.valid);
            BRep_Builder builder;
            TopoDS_Compound parts;
            builder.MakeCompound(parts);
            AddFaceToCheck(face, builder, parts);
            // The parts one after another, and spread over the kernel's threads.
            for (const int threads : {1, 4})
            {
                const IwScopedThreadParallelism parallelism(threads);
                EXPECT_EQ(FacesToCheckPass(parts), each.valid) << threads << " threads";
            }
            if (each.valid)
            {
                EXPECT_GT(FaceCount(parts), 1) << "the face went whole";
            }
        }
    }
}

TEST(FacesToCheck, AFaceWithFewHolesGoesWhole)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), Circle(0, 0, 10, false));
    for (int i = 0; i < 5; ++i)
        face.Add(Circle(-6 + 3 * i, 0, 1));
    BRep_Builder builder;
    TopoDS_Compound parts;
    builder.MakeCompound(parts);
    AddFaceToCheck(face.Face(), builder, parts);
    EXPECT_EQ(FaceCount(parts), 1);
    TopExp_Explorer f(parts, TopAbs_FACE);
    EXPECT_TRUE(f.Current().IsEqual(face.Face()));
}

// The checker runs faces on several threads, and its record of a wire is not safe for two faces at once:
// shared, the outer wire made one run in twenty of the plate minus 200 holes fail. Every part has wires
// of its own, the outer wire again over the same edges, placed and turned as in the face.
TEST(FacesToCheck, EveryPartHasWiresOfItsOwn)
{
    for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED})
    {
        const TopoDS_Face face = TopoDS::Face(Plate([](std::vector<TopoDS_Wire>&) {}).Oriented(orientation));
        const TopoDS_Wire outer = TopoDS::Wire(TopoDS_Iterator(face).Value());
        BRep_Builder builder;
        TopoDS_Compound parts;
        builder.MakeCompound(parts);
        ASSERT_TRUE(AddFaceToCheck(face, builder, parts));
        TopTools_MapOfShape wires;
        int outers = 0;
        for (TopExp_Explorer f(parts, TopAbs_FACE); f.More(); f.Next())
            for (TopoDS_Iterator w(f.Current()); w.More(); w.Next())
            {
                EXPECT_TRUE(wires.Add(w.Value())) << "a wire in two parts";
                std::vector<TopoDS_Shape> edges, outerEdges;
                for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
                    edges.push_back(e.Value());
                for (TopoDS_Iterator e(outer); e.More(); e.Next())
                    outerEdges.push_back(e.Value());
                if (edges.size() != outerEdges.size())
                    continue;
                ++outers;
                EXPECT_EQ(w.Value().Orientation(), outer.Orientation());
                for (std::size_t i = 0; i < edges.size(); ++i)
                    EXPECT_TRUE(edges[i].IsEqual(outerEdges[i]));
            }
        EXPECT_EQ(outers, FaceCount(parts));
    }
}
