// The crease division carries the history of a B-rep's own shapes through its contexts by following their
// records only: for each of them it must give the images and removals OCCT's merge of each context's whole
// history gives (as sets: OCCT's order follows its hash maps).

#include "platform/kernel/occt/OcctHistoryThrough.h"

#include "CompoundOf.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TopoDS_Shape Nth(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, int n)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, type, all);
    return all(n);
}

TopoDS_Wire WireOf(const std::vector<TopoDS_Shape>& edges)
{
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (const TopoDS_Shape& edge : edges)
        builder.Add(wire, edge);
    return wire;
}

TopoDS_Shell ShellOf(const std::vector<TopoDS_Shape>& faces)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Shape& face : faces)
        builder.Add(shell, face);
    return shell;
}

// The differences between two histories for every shape of `original` a history keeps.
std::vector<std::string> Differences(const TopoDS_Shape& original, const BRepTools_History& expected,
                                     const BRepTools_History& found)
{
    std::vector<std::string> differences;
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(original, shapes);
    for (int i = 1; i <= shapes.Extent(); ++i)
    {
        const TopoDS_Shape& shape = shapes(i);
        if (!BRepTools_History::IsSupportedType(shape))
            continue;
        const std::string name = std::to_string(shape.ShapeType()) + "#" + std::to_string(i);
        if (expected.IsRemoved(shape) != found.IsRemoved(shape))
            differences.push_back(name + " removed");
        TopTools_IndexedMapOfShape a, b;
        for (const TopoDS_Shape& image : expected.Modified(shape))
            a.Add(image);
        for (const TopoDS_Shape& image : found.Modified(shape))
            b.Add(image);
        bool same = a.Extent() == b.Extent() && expected.Modified(shape).Extent() == found.Modified(shape).Extent();
        for (int k = 1; same && k <= a.Extent(); ++k)
            same = b.Contains(a(k)) && b(b.FindIndex(a(k))).IsEqual(a(k));
        if (!same)
            differences.push_back(name + " images");
    }
    return differences;
}
} // namespace

TEST(HistoryThrough, GivesOcctsMergedHistoryOfTheOriginalsShapes)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    BRepBuilderAPI_Copy copy(box);
    TopTools_ListOfShape arguments;
    arguments.Append(box);
    const Handle(BRepTools_History) copied = new BRepTools_History(arguments, copy);
    const TopoDS_Shape& shape = copy.Shape();
    const TopoDS_Shape other = BRepPrimAPI_MakeBox(4, 5, 6).Shape();

    // As a division records: a face replaced by a shell of pieces, an edge by a wire of pieces (one reversed in
    // it, divided again in the same context and once more in the next), an edge recorded reversed, one replaced
    // by itself reversed, a vertex replaced and one removed, a face replaced by a compound (which OCCT's history
    // keeps whole); then pieces of those removed or replaced again, and edges whose records run in a circle
    // or end in removals only.
    Handle(ShapeBuild_ReShape) first = new ShapeBuild_ReShape, second = new ShapeBuild_ReShape;
    const TopoDS_Shape piece1 = Nth(other, TopAbs_FACE, 1), piece2 = Nth(other, TopAbs_FACE, 2);
    first->Replace(Nth(shape, TopAbs_FACE, 1), ShellOf({piece1, piece2}));
    const TopoDS_Shape edge1 = Nth(other, TopAbs_EDGE, 1), edge2 = Nth(other, TopAbs_EDGE, 2);
    first->Replace(Nth(shape, TopAbs_EDGE, 3), WireOf({edge1, edge2.Reversed()}));
    first->Replace(edge2, WireOf({Nth(other, TopAbs_EDGE, 3), Nth(other, TopAbs_EDGE, 4)}));
    first->Replace(Nth(shape, TopAbs_EDGE, 5).Reversed(), Nth(other, TopAbs_EDGE, 5));
    first->Replace(Nth(shape, TopAbs_EDGE, 6), Nth(shape, TopAbs_EDGE, 6).Reversed());
    first->Replace(Nth(shape, TopAbs_VERTEX, 2), Nth(other, TopAbs_VERTEX, 1));
    first->Remove(Nth(shape, TopAbs_VERTEX, 4));
    first->Replace(Nth(shape, TopAbs_FACE, 3), CompoundOf({Nth(other, TopAbs_FACE, 3)}));
    second->Remove(piece2);
    second->Replace(Nth(other, TopAbs_EDGE, 3), Nth(other, TopAbs_EDGE, 7));
    second->Remove(Nth(other, TopAbs_EDGE, 5));
    // Records that lead back to the shape they start from; a wire whose only piece is removed.
    second->Replace(Nth(shape, TopAbs_EDGE, 8), Nth(other, TopAbs_EDGE, 8));
    second->Replace(Nth(other, TopAbs_EDGE, 8), Nth(shape, TopAbs_EDGE, 8));
    second->Replace(Nth(shape, TopAbs_EDGE, 9), WireOf({Nth(other, TopAbs_EDGE, 9)}));
    second->Remove(Nth(other, TopAbs_EDGE, 9));

    const Handle(BRepTools_History) merged = new BRepTools_History(arguments, copy);
    OcctHistoryThrough through(box, *copied);
    for (const Handle(ShapeBuild_ReShape)& context : {first, second})
    {
        merged->Merge(context->History());
        through.Through(*context);
        EXPECT_EQ(Differences(box, *merged, *through.History()), std::vector<std::string>{});
    }
    // The face divided lost a piece, the edge divided three times kept three pieces; the vertex removed and the
    // edge whose only image was removed have none.
    const Handle(BRepTools_History) history = through.History();
    EXPECT_EQ(history->Modified(Nth(box, TopAbs_FACE, 1)).Extent(), 1);
    EXPECT_EQ(history->Modified(Nth(box, TopAbs_EDGE, 3)).Extent(), 3);
    EXPECT_EQ(history->Modified(Nth(box, TopAbs_FACE, 3)).Extent(), 1);
    EXPECT_TRUE(history->IsRemoved(Nth(box, TopAbs_VERTEX, 4)));
    EXPECT_TRUE(history->IsRemoved(Nth(box, TopAbs_EDGE, 5)));
    EXPECT_TRUE(history->IsRemoved(Nth(box, TopAbs_EDGE, 9)));
}
