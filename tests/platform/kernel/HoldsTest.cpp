// The test for an element of a type in a shape tells what OCCT's explorer tells: from every kind of root,
// with and without a type to keep out of, and where the root itself is of either type (the explorer does not
// enter a root of the type to keep out of).

#include "platform/kernel/occt/OcctHolds.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <string>

namespace
{
TopoDS_Shape FirstOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    return TopExp_Explorer(shape, type).Current();
}

// A compound of a box, a shell and a face of another box on their own, a wire, an edge and a vertex alone,
// and a compound holding the box again.
TopoDS_Compound Mixed()
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    const TopoDS_Shape moved = box.Moved(TopLoc_Location(move)).Reversed();
    const TopoDS_Shape other = BRepPrimAPI_MakeBox(gp_Pnt(0, 10, 0), 2, 2, 2).Shape();
    BRep_Builder builder;
    TopoDS_Compound inner, all;
    builder.MakeCompound(inner);
    builder.Add(inner, moved);
    builder.MakeCompound(all);
    for (const TopoDS_Shape& part :
         {moved, FirstOf(other, TopAbs_SHELL), FirstOf(other, TopAbs_FACE), FirstOf(other, TopAbs_WIRE),
          BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 9), gp_Pnt(1, 0, 9)).Shape(), FirstOf(other, TopAbs_VERTEX),
          static_cast<const TopoDS_Shape&>(inner)})
        builder.Add(all, part);
    return all;
}
} // namespace

TEST(Holds, TellsWhatTheExplorersFirstStepTells)
{
    const TopoDS_Compound mixed = Mixed();
    const TopoDS_Shape roots[] = {mixed,
                                  FirstOf(mixed, TopAbs_SOLID),
                                  FirstOf(mixed, TopAbs_SHELL),
                                  FirstOf(mixed, TopAbs_FACE),
                                  FirstOf(mixed, TopAbs_WIRE),
                                  FirstOf(mixed, TopAbs_EDGE),
                                  FirstOf(mixed, TopAbs_VERTEX),
                                  TopoDS_Shape()};
    const TopAbs_ShapeEnum types[] = {TopAbs_COMPOUND, TopAbs_SOLID, TopAbs_SHELL,  TopAbs_FACE,
                                      TopAbs_WIRE,     TopAbs_EDGE,  TopAbs_VERTEX, TopAbs_SHAPE};
    for (const TopoDS_Shape& root : roots)
        for (const TopAbs_ShapeEnum type : types)
            for (const TopAbs_ShapeEnum avoid : types)
            {
                const bool explored = !root.IsNull() && TopExp_Explorer(root, type, avoid).More();
                EXPECT_EQ(OcctHolds(root, type, avoid), explored)
                    << "root " << (root.IsNull() ? std::string("null") : std::to_string(root.ShapeType()))
                    << " type " << type << " avoid " << avoid;
            }
}
