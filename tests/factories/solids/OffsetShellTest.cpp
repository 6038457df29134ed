// "shell" and the surface and solid half of "offset" checked against OCCT's own offset and thick solid of
// the same inputs (valid, volume within 1e-6 relative), with the closed forms where there are any.

#include "BooleanFixture.h"

#include "factories/solids/BrepOffsets.h"
#include "platform/kernel/IwBrep.h"
#include "kernel/KernelTolerance.h"
#include "database/GeometryDatabase.h"
#include "objects/Face.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRep_Builder.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <ShapeFix_Solid.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <memory>

namespace
{
constexpr double c_Relative = 1e-6;

// The tolerance the commands give the kernel's offset: the B-rep's own, no coarser than a fiftieth of the
// offset, so that OCCT approximates both alike.
double OffsetTolerance(const TopoDS_Shape& shape, double distance)
{
    CRefPtr<BRep> brep = Solid(shape);
    return std::min(std::abs(distance) / 50, GetRelativeTolerance(brep->GetIwBrep(), false));
}

// OCCT's offsets change the shapes they are given: each runs on its own copy.
TopoDS_Shape OcctOffset(const TopoDS_Shape& shape, double distance)
{
    BRepOffsetAPI_MakeOffsetShape offset;
    offset.PerformByJoin(BRepBuilderAPI_Copy(shape).Shape(), distance, OffsetTolerance(shape, distance));
    return offset.Shape();
}

// OCCT's wall with the faces at or above the height left open.
TopoDS_Shape OcctThick(const TopoDS_Shape& original, double top, double thickness)
{
    const TopoDS_Shape shape = BRepBuilderAPI_Copy(original).Shape();
    TopTools_ListOfShape open;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        Bnd_Box box;
        BRepBndLib::Add(f.Current(), box);
        if (box.CornerMin().Z() > top - 1e-4)
            open.Append(f.Current());
    }
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidByJoin(shape, open, thickness, OffsetTolerance(shape, thickness));
    return thick.Shape();
}

class OffsetShellTest : public BooleanTest
{
protected:
    static Run Shell(const Objects& objects, double distance, const wchar_t* direction = nullptr)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"shell");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        factory->SetDoubleInput(1, distance);
        if (direction)
            factory->SetInput(2, QorVariant(std::wstring(direction)));
        Run run;
        factory->ProcessObjects(run.removed, run.created);
        return run;
    }
    static Run Offset(const Objects& objects, double distance, bool flip = false)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"offset");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        factory->SetDoubleInput(1, distance);
        factory->SetBoolInput(5, flip);
        Run run;
        factory->ProcessObjects(run.removed, run.created);
        return run;
    }
    static void ExpectVolume(const Run& run, const TopoDS_Shape& peer, const std::string& what)
    {
        ASSERT_TRUE(BRepCheck_Analyzer(peer).IsValid()) << what;
        bool valid = false;
        const double expected = peer::Properties(peer).volume;
        EXPECT_NEAR(Measure(run.created, valid).volume, expected, c_Relative * std::abs(expected)) << what;
        EXPECT_TRUE(valid) << what;
    }
    static Face* TopFace(const BRep& brep, double height)
    {
        for (const CRefPtr<Face>& face : brep.GetFaces())
        {
            BoundingBox b;
            if (face->GetBoundingBox(b) && b.min.z > height - 1e-9)
                return face.Get();
        }
        return nullptr;
    }
};

TEST_F(OffsetShellTest, ShellsOfABoxClosedOpenFlippedAndCentred)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(4, 4, 2).Shape();
    CRefPtr<BRep> solid = Solid(box);
    const TopoDS_Shape input = peer::ShapeOf(*solid);

    // Closed: a cavity 0.5 inside the faces; the box is replaced.
    const Run closed = Shell({solid.Get()}, 0.5);
    ExpectVolume(closed, BRepAlgoAPI_Cut(input, OcctOffset(input, -0.5)).Shape(), "closed");
    bool valid = false;
    EXPECT_NEAR(32 - 3 * 3 * 1, Measure(closed.created, valid).volume, 1e-9);
    ASSERT_EQ(1u, closed.removed.size());
    EXPECT_EQ(solid.Get(), closed.removed.front().Get());

    // The top face chosen: an open box.
    Face* top = TopFace(*solid, 2);
    ASSERT_TRUE(top);
    const Run open = Shell({top}, 0.5);
    ExpectVolume(open, OcctThick(input, 2, -0.5), "open");
    EXPECT_NEAR(32 - 3 * 3 * 1.5, Measure(open.created, valid).volume, 1e-9);
    ASSERT_EQ(1u, open.removed.size());
    EXPECT_EQ(solid.Get(), open.removed.front().Get());

    // "Flip" grows the wall outward; "Centerline" (any case) puts half of it on each side.
    ExpectVolume(Shell({top}, 0.5, L"flip"), OcctThick(input, 2, 0.5), "flipped");
    // OCCT's walls inside and outside the faces, each half as thick, make the centred wall together.
    const Run centred = Shell({top}, 0.5, L"CENTERLINE");
    const double halves = peer::Properties(OcctThick(input, 2, -0.25)).volume +
                          peer::Properties(OcctThick(input, 2, 0.25)).volume;
    EXPECT_NEAR(halves, Measure(centred.created, valid).volume, c_Relative * halves);
    EXPECT_TRUE(valid);

    // No wall: nothing.
    EXPECT_TRUE(Shell({solid.Get()}, 0).created.empty());
}

// A flat face on a surface that runs on past it into a hairpin bend far tighter than a wall is thick: the
// profile is flat from x = 0 to 6.15 at the height, then turns back below itself.
TopoDS_Face FaceOnAFoldedSurface(double height)
{
    const gp_Pnt profile[] = {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {6.3, 0, 0}, {6.3, 0, -0.3}, {6, 0, -0.3}, {3, 0, -0.3}};
    TColgp_Array2OfPnt poles(1, 7, 1, 2);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            poles(i + 1, j + 1) = profile[i].Translated(gp_Vec(0, 4 * j, height));
    TColStd_Array1OfReal uKnots(1, 6), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 6), vMults(1, 2);
    for (int i = 0; i < 6; ++i)
        uKnots(i + 1) = i, uMults(i + 1) = i == 0 || i == 5 ? 3 : 1;
    vKnots(1) = 0, vKnots(2) = 1, vMults(1) = vMults(2) = 2;
    const Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 2, 1);
    // The first two spans are flat.
    return BRepBuilderAPI_MakeFace(surface, 0, 2, 0, 1, 1e-7).Face();
}

// A 6.15 by 4 by 2 box whose top face lies on the folded surface.
TopoDS_Shape BoxUnderAFoldedSurface()
{
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (TopExp_Explorer f(BRepPrimAPI_MakeBox(6.15, 4, 2).Shape(), TopAbs_FACE); f.More(); f.Next())
    {
        Bnd_Box box;
        BRepBndLib::Add(f.Current(), box);
        if (box.CornerMin().Z() < 2 - 1e-6)
            sewing.Add(f.Current());
    }
    sewing.Add(FaceOnAFoldedSurface(2));
    sewing.Perform();
    ShapeFix_Solid fix;
    return fix.SolidFromShell(TopoDS::Shell(sewing.SewedShape()));
}

TEST_F(OffsetShellTest, AShellThatFailsOnTheWholeSurfacesIsRetriedOnSurfacesShrunkToTheirFaces)
{
    // The box's walls outward with the top open: on the whole folded surface the kernel gives nothing, on
    // the surface shrunk to the face the wall of a plain box of the same size.
    CRefPtr<BRep> folded = Solid(BoxUnderAFoldedSurface());
    Face* top = TopFace(*folded, 2);
    ASSERT_TRUE(top);
    ASSERT_FALSE(std::unique_ptr<IwBrep>(ShellBrep(folded->GetIwBrep(), {top->GetIwFace()}, 0.5, false, false)));
    const TopoDS_Shape plain = BRepPrimAPI_MakeBox(6.15, 4, 2).Shape();
    ExpectVolume(Shell({top}, 0.5, L"Flip"), OcctThick(plain, 2, 0.5), "open, outward");
    ExpectVolume(Shell({top}, 0.5), OcctThick(plain, 2, -0.5), "open, inward");
    bool valid = false;
    EXPECT_NEAR(6.15 * 4 * 2 - 5.15 * 3 * 1, Measure(Shell({folded.Get()}, 0.5).created, valid).volume, 1e-6);
}

TEST_F(OffsetShellTest, AnOpenSurfaceIsThickenedIntoAWall)
{
    CRefPtr<BRep> sheet = Solid(FaceOnAFoldedSurface(0));
    for (const wchar_t* direction : {L"", L"Flip"})
    {
        const Run run = Shell({sheet.Get()}, 0.5, direction);
        bool valid = false;
        EXPECT_NEAR(6.15 * 4 * 0.5, Measure(run.created, valid).volume, 1e-6) << direction;
        EXPECT_TRUE(valid);
        ASSERT_EQ(1u, run.removed.size());
    }
}

TEST_F(OffsetShellTest, SolidsAndSurfacesOffsetAsOcctOffsetsThem)
{
    const TopoDS_Shape cube = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 2, 3).Shape();
    for (const TopoDS_Shape& shape : {cube, cylinder})
    {
        CRefPtr<BRep> solid = Solid(shape);
        const TopoDS_Shape input = peer::ShapeOf(*solid);
        const Run grown = Offset({solid.Get()}, 1);
        ExpectVolume(grown, OcctOffset(input, 1), "grown");
        // The original stays.
        EXPECT_TRUE(grown.removed.empty());
        ExpectVolume(Offset({solid.Get()}, 0.5, true), OcctOffset(input, -0.5), "flipped");
    }
    bool valid = false;
    CRefPtr<BRep> cubeSolid = Solid(cube);
    EXPECT_NEAR(8, Measure(Offset({cubeSolid.Get()}, 1, true).created, valid).volume, 1e-9);
    // A negative distance gives nothing.
    EXPECT_TRUE(Offset({cubeSolid.Get()}, -1).created.empty());

    // A square surface moved 2 along its normal keeps its area.
    CRefPtr<BRep> square = Solid(BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 3, 0, 3).Face());
    const Run moved = Offset({square.Get()}, 2);
    ASSERT_EQ(1u, moved.created.size());
    BoundingBox box;
    ASSERT_TRUE(moved.created.front()->GetBoundingBox(box));
    EXPECT_NEAR(2, box.min.z, 1e-9);
    EXPECT_NEAR(9, Measure(moved.created, valid).area, 1e-9);
}
}

namespace
{
TEST_F(OffsetShellTest, TheShellCommandRunsFromItsScriptWithUndo)
{
    const CRefPtr<BRep> box = Solid(BRepPrimAPI_MakeBox(4, 4, 2).Shape());
    m_Database->AddObject(box);
    box->SetSelected(true);
    Options()[L"ShellThickness"] = QorVariant(0.5);
    RunCommand(L"Shell");
    ASSERT_EQ(1u, ShownObjects().size());
    bool valid = false;
    EXPECT_NEAR(23, Measure({CRefPtr<GeomObjectBase>(ShownObjects().front())}, valid).volume, 1e-9);
    EXPECT_TRUE(valid);
    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(box.Get(), ShownObjects().front());
}
}

namespace
{
class InsetTest : public OffsetShellTest
{
protected:
    struct InsetOptions
    {
        double thickness = 1;
        const wchar_t* direction = nullptr;
        bool expand = false;
        double height = 0; // 0: the thickness
        bool grooved = false;
        double grooveWidth = 0;
    };
    static Run Inset(const std::vector<Face*>& faces, const InsetOptions& options)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"inset");
        CRefPtr<ObjectList> list(CreateObjectList());
        for (Face* face : faces)
            list->Add(face);
        factory->SetObjectListInput(0, list);
        factory->SetDoubleInput(1, options.thickness);
        if (options.direction)
            factory->SetInput(2, QorVariant(std::wstring(options.direction)));
        factory->SetBoolInput(3, options.expand);
        factory->SetBoolInput(4, options.height != 0);
        factory->SetDoubleInput(5, options.height);
        factory->SetBoolInput(6, options.grooved);
        factory->SetDoubleInput(7, options.grooveWidth);
        Run run;
        factory->ProcessObjects(run.removed, run.created);
        return run;
    }
    // The solid's faces as an open B-rep, less the face that lies at the height.
    static CRefPtr<BRep> OpenAt(const TopoDS_Shape& solid, double height)
    {
        BRep_Builder builder;
        TopoDS_Shell open;
        builder.MakeShell(open);
        for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next())
        {
            Bnd_Box bounds;
            BRepBndLib::Add(f.Current(), bounds);
            if (std::abs(bounds.CornerMin().Z() - height) > 1e-6 || std::abs(bounds.CornerMax().Z() - height) > 1e-6)
                builder.Add(open, f.Current());
        }
        return Solid(open);
    }
    // Each created B-rep valid with its volume, and the parent replaced.
    static void ExpectInset(const Run& run, const BRep* parent, const std::vector<double>& volumes,
                            const char* what)
    {
        ASSERT_EQ(volumes.size(), run.created.size()) << what;
        for (std::size_t i = 0; i < volumes.size(); ++i)
        {
            bool valid = false;
            EXPECT_NEAR(volumes[i], Measure({run.created[i]}, valid).volume, 1e-6 * volumes[i]) << what;
            EXPECT_TRUE(valid) << what;
        }
        ASSERT_EQ(1u, run.removed.size()) << what;
        EXPECT_EQ(parent, run.removed.front().Get()) << what;
    }
};
}

TEST_F(InsetTest, TheTopFaceOfABoxKeepsItsBorderAndIsPushed)
{
    // A 10 by 10 by 4 box; its top face inset by 1 leaves an 8 by 8 part inside the border.
    struct Case
    {
        const char* what;
        InsetOptions options;
        std::vector<double> volumes;
    } cases[] = {
        {"pushed in by the thickness", {}, {400 - 64}},
        {"pushed in by a separate height", {1, nullptr, false, 3}, {400 - 64 * 3}},
        {"pulled out", {1, L"OUTWARDS"}, {400 + 64}},
        {"pulled out beyond the face", {1, L"Outwards", true}, {400 + 144}},
        {"expand is read only outwards", {1, nullptr, true}, {400 - 64}},
        {"a groove of no width leaves the part", {1, nullptr, false, 0, true}, {400 - 64, 64}},
        {"pulled out, a groove of no width leaves nothing apart", {1, L"Outwards", false, 0, true}, {400 + 64}},
        // A groove pushes only a band of its width inside the border: 8 by 8 less 6 by 6.
        {"a groove pushed in", {1, nullptr, false, 0, true, 1}, {400 - 28}},
        {"a groove pulled out", {1, L"Outwards", false, 0, true, 1}, {400 + 28}},
        {"a groove is read only when grooved", {1, nullptr, false, 0, false, 1}, {400 - 64}},
    };
    for (const Case& c : cases)
    {
        const CRefPtr<BRep> box = Solid(BRepPrimAPI_MakeBox(10, 10, 4).Shape());
        ExpectInset(Inset({TopFace(*box, 4)}, c.options), box.Get(), c.volumes, c.what);
    }
}

TEST_F(InsetTest, FacesMeetingAtACornerAreInsetApartAndFacesSharingAnEdgeTogether)
{
    // Four 5 by 5 by 4 boxes fused into one 10 by 10 solid whose top is four faces.
    TopoDS_Shape solid = BRepPrimAPI_MakeBox(5, 5, 4).Shape();
    for (const gp_Pnt& corner : {gp_Pnt(5, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(5, 5, 0)})
        solid = BRepAlgoAPI_Fuse(solid, BRepPrimAPI_MakeBox(corner, 5, 5, 4).Shape()).Shape();
    struct Case
    {
        const char* what;
        std::vector<Point3> centres;
        double volume;
    } cases[] = {
        // Each 5 by 5 face keeps its own border: two 3 by 3 parts.
        {"at a corner", {{2.5, 2.5, 4}, {7.5, 7.5, 4}}, 400 - 2 * 9},
        // One 10 by 5 region: an 8 by 3 part.
        {"along an edge", {{2.5, 2.5, 4}, {7.5, 2.5, 4}}, 400 - 24},
    };
    for (const Case& c : cases)
    {
        const CRefPtr<BRep> brep = Solid(solid);
        std::vector<Face*> faces;
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            BoundingBox b;
            ASSERT_TRUE(face->GetBoundingBox(b));
            for (const Point3& centre : c.centres)
                if (b.min.z > 4 - 1e-9 && std::abs((b.min.x + b.max.x) / 2 - centre.x) < 1e-6 &&
                    std::abs((b.min.y + b.max.y) / 2 - centre.y) < 1e-6)
                    faces.push_back(face.Get());
        }
        ASSERT_EQ(2u, faces.size()) << c.what;
        ExpectInset(Inset(faces, {}), brep.Get(), {c.volume}, c.what);
    }
}

TEST_F(InsetTest, CurvedFacesArePushedAlongTheirNormals)
{
    // A cylinder of radius 5 and height 10 (250 pi); its side keeps a border of 1 at both ends.
    struct Case
    {
        const char* what;
        bool withTop;
        InsetOptions options;
        std::vector<double> volumes;
    } cases[] = {
        {"pushed in", false, {}, {(250 - 9 * 8) * M_PI}},
        {"pushed in by a separate height", false, {1, nullptr, false, 2}, {(250 - 16 * 8) * M_PI}},
        {"pulled out", false, {1, L"Outwards"}, {(250 + 11 * 8) * M_PI}},
        {"pulled out beyond the side", false, {1, L"Outwards", true}, {(250 + 11 * 12) * M_PI}},
        {"a groove of no width leaves the part", false, {1, nullptr, false, 0, true}, {178 * M_PI, 72 * M_PI}},
        {"a groove pushed in at both ends", false, {1, nullptr, false, 0, true, 1}, {(250 - 9 * 2) * M_PI}},
        // The side and the top at an angle to it are one group: a border only along the bottom edge.
        {"side and top together", true, {}, {(250 - 9 * 9 - 16) * M_PI}},
    };
    for (const Case& c : cases)
    {
        const CRefPtr<BRep> cylinder = Solid(BRepPrimAPI_MakeCylinder(5, 10).Shape());
        std::vector<Face*> faces;
        for (const CRefPtr<Face>& face : cylinder->GetFaces())
        {
            BoundingBox b;
            ASSERT_TRUE(face->GetBoundingBox(b));
            if (b.max.z - b.min.z > 9 || (c.withTop && b.min.z > 10 - 1e-9))
                faces.push_back(face.Get());
        }
        ASSERT_EQ(c.withTop ? 2u : 1u, faces.size()) << c.what;
        ExpectInset(Inset(faces, c.options), cylinder.Get(), c.volumes, c.what);
    }
    // A whole sphere has no boundary and so no border: all of it is pushed in.
    const CRefPtr<BRep> sphere = Solid(BRepPrimAPI_MakeSphere(5).Shape());
    ASSERT_EQ(1u, sphere->GetFaces().size());
    ExpectInset(Inset({sphere->GetFaces().front().Get()}, {}), sphere.Get(), {4 * M_PI * 64 / 3}, "sphere");
}

TEST_F(InsetTest, AnOpenBrepTakesThePushedPartIntoItsFaces)
{
    // A 10 by 10 by 4 box without its bottom (area 260): the top's 8 by 8 part becomes a pocket or a boss
    // with walls of 1 (area 292); a groove of 1 is a channel with walls on both sides (area 316).
    struct Case
    {
        const char* what;
        InsetOptions options;
        double area;
    } cases[] = {
        {"pushed in", {}, 260 + 32},
        {"pulled out", {1, L"Outwards"}, 260 + 32},
        {"a groove pushed in", {1, nullptr, false, 0, true, 1}, 260 + 32 + 24},
    };
    for (const Case& c : cases)
    {
        const CRefPtr<BRep> surface = OpenAt(BRepPrimAPI_MakeBox(10, 10, 4).Shape(), 0);
        const Run run = Inset({TopFace(*surface, 4)}, c.options);
        ASSERT_EQ(1u, run.created.size()) << c.what;
        bool valid = false;
        EXPECT_NEAR(c.area, Measure(run.created, valid).area, 1e-6 * c.area) << c.what;
        EXPECT_TRUE(valid) << c.what;
        const auto* made = dynamic_cast<const BRep*>(run.created.front().Get());
        ASSERT_TRUE(made);
        EXPECT_FALSE(made->GetIwBrep()->IsManifoldSolid()) << c.what;
        ASSERT_EQ(1u, run.removed.size()) << c.what;
        EXPECT_EQ(surface.Get(), run.removed.front().Get()) << c.what;
    }

    // A cup of radius 5 and height 10 (125 pi): its side pushed in by 1 inside borders of 1 takes a floor of
    // radius 4 and two annular walls (127 pi).
    const CRefPtr<BRep> surface = OpenAt(BRepPrimAPI_MakeCylinder(5, 10).Shape(), 10);
    std::vector<Face*> side;
    for (const CRefPtr<Face>& face : surface->GetFaces())
    {
        BoundingBox b;
        ASSERT_TRUE(face->GetBoundingBox(b));
        if (b.max.z - b.min.z > 9)
            side.push_back(face.Get());
    }
    ASSERT_EQ(1u, side.size());
    const Run run = Inset(side, {});
    ASSERT_EQ(1u, run.created.size());
    bool valid = false;
    EXPECT_NEAR(127 * M_PI, Measure(run.created, valid).area, 1e-6 * 127 * M_PI);
    EXPECT_TRUE(valid);
}

TEST_F(InsetTest, ABorderThatLeavesNothingChangesNothing)
{
    const CRefPtr<BRep> box = Solid(BRepPrimAPI_MakeBox(10, 10, 4).Shape());
    const Run run = Inset({TopFace(*box, 4)}, {6});
    EXPECT_TRUE(run.created.empty());
    EXPECT_TRUE(run.removed.empty());
}

TEST_F(InsetTest, TheInsetCommandRunsFromItsScriptWithUndo)
{
    const CRefPtr<BRep> box = Solid(BRepPrimAPI_MakeBox(10, 10, 4).Shape());
    m_Database->AddObject(box);
    Face* top = TopFace(*box, 4);
    ASSERT_TRUE(top);
    top->SetSelected(true);
    Options()[L"InsetThickness"] = QorVariant(1.0);
    RunCommand(L"Inset");
    ASSERT_EQ(1u, ShownObjects().size());
    bool valid = false;
    EXPECT_NEAR(336, Measure({CRefPtr<GeomObjectBase>(ShownObjects().front())}, valid).volume, 1e-6);
    EXPECT_TRUE(valid);
    Undo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(box.Get(), ShownObjects().front());
}

namespace
{
// A first run finds no option set: each command takes the thickness or distance its page shows (1).  With
// nothing selected it waits for the objects the user clicks before "Done", so that the page can be set
// first.
TEST_F(OffsetShellTest, OnAFirstRunTheCommandsTakeTheirPagesValuesAndTheClickedObjects)
{
    struct Case
    {
        const wchar_t* command;
        TopoDS_Shape shape;
        // The face the user clicks (by its lowest height), or the whole object when negative.
        double faceAt;
        // Volume of the result, or for a surface the height it was moved to.
        double expected;
    };
    const Case cases[] = {
        {L"Shell", BRepPrimAPI_MakeBox(4, 4, 4).Shape(), -1, 64 - 8},
        {L"Inset", BRepPrimAPI_MakeBox(10, 10, 4).Shape(), 4, 336},
        {L"Offset", BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 3, 0, 3).Face(), -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        Options().clear();
        const CRefPtr<BRep> input = Solid(c.shape);
        m_Database->AddObject(input);
        GeomObjectBase* picked = c.faceAt < 0 ? static_cast<GeomObjectBase*>(input.Get()) : TopFace(*input, c.faceAt);
        ASSERT_TRUE(picked);
        RunCommand(c.command, {}, {ObjectPick{{picked}, L"done"}});
        const std::vector<GeomObjectBase*> shown = ShownObjects();
        const auto made = std::find_if(shown.begin(), shown.end(), [&](GeomObjectBase* o) { return o != input.Get(); });
        ASSERT_NE(made, shown.end());
        bool valid = false;
        const peer::MassProperties measured = Measure({CRefPtr<GeomObjectBase>(*made)}, valid);
        EXPECT_TRUE(valid);
        if (measured.volume > 0)
            EXPECT_NEAR(c.expected, measured.volume, 1e-6);
        else
        {
            BoundingBox box;
            ASSERT_TRUE((*made)->GetBoundingBox(box));
            EXPECT_NEAR(c.expected, box.min.z, 1e-9);
        }
        for (GeomObjectBase* object : ShownObjects())
            m_Database->RemoveObject(object);
    }
}
}
