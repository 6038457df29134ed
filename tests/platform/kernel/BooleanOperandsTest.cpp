#include "platform/kernel/occt/OcctBooleanOperands.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_History.hxx>
#include <BinTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
double WidestOfTheBoundary(const TopoDS_Shape& face)
{
    double widest = 0;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next())
        widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
    return widest;
}

void WidenFaces(const TopoDS_Shape& shape, double tolerance)
{
    BRep_Builder builder;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        builder.UpdateFace(TopoDS::Face(f.Current()), tolerance);
}

// The handed-over first operand cut by the last, as the booleans run it, and the run restored.
IwOcctRun CutFirstByLast(OcctBooleanOperands& operands)
{
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(operands.Shapes().front());
    tools.Append(operands.Shapes().back());
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.SetNonDestructive(true);
    cut.Build();
    EXPECT_TRUE(cut.IsDone());
    return operands.Restore({cut.Shape(), cut.History()});
}
} // namespace

// A 10 box whose faces carry a tolerance far wider than their edges, as kernel faces carry the document's,
// cut by a cylinder through its top and bottom: the box's faces go over at what their edges and vertices
// need and its own shape keeps its tolerances; the cut of what went over comes back as the box's own: the
// four side faces it kept as they were are the box's faces again, and its history tells of the box's top
// and bottom.
TEST(BooleanOperands, FacesGoOverNarrowedAndTheRunComesBackToTheOperandsOwn)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRep_Builder builder;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        builder.UpdateFace(TopoDS::Face(faces(i)), 1e-3);
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape();

    OcctBooleanOperands operands({box, cylinder});
    EXPECT_TRUE(operands.Shapes()[1].IsEqual(cylinder)); // its faces are no wider than their edges
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        const TopoDS_Shape handedOver = operands.HandedOver(faces(i));
        EXPECT_FALSE(handedOver.IsSame(faces(i)));
        EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Face(handedOver)), WidestOfTheBoundary(faces(i)));
        EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Face(faces(i))), 1e-3);
    }

    const IwOcctRun restored = CutFirstByLast(operands);

    ASSERT_TRUE(BRepCheck_Analyzer(restored.result).IsValid());
    GProp_GProps volume;
    BRepGProp::VolumeProperties(restored.result, volume);
    EXPECT_NEAR(volume.Mass(), 1000 - M_PI * 4 * 10, 1e-9);
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(restored.result, TopAbs_FACE, resultFaces);
    int kept = 0, holed = 0;
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        if (resultFaces.Contains(faces(i)))
        {
            ++kept;
            continue;
        }
        const TopTools_ListOfShape& modified = restored.history->Modified(faces(i));
        EXPECT_EQ(modified.Extent(), 1);
        for (const TopoDS_Shape& face : modified)
            EXPECT_TRUE(resultFaces.Contains(face));
        ++holed;
    }
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(holed, 2);
}

// A box united with an equal box, one or both of them narrowed, so that the faces of one become the
// other's: every image the restored history gives of an element of the operands (a face, edge, vertex or
// solid) is one of the restored result's own, of the edges and vertices it tells what the run told (they
// went over as they are), and the restored result holds no shape handed over in an operand's place.
TEST(BooleanOperands, TheRestoredHistoryTellsOnlyOfTheRestoredResult)
{
    const TopoDS_Shape narrowed = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    WidenFaces(narrowed, 1e-3);
    const TopoDS_Shape alsoNarrowed = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    WidenFaces(alsoNarrowed, 1e-3);
    const TopoDS_Shape asItIs = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const auto sameList = [](const TopTools_ListOfShape& a, const TopTools_ListOfShape& b)
    {
        if (a.Extent() != b.Extent())
            return false;
        for (TopTools_ListOfShape::Iterator i(a), j(b); i.More(); i.Next(), j.Next())
            if (!i.Value().IsEqual(j.Value()))
                return false;
        return true;
    };
    for (const auto& [first, second] :
         {std::pair{narrowed, asItIs}, std::pair{asItIs, narrowed}, std::pair{narrowed, alsoNarrowed}})
    {
        OcctBooleanOperands operands({first, second});
        BRepAlgoAPI_Fuse fuse;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(operands.Shapes()[0]);
        tools.Append(operands.Shapes()[1]);
        fuse.SetArguments(arguments);
        fuse.SetTools(tools);
        fuse.SetNonDestructive(true);
        fuse.Build();
        ASSERT_TRUE(fuse.IsDone());
        // The restore tells the run's own history in place: what the run told is kept aside to compare with.
        const Handle(BRepTools_History) run = new BRepTools_History(*fuse.History());
        const IwOcctRun restored = operands.Restore({fuse.Shape(), fuse.History()});

        TopTools_IndexedMapOfShape inResult, handedOver, elements;
        TopExp::MapShapes(restored.result, inResult);
        for (const TopoDS_Shape& shape : operands.Shapes())
            TopExp::MapShapes(shape, handedOver);
        for (const TopoDS_Shape& shape : {first, second})
            TopExp::MapShapes(shape, elements);
        int faceImages = 0;
        for (int i = 1; i <= elements.Extent(); ++i)
        {
            const TopoDS_Shape& element = elements(i);
            if (!BRepTools_History::IsSupportedType(element))
                continue;
            const TopTools_ListOfShape& modified = restored.history->Modified(element);
            const TopTools_ListOfShape& generated = restored.history->Generated(element);
            for (const TopTools_ListOfShape* images : {&modified, &generated})
                for (const TopoDS_Shape& image : *images)
                    EXPECT_TRUE(inResult.Contains(image)) << "an image of element " << i;
            if (element.ShapeType() == TopAbs_FACE)
                faceImages += modified.Extent();
            if (element.ShapeType() == TopAbs_EDGE || element.ShapeType() == TopAbs_VERTEX)
            {
                EXPECT_TRUE(sameList(modified, run->Modified(element))) << "edge or vertex " << i;
                EXPECT_TRUE(sameList(generated, run->Generated(element))) << "edge or vertex " << i;
                EXPECT_EQ(restored.history->IsRemoved(element), run->IsRemoved(element)) << "edge or vertex " << i;
            }
        }
        EXPECT_GT(faceImages, 0);
        for (int i = 1; i <= inResult.Extent(); ++i)
            EXPECT_TRUE(elements.Contains(inResult(i)) || !handedOver.Contains(inResult(i)));
        GProp_GProps volume;
        BRepGProp::VolumeProperties(restored.result, volume);
        EXPECT_NEAR(volume.Mass(), 1000, 1e-9);
    }
}

// The box cut by the cylinder as above, its faces handed over once made anew and once narrowed where they are
// (operands that are the caller's own): both runs come back alike, to the very bytes of the result, what the
// history tells of each operand element and the faces, edges and vertices kept as the operands' own. The own operands went over
// as they are, narrowed, and once the run is restored (or, without a restore, once let go of) their faces have
// the tolerances and flags they had.
TEST(BooleanOperands, OwnOperandsNarrowedWhereTheyAreGiveTheRunOfFacesMadeAnew)
{
    // Faces as a conversion leaves them, not marked modified and marked checked.
    const auto makeBox = []
    {
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
        WidenFaces(box, 1e-3);
        for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
        {
            f.Current().TShape()->Modified(false);
            f.Current().TShape()->Checked(true);
        }
        return box;
    };
    const auto facesAsTheyWere = [](const TopoDS_Shape& box)
    {
        for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
            if (BRep_Tool::Tolerance(TopoDS::Face(f.Current())) != 1e-3 || f.Current().TShape()->Modified() ||
                !f.Current().TShape()->Checked())
                return false;
        return true;
    };
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape();
    // What a run tells, in terms of its result's own elements and the operands'.
    const auto told = [](const IwOcctRun& run, const std::vector<TopoDS_Shape>& operands)
    {
        std::ostringstream out;
        BinTools::Write(run.result, out);
        TopTools_IndexedMapOfShape inResult, elements;
        TopExp::MapShapes(run.result, inResult);
        for (const TopoDS_Shape& operand : operands)
            TopExp::MapShapes(operand, elements);
        for (int i = 1; i <= elements.Extent(); ++i)
        {
            if (!BRepTools_History::IsSupportedType(elements(i)))
                continue;
            for (const TopTools_ListOfShape* images :
                 {&run.history->Modified(elements(i)), &run.history->Generated(elements(i))})
                for (const TopoDS_Shape& image : *images)
                    out << inResult.FindIndex(image) << ' ';
            out << run.history->IsRemoved(elements(i)) << ';';
        }
        for (int i = 1; i <= inResult.Extent(); ++i)
            if (inResult(i).ShapeType() >= TopAbs_FACE)
                out << elements.Contains(inResult(i));
        return out.str();
    };
    std::string runs[2];
    for (const bool own : {false, true})
    {
        const TopoDS_Shape box = makeBox();
        OcctBooleanOperands operands({box, cylinder}, own);
        EXPECT_EQ(operands.Shapes()[0].IsEqual(box), own);
        if (own)
            for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
                EXPECT_EQ(BRep_Tool::Tolerance(TopoDS::Face(f.Current())), WidestOfTheBoundary(f.Current()));
        const IwOcctRun restored = CutFirstByLast(operands);
        EXPECT_TRUE(facesAsTheyWere(box)) << "own " << own;
        runs[own] = told(restored, {box, cylinder});
    }
    EXPECT_EQ(runs[true], runs[false]);

    // Let go of without a restore, as when the run fails.
    const TopoDS_Shape box = makeBox();
    {
        const OcctBooleanOperands failed({box, cylinder}, true);
    }
    EXPECT_TRUE(facesAsTheyWere(box));
}
