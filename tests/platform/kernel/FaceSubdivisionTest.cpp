#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp.hxx>
#include <gp_Ax3.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A quadratic sheet over [0, 2] x [0, 1] whose profile in x and z passes the knot u = 1 with the given
// multiplicity: twice makes a right-angled crease there, once a smooth bend.
Handle(Geom_Surface) BentSheet(int knotMultiplicity)
{
    const std::vector<gp_Pnt> profile = knotMultiplicity == 2
                                            ? std::vector<gp_Pnt>{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0, 0.5}, {1, 0, 1}}
                                            : std::vector<gp_Pnt>{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0.5}, {1, 0, 1}};
    TColgp_Array2OfPnt poles(1, static_cast<int>(profile.size()), 1, 2);
    for (int i = 1; i <= poles.ColLength(); ++i)
        for (int j = 1; j <= 2; ++j)
            poles(i, j) = profile[static_cast<size_t>(i - 1)].Translated({0, j - 1.0, 0});
    TColStd_Array1OfReal uKnots(1, 3), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 3), vMults(1, 2);
    uKnots(1) = 0, uKnots(2) = 1, uKnots(3) = 2;
    uMults(1) = 3, uMults(2) = knotMultiplicity, uMults(3) = 3;
    vKnots(1) = 0, vKnots(2) = 1;
    vMults(1) = 2, vMults(2) = 2;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 2, 1);
}

// A quadratic profile in the plane y = 0 over x in [0, creases + 1], a bump between each pair of
// double knots, so that it turns sharply at each of them.
Handle(Geom_BSplineCurve) CreasedProfile(int creases)
{
    const int spans = creases + 1;
    TColgp_Array1OfPnt poles(1, 2 * spans + 1);
    for (int i = 0; i < poles.Length(); ++i)
        poles(i + 1) = gp_Pnt(i / 2.0, 0, i % 2 ? 0.3 : 0);
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i <= spans; ++i)
        knots(i + 1) = i, mults(i + 1) = i == 0 || i == spans ? 3 : 2;
    return new Geom_BSplineCurve(poles, knots, mults, 2);
}

// The profile swept along y into a sheet, sewn along the profile to a planar face below it in y = 0: the
// plane's curve along their edge is the whole profile, as a file's neighbour of a creased face has it.
TopoDS_Shape CreasedSheetWithPlanarNeighbour(int creases)
{
    const Handle(Geom_BSplineCurve) profile = CreasedProfile(creases);
    TColgp_Array2OfPnt poles(1, profile->NbPoles(), 1, 2);
    for (int i = 1; i <= profile->NbPoles(); ++i)
        for (int j = 1; j <= 2; ++j)
            poles(i, j) = profile->Pole(i).Translated({0, j - 1.0, 0});
    TColStd_Array1OfReal vKnots(1, 2);
    TColStd_Array1OfInteger vMults(1, 2);
    vKnots(1) = 0, vKnots(2) = 1, vMults(1) = vMults(2) = 2;
    const Handle(Geom_Surface) sheet =
        new Geom_BSplineSurface(poles, profile->Knots(), vKnots, profile->Multiplicities(), vMults, 2, 1);
    const double end = creases + 1;
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(profile));
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(end, 0, 0), gp_Pnt(end, 0, -1)));
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(end, 0, -1), gp_Pnt(0, 0, -1)));
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, -1), gp_Pnt(0, 0, 0)));
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(BRepBuilderAPI_MakeFace(sheet, 0, end, 0, 1, Precision::Confusion()));
    sewing.Add(BRepBuilderAPI_MakeFace(wire.Wire(), true));
    sewing.Perform();
    return sewing.SewedShape();
}

// A quadratic profile over [0, 2] beside the z axis, passing its knot 1 with the given multiplicity (twice makes
// a corner), turned half a turn about the axis.
Handle(Geom_Surface) TurnedProfile(int knotMultiplicity)
{
    const std::vector<gp_Pnt> points = knotMultiplicity == 2
                                           ? std::vector<gp_Pnt>{{1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}, {2, 0, 0.5}, {2, 0, 1}}
                                           : std::vector<gp_Pnt>{{1, 0, 0}, {1.5, 0, 0}, {2, 0, 0.5}, {2, 0, 1}};
    TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
    for (int i = 1; i <= poles.Length(); ++i)
        poles(i) = points[static_cast<size_t>(i - 1)];
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    knots(1) = 0, knots(2) = 1, knots(3) = 2;
    mults(1) = 3, mults(2) = knotMultiplicity, mults(3) = 3;
    return new Geom_SurfaceOfRevolution(new Geom_BSplineCurve(poles, knots, mults, 2), gp::OZ());
}

double SurfaceArea(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props, 1e-9);
    return props.Mass();
}

size_t FaceCount(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}

// How many of a B-rep's edges lie between two of its faces.
int EdgesBetweenTwoFaces(const IwBrep& brep)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(ToOcctShape(brep), TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    int shared = 0;
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
        shared += edgeFaces(i).Extent() == 2;
    return shared;
}
} // namespace

// A sheet like BentSheet(2) whose double knot u = 1 joins its two halves smoothly: the control points on
// either side of it are in line, so the surface keeps its tangent there.
Handle(Geom_Surface) SheetSmoothAtItsDoubleKnot()
{
    const Handle(Geom_BSplineSurface) sheet = Handle(Geom_BSplineSurface)::DownCast(BentSheet(2));
    for (int j = 1; j <= 2; ++j)
    {
        sheet->SetPole(3, j, gp_Pnt(1, j - 1.0, 0.5));
        sheet->SetPole(4, j, gp_Pnt(1.5, j - 1.0, 1));
        sheet->SetPole(5, j, gp_Pnt(2, j - 1.0, 1.5));
    }
    return Handle(Geom_Surface)(sheet);
}

// Faces split only where their surfaces lose tangent continuity inside them; a face that cannot is left as it
// was, and a split B-rep still passes OCCT's checker.
TEST(FaceSubdivision, FacesSplitAtCreasesOnly)
{
    struct Case
    {
        const char* name;
        Handle(Geom_Surface) surface;
        double uMin, uMax;
        IwStatus status;
        size_t faces;
    };
    const Case cases[] = {
        {"crease at a double knot", BentSheet(2), 0, 2, IW_SUCCESS, 2},
        {"crease inside a part of the surface", BentSheet(2), 0.5, 1.75, IW_SUCCESS, 2},
        {"crease beyond the face", BentSheet(2), 0, 0.8, IW_EMPTY_RESULT, 1},
        {"crease along the face's side", BentSheet(2), 1, 2, IW_EMPTY_RESULT, 1},
        {"smooth across a double knot", SheetSmoothAtItsDoubleKnot(), 0, 2, IW_EMPTY_RESULT, 1},
        {"smooth bend at a single knot", BentSheet(1), 0, 2, IW_EMPTY_RESULT, 1},
        {"cylinder", new Geom_CylindricalSurface(gp_Ax3(), 1), 0, M_PI, IW_EMPTY_RESULT, 1},
        // A surface turned about an axis falls below where its profile does, at the profile's knots only.
        {"profile with a corner turned", TurnedProfile(2), 0, M_PI, IW_SUCCESS, 2},
        {"smooth profile turned", TurnedProfile(1), 0, M_PI, IW_EMPTY_RESULT, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double vMax = c.surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) ? 2 : 1;
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(c.surface, c.uMin, c.uMax, 0, vMax, Precision::Confusion());
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), face, 0.001));
        ASSERT_TRUE(brep);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        EXPECT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), c.status);
        EXPECT_EQ(FaceCount(*brep), c.faces);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
    }
}

// The neighbour of a face split at many creases takes the pieces of their shared edge; each piece keeps
// only its own span of the neighbour's curve, not the whole curve over a part of it, which made the
// neighbour's check cost as much per piece as for the whole edge. A face creased 16 times or more is
// divided into bands first, the bands each apart on the kernel's threads and joined after: it gets the
// same patches, one per bump, all of one area, each sharing its creases with the next and its profile
// with the neighbour, and the same edges on one thread and on four.
TEST(FaceSubdivision, CreasedFaceSplitIntoEqualPatchesWithTheNeighbourOnItsOwnSpans)
{
    for (const int creases : {12, 20})
    {
        std::vector<double> oneThread;
        for (const int threads : {1, 4})
        {
            SCOPED_TRACE(std::to_string(creases) + " creases on " + std::to_string(threads) + " threads");
            const TopoDS_Shape shell = CreasedSheetWithPlanarNeighbour(creases);
            std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shell, 0.001));
            ASSERT_TRUE(brep);
            ASSERT_EQ(FaceCount(*brep), 2u);
            IwTArray<IwFace*> faces;
            brep->GetFaces(faces);
            IwSetThreadParallelism(threads);
            const IwStatus status = brep->SubdivideFacesAtDiscontinuities(faces, 2);
            IwSetThreadParallelism(1);
            ASSERT_EQ(status, IW_SUCCESS);
            EXPECT_EQ(FaceCount(*brep), creases + 2u);
            std::string problem;
            EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
            const TopoDS_Shape split = ToOcctShape(*brep);
            EXPECT_NEAR(SurfaceArea(split), SurfaceArea(shell), 1e-6 * SurfaceArea(shell));
            TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
            TopExp::MapShapesAndAncestors(split, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
            int shared = 0;
            std::vector<double> edges;
            for (int i = 1; i <= edgeFaces.Extent(); ++i)
            {
                shared += edgeFaces(i).Extent() == 2;
                const BRepAdaptor_Curve curve(TopoDS::Edge(edgeFaces.FindKey(i)));
                for (double at : {curve.FirstParameter(), curve.LastParameter()})
                    edges.insert(edges.end(), {curve.Value(at).X(), curve.Value(at).Y(), curve.Value(at).Z()});
                edges.push_back(BRep_Tool::Tolerance(TopoDS::Edge(edgeFaces.FindKey(i))));
            }
            EXPECT_EQ(shared, 2 * creases + 1);
            if (threads == 1)
                oneThread = edges;
            else
                EXPECT_EQ(edges, oneThread);
            std::vector<double> patchAreas;
            int pieces = 0;
            for (TopExp_Explorer f(split, TopAbs_FACE); f.More(); f.Next())
            {
                const TopoDS_Face& face = TopoDS::Face(f.Current());
                if (BRep_Tool::Surface(face)->IsKind(STANDARD_TYPE(Geom_BSplineSurface)))
                {
                    patchAreas.push_back(SurfaceArea(face));
                    continue;
                }
                for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
                {
                    double first = 0, last = 0;
                    const auto curve = Handle(Geom2d_BSplineCurve)::DownCast(
                        BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last));
                    if (curve.IsNull() || curve->Degree() < 2)
                        continue;
                    ++pieces;
                    // One quadratic bump: its three poles, where the whole profile has one more pair per crease.
                    EXPECT_LE(curve->NbPoles(), 3);
                }
            }
            EXPECT_EQ(pieces, creases + 1);
            ASSERT_EQ(patchAreas.size(), creases + 1u);
            for (double area : patchAreas)
                EXPECT_NEAR(area, patchAreas.front(), 1e-6 * area);
        }
    }
}

// A face whose surface cannot split still goes to the division with a split face where one of its edges'
// curves turns a corner: the division divides that edge there. Here the edge's curve in the face's parameter
// plane has a double knot at the corner of the two sides it runs along.
TEST(FaceSubdivision, CorneredEdgeOfASmoothFaceIsDividedWithTheSplit)
{
    const Handle(Geom_Surface) smooth = BentSheet(1);
    TColgp_Array1OfPnt2d poles(1, 5);
    poles(1) = {0.2, 0.2}, poles(2) = {0.6, 0.2}, poles(3) = {1.0, 0.2}, poles(4) = {1.0, 0.5}, poles(5) = {1.0, 0.8};
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    knots(1) = 0, knots(2) = 1, knots(3) = 2;
    mults(1) = 3, mults(2) = 2, mults(3) = 3;
    const Handle(Geom2d_Curve) corner = new Geom2d_BSplineCurve(poles, knots, mults, 2);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(corner, smooth));
    wire.Add(BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(gp_Pnt2d(1.0, 0.8), gp_Pnt2d(0.2, 0.2)).Value(), smooth));
    TopoDS_Face cornered = BRepBuilderAPI_MakeFace(smooth, wire.Wire());
    BRepLib::BuildCurves3d(cornered);
    const TopoDS_Face creased = BRepBuilderAPI_MakeFace(BentSheet(2), 0, 2, 0, 1, Precision::Confusion());
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, creased);
    builder.Add(both, cornered);
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), both, 0.001));
    ASSERT_TRUE(brep);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 2u);
    IwTArray<IwEdge*> before;
    brep->GetEdges(before);
    ASSERT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), IW_SUCCESS);
    EXPECT_EQ(FaceCount(*brep), 3u);
    IwTArray<IwEdge*> after;
    brep->GetEdges(after);
    // The crease's cut adds an edge and divides the two it crosses; the corner divides its edge.
    EXPECT_EQ(after.GetSize(), before.GetSize() + 4);
    std::string problem;
    EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
}

// A knot below the continuity that OCCT's division finds it can remove, on a face's surface or on one of its
// edges' curves, is removed from a face beside one that splits: the face is changed without being split, and
// so stays in the division. Here a face on a surface smooth across its double knot, and one on a smooth
// surface whose edge runs straight across a double knot of its curve in the parameter plane, each beside a
// creased face, come out with the knot single.
TEST(FaceSubdivision, KnotsTheDivisionCanRemoveAreRemovedBesideASplit)
{
    TColgp_Array1OfPnt2d poles(1, 5);
    for (int i = 1; i <= 5; ++i)
        poles(i) = {0.2 + 0.4 * (i - 1), 0.2};
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    knots(1) = 0, knots(2) = 1, knots(3) = 2;
    mults(1) = 3, mults(2) = 2, mults(3) = 3;
    const Handle(Geom2d_Curve) straight = new Geom2d_BSplineCurve(poles, knots, mults, 2);
    const Handle(Geom_Surface) smooth = BentSheet(1);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(straight, smooth));
    for (const auto& [from, to] : {std::pair<gp_Pnt2d, gp_Pnt2d>{{1.8, 0.2}, {1.8, 0.8}},
                                   {{1.8, 0.8}, {0.2, 0.8}},
                                   {{0.2, 0.8}, {0.2, 0.2}}})
        wire.Add(BRepBuilderAPI_MakeEdge(GCE2d_MakeSegment(from, to).Value(), smooth));
    TopoDS_Face straightEdged = BRepBuilderAPI_MakeFace(smooth, wire.Wire());
    BRepLib::BuildCurves3d(straightEdged);
    struct Case
    {
        const char* name;
        TopoDS_Face face;
    };
    const Case cases[] = {
        {"surface smooth across its double knot",
         BRepBuilderAPI_MakeFace(SheetSmoothAtItsDoubleKnot(), 0, 2, 0, 1, Precision::Confusion())},
        {"edge straight across its double knot", straightEdged},
    };
    // The poles across the face's surface, and of the edge curve in its parameter plane that has three or more.
    const auto poleCounts = [](const TopoDS_Face& face) {
        const auto surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
        int curve = 0;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            double first = 0, last = 0;
            const auto pcurve = Handle(Geom2d_BSplineCurve)::DownCast(
                BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last));
            if (!pcurve.IsNull() && pcurve->NbPoles() >= 3)
                curve = pcurve->NbPoles();
        }
        return std::pair<int, int>{surface.IsNull() ? 0 : surface->NbUPoles(), curve};
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::pair<int, int> before = poleCounts(c.face);
        BRep_Builder builder;
        TopoDS_Compound both;
        builder.MakeCompound(both);
        builder.Add(both, BRepBuilderAPI_MakeFace(BentSheet(2), 0, 2, 0, 1, Precision::Confusion()));
        builder.Add(both, c.face);
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), both, 0.001));
        ASSERT_TRUE(brep);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        ASSERT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), IW_SUCCESS);
        ASSERT_EQ(FaceCount(*brep), 3u);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
        // The creased sheet's two patches have three poles across, the other face more.
        std::pair<int, int> after;
        for (TopExp_Explorer f(ToOcctShape(*brep), TopAbs_FACE); f.More(); f.Next())
            if (poleCounts(TopoDS::Face(f.Current())).first != 3)
                after = poleCounts(TopoDS::Face(f.Current()));
        if (c.name == cases[0].name)
            EXPECT_EQ(after.first, before.first - 1);
        else
            EXPECT_EQ(after.second, before.second - 1);
    }
}

// OCCT's surface tool mends a linear extrusion's profile where it can remove a knot below the continuity by
// giving the extrusion the mended profile. Asked whether a face would split, it must not do so to the B-rep's
// own surface: the B-rep, which does not split, keeps the profile it had (a straight line through a double
// knot, which the tool can remove).
TEST(FaceSubdivision, AskingWhetherAnExtrusionSplitsLeavesItsProfileAsItWas)
{
    TColgp_Array1OfPnt poles(1, 5);
    for (int i = 1; i <= 5; ++i)
        poles(i) = gp_Pnt(0.5 * (i - 1), 0, 0);
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    knots(1) = 0, knots(2) = 1, knots(3) = 2;
    mults(1) = 3, mults(2) = 2, mults(3) = 3;
    const Handle(Geom_Surface) extrusion =
        new Geom_SurfaceOfLinearExtrusion(new Geom_BSplineCurve(poles, knots, mults, 2), gp::DZ());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(extrusion, 0, 2, 0, 1, Precision::Confusion());
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), face, 0.001));
    ASSERT_TRUE(brep);
    const auto profilePoles = [&] {
        TopExp_Explorer f(ToOcctShape(*brep), TopAbs_FACE);
        const auto surface = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(BRep_Tool::Surface(TopoDS::Face(f.Current())));
        return surface.IsNull() ? 0 : Handle(Geom_BSplineCurve)::DownCast(surface->BasisCurve())->NbPoles();
    };
    ASSERT_EQ(profilePoles(), 5);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), IW_EMPTY_RESULT);
    EXPECT_EQ(profilePoles(), 5);
}

// A face divided after its neighbour may cut an edge of the neighbour's pieces: the piece beside it then takes
// the cut edge's two halves, so that each half has a face on both sides. Here the bent sheet's straight side
// is shared with a sheet creased across it, whose cut ends halfway along that side; in either order.
TEST(FaceSubdivision, APieceTakesTheEdgeTheNextFaceCuts)
{
    TColgp_Array2OfPnt poles(1, 5, 1, 2);
    for (int i = 1; i <= 5; ++i)
    {
        const double y = (i - 1) / 4.0;
        poles(i, 1) = gp_Pnt(1, y, 1);
        poles(i, 2) = gp_Pnt(2, y, i % 2 ? 1 : 1.3);
    }
    TColStd_Array1OfReal uKnots(1, 3), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 3), vMults(1, 2);
    uKnots(1) = 0, uKnots(2) = 0.5, uKnots(3) = 1;
    uMults(1) = 3, uMults(2) = 2, uMults(3) = 3;
    vKnots(1) = 0, vKnots(2) = 1, vMults(1) = vMults(2) = 2;
    const Handle(Geom_Surface) across = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 2, 1);
    const TopoDS_Face bent = BRepBuilderAPI_MakeFace(BentSheet(2), 0, 2, 0, 1, Precision::Confusion());
    const TopoDS_Face cut = BRepBuilderAPI_MakeFace(across, 0, 1, 0, 1, Precision::Confusion());
    for (const bool bentFirst : {true, false})
    {
        SCOPED_TRACE(bentFirst ? "bent sheet first" : "creased sheet first");
        BRepBuilderAPI_Sewing sewing(1e-6);
        sewing.Add(bentFirst ? bent : cut);
        sewing.Add(bentFirst ? cut : bent);
        sewing.Perform();
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), sewing.SewedShape(), 0.001));
        ASSERT_TRUE(brep);
        ASSERT_EQ(FaceCount(*brep), 2u);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        ASSERT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), IW_SUCCESS);
        EXPECT_EQ(FaceCount(*brep), 4u);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
        // Each sheet's cut, and the two halves of their common side.
        EXPECT_EQ(EdgesBetweenTwoFaces(*brep), 4);
    }
}

// Faces divided on the kernel's threads come out as one after another in one context would make them: each
// face after the earlier faces it shares something with, whose cuts end on the edges they share. Here creased
// sheets in a row, each cutting the side it shares with the next where its crease meets it, beside sheets
// apart from the others; the same B-rep on one thread and on four.
TEST(FaceSubdivision, FacesDividedOnThreadsAsOneAfterAnother)
{
    const Handle(Geom_Surface) sheet = BentSheet(2);
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (const gp_Vec offset : {gp_Vec(0, 0, 0), gp_Vec(5, 0, 0), gp_Vec(0, 1, 0), gp_Vec(0, 2, 0),
                                gp_Vec(5, 3, 0), gp_Vec(0, 3, 0)})
    {
        const Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(sheet->Translated(offset));
        sewing.Add(BRepBuilderAPI_MakeFace(moved, 0, 2, 0, 1, Precision::Confusion()));
    }
    sewing.Perform();
    std::vector<std::uint8_t> oneThread;
    for (const int threads : {1, 4})
    {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), sewing.SewedShape(), 0.001));
        ASSERT_TRUE(brep);
        ASSERT_EQ(FaceCount(*brep), 6u);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        {
            const IwScopedThreadParallelism parallelism(threads);
            ASSERT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), IW_SUCCESS);
        }
        EXPECT_EQ(FaceCount(*brep), 12u);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
        // Each sheet's cut, and both halves of each of the three sides shared along the row.
        EXPECT_EQ(EdgesBetweenTwoFaces(*brep), 6 + 3 * 2);
        const std::vector<std::uint8_t> stored = IwWriteBrep(*brep);
        if (threads == 1)
            oneThread = stored;
        else
            EXPECT_EQ(stored, oneThread);
    }
}
