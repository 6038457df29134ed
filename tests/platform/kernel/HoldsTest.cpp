// The test for an element of a type in a shape tells what OCCT's explorer tells: from every kind of root,
// with and without a type to keep out of, and where the root itself is of either type (the explorer does not
// enter a root of the type to keep out of); and from roots of every type holding every child OCCT's builder
// lets them hold (a face's vertex, a solid's edge), which the test leaves unentered in elements that cannot
// hold them.

#include "platform/kernel/occt/OcctHolds.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_CompSolid.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A new element of each type, from the compound to the edge, holding one element of every type the builder
// takes into it: a compound, a composite solid, a box, a shell, a face, a wire, an edge and a vertex of their
// own. The elements held come from another box, so that each also holds what it holds there.
std::vector<TopoDS_Shape> EveryChildTaken()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 20, 0), 1, 1, 1).Shape();
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(0, 30, 0), 1, 1, 1).Shape());
    TopoDS_CompSolid compSolid;
    builder.MakeCompSolid(compSolid);
    builder.Add(compSolid, BRepPrimAPI_MakeBox(gp_Pnt(0, 40, 0), 1, 1, 1).Shape());
    const TopoDS_Shape children[] = {compound,
                                     compSolid,
                                     FirstOf(box, TopAbs_SOLID),
                                     FirstOf(box, TopAbs_SHELL),
                                     FirstOf(box, TopAbs_FACE),
                                     FirstOf(box, TopAbs_WIRE),
                                     FirstOf(box, TopAbs_EDGE),
                                     FirstOf(box, TopAbs_VERTEX)};
    std::vector<TopoDS_Shape> parents(TopAbs_VERTEX);
    builder.MakeCompound(TopoDS::Compound(parents[TopAbs_COMPOUND]));
    builder.MakeCompSolid(TopoDS::CompSolid(parents[TopAbs_COMPSOLID]));
    builder.MakeSolid(TopoDS::Solid(parents[TopAbs_SOLID]));
    builder.MakeShell(TopoDS::Shell(parents[TopAbs_SHELL]));
    builder.MakeFace(TopoDS::Face(parents[TopAbs_FACE]));
    builder.MakeWire(TopoDS::Wire(parents[TopAbs_WIRE]));
    builder.MakeEdge(TopoDS::Edge(parents[TopAbs_EDGE]));
    for (TopoDS_Shape& parent : parents)
        for (const TopoDS_Shape& child : children)
        {
            try
            {
                builder.Add(parent, child);
            }
            catch (const Standard_Failure&)
            {
                // The builder does not let an element of this type hold one of that type.
            }
        }
    return parents;
}

void ExpectExplorersAnswers(const std::vector<TopoDS_Shape>& roots)
{
    const TopAbs_ShapeEnum types[] = {TopAbs_COMPOUND, TopAbs_COMPSOLID, TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE,
                                      TopAbs_WIRE,     TopAbs_EDGE,      TopAbs_VERTEX, TopAbs_SHAPE};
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
} // namespace

TEST(Holds, TellsWhatTheExplorersFirstStepTells)
{
    const TopoDS_Compound mixed = Mixed();
    ExpectExplorersAnswers({mixed, FirstOf(mixed, TopAbs_SOLID), FirstOf(mixed, TopAbs_SHELL),
                            FirstOf(mixed, TopAbs_FACE), FirstOf(mixed, TopAbs_WIRE), FirstOf(mixed, TopAbs_EDGE),
                            FirstOf(mixed, TopAbs_VERTEX), TopoDS_Shape()});
}

TEST(Holds, FindsEveryChildTheBuilderLetsAnElementHold)
{
    ExpectExplorersAnswers(EveryChildTaken());
}
