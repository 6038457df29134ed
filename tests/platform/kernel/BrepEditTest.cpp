// The trim and face edits of the kernel: loops removed, surfaces shrunk, faces and edges split with their
// attributes carried, faces intersected, curves crossed with faces and projected onto them.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepEdit.h"
#include "platform/kernel/IwBrepRepair.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The caller owns the result. All models in these tests are made through this conversion.
std::unique_ptr<IwBrep> FromShape(const TopoDS_Shape& shape)
{
    return std::unique_ptr<IwBrep>(FromOcctShape(Context(), shape, 0.001));
}

// The area is measured on the shape converted back to OCCT, so it also depends on the trimming
// curves surviving that conversion. For surface properties the mass is the area; the 1e-11 asked
// of the integration leaves room for the 1e-9 comparisons in the tests.
double Area(const IwBrep& brep)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(ToOcctShape(brep), properties, 1e-11);
    return properties.Mass();
}

// A null shape counts as invalid, and the short circuit keeps it away from the analyzer.
bool Valid(const IwBrep& brep)
{
    const TopoDS_Shape shape = ToOcctShape(brep);
    return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid();
}

// The list's type selects the getter at compile time. Whatever is neither IwFace nor IwEdge goes
// to GetVertices, so IwVertex is the one other type meant to compile.
template <class T> size_t Count(const IwBrep& brep)
{
    IwTArray<T*> elements;
    if constexpr (std::is_same_v<T, IwFace>)
        brep.GetFaces(elements);
    else if constexpr (std::is_same_v<T, IwEdge>)
        brep.GetEdges(elements);
    else
        brep.GetVertices(elements);
    return elements.GetSize();
}

// The parameter is the distance from a: the segment from (1, -1, 2) to (1, 3, 2) runs from 0 to 4.
// The caller owns the curve.
IwCurve* Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    // The handle is built from the raw pointer to turn a trimmed curve into a Geom_Curve. OCCT
    // keeps the reference count in the object itself, so this handle keeps the segment alive after
    // the temporary maker is gone.
    const Handle(Geom_Curve) line = GC_MakeSegment(a, b).Value().get();
    return MakeIwCurve(Context(), line, line->FirstParameter(), line->LastParameter());
}

// A flat 4 by 4 patch at z = 0, fitted through sixteen points 4/3 apart. Both parameters run from
// 0 to 1, so a parameter step of 0.5 is a length of 2; the tests on shrinking and on isoparametric
// curves count on this.
Handle(Geom_BSplineSurface) Patch()
{
    TColgp_Array2OfPnt points(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            points(i, j) = gp_Pnt(4.0 * (i - 1) / 3, 4.0 * (j - 1) / 3, 0);
    return GeomAPI_PointsToBSplineSurface(points).Surface();
}

// A bilinear B-spline sheet over [u0, u1] x [v0, v1] through the four corners (p00 at (u0, v0), p10 at (u1, v0)).
std::unique_ptr<IwBrep> BilinearSheet(const gp_Pnt& p00, const gp_Pnt& p10, const gp_Pnt& p01, const gp_Pnt& p11,
                                      double u0, double u1, double v0, double v1)
{
    // The first index of the poles follows u and the second v, so p10 goes to (2, 1) and p01 to
    // (1, 2). Swapping them would exchange the directions and turn the normal round.
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = p00;
    poles(2, 1) = p10;
    poles(1, 2) = p01;
    poles(2, 2) = p11;
    TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 2);
    uKnots(1) = u0;
    uKnots(2) = u1;
    vKnots(1) = v0;
    vKnots(2) = v1;
    TColStd_Array1OfInteger multiplicities(1, 2);
    // At degree 1, multiplicity 2 at both end knots clamps the sheet, so it passes through its
    // four corner poles. The knot values set the parameter range without changing the shape.
    multiplicities.Init(2);
    const Handle(Geom_Surface) surface =
        new Geom_BSplineSurface(poles, uKnots, vKnots, multiplicities, multiplicities, 1, 1);
    return FromShape(BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
}

// A face of radius 1 around (2, 2) cut from the 4 by 4 patch. The cylinder reaches from z = -1 to
// z = 1, so it passes right through the sheet. The face's surface is larger than the face, which
// gives the untrimming and shrinking tests something to work on.
TopoDS_Shape Disc()
{
    return BRepAlgoAPI_Common(BRepBuilderAPI_MakeFace(Patch(), 1e-7).Face(),
                              BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp_Dir(0, 0, 1)), 1, 2).Shape())
        .Shape();
}

// The B-rep must have at least one face. The callers pass models with a single face, so the order
// of the list plays no part.
IwFace* FirstFace(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces[0];
}

// An attribute that copies itself onto what an operation makes from its carrier.
class Tag : public IwAttribute
{
public:
    // The id is the one the splitting test passes to FindAttribute to tell the old edges from the
    // new.
    explicit Tag(IwContext& context) : IwAttribute(context, 20003) {}
    IwAttribute* MakeCopy(IwContext& context) const override { return new Tag(context); }
};

TEST(BrepEdit, RemovingLoopsClosesHolesAndUntrimsFaces)
{
    // A 4 by 4 square less a hole of radius 1, so the area starts at 16 - pi and must be 16 once
    // the hole is closed.
    auto holed = FromShape(BRepAlgoAPI_Cut(BRepBuilderAPI_MakeFace(gp_Pln(), -2, 2, -2, 2).Face(),
                                           BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 1, 2).Shape())
                               .Shape());
    IwTArray<IwLoop*> loops;
    FirstFace(*holed)->GetLoops(loops);
    // The test takes the outline as loops[0] and the hole as loops[1]. Were they the other way
    // round, the area and the edge count below would not come out.
    ASSERT_EQ(loops.GetSize(), 2u);
    EXPECT_EQ(IwRemoveLoops(*holed, {loops[1]}), IW_SUCCESS);
    EXPECT_TRUE(Valid(*holed));
    EXPECT_NEAR(Area(*holed), 16, 1e-9);
    // The four sides of the square remain; the circle's edge must go with its loop.
    EXPECT_EQ(Count<IwEdge>(*holed), 4u);

    auto disc = FromShape(Disc());
    IwTArray<IwLoop*> outer;
    FirstFace(*disc)->GetLoops(outer);
    // With its only loop removed, the face extends to the bounds of its surface, and the area
    // grows from pi to the patch's 16.
    EXPECT_EQ(IwRemoveLoops(*disc, {outer[0]}), IW_SUCCESS);
    EXPECT_TRUE(Valid(*disc));
    EXPECT_NEAR(Area(*disc), 16, 1e-6);

    // A loop of another B-rep is refused, and the B-rep stays.
    auto other = FromShape(Disc());
    IwTArray<IwLoop*> foreign;
    FirstFace(*other)->GetLoops(foreign);
    EXPECT_EQ(IwRemoveLoops(*disc, {foreign[0]}), IW_ERR_GENERAL);
    EXPECT_NEAR(Area(*disc), 16, 1e-6);
}

TEST(BrepEdit, ShrinkingKeepsTheFaceOnASmallerSurface)
{
    auto disc = FromShape(Disc());
    const double area = Area(*disc);
    EXPECT_EQ(IwShrinkFaceSurfaces(*disc), IW_SUCCESS);
    EXPECT_TRUE(Valid(*disc));
    // The area is compared relative to its size, since shrinking may change the surface but not
    // the trimmed face.
    EXPECT_NEAR(Area(*disc), area, 1e-9 * area);
    // The disc is 2 wide on a patch of 4 units per unit of parameter, so it needs 2 / 4 = 0.5 in
    // each direction. The limit of 0.51 allows a small margin, while the unshrunk range of 1 would
    // fail.
    const IwExtent2d domain = FirstFace(*disc)->GetSurface()->GetNaturalUVDomain();
    EXPECT_LT(domain.u.GetLength(), 0.51);
    EXPECT_LT(domain.v.GetLength(), 0.51);
    // Nothing left to shrink, and nothing to shrink on an unbounded plane.
    EXPECT_EQ(IwShrinkFaceSurfaces(*disc), IW_EMPTY_RESULT);
    // The box's faces lie on planes without bounds, so the call has to report an empty result
    // rather than success.
    auto box = FromShape(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_EQ(IwShrinkFaceSurfaces(*box), IW_EMPTY_RESULT);
}

TEST(BrepEdit, SplittingAlongACurveCarriesAttributesToThePiecesButNotToTheCut)
{
    auto box = FromShape(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    for (size_t i = 0; i < edges.GetSize(); ++i)
        edges[i]->AddAttribute(new Tag(Context()));
    // The segment lies in the top face at x = 1 and overshoots it by 1 at both ends, so it divides
    // that face completely. The top counts twice afterwards, which makes 6 + 1 = 7 faces.
    std::unique_ptr<IwCurve> cut(Segment({1, -1, 2}, {1, 3, 2}));
    ASSERT_EQ(IwSplitFacesAlongCurves(*box, {cut.get()}, 1e-7), IW_SUCCESS);
    EXPECT_TRUE(Valid(*box));
    EXPECT_TRUE(box->IsManifoldSolid());
    EXPECT_EQ(Count<IwFace>(*box), 7u);
    IwTArray<IwEdge*> after;
    box->GetEdges(after);
    // The cut also splits the two top edges it meets. Their halves inherit the tag through
    // MakeCopy, so the edge along the cut is the one left without.
    size_t untagged = 0;
    for (size_t i = 0; i < after.GetSize(); ++i)
        untagged += after[i]->FindAttribute(20003) ? 0 : 1;
    EXPECT_EQ(untagged, 1u);
    // A curve off every face splits nothing.
    std::unique_ptr<IwCurve> away(Segment({5, 5, 5}, {6, 6, 6}));
    EXPECT_EQ(IwSplitFacesAlongCurves(*box, {away.get()}, 1e-7), IW_EMPTY_RESULT);
}

TEST(BrepEdit, SplittingASheetOnAnAffineSurfaceAlongALineAndACurve)
{
    // A parallelogram of area 12 as a bilinear B-spline, its parameters not its lengths: the cuts take their
    // parameter-plane curves from the surface's affine map, and the areas, integrated over those curves,
    // show them exact.
    auto sheet = BilinearSheet({0, 0, 0}, {4, 0, 0}, {1, 3, 0}, {5, 3, 0}, 0, 2, -1, 0.5);
    // The wave starts below the sheet at y = -1 and ends above it at y = 4, so it crosses both
    // long sides. It stays to the left of the line at x = 2.5, and two cuts that don't meet leave
    // three strips.
    TColgp_Array1OfPnt through(1, 4);
    through(1) = gp_Pnt(1.2, -1, 0);
    through(2) = gp_Pnt(1.8, 1, 0);
    through(3) = gp_Pnt(1.4, 2, 0);
    through(4) = gp_Pnt(2, 4, 0);
    const Handle(Geom_Curve) wave = Handle(Geom_Curve)(GeomAPI_PointsToBSpline(through).Curve());
    std::unique_ptr<IwCurve> curve(
        MakeIwCurve(Context(), wave, wave->FirstParameter(), wave->LastParameter()));
    std::unique_ptr<IwCurve> line(Segment({2.5, -1, 0}, {2.5, 4, 0}));
    ASSERT_EQ(IwSplitFacesAlongCurves(*sheet, {line.get(), curve.get()}, 1e-7), IW_SUCCESS);
    EXPECT_TRUE(Valid(*sheet));
    ASSERT_EQ(Count<IwFace>(*sheet), 3u);
    EXPECT_NEAR(Area(*sheet), 12, 1e-9);
    // Right of the line: 12 less the integral of 2.5 - y / 3 over y in [0, 3].
    const TopoDS_Shape shape = ToOcctShape(*sheet);
    bool right = false;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(f.Current(), properties, 1e-11);
        // At height y the sheet ends at x = 4 + y / 3, so the width right of the line is 1.5 + y /
        // 3, which integrates to 4.5 + 1.5 = 6. The two strips on the left also make 6 together,
        // so the centre of mass is tested as well, to be sure the area found lies on the right.
        right = right || (std::abs(properties.Mass() - 6) < 1e-9 && properties.CentreOfMass().X() > 2.5);
    }
    EXPECT_TRUE(right);
}

TEST(BrepEdit, SplittingByCuttingFacesSplitsTheSurfaceOnly)
{
    auto box = FromShape(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    // The cutting face stands at x = 1 and is larger than the box. It crosses four of the box's
    // faces and runs parallel to the other two, which gives 4 * 2 + 2 = 10 faces.
    auto plane = FromShape(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(1, 0, 0), gp_Dir(1, 0, 0)), -5, 5, -5, 5).Face());
    ASSERT_EQ(IwSplitFacesAlongCurves(*box, {}, 1e-7, {FirstFace(*plane)}), IW_SUCCESS);
    EXPECT_EQ(Count<IwFace>(*box), 10u);
    EXPECT_TRUE(box->IsManifoldSolid());
    // Six faces of area 4 make 24. A face put into the section would add at least another 4, so
    // this shows that the inside stays undivided.
    EXPECT_NEAR(Area(*box), 24, 1e-9);
}

TEST(BrepEdit, SplittingEdgesAtPointsAddsVerticesOnlyInsideEdges)
{
    auto box = FromShape(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    // The point is the middle of the edge from (0, 0, 0) to (2, 0, 0), so one of the twelve edges
    // becomes two.
    EXPECT_EQ(IwSplitEdgesAtPoints(*box, {{1, 0, 0}}, 1e-6), IW_SUCCESS);
    EXPECT_EQ(Count<IwEdge>(*box), 13u);
    EXPECT_TRUE(Valid(*box));
    // This point is already a corner of the box. It lies on edges but inside none, so nothing is
    // split and the result is empty.
    EXPECT_EQ(IwSplitEdgesAtPoints(*box, {{2, 0, 0}}, 1e-6), IW_EMPTY_RESULT);
}

TEST(BrepEdit, DeletingSeveralVerticesAtOnce)
{
    BRepBuilderAPI_MakePolygon polygon;
    // The points (1, 0, 0) and (2, 1, 0) lie in the middle of straight sides. The outline
    // therefore has six edges though its shape has four sides, and both points can go without
    // changing the face.
    for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0), gp_Pnt(2, 2, 0),
                            gp_Pnt(0, 2, 0)})
        polygon.Add(p);
    polygon.Close();
    auto face = FromShape(BRepBuilderAPI_MakeFace(polygon.Wire()).Face());
    IwTArray<IwVertex*> vertices;
    face->GetVertices(vertices);
    std::vector<IwVertex*> middles;
    // The vertices are found by position, so the test doesn't depend on the order in which
    // GetVertices lists them.
    for (size_t i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetPoint().DistanceBetween({1, 0, 0}) < 1e-9 ||
            vertices[i]->GetPoint().DistanceBetween({2, 1, 0}) < 1e-9)
            middles.push_back(vertices[i]);
    ASSERT_EQ(middles.size(), 2u);
    EXPECT_EQ(IwDeleteTopologicalVertices(*face, middles), IW_SUCCESS);
    // Each vertex removed joins two edges into one: 6 - 2 = 4.
    EXPECT_EQ(Count<IwEdge>(*face), 4u);
    EXPECT_TRUE(Valid(*face));
}

TEST(BrepEdit, FacesAndCurvesMeetAndCurvesProjectOntoFaces)
{
    auto box = FromShape(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    // A horizontal face at z = 1, reaching well beyond the box, so its own outline plays no part
    // in the intersections.
    auto plane = FromShape(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(1, 1, 1), gp_Dir(0, 0, 1)), -5, 5, -5, 5).Face());
    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    size_t crossings = 0;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        std::vector<IwCurve*> curves;
        // Success is expected for the top and bottom too, which are parallel to the plane: a pair
        // of faces that don't meet gives no curves, not an error. The four side faces give one
        // curve each.
        ASSERT_EQ(IwIntersectFaces(Context(), *faces[i], *FirstFace(*plane), 1e-7, curves), IW_SUCCESS);
        crossings += curves.size();
        for (IwCurve* curve : curves)
        {
            IwPoint3d point;
            curve->EvaluatePoint(curve->GetNaturalInterval().min, point);
            EXPECT_NEAR(point.z, 1, 1e-9);
            // The curves found belong to the caller.
            delete curve;
        }
    }
    EXPECT_EQ(crossings, 4u);

    // The line runs up through the middle of the box, entering at z = 0 and leaving at z = 2. It
    // begins and ends 1 outside, so both crossings lie within its interval.
    std::unique_ptr<IwCurve> through(Segment({1, 1, -1}, {1, 1, 3}));
    std::vector<double> parameters;
    EXPECT_EQ(IwIntersectCurveFaces(*through, *box, {}, 1e-7, parameters), IW_SUCCESS);
    ASSERT_EQ(parameters.size(), 2u);

    std::unique_ptr<IwCurve> above(Segment({0.5, -1, 5}, {0.5, 3, 5}));
    std::vector<IwCurve*> projected;
    std::vector<IwFace*> onFaces;
    std::vector<IwFace*> top;
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        IwExtent3d extent;
        faces[i]->CalcBoundingBox(extent);
        // The lowest point of the face is tested, not the highest: the side faces reach z = 2 as
        // well, but they begin at 0.
        if (extent.min.z > 2 - 1e-6)
            top.push_back(faces[i]);
    }
    ASSERT_EQ(top.size(), 1u);
    IwProjectCurveParallel(Context(), *above, {0, 0, -1}, top, 1e-7, projected, onFaces);
    ASSERT_EQ(projected.size(), 1u);
    // The two result lists go together by index: the face at a position is the one its curve was
    // projected onto.
    EXPECT_EQ(onFaces[0], top[0]);
    IwPoint3d start;
    projected[0]->EvaluatePoint(projected[0]->GetNaturalInterval().min, start);
    EXPECT_NEAR(start.z, 2, 1e-7);
    delete projected[0];

    // The curve in the list has just been deleted. The list must be emptied before it is used
    // again, or the loop at the end could delete that curve a second time.
    projected.clear();
    onFaces.clear();
    IwProjectCurveNormal(Context(), *above, top, 1e-6, projected, onFaces);
    ASSERT_FALSE(projected.empty());
    for (IwCurve* curve : projected)
        delete curve;
}

// Onto a plane the projection is made directly; OCCT's projection (the curve's sweep cut by the face) is the
// reference: lines, curves parallel to the face and tilted ones, inside the face, beside it, ending on its
// outline, crossing the outline and the hole.
TEST(BrepEdit, ParallelProjectionOntoAPlanarFaceMatchesOcctsProjection)
{
    // A plate 10 by 10 and 2 thick, with a hole of radius 2 through its middle. Its top face at z
    // = 2 has both an outline and a hole for the projected curves to cross.
    const TopoDS_Shape drilled =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 10, 2).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 4).Shape())
            .Shape();
    const auto plate = FromShape(drilled);
    IwTArray<IwFace*> faces;
    plate->GetFaces(faces);
    IwFace* top = nullptr;
    for (size_t i = 0; i < faces.GetSize(); ++i)
        if (IwExtent3d extent; faces[i]->CalcBoundingBox(extent) == IW_SUCCESS && extent.min.z > 2 - 1e-6)
            top = faces[i];
    ASSERT_TRUE(top);
    // The cached conversion maps the kernel's face to its OCCT counterpart, so the reference
    // projection works on the very same face.
    const TopoDS_Face face = TopoDS::Face(CachedOcctShape(*plate)->map.FindShape(top));
    const auto length = [](const TopoDS_Shape& shape)
    {
        GProp_GProps properties;
        BRepGProp::LinearProperties(shape, properties);
        return properties.Mass();
    };
    // The declared return type puts the new circle into a handle at once, so it is reference
    // counted from the start.
    const auto circle = [](gp_Pnt centre, gp_Dir normal, double radius) -> Handle(Geom_Curve)
    { return new Geom_Circle(gp_Ax2(centre, normal), radius); };
    // The parameters first and last bound the curve. On a line they are lengths, since gp_Dir is
    // normalized; on a circle they are angles in radians.
    struct Case
    {
        const char* name;
        Handle(Geom_Curve) curve;
        double first, last;
        gp_Dir direction;
    };
    // At y = 5 this line runs from x = -1 to x = 11. Straight down it covers 10 of the plate less
    // 4 of the hole, so two pieces of total length 6 remain. In the oblique case the drop of 3
    // moves it by 0.9 in x and -0.6 in y, so it crosses the hole off centre.
    const Handle(Geom_Curve) line = new Geom_Line(gp_Pnt(-1, 5, 5), gp_Dir(1, 0, 0));
    const Case cases[] = {
        {"line across the hole", line, 0, 12, gp_Dir(0, 0, -1)},
        {"line along an oblique direction", line, 0, 12, gp_Dir(0.3, -0.2, -1)},
        {"line from edge to edge", new Geom_Line(gp_Pnt(1, 0, 5), gp_Dir(0, 1, 0)), 0, 10, gp_Dir(0, 0, -1)},
        {"circle round the hole", circle({5, 5, 5}, {0, 0, 1}, 3), 0, 2 * M_PI, gp_Dir(0, 0, -1)},
        {"tilted circle inside", circle({8, 8, 5}, {1, 0, 1}, 1.5), 0, 2 * M_PI, gp_Dir(0, 0, -1)},
        {"circle beside the plate", circle({15, 5, 5}, {0, 0, 1}, 2), 0, 2 * M_PI, gp_Dir(0, 0, -1)},
        {"circle over the edge and the hole", circle({9, 5, 5}, {0, 0, 1}, 3), 0, 2 * M_PI, gp_Dir(0, 0, -1)},
        {"tilted circle beyond the outline", circle({5, 5, 5}, {1, 0, 1}, 6), 0, 2 * M_PI, gp_Dir(0, 0, -1)},
        {"line touching the hole", new Geom_Line(gp_Pnt(-1, 7, 5), gp_Dir(1, 0, 0)), 0, 12, gp_Dir(0, 0, -1)},
        {"line along the outline", new Geom_Line(gp_Pnt(-1, 10, 5), gp_Dir(1, 0, 0)), 0, 12,
         gp_Dir(0, 0, -1)},
        {"line from a corner across", new Geom_Line(gp_Pnt(0, 0, 5), gp_Dir(1, 0.5, 0)), -2, 14,
         gp_Dir(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IwCurve> cutter(MakeIwCurve(Context(), c.curve, c.first, c.last));
        std::vector<IwCurve*> projected;
        std::vector<IwFace*> onFaces;
        const gp_Dir& d = c.direction;
        // Success is required for each case, including the circle beside the plate, which leaves
        // no curve on the face.
        ASSERT_EQ(IwProjectCurveParallel(Context(), *cutter, {d.X(), d.Y(), d.Z()}, {top}, 1e-7, projected, onFaces),
                  IW_SUCCESS);
        double ours = 0;
        for (IwCurve* curve : projected)
        {
            const IwCurveGeometry& geometry = OcctGeometry(*curve);
            // The edge is limited to the piece's interval, as the curve beneath may reach further
            // than the piece.
            const TopoDS_Edge edge =
                BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge();
            ours += length(edge);
            // Every piece lies on the face, inside its outline and outside the hole.
            const gp_Pnt middle = geometry.curve3d->Value(0.5 * (geometry.interval.min + geometry.interval.max));
            EXPECT_NEAR(middle.Z(), 2, 1e-9) << c.name;
            // The distance is taken from the hole's centre on the top face. The line that touches
            // the hole passes at exactly 2, with the middle of its full run over the plate at the
            // point of contact, so the bound needs its small allowance.
            EXPECT_GT(middle.Distance(gp_Pnt(5, 5, 2)), 2 - 1e-6) << c.name;
            delete curve;
        }
        const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(c.curve, c.first, c.last).Edge();
        const BRepProj_Projection projection(edge, face, d);
        // A projection that OCCT doesn't complete counts as length 0, so the kernel then has to
        // return no length either.
        const double occt = projection.IsDone() ? length(projection.Shape()) : 0;
        // The allowance is relative for lengths above 1 and a plain 1e-6 below that, so it doesn't
        // vanish when the expected length is 0.
        EXPECT_NEAR(ours, occt, 1e-6 * std::max(occt, 1.0)) << c.name;
    }
}

// On a planar face whose parameters are no affine image (a trapezoid as a bilinear patch) a projection inside
// is made directly, one across the outline by the general projection: both as OCCT's.
TEST(BrepEdit, ParallelProjectionOntoATrapezoidPatchMatchesOcctsProjection)
{
    // The sheet is 10 wide at y = 0 and 4 wide at y = 6. Opposite corners don't add up to the same
    // point, (6, 6) against (12, 6), so equal parameter steps are not equal lengths across the
    // sheet.
    const auto sheet = BilinearSheet({0, 0, 0}, {10, 0, 0}, {2, 6, 0}, {6, 6, 0}, 0, 1, 0, 1);
    IwFace* onto = FirstFace(*sheet);
    const TopoDS_Face face = TopoDS::Face(CachedOcctShape(*sheet)->map.FindShape(onto));
    const auto length = [](const TopoDS_Shape& shape)
    {
        GProp_GProps properties;
        BRepGProp::LinearProperties(shape, properties);
        return properties.Mass();
    };
    // At y = 3 the sheet reaches from x = 1 to x = 8, so the line keeps 7 of its 12. The first
    // circle is centred on the slanted right side and is cut by it; the second lies wholly inside
    // and keeps its full 2 pi.
    const std::vector<Handle(Geom_Curve)> cases = {
        new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(-1, 3, 4), gp_Dir(1, 0, 0)), 0, 12),
        new Geom_Circle(gp_Ax2(gp_Pnt(8, 3, 4), gp_Dir(0, 0, 1)), 2),
        new Geom_Circle(gp_Ax2(gp_Pnt(5, 2, 4), gp_Dir(0, 0, 1)), 1)};
    for (const auto& curve : cases)
    {
        std::unique_ptr<IwCurve> cutter(
            MakeIwCurve(Context(), curve, curve->FirstParameter(), curve->LastParameter()));
        std::vector<IwCurve*> projected;
        std::vector<IwFace*> onFaces;
        ASSERT_EQ(IwProjectCurveParallel(Context(), *cutter, {0, 0, -1}, {onto}, 1e-7, projected, onFaces),
                  IW_SUCCESS);
        double ours = 0;
        for (IwCurve* piece : projected)
        {
            const IwCurveGeometry& geometry = OcctGeometry(*piece);
            ours +=
                length(BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max)
                           .Edge());
            delete piece;
        }
        const BRepProj_Projection projection(BRepBuilderAPI_MakeEdge(curve).Edge(), face, gp_Dir(0, 0, -1));
        EXPECT_NEAR(ours, length(projection.Shape()), 1e-6);
        // Every case meets the sheet, so two empty projections must not pass as a match.
        EXPECT_GT(ours, 0);
    }
}

TEST(BrepEdit, IsoParametricCurvesLieOnTheSurfaceInsideItsDomain)
{
    auto disc = FromShape(BRepBuilderAPI_MakeFace(Patch(), 1e-7).Face());
    const IwSurface& surface = *FirstFace(*disc)->GetSurface();
    // Held at 0.5 in the second parameter, the curve runs along x at y = 4 * 0.5 = 2, and its far
    // end is at x = 4.
    std::unique_ptr<IwCurve> iso(IwCreateIsoParametricCurve(Context(), surface, 0, 0.5));
    ASSERT_TRUE(iso);
    IwPoint3d point;
    iso->EvaluatePoint(iso->GetNaturalInterval().max, point);
    EXPECT_NEAR(point.x, 4, 1e-9);
    EXPECT_NEAR(point.y, 2, 1e-9);
    // The value 7 lies outside the surface's range of 0 to 1, and the answer is a null pointer,
    // not a curve on an extended surface.
    EXPECT_EQ(IwCreateIsoParametricCurve(Context(), surface, 1, 7), nullptr);
}
} // namespace

TEST(BrepEdit, ACutEndingInsideAFaceIsASlitThatCanBeDeleted)
{
    // One cut crosses the sheet; the other runs in from its side and ends inside.
    auto sheet = FromShape(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 4, 0, 4).Face());
    // Within the sheet the slit covers x from 0 to 2 at y = 2 and stops short of the other cut at
    // x = 3. It therefore separates nothing, and the sheet comes out as two faces, not three.
    std::unique_ptr<IwCurve> slit(Segment({-1, 2, 0}, {2, 2, 0}));
    std::unique_ptr<IwCurve> across(Segment({3, -1, 0}, {3, 5, 0}));
    ASSERT_EQ(IwSplitFacesAlongCurves(*sheet, {slit.get(), across.get()}, 1e-7), IW_SUCCESS);
    EXPECT_TRUE(Valid(*sheet));
    EXPECT_EQ(Count<IwFace>(*sheet), 2u);
    IwTArray<IwEdge*> edges;
    sheet->GetEdges(edges);
    // A slit has the same face on both its sides: one face, but four edge uses. The cut at x = 3
    // fails the first condition because it borders two faces, and an edge of the outline fails the
    // second.
    std::vector<IwEdge*> slits, boundary;
    for (size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwTArray<IwFace*> faces;
        IwTArray<IwEdgeuse*> uses;
        edges[i]->GetFaces(faces);
        edges[i]->GetEdgeuses(uses);
        (faces.GetSize() == 1 && uses.GetSize() == 4 ? slits : boundary).push_back(edges[i]);
    }
    ASSERT_EQ(slits.size(), 1u);
    // The slit goes back to OCCT inside its face, and comes again as a slit.
    auto again = FromShape(ToOcctShape(*sheet));
    EXPECT_EQ(Count<IwEdge>(*again), edges.GetSize());

    // An edge on the boundary is no slit: deleting it would change its face.
    const size_t vertices = Count<IwVertex>(*sheet);
    EXPECT_EQ(IwDeleteEdgesIfTopological(*sheet, {boundary.front()}), IW_EMPTY_RESULT);
    ASSERT_EQ(IwDeleteEdgesIfTopological(*sheet, slits), IW_SUCCESS);
    EXPECT_TRUE(Valid(*sheet));
    // The list still dates from before the deletion and now holds a pointer to the removed slit,
    // so its size alone is used. It had 7 outline edges, the cut across and the slit, 9 in all,
    // and 8 must remain.
    EXPECT_EQ(Count<IwEdge>(*sheet), edges.GetSize() - 1);
    // Its end inside the face goes; its end on the side stays, between two edges of the side.
    EXPECT_EQ(Count<IwVertex>(*sheet), vertices - 1);
    // The faces on either side of x = 3 have areas 12 and 4; removing the slit must leave their
    // sum as it was.
    EXPECT_NEAR(Area(*sheet), 16, 1e-9);
}
