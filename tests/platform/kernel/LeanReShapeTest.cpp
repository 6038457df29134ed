// The crease division's context gives back a shape nothing under it is recorded for as it is, without OCCT's
// copies; wherever something is recorded it is OCCT's own Apply. Either way the shape, the records made in the
// context and the status must be those of OCCT's context given the same records.

#include "platform/kernel/occt/OcctLeanReShape.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <ShapeExtend.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Whether two results have the same form: the very same shape, or both built anew (neither an element of the
// shapes given, `given`) with children of the same form, in the same types, orientations and order.
bool SameForm(const TopoDS_Shape& a, const TopoDS_Shape& b, const TopTools_IndexedMapOfShape& given)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    if (a.IsEqual(b))
        return true;
    // The map's lookup ignores orientation, so a shape given reversed still counts as given. Past
    // this line both shapes are new, which must be allowed: a case's record function runs once per
    // context, and EmptyCopied then puts a different vertex into each.
    if (a.IsSame(b) || given.Contains(a) || given.Contains(b) || a.ShapeType() != b.ShapeType() ||
        a.Orientation() != b.Orientation())
        return false;
    // Orientations are not composed with the parent's, so a child is compared by the orientation
    // stored in it; the parents' own were compared above. Two new vertices without children pass
    // here, since points and curves are not looked at.
    TopoDS_Iterator ia(a, Standard_False), ib(b, Standard_False);
    for (; ia.More() && ib.More(); ia.Next(), ib.Next())
        if (!SameForm(ia.Value(), ib.Value(), given))
            return false;
    // The loop ends with the shorter list, so both must be used up, or a shape that lost its last
    // child would match.
    return !ia.More() && !ib.More();
}

// Packs the five flags into one number, DONE1 highest and FAIL1 lowest, so one comparison covers
// them all and a failure shows which differ. DONE1 with FAIL1 gives 10001 in binary, 17.
int Status(const ShapeBuild_ReShape& context)
{
    int status = 0;
    for (const ShapeExtend_Status s : {ShapeExtend_DONE1, ShapeExtend_DONE2, ShapeExtend_DONE3, ShapeExtend_DONE4,
                                       ShapeExtend_FAIL1})
        status = status * 2 + (context.Status(s) ? 1 : 0);
    return status;
}

// One setup run on both contexts. The record function must make the same records at both calls, as
// the comparison rests on that.
struct ReShapeCase
{
    std::string name;
    // Records the same replacements in a context, and gives the shape to apply it to.
    std::function<TopoDS_Shape(ShapeBuild_ReShape&, const TopoDS_Shape& box)> record;
    TopAbs_ShapeEnum until = TopAbs_SHAPE;
    bool considerLocation = false;
};

// Numbers the distinct subshapes from 1 in the order they are first met, so the same shape and n
// give the same element at both recordings. A box has 12 edges here, though its faces show 24. n
// must not exceed the count.
TopoDS_Shape Nth(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, int n)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, type, all);
    return all(n);
}

// The compound is new at each call while its faces are the shape's own, so it is not among the
// shapes the test lists as given.
TopoDS_Compound FacesOf(const TopoDS_Shape& shape)
{
    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        builder.Add(faces, f.Current());
    return faces;
}
} // namespace

TEST(LeanReShape, GivesOcctsShapeRecordsAndStatus)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    // Shares its geometry and topology with box and differs by location alone, which is what the
    // cases with locations considered turn on.
    const TopoDS_Shape moved = box.Moved(TopLoc_Location(move));
    const TopoDS_Shape otherBox = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    const std::vector<ReShapeCase> cases = {
        {"nothing recorded, a solid", [](ShapeBuild_ReShape&, const TopoDS_Shape& b) { return b; }},
        {"nothing recorded, a compound of faces", [](ShapeBuild_ReShape&, const TopoDS_Shape& b) { return FacesOf(b); }},
        {"an element of another shape recorded",
         [&](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             // Makes the context hold a record that has nothing to do with the input.
             c.Remove(Nth(otherBox, TopAbs_EDGE, 1));
             return b;
         }},
        {"a vertex replaced, a face applied",
         [](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             const TopoDS_Shape face = Nth(b, TopAbs_FACE, 2);
             const TopoDS_Shape vertex = Nth(face, TopAbs_VERTEX, 1);
             c.Replace(vertex, vertex.EmptyCopied());
             return face;
         }},
        {"a vertex replaced, the solid applied down to edges only",
         [](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             const TopoDS_Shape vertex = Nth(b, TopAbs_VERTEX, 3);
             // Vertices lie below edges, so this record sits beneath the level given as the limit.
             c.Replace(vertex, vertex.EmptyCopied());
             return b;
         },
         TopAbs_EDGE},
        {"an edge removed, the solid applied",
         [](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             c.Remove(Nth(b, TopAbs_EDGE, 4));
             return b;
         }},
        {"a face recorded reversed, the solid applied",
         [](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             const TopoDS_Shape face = Nth(b, TopAbs_FACE, 5);
             // The replacement is the same face but for its orientation, so a comparison by IsSame
             // would miss the change.
             c.Replace(face, face.Reversed());
             return b;
         }},
        {"an edge replaced by another box's, a wire applied",
         [&](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             const TopoDS_Shape wire = Nth(b, TopAbs_WIRE, 1);
             // The new edge belongs to a shape listed as given, so SameForm accepts that very edge
             // in both results and no copy of it.
             c.Replace(Nth(wire, TopAbs_EDGE, 2), Nth(otherBox, TopAbs_EDGE, 2));
             return wire;
         }},
        {"a moved solid, nothing of it recorded, locations considered",
         [&](ShapeBuild_ReShape& c, const TopoDS_Shape&) {
             c.Remove(Nth(otherBox, TopAbs_FACE, 1));
             return moved;
         },
         TopAbs_SHAPE, true},
        {"a moved solid, a vertex of the unmoved one replaced, locations considered",
         [&](ShapeBuild_ReShape& c, const TopoDS_Shape& b) {
             const TopoDS_Shape vertex = Nth(b, TopAbs_VERTEX, 2);
             // The vertex is recorded at its place in box, while the solid applied holds it at the
             // moved location.
             c.Replace(vertex, vertex.EmptyCopied());
             return moved;
         },
         TopAbs_SHAPE, true},
    };
    for (const ReShapeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Handle(ShapeBuild_ReShape) occt = new ShapeBuild_ReShape;
        Handle(ShapeBuild_ReShape) lean = new OcctLeanReShape;
        // Set before anything is recorded, because the mode also bears on how a shape is keyed
        // when its record is stored.
        occt->ModeConsiderLocation() = test.considerLocation;
        lean->ModeConsiderLocation() = test.considerLocation;
        // Both contexts are applied to the shape from this call, and the second call serves for
        // its records alone. FacesOf would otherwise hand them two different compounds.
        const TopoDS_Shape input = test.record(*occt, box);
        test.record(*lean, box);
        // A status left from an earlier Apply that changed something must not reach the next one.
        const TopoDS_Shape touched = Nth(otherBox, TopAbs_EDGE, 7);
        // Removing an end vertex makes the Apply on this edge change something. It also means no
        // context is empty at the Apply compared below, not even in the cases named as having
        // nothing recorded.
        occt->Remove(Nth(touched, TopAbs_VERTEX, 1));
        lean->Remove(Nth(touched, TopAbs_VERTEX, 1));
        occt->Apply(touched);
        lean->Apply(touched);

        const TopoDS_Shape fromOcct = occt->Apply(input, test.until);
        const TopoDS_Shape fromLean = lean->Apply(input, test.until);
        // Gathers the three shapes with all their subshapes, the moved ones as entries of their
        // own, since location counts in the lookup.
        TopTools_IndexedMapOfShape given;
        for (const TopoDS_Shape& shape : {box, moved, otherBox})
            TopExp::MapShapes(shape, given);
        EXPECT_TRUE(SameForm(fromOcct, fromLean, given));
        // Needed besides SameForm for the compound of faces: a rebuilt compound holding the same
        // faces would pass as the same form, though the input itself was not given back.
        EXPECT_EQ(fromOcct.IsEqual(input), fromLean.IsEqual(input));
        EXPECT_EQ(Status(*occt), Status(*lean));
        TopTools_IndexedMapOfShape elements;
        TopExp::MapShapes(input, elements);
        for (int i = 1; i <= elements.Extent(); ++i)
        {
            // Goes through the input and everything under it, since Apply may add records for what
            // it rebuilds besides those the case made.
            EXPECT_EQ(occt->IsRecorded(elements(i)), lean->IsRecorded(elements(i))) << "element " << i;
            if (occt->IsRecorded(elements(i)))
            {
                // A removed element has a null value, which SameForm accepts when both are null.
                EXPECT_TRUE(SameForm(occt->Value(elements(i)), lean->Value(elements(i)), given)) << "element " << i;
            }
        }
    }
}
