// The replacing edits on B-reps, each launched from its script through the command manager and checked by
// OCCT (validity, areas, face counts): join, separate, flip, shrink, merge and delete, with one undo and
// redo of each.

#include "ReplacingEditsFixture.h"

#include "objects/CurveConstructors.h"
#include "database/Selection.h"
#include "objects/Primitives.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

namespace
{
// Only the origin is set, so the axes stay at the frame's defaults. Two planes of width 1 placed
// at x = 0 and x = 1 therefore share a whole edge, which the join test depends on.
BRep* Plane(double x, double y, double width, double height)
{
    BaseParamPlane<double> frame;
    frame.origin = {x, y, 0};
    return CreatePlane(frame, width, height);
}

// A flat B-spline patch over [0, 4] x [0, 4] in the xy plane.
Handle(Geom_BSplineSurface) Patch()
{
    // OCCT arrays carry their own bounds, here 1 to 4 in both directions, so the loops below count
    // from 1.
    TColgp_Array2OfPnt points(1, 4, 1, 4);
    // The steps run 0, 4/3, 8/3, 4, which puts the patch's borders on 0 and 4 and gives it the
    // area 16 that the untrimming test expects.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            points(i, j) = gp_Pnt(4.0 * (i - 1) / 3, 4.0 * (j - 1) / 3, 0);
    return GeomAPI_PointsToBSplineSurface(points).Surface();
}

// The patch trimmed to the disc of radius 1 about (2, 2).
TopoDS_Shape TrimmedDisc()
{
    const TopoDS_Shape patch = BRepBuilderAPI_MakeFace(Patch(), 1e-7).Face();
    // The cylinder runs from z = -1 to z = 1, so only its side wall crosses the patch and neither
    // cap lies in the patch's plane.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp_Dir(0, 0, 1)), 1, 2).Shape();
    // The common part of a face and a solid is the piece of the face inside the solid. It still
    // lies on the full 4 x 4 surface, which gives shrinking and untrimming something to work on.
    return BRepAlgoAPI_Common(patch, cylinder).Shape();
}

// The square [-2, 2]^2 with a round hole of radius 1.
TopoDS_Shape SquareWithHole()
{
    // A default gp_Pln is the xy plane through the origin, so the bounds are plain x and y limits
    // and the uncut square has area 16.
    const TopoDS_Shape square = BRepBuilderAPI_MakeFace(gp_Pln(), -2, 2, -2, 2).Face();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 1, 2).Shape();
    return BRepAlgoAPI_Cut(square, cylinder).Shape();
}

// A 3 x 1 x 1 box whose sides are split at x = 1 and x = 2 into three rings of faces.
TopoDS_Shape RingedBox()
{
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape objects, tools;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(3, 1, 1).Shape();
    objects.Append(box);
    for (double x : {1.0, 2.0})
    {
        // The cutting face reaches 5 units each way from its origin, well past the 1 x 1
        // cross-section, so the section is the complete outline of the box at this x.
        const TopoDS_Shape plane = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(x, 0, 0), gp_Dir(1, 0, 0)), -5, 5, -5, 5).Face();
        // The tools are the section's edges and not the planes themselves. Edges divide only the
        // faces they lie on, while planes would also cut the solid into three and add walls inside
        // it.
        for (TopExp_Explorer e(BRepAlgoAPI_Section(box, plane).Shape(), TopAbs_EDGE); e.More(); e.Next())
            tools.Append(e.Current());
    }
    splitter.SetArguments(objects);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

// A unit square whose lower side is two edges meeting at (0.5, 0).
TopoDS_Shape SquareWithSplitSide()
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(0.5, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)})
        polygon.Add(p);
    // Close adds the edge from (0, 1) back to the start, so five points give five edges.
    polygon.Close();
    return BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
}

// The map keeps an edge shared by two faces once, whatever its orientation in each. A box
// therefore counts 12, where exploring face by face would meet 24.
int EdgeCount(const BRep& brep)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(peer::ShapeOf(brep), TopAbs_EDGE, edges);
    return edges.Extent();
}

// Looks at the first face only, at the middle of its parameter bounds. BRepGProp_Face reverses the
// surface normal for a reversed face, so the result follows the face's orientation and not just
// its surface.
gp_Dir NormalAtCentre(const BRep& brep)
{
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(peer::ShapeOf(brep), TopAbs_FACE).Current());
    double u1, u2, v1, v2;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    gp_Pnt point;
    gp_Vec normal;
    BRepGProp_Face(face).Normal((u1 + u2) / 2, (v1 + v2) / 2, point, normal);
    return gp_Dir(normal);
}

using BRepEditCommandsTest = ReplacingEditsTest;

TEST_F(BRepEditCommandsTest, JoinSewsSurfacesThatShareAnEdge)
{
    BRep* a = Add(Plane(0, 0, 1, 1));
    a->SetName(L"a");
    BRep* b = Add(Plane(1, 0, 1, 1));
    RunWithUndo(L"Join");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(IsValid(*breps[0]));
    EXPECT_EQ(breps[0]->GetFaces().size(), 2u);
    EXPECT_NEAR(Area(*breps[0]), 2, 1e-9);
    // Each square has four edges and the sewn one is counted once: 4 + 4 - 1 = 7. Squares that
    // merely lay side by side would give 8.
    EXPECT_EQ(EdgeCount(*breps[0]), 7);
    EXPECT_EQ(breps[0]->GetName(), L"a");
    EXPECT_FALSE(a->IsInDatabase());
    EXPECT_FALSE(b->IsInDatabase());
}

TEST_F(BRepEditCommandsTest, JoinLeavesClosedSolidsOut)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1));
    BRep* plane = Add(Plane(1, 0, 1, 1));
    RunWithUndo(L"Join");
    EXPECT_TRUE(box->IsInDatabase());
    // With the box left out the plane has no partner, yet it is still replaced by a new object.
    // The two B-reps shown are the untouched box and that replacement.
    EXPECT_FALSE(plane->IsInDatabase());
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 2u);
    for (const BRep* brep : breps)
        EXPECT_TRUE(IsValid(*brep));
}

TEST_F(BRepEditCommandsTest, SeparateCutsChosenFacesOutAndLeavesTheRemainderUnselected)
{
    struct Case
    {
        std::string name;
        std::vector<size_t> chosen;
        // How many B-reps the chosen faces should form: faces that share an edge stay together as
        // one piece, faces that do not come out separately.
        size_t chosenPieces;
    };
    // The probe only serves to learn which face indices are neighbours. The boxes in the cases
    // below are created by the same call, so the indices are taken to mean the same faces there.
    BRep* probe = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
    // Two faces that share an edge, and two that do not.
    size_t adjacent = 1, opposite = 1;
    {
        const TopoDS_Shape shape = peer::ShapeOf(*probe);
        for (size_t i = 1; i < probe->GetFaces().size(); ++i)
        {
            IwTArray<IwEdge*> first, other;
            probe->GetFaces()[0]->GetIwFace()->GetEdges(first);
            probe->GetFaces()[i]->GetIwFace()->GetEdges(other);
            // Neighbouring faces of one B-rep hold the same edge object, so comparing pointers is
            // enough and no geometry is needed.
            bool shares = false;
            for (size_t e = 0; e < first.GetSize(); ++e)
                for (size_t f = 0; f < other.GetSize(); ++f)
                    shares = shares || first[e] == other[f];
            (shares ? adjacent : opposite) = i;
        }
    }
    // The probe must go before the cases run, since Shown would otherwise count it as a remainder.
    m_Database->RemoveObject(probe);
    for (const Case& c : {Case{"adjacent", {0, adjacent}, 1}, Case{"opposite", {0, opposite}, 2}})
    {
        BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
        for (size_t i : c.chosen)
            box->GetFaces()[i]->SetSelected(true);
        RunWithUndo(L"Separate");
        EXPECT_FALSE(box->IsInDatabase()) << c.name;
        // Selection tells the pieces apart: those cut out come back selected, the remainder does
        // not. Two chosen faces plus four left make the six unit faces of the box, hence the total
        // area of 6.
        size_t selectedFaces = 0, selectedPieces = 0, remainderFaces = 0, remainders = 0;
        double area = 0;
        for (BRep* brep : Shown<BRep>())
        {
            EXPECT_TRUE(IsValid(*brep)) << c.name;
            area += Area(*brep);
            if (brep->IsSelected())
                ++selectedPieces, selectedFaces += brep->GetFaces().size();
            else
                ++remainders, remainderFaces += brep->GetFaces().size();
        }
        EXPECT_EQ(selectedPieces, c.chosenPieces) << c.name;
        EXPECT_EQ(selectedFaces, 2u) << c.name;
        EXPECT_EQ(remainders, 1u) << c.name;
        EXPECT_EQ(remainderFaces, 4u) << c.name;
        EXPECT_NEAR(area, 6, 1e-9) << c.name;
        // Clears this case's results, so that the next case counts only its own pieces.
        for (BRep* brep : Shown<BRep>())
            m_Database->RemoveObject(brep);
    }
}

TEST_F(BRepEditCommandsTest, SeparateBreaksAWholeBRepIntoItsFacesAndLeavesSingleFacesAlone)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1));
    box->SetName(L"box");
    BRep* single = Add(Plane(5, 5, 1, 1));
    RunWithUndo(L"Separate");
    EXPECT_FALSE(box->IsInDatabase());
    EXPECT_TRUE(single->IsInDatabase());
    const std::vector<BRep*> breps = Shown<BRep>();
    // Six faces from the box and the single plane, which stays as it was.
    ASSERT_EQ(breps.size(), 7u);
    for (const BRep* brep : breps)
    {
        EXPECT_EQ(brep->GetFaces().size(), 1u);
        EXPECT_TRUE(IsValid(*brep));
        if (brep != single)
            EXPECT_EQ(brep->GetName(), L"box");
    }
}

TEST_F(BRepEditCommandsTest, FlipTurnsOpenSurfacesOverAndLeavesSolidsAlone)
{
    BRep* plane = Add(Plane(0, 0, 2, 1));
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1));
    const gp_Dir before = NormalAtCentre(*plane);
    RunWithUndo(L"Flip");
    EXPECT_TRUE(box->IsInDatabase());
    EXPECT_FALSE(plane->IsInDatabase());
    std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 2u);
    // The order in which the replacement and the box are listed is not assumed, so the box is
    // recognised by its pointer.
    const BRep* flipped = breps[0] == box ? breps[1] : breps[0];
    EXPECT_TRUE(IsValid(*flipped));
    // The side of an open sheet is the kernel's (its shell's first face use); OCCT sees the same surface.
    EXPECT_NEAR(NormalAtCentre(*flipped).Dot(before), 1, 1e-12);
    // The kernel's own face normals do show the turn, with a dot product of -1 where the OCCT
    // comparison above gives 1. The face is flat, so the choice of parameters does not affect the
    // normal.
    const BasePoint3D<double> n0 = plane->GetFaces()[0]->EvaluateNormal({0.5, 0.5});
    const BasePoint3D<double> n1 = flipped->GetFaces()[0]->EvaluateNormal({0.5, 0.5});
    EXPECT_NEAR(n0.Dot(n1), -1, 1e-12);
    EXPECT_NEAR(Area(*flipped), 2, 1e-12);
}

TEST_F(BRepEditCommandsTest, ShrinkTrimmedSurfaceKeepsTheShapeOnASmallerSurface)
{
    BRep* disc = Add(peer::FromShape(TrimmedDisc()));
    ASSERT_TRUE(disc && IsValid(*disc));
    const double area = Area(*disc);
    RunWithUndo(L"ShrinkTrimmedSrf");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_FALSE(disc->IsInDatabase());
    EXPECT_TRUE(IsValid(*breps[0]));
    EXPECT_NEAR(Area(*breps[0]), area, 1e-9 * area);
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(peer::ShapeOf(*breps[0]), TopAbs_FACE).Current());
    double u1, u2, v1, v2;
    // These are the bounds of the underlying surface. The bounds of the trimmed face would be
    // about half the patch even before the command and so would prove nothing. The disc spans 1 to
    // 3 out of 4, that is 0.25 to 0.75, so a shrunk surface is about 0.5 wide and an unshrunk one
    // 1.
    BRep_Tool::Surface(face)->Bounds(u1, u2, v1, v2);
    // The patch's parameters span [0, 1]; the disc covers the middle half of each.
    EXPECT_LT(u2 - u1, 0.51);
    EXPECT_LT(v2 - v1, 0.51);
}

TEST_F(BRepEditCommandsTest, MergeRemovesSmoothVerticesOnlyAndStillReplacesTheBRep)
{
    BRep* square = Add(peer::FromShape(SquareWithSplitSide()));
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1));
    box->SetName(L"box");
    ASSERT_EQ(EdgeCount(*square), 5);
    RunWithUndo(L"MergeEdge");
    EXPECT_FALSE(square->IsInDatabase());
    // No edges of the box can merge, yet it is replaced all the same, so its edge count and name
    // are read from a new object.
    EXPECT_FALSE(box->IsInDatabase());
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 2u);
    for (const BRep* brep : breps)
    {
        EXPECT_TRUE(IsValid(*brep));
        // The square loses its vertex in the middle of a side; the box's corners stay.
        EXPECT_EQ(EdgeCount(*brep), brep->GetName() == L"box" ? 12 : 4);
    }
}

TEST_F(BRepEditCommandsTest, DeleteOneFaceOfABoxLeavesAnOpenBRepOfFive)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
    box->SetName(L"box");
    // Any index would do: each face of a unit cube leaves five faces and an area of 5.
    box->GetFaces()[2]->SetSelected(true);
    RunWithUndo(L"Delete");
    EXPECT_FALSE(box->IsInDatabase());
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(IsValid(*breps[0]));
    EXPECT_FALSE(breps[0]->IsSolid());
    EXPECT_EQ(breps[0]->GetFaces().size(), 5u);
    EXPECT_NEAR(Area(*breps[0]), 5, 1e-9);
    EXPECT_EQ(breps[0]->GetName(), L"box");
}

TEST_F(BRepEditCommandsTest, DeleteARingOfFacesSeparatesTheBRepInTwo)
{
    BRep* box = Add(peer::FromShape(RingedBox()), false);
    ASSERT_TRUE(box && IsValid(*box));
    // Four sides in three pieces each, plus the two ends: 4 x 3 + 2 = 14.
    ASSERT_EQ(box->GetFaces().size(), 14u);
    for (const CRefPtr<Face>& face : box->GetFaces())
    {
        BoundingBox extent;
        face->GetBoundingBox(extent);
        // Picks the four side pieces between x = 1 and x = 2, with 1e-6 of slack for the bounding
        // boxes. The last condition would pass over a face standing flat at x = 1 or x = 2, whose
        // extent in x is nearly 0.
        if (extent.min.x > 1 - 1e-6 && extent.max.x < 2 + 1e-6 && extent.max.x - extent.min.x > 0.5)
            face->SetSelected(true);
    }
    RunWithUndo(L"Delete");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 2u);
    for (const BRep* brep : breps)
    {
        EXPECT_TRUE(IsValid(*brep));
        // Each part keeps one end and the four unit side pieces next to it, five faces of area 1.
        EXPECT_EQ(brep->GetFaces().size(), 5u);
        EXPECT_NEAR(Area(*brep), 5, 1e-9);
    }
}

TEST_F(BRepEditCommandsTest, DeleteOfABRepWithOneOfItsFacesDeletesTheBRepOnce)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1));
    box->GetFaces()[0]->SetSelected(true);
    RunWithUndo(L"Delete");
    EXPECT_FALSE(box->IsInDatabase());
    // Had the face been cut out instead, an open B-rep of five faces would show here.
    EXPECT_TRUE(Shown<BRep>().empty());
}

TEST_F(BRepEditCommandsTest, DeletingTheEdgesOfAHoleClosesItAndFewerEdgesChangeNothing)
{
    BRep* face = Add(peer::FromShape(SquareWithHole()), false);
    ASSERT_TRUE(face && IsValid(*face));
    // Edges are told apart by how far they start from the origin: 1 on the hole, about 2.83 at the
    // square's corners, with 1.5 between them. The pointers stay usable after the first Delete
    // because that one leaves the face in place.
    std::vector<Curve*> hole;
    for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
        if (edge->GetStartPoint().Length() < 1.5)
            hole.push_back(edge.Get());
    ASSERT_FALSE(hole.empty());
    // An outer edge alone makes no whole loop.
    for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
        if (edge->GetStartPoint().Length() > 1.5)
        {
            edge->SetSelected(true);
            break;
        }
    RunCommand(L"Delete");
    EXPECT_TRUE(face->IsInDatabase());
    // The outer edge would otherwise still be selected and join the hole's edges in the second
    // Delete.
    ClearSelection(false, false);

    for (Curve* edge : hole)
        edge->SetSelected(true);
    RunWithUndo(L"Delete");
    EXPECT_FALSE(face->IsInDatabase());
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(IsValid(*breps[0]));
    // Closing the hole brings back the full 4 x 4 square, up from 16 - pi, or about 12.86.
    EXPECT_NEAR(Area(*breps[0]), 16, 1e-9);
    EXPECT_EQ(EdgeCount(*breps[0]), 4);
}

TEST_F(BRepEditCommandsTest, DeletingTheOuterEdgesUntrimsTheFaceToItsSurface)
{
    BRep* disc = Add(peer::FromShape(TrimmedDisc()), false);
    ASSERT_TRUE(disc && IsValid(*disc));
    for (const CRefPtr<Curve>& edge : disc->GetEdgeCurves())
        edge->SetSelected(true);
    RunWithUndo(L"Delete");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(IsValid(*breps[0]));
    // Without its outer loop the face covers the whole patch: the area goes from about pi to 4 x 4
    // = 16.
    EXPECT_NEAR(Area(*breps[0]), 16, 1e-6);
}

TEST_F(BRepEditCommandsTest, DeleteOfAFaceAndAnEdgeOfOneBRepCutsOutTheFaceOnly)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
    box->GetFaces()[0]->SetSelected(true);
    box->GetEdgeCurves()[0]->SetSelected(true);
    RunWithUndo(L"Delete");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    // The selected edge has no effect of its own, and the result is the same as for deleting one
    // face alone.
    EXPECT_EQ(breps[0]->GetFaces().size(), 5u);
    EXPECT_TRUE(IsValid(*breps[0]));
}

TEST_F(BRepEditCommandsTest, JoinOfARolledUpSheetClosesIt)
{
    // The four sides of a box as loose faces of one B-rep: its naked edges meet along the vertical corners.
    BRep_Builder builder;
    TopoDS_Compound sides;
    builder.MakeCompound(sides);
    // Faces explored from a box share their edges. Copying each one separately below gives it
    // edges of its own, so there is something left to sew.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    int index = 0;
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next(), ++index)
        if (index < 4)
            builder.Add(sides, BRepBuilderAPI_Copy(f.Current()).Shape());
    BRep* sheet = Add(peer::FromShape(sides));
    ASSERT_TRUE(sheet);
    const int before = EdgeCount(*sheet);
    RunWithUndo(L"Join");
    const std::vector<BRep*> breps = Shown<BRep>();
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(IsValid(*breps[0]));
    EXPECT_EQ(breps[0]->GetFaces().size(), 4u);
    EXPECT_LT(EdgeCount(*breps[0]), before);
    // Four separate squares have 16 edges. Sewing the four vertical pairs leaves 12: four upright,
    // four at the top and four at the bottom.
    EXPECT_EQ(EdgeCount(*breps[0]), 12);
}

TEST_F(BRepEditCommandsTest, FlipOfAMixedSelectionSelectsTheCurvesThenTheSurfaces)
{
    BRep* plane = Add(Plane(0, 0, 1, 1));
    Curve* line = Add(CreateLineCurve(BasePoint3D<double>{0, 0, 1}, BasePoint3D<double>{1, 0, 1}));
    RunCommand(L"Flip");
    // The results enter the document in the order they were made.
    const std::vector<GeomObjectBase*> created = ShownObjects();
    ASSERT_EQ(created.size(), 2u);
    // The plane was added first, yet the curve's result comes first, so the order follows the kind
    // of object and not the order of adding.
    EXPECT_EQ(created[0]->GetType(), GeomObject_Curve);
    EXPECT_EQ(created[1]->GetType(), GeomObject_BRep);
    for (const GeomObjectBase* object : created)
        EXPECT_TRUE(object->IsSelected());
    EXPECT_FALSE(plane->IsInDatabase());
    EXPECT_FALSE(line->IsInDatabase());
}
} // namespace
