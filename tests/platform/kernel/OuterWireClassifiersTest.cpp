// Faces share one classifier of their outer wire only where it would read the same from each: the same
// surface at the same placement and tolerance, bounded by the same edges placed and turned alike (the parts
// of a face with many holes, each with its own wire over the outer wire's edges). A face differing in any of
// those gets its own, which classifies as the checker's classifier of that face does.

#include "platform/kernel/occt/OcctOuterWireClassifiers.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
TopoDS_Wire SquareOutline(double size)
{
    return BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(size, 0, 0), gp_Pnt(size, size, 0),
                                      gp_Pnt(0, size, 0), Standard_True)
        .Wire();
}

// Another wire over the same edges, as a part of a face with many holes has one.
TopoDS_Wire WireOverSameEdges(const TopoDS_Wire& wire)
{
    TopoDS_Wire copy = TopoDS::Wire(wire.EmptyCopied());
    BRep_Builder builder;
    for (TopoDS_Iterator it(wire, Standard_False, Standard_False); it.More(); it.Next())
        builder.Add(copy, it.Value());
    return copy;
}

// A face on the face's surface bounded by the wire alone.
TopoDS_Face BoundedByAlone(const TopoDS_Face& face, const TopoDS_Wire& wire)
{
    TopoDS_Face bounded = TopoDS::Face(face.EmptyCopied());
    BRep_Builder().Add(bounded, wire);
    return bounded;
}

TopoDS_Wire FirstWireOf(const TopoDS_Face& face)
{
    return TopoDS::Wire(TopoDS_Iterator(face).Value());
}
} // namespace

TEST(OuterWireClassifiers, AreSharedOnlyByFacesTheyReadTheSame)
{
    const TopoDS_Wire outer = SquareOutline(10);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), outer).Face();
    struct Case
    {
        std::string name;
        std::function<TopoDS_Face()> other;
        bool shared;
    };
    const std::vector<Case> cases = {
        {"another face on the surface with a wire over the same edges",
         [&] { return BoundedByAlone(face, WireOverSameEdges(outer)); }, true},
        {"the wire turned", [&] { return BoundedByAlone(face, TopoDS::Wire(outer.Reversed())); }, false},
        {"the wire moved",
         [&]
         {
             gp_Trsf shift;
             shift.SetTranslation(gp_Vec(3, 0, 0));
             return BoundedByAlone(face, TopoDS::Wire(outer.Moved(shift)));
         },
         false},
        {"another wire", [&] { return BoundedByAlone(face, SquareOutline(5)); }, false},
        {"the face wider",
         [&]
         {
             TopoDS_Face wider = BoundedByAlone(face, outer);
             BRep_Builder().UpdateFace(wider, 0.01);
             return wider;
         },
         false},
        {"the face moved",
         [&]
         {
             gp_Trsf lift;
             lift.SetTranslation(gp_Vec(0, 0, 1));
             return TopoDS::Face(face.Moved(lift));
         },
         false},
        {"another surface in the same place",
         [&] { return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), outer).Face(); }, false},
    };
    const std::vector<gp_Pnt2d> points = {{5, 5}, {-1, 5}, {11, 11}, {9.5, 0.5}, {3, 7}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        OcctOuterWireClassifiers classifiers;
        const BRepTopAdaptor_FClass2d& first = classifiers.Of(face, outer);
        const TopoDS_Face other = each.other();
        const BRepTopAdaptor_FClass2d& second = classifiers.Of(other, FirstWireOf(other));
        EXPECT_EQ(&first == &second, each.shared);
        const BRepTopAdaptor_FClass2d own(other, Precision::PConfusion());
        for (const gp_Pnt2d& point : points)
            EXPECT_EQ(second.Perform(point, Standard_False), own.Perform(point, Standard_False))
                << point.X() << " " << point.Y();
    }
}
