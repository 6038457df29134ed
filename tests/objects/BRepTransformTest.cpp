/*
 * Checks what a matrix does to a B-rep, both through the document object's transform and directly
 * on the kernel B-rep. Small builders supply the moves, turns, scales, shears and mirrors, and a
 * helper passes each with its inverse to the document object. Tests on the kernel level copy the
 * B-rep first, because that transform changes its argument in place. Results are judged against
 * OCCT's volume and area integrals, topology checks, and curves built afresh from the same moved
 * geometry. Mesh tests compare a running count of meshed faces before and after an operation, so
 * the count must be read once the input already exists.
 */
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepTransform.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/Primitives.h"

#include "../tessellation/OcctSolids.h"
#include "FanTessellator.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "runtime/DisplayMesh.h"
#include "runtime/ParamPlane.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
// Integrated adaptively: the fixed Gauss rule is off by about 1e-4 on rational B-spline faces.
double VolumeOf(const IwBrep& brep)
{
    // The last argument asks OCCT for a relative error of 1e-10, well under the tightest bound the
    // tests put on a volume, 1e-9. The mass is signed: faces turned inwards would give a negative
    // volume.
    GProp_GProps props;
    BRepGProp::VolumeProperties(ToOcctShape(brep), props, 1e-10);
    return props.Mass();
}

BaseMatrix<double> Identity()
{
    BaseMatrix<double> m;
    m.Scaling(BasePoint3D<double>{0, 0, 0}, 1, 1, 1);
    return m;
}

// Overwrites just the fourth row of an identity, where the translation sits, so points multiply
// the matrix from the left as row vectors. Move(3, -4, 5) takes the origin to (3, -4, 5).
BaseMatrix<double> Move(double x, double y, double z)
{
    BaseMatrix<double> m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Scales about a point off the origin, so the matrix also carries a translation. Scale(2, 1, 1)
// sends x to 1 + 2(x - 1) = 2x - 1 and leaves y and z alone. The determinant is still x * y * z.
BaseMatrix<double> Scale(double x, double y, double z)
{
    BaseMatrix<double> m;
    m.Scaling(BasePoint3D<double>{1, -2, 0.5}, x, y, z);
    return m;
}

// With a scale of 1 this is a rigid motion about a slanted axis, so no face of a box stays square
// to the world axes. With 2.5 lengths grow alike in every direction and volumes by 2.5 cubed,
// 15.625.
BaseMatrix<double> Turn(double scale)
{
    BaseMatrix<double> turn, grow, m;
    turn.Rotation({1, 2, 3}, {1, 1, 1}, 0.7);
    grow.Scaling(BasePoint3D<double>{0, 0, 0}, scale, scale, scale);
    BaseMatrix<double>::Multiply(turn, grow, m);
    return m;
}

BaseMatrix<double> Shear()
{
    BaseMatrix<double> m = Move(1, 0, -2);
    // Adds half of z to x, so together with the move (0, 0, 4) goes to (3, 0, 2). Angles change
    // but the determinant stays 1, which makes this a volume-keeping transform that is not rigid.
    m.m[2][0] = 0.5;
    return m;
}

BaseMatrix<double> Mirror()
{
    BaseMatrix<double> m;
    // The plane is given by a point and a normal, and this normal has length √2, so the case also
    // covers input that is not normalised.
    m.Mirror({1, 0, 0}, {1, 1, 0});
    return m;
}

// Takes the matrix by value, so the caller's own stays as it was. A singular matrix, such as a
// flattening one, fails the expectation here but does not stop the test.
BaseMatrix<double> Inverse(BaseMatrix<double> m)
{
    EXPECT_TRUE(m.Invert());
    return m;
}

// Runs the document-level transform, which wants the matrix and its inverse together. The cast
// gives null when the result is missing or is not a B-rep, hence the checks on the returned
// pointer.
CRefPtr<BRep> Transformed(const BRep& brep, const BaseMatrix<double>& m)
{
    CRefPtr<GeomObjectBase> result;
    brep.Transform(m, Inverse(m), 0, result);
    return CRefPtr<BRep>(dynamic_cast<BRep*>(result.Get()));
}

// One face is enough: a cylinder counts through its round side, whatever form its flat ends have.
// A surface type other than B-spline also counts, even if it does not call itself analytic.
bool AnySurfaceAnalytic(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
        if (face->GetSurface()->IsAnalytic() || face->GetSurface()->GetType() != IW_TYPE_BSPLINE_SURFACE)
            return true;
    return false;
}

void ExpectNearPoint(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected, double tolerance,
                     const std::string& what)
{
    EXPECT_LT((actual - expected).Length(), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") for (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

void ExpectSameSnaps(const std::vector<WeakCurveOsnapPoint>& actual, const std::vector<WeakCurveOsnapPoint>& expected,
                     const Curve& actualCurve, const Curve& expectedCurve, double tolerance, const std::string& what)
{
    // The loop reads both lists with one index, so their lengths must agree first. A failed ASSERT
    // leaves only this helper, and the calling test goes on to its next comparison.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // The object a snap lies on, as the curve itself (-1) or its segment's index.
    const auto place = [](const GeomObjectBase* object, const Curve& curve)
    { return object == &curve ? -1 : CastToCurveSegment(object)->GetIndex(); };
    for (size_t i = 0; i < actual.size(); ++i)
    {
        ExpectNearPoint(actual[i].point, expected[i].point, tolerance, what + " point");
        // Parameters are compared exactly, unlike points, since moving a curve has no reason to
        // change them even by rounding.
        EXPECT_EQ(actual[i].parameter, expected[i].parameter) << what;
        EXPECT_EQ(place(actual[i].object, actualCurve), place(expected[i].object, expectedCurve)) << what;
    }
}

void ExpectSameBox(const BoundingBox& actual, const BoundingBox& expected, double tolerance, const std::string& what)
{
    ASSERT_EQ(actual.valid, expected.valid) << what;
    // Two invalid boxes count as equal, and their corners are not read.
    if (!expected.valid)
        return;
    ExpectNearPoint(actual.min, expected.min, tolerance, what + " min");
    ExpectNearPoint(actual.max, expected.max, tolerance, what + " max");
}

// Every edge curve of the two B-reps alike, up to rounding of what has a place or a size.
void ExpectSameEdgeCurves(const BRep& actual, const BRep& expected, const std::string& what)
{
    const std::vector<CRefPtr<Curve>>& curves = actual.GetEdgeCurves();
    const std::vector<CRefPtr<Curve>>& wanted = expected.GetEdgeCurves();
    ASSERT_EQ(curves.size(), wanted.size()) << what;
    BoundingBox whole;
    expected.GetBoundingBox(whole);
    // Rounding grows with both the size of the model and its distance from the origin, so the
    // tolerance follows both. A box with a diagonal of 10 whose far corner lies 12 out gets 1e-11
    // * 23 = 2.3e-10.
    const double tolerance = 1e-11 * (1 + whole.DiagonalLength() + whole.max.Length());
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const Curve& curve = *curves[i];
        const Curve& want = *wanted[i];
        const std::string edge = what + ", edge " + std::to_string(i);
        EXPECT_EQ(curve.IsClosed(), want.IsClosed()) << edge;
        BoundingBox box, wantedBox;
        curve.GetBoundingBox(box);
        want.GetBoundingBox(wantedBox);
        ExpectSameBox(box, wantedBox, tolerance, edge + " box");
        ASSERT_EQ(curve.GetSegmentCount(), want.GetSegmentCount()) << edge;
        for (size_t k = 0; k < curve.GetSegmentCount(); ++k)
        {
            const CurveSegment& segment = *curve.GetSegment(k);
            const CurveSegment& wantedSegment = *want.GetSegment(k);
            const std::string part = edge + ", segment " + std::to_string(k);
            // The kind must match before the conic data is read below, because the branch looks at
            // the kind of the first segment but reads frames and radii from both.
            ASSERT_EQ(segment.GetAnalyticType(), wantedSegment.GetAnalyticType()) << part;
            segment.GetBoundingBox(box);
            wantedSegment.GetBoundingBox(wantedBox);
            ExpectSameBox(box, wantedBox, tolerance, part + " box");
            if (segment.GetAnalyticType() == CurveAnalytic_Arc || segment.GetAnalyticType() == CurveAnalytic_Ellipse)
            {
                const BaseParamPlane<double>& frame = segment.GetConicFrame();
                const BaseParamPlane<double>& wantedFrame = wantedSegment.GetConicFrame();
                ExpectNearPoint(frame.origin, wantedFrame.origin, tolerance, part + " centre");
                // Axes are directions with no place or size of their own, so they get a fixed
                // bound instead of the one that grows with the model.
                ExpectNearPoint(frame.xaxis, wantedFrame.xaxis, 1e-9, part + " x axis");
                ExpectNearPoint(frame.zaxis, wantedFrame.zaxis, 1e-9, part + " z axis");
                EXPECT_NEAR(segment.GetRadius(), wantedSegment.GetRadius(), tolerance) << part;
                EXPECT_NEAR(segment.GetRadius2(), wantedSegment.GetRadius2(), tolerance) << part;
            }
        }
        ExpectSameSnaps(curve.GetEndSnaps(), want.GetEndSnaps(), curve, want, tolerance, edge + " end snaps");
        ExpectSameSnaps(curve.GetMidSnaps(), want.GetMidSnaps(), curve, want, tolerance, edge + " mid snaps");
        ExpectSameSnaps(curve.GetCenterSnaps(), want.GetCenterSnaps(), curve, want, tolerance,
                        edge + " centre snaps");
    }
}

// Goes through the same creation path as any other B-rep. The result is a raw pointer that callers
// put into a CRefPtr at once.
BRep* FromShape(const TopoDS_Shape& shape)
{
    return CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001), nullptr);
}

// Copies the indices of the first mesh of face 0, three to a triangle, so two B-reps can be
// compared by value after either has changed. The B-rep must have a face with at least one mesh.
std::vector<uint16_t> FirstFaceIndices(const BRep& brep)
{
    const DisplayMesh& mesh = brep.GetFaces()[0]->GetMeshes()->front();
    return {mesh.indices.get(), mesh.indices.get() + mesh.indexCount};
}
} // namespace

TEST(BRepTransformTest, TransformedSolidsStayValidAndScaleTheirVolumeByTheDeterminant)
{
    // Held as factories so that a solid is built only when its turn comes, and one original then
    // serves for all matrices.
    const std::vector<std::pair<const char*, std::function<BRep*()>>> solids = {
        {"box", [] { return CreateBox(c_WorldPlane, 2, 3, 4); }},
        {"sphere", [] { return CreateSphere(c_WorldPlane, 5); }},
        {"cylinder", [] { return CreateCylinder(c_WorldPlane, 2, 7); }},
        {"cone", [] { return CreateCone(c_WorldPlane, 3, 4); }},
    };
    const std::vector<std::pair<const char*, BaseMatrix<double>>> matrices = {
        {"move", Move(3, -4, 5)},      {"turn", Turn(1)},   {"turn and grow", Turn(2.5)},
        {"stretch", Scale(2, 1, 3)},   {"shear", Shear()},  {"mirror", Mirror()},
        {"mirror and stretch", [] {
             BaseMatrix<double> m;
             // The determinant is -1 * 2 = -2, so this case needs both the reversal of a mirror
             // and the loss of exact round surfaces in one step.
             BaseMatrix<double>::Multiply(Mirror(), Scale(1, 2, 1), m);
             return m;
         }()},
    };
    for (const auto& [solidName, make] : solids)
    {
        CRefPtr<BRep> solid(make());
        ASSERT_TRUE(solid) << solidName;
        const double volume = VolumeOf(*solid->GetIwBrep());
        for (const auto& [matrixName, m] : matrices)
        {
            SCOPED_TRACE(std::string(solidName) + ", " + matrixName);
            CRefPtr<BRep> moved = Transformed(*solid, m);
            ASSERT_TRUE(moved);
            EXPECT_EQ(moved->GetIwBrep()->CheckTopology(), IW_SUCCESS);
            EXPECT_TRUE(moved->IsSolid());
            // Positive: a mirrored solid still has its material inside.
            EXPECT_NEAR(VolumeOf(*moved->GetIwBrep()), volume * std::abs(m.Determinant()), 1e-6 * volume);
        }
    }
}

TEST(BRepTransformTest, RigidMovesKeepAnalyticSurfacesOthersMakeBSplines)
{
    CRefPtr<BRep> cylinder(CreateCylinder(c_WorldPlane, 2, 7));
    // The checks below mean something only if the cylinder starts out with an analytic surface.
    ASSERT_TRUE(AnySurfaceAnalytic(*cylinder->GetIwBrep()));
    EXPECT_TRUE(AnySurfaceAnalytic(*Transformed(*cylinder, Move(1, 2, 3))->GetIwBrep()));
    EXPECT_TRUE(AnySurfaceAnalytic(*Transformed(*cylinder, Turn(1))->GetIwBrep()));
    // Stretched, the round side is a B-spline; the flat ends may stay planes.
    const CRefPtr<BRep> stretchedCylinder = Transformed(*cylinder, Scale(2, 1, 1));
    ASSERT_TRUE(stretchedCylinder);
    IwTArray<IwFace*> stretched;
    stretchedCylinder->GetIwBrep()->GetFaces(stretched);
    for (IwFace* face : stretched)
        EXPECT_TRUE(dynamic_cast<IwPlane*>(face->GetSurface()) || !face->GetSurface()->IsAnalytic());

    // A plane keeps its kind through a rigid move.
    CRefPtr<BRep> plane(CreatePlane(c_WorldPlane, 2, 3));
    CRefPtr<BRep> turned = Transformed(*plane, Turn(1));
    IwTArray<IwFace*> before, after;
    plane->GetIwBrep()->GetFaces(before);
    turned->GetIwBrep()->GetFaces(after);
    ASSERT_EQ(after.GetSize(), 1u);
    // Compared with the plane's own starting kind rather than a fixed one, so the check holds
    // whichever surface form CreatePlane picks.
    EXPECT_EQ(after[0]->GetSurface()->GetType(), before[0]->GetSurface()->GetType());
    EXPECT_EQ(after[0]->GetSurface()->IsAnalytic(), before[0]->GetSurface()->IsAnalytic());
    EXPECT_EQ(turned->GetIwBrep()->CheckTopology(), IW_SUCCESS);

    // A box's exact planes stay planes: their parameters are lengths, which a rigid motion keeps.
    CRefPtr<BRep> box(CreateBox(c_WorldPlane, 2, 3, 4));
    for (const BaseMatrix<double>& m : {Move(1, 2, 3), Turn(1)})
    {
        const CRefPtr<BRep> moved = Transformed(*box, m);
        ASSERT_TRUE(moved);
        IwTArray<IwFace*> faces;
        moved->GetIwBrep()->GetFaces(faces);
        ASSERT_EQ(faces.GetSize(), 6u);
        for (IwFace* face : faces)
            EXPECT_TRUE(dynamic_cast<IwPlane*>(face->GetSurface()));
    }
}

TEST(BRepTransformTest, MovingCarriesTheMeshesWithoutTessellating)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box(CreateBox(c_WorldPlane, 2, 3, 4));
    // Read after the box is made, so meshing done while building it does not count against the
    // move.
    const size_t meshed = FanTessellator::FacesMeshed();
    CRefPtr<BRep> moved = Transformed(*box, Move(10, 0, 0));
    ASSERT_TRUE(moved);
    EXPECT_EQ(FanTessellator::FacesMeshed(), meshed);
    // A move changes positions but not which vertices form a triangle, so the indices must match
    // one for one.
    EXPECT_EQ(FirstFaceIndices(*moved), FirstFaceIndices(*box));
    const BoundingBox& faceBox = moved->GetFaces()[0]->GetMeshBoundingBox();
    EXPECT_NEAR(faceBox.min.x, box->GetFaces()[0]->GetMeshBoundingBox().min.x + 10, 1e-6);
    BoundingBox bounds;
    ASSERT_TRUE(moved->GetBoundingBox(bounds));
    // The box spans 0 to 2 in x before the move, so 10 to 12 after it.
    EXPECT_NEAR(bounds.min.x, 10, 1e-6);
    EXPECT_NEAR(bounds.max.x, 12, 1e-6);
    // The moved B-rep is a separate document object and must not share the original's identity.
    EXPECT_NE(moved->GetId(), box->GetId());
}

TEST(BRepTransformTest, MirroringReversesTheTrianglesOfSolidsAndSurfaces)
{
    FanTessellator tessellator;
    // Both objects are built before the loop body first runs, so the count taken inside it already
    // includes their meshing.
    for (BRep* made : {CreateBox(c_WorldPlane, 2, 3, 4), CreatePlane(c_WorldPlane, 2, 3)})
    {
        CRefPtr<BRep> brep(made);
        const size_t meshed = FanTessellator::FacesMeshed();
        CRefPtr<GeomObjectBase> result;
        brep->Mirror({0, 0, 1}, {0, 0, 1}, result);
        BRep* mirrored = dynamic_cast<BRep*>(result.Get());
        ASSERT_TRUE(mirrored);
        EXPECT_EQ(FanTessellator::FacesMeshed(), meshed);
        EXPECT_EQ(mirrored->GetIwBrep()->CheckTopology(), IW_SUCCESS);
        EXPECT_EQ(mirrored->IsSolid(), brep->IsSolid());
        std::vector<uint16_t> indices = FirstFaceIndices(*brep);
        // Reversing a triangle keeps its first vertex and swaps the other two, so (0, 1, 2)
        // becomes (0, 2, 1). Without the reversal a mirrored mesh would face the wrong way.
        for (size_t i = 0; i < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
        EXPECT_EQ(FirstFaceIndices(*mirrored), indices);
        BoundingBox bounds;
        ASSERT_TRUE(mirrored->GetBoundingBox(bounds));
        // Mirrored across z = 1, a height z becomes 2 - z. The box from 0 to 4 then spans -2 to 2,
        // and the plane at 0 lands on 2, so one number fits both.
        EXPECT_NEAR(bounds.max.z, 2, 1e-6);
    }
}

TEST(BRepTransformTest, FlatteningRemeshesAndCloningCopies)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box(CreateBox(c_WorldPlane, 2, 3, 4));
    size_t meshed = FanTessellator::FacesMeshed();

    BaseMatrix<double> flatten;
    // A z scale of 0 gives a matrix without an inverse, so this test cannot go through
    // Transformed.
    flatten.Scaling(BasePoint3D<double>{0, 0, 0}, 1, 1, 0);
    CRefPtr<GeomObjectBase> result;
    // The kernel B-rep goes in as a copy with an identity matrix, while the flattening goes in
    // separately as the second matrix.
    box->CreateWithTransformedMesh(NewIwBrep(box->GetIwBrep()), Identity(), flatten, false, result);
    ASSERT_TRUE(result);
    // Each of the box's six faces is meshed once more: squashed flat, the old triangles are not
    // reused.
    EXPECT_EQ(FanTessellator::FacesMeshed(), meshed + 6);

    // Read again because the flattening has just raised the count.
    meshed = FanTessellator::FacesMeshed();
    CRefPtr<GeomObjectBase> clone;
    box->Clone(clone);
    auto* copy = dynamic_cast<BRep*>(clone.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(FanTessellator::FacesMeshed(), meshed);
    EXPECT_NE(copy->GetId(), box->GetId());
    // The clone has a kernel B-rep of its own, so changing one in place leaves the other alone.
    EXPECT_NE(copy->GetIwBrep(), box->GetIwBrep());
    EXPECT_EQ(copy->GetFaces().size(), box->GetFaces().size());
    EXPECT_EQ(FirstFaceIndices(*copy), FirstFaceIndices(*box));
}

// A B-rep moved in place hands its edge curves' kinds, closedness and snap points to its copy, moved along; the
// copy's curves are the same as those of the same moved kernel B-rep made into a document object afresh.
TEST(BRepTransformTest, EdgeCurvesMovedInPlaceAreThoseMeasuredAfresh)
{
    std::vector<occt_solids::NamedShape> shapes = {{"filleted box", occt_solids::FilletedBox()},
                                                   {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()}};
    // A model nobody here made, with lines, arcs and free-form edges.
    const std::vector<occt_solids::NamedShape> model = occt_solids::ModelSolids("CrankArm.brep");
    // Without the model file the test still runs on the two shapes built above.
    if (!model.empty())
        shapes.push_back(model.front());
    // Scales move a B-rep in place only where its curved surfaces take them exactly (not a cylinder's).
    const std::vector<std::pair<const char*, BaseMatrix<double>>> matrices = {
        {"move", Move(3, -4, 5)}, {"turn", Turn(1)}, {"turn and grow", Turn(2.5)}, {"shrink", Scale(0.5, 0.5, 0.5)}};
    for (const auto& [shapeName, shape] : shapes)
    {
        CRefPtr<BRep> original(FromShape(shape));
        ASSERT_TRUE(original) << shapeName;
        ASSERT_FALSE(original->GetEdgeCurves().empty()) << shapeName;
        for (const auto& [matrixName, m] : matrices)
        {
            const std::string what = shapeName + ", " + matrixName;
            // Makes sure rigid motions really take the in-place path. For the scaled matrices
            // nothing is asserted about the path, and the curves are compared whichever one is
            // taken.
            if (std::string(matrixName) == "move" || std::string(matrixName) == "turn")
                ASSERT_TRUE(MovesInPlace(*original->GetIwBrep(), m)) << what;
            CRefPtr<BRep> carried = Transformed(*original, m);
            ASSERT_TRUE(carried) << what;

            // Transform changes the B-rep it is given, and the original is needed unchanged for
            // the next matrix.
            IwBrep* copy = NewIwBrep(original->GetIwBrep());
            ASSERT_TRUE(Transform(copy, m)) << what;
            BRep::CreateOptions options;
            options.facesAlreadySplit = true;
            // Only edge curves are compared, so meshing this second B-rep would be wasted work.
            options.noMeshes = true;
            CRefPtr<BRep> afresh(BRep::Create(copy, options));
            ASSERT_TRUE(afresh) << what;
            ExpectSameEdgeCurves(*carried, *afresh, what);
        }
    }
}

namespace
{
// A strip on a cylinder of radius 5 between two helices, winding 1.96 times round it: its trims span more than
// one period, as a bottle's thread does.
TopoDS_Shape WoundStrip()
{
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 5);
    const double turns = 1.96 * 2 * M_PI, rise = 0.5, height = 1;
    // Corners in the cylinder's own parameters, angle then height. The angle runs to about 12.32,
    // and the slanted sides become helices. One full turn climbs 0.5 * 2π, about 3.14, which is
    // more than the strip's height of 1, so neighbouring turns do not overlap.
    const gp_Pnt2d corners[4] = {{0, 0}, {turns, rise * turns}, {turns, rise * turns + height}, {0, height}};
    BRepBuilderAPI_MakeWire wire;
    for (int i = 0; i < 4; ++i)
    {
        // The remainder joins the last corner back to the first. Edges are added in order round
        // the outline, since each has to connect to the wire built so far.
        const gp_Pnt2d &from = corners[i], &to = corners[(i + 1) % 4];
        const Handle(Geom2d_Curve) line = new Geom2d_Line(from, gp_Dir2d(gp_Vec2d(from, to)));
        // The line's direction has unit length, so its parameter is a distance and the edge runs
        // from 0 to the gap between the two corners.
        wire.Add(BRepBuilderAPI_MakeEdge(line, cylinder, 0, from.Distance(to)).Edge());
    }
    TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, wire.Wire()).Face();
    // The edges were made from parameter curves alone. This gives them the 3D curves that later
    // steps and the validity check need.
    BRepLib::BuildCurves3d(face);
    return face;
}

double AreaOf(const IwBrep& brep)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(ToOcctShape(brep), props, 1e-10);
    return props.Mass();
}
} // namespace

// A face whose trims wind round its periodic surface more than once is stretched with them: a scale of 2 across
// the cylinder's axis doubles its area exactly, and the result is valid with the input's tolerances stretched.
TEST(BRepTransformTest, AGeneralTransformStretchesAFaceWhoseTrimsWindRoundItsSurfaceMoreThanOnce)
{
    const TopoDS_Shape strip = WoundStrip();
    ASSERT_TRUE(BRepCheck_Analyzer(strip).IsValid());
    CRefPtr<BRep> original(FromShape(strip));
    ASSERT_TRUE(original);
    const double area = AreaOf(*original->GetIwBrep());
    // Radius times height times angle: 5 * 1 * 12.315 is about 61.58. Getting this from the
    // converted strip shows that the second turn was not lost or folded onto the first on the way
    // in.
    ASSERT_NEAR(area, 5 * 1 * 1.96 * 2 * M_PI, 1e-6 * area);

    std::unique_ptr<IwBrep> stretched(NewIwBrep(original->GetIwBrep()));
    ASSERT_TRUE(Transform(stretched.get(), Scale(2, 2, 1)));
    const TopoDS_Shape result = ToOcctShape(*stretched);
    EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
    // Radius 5 becomes 10 while the height along the axis stays 1, so the area goes from about
    // 61.58 to 123.15.
    EXPECT_NEAR(AreaOf(*stretched), 2 * area, 1e-8 * area);
    // The transform widens tolerances by its largest stretch, 2, and by no more.
    double widest = 0;
    // Edges are not matched one to one with those of the result, so the widest input tolerance
    // serves as the bound for all of them. An edge visited twice does not change a maximum.
    for (TopExp_Explorer edges(ToOcctShape(*original->GetIwBrep()), TopAbs_EDGE); edges.More(); edges.Next())
        widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    // The tiny factor allows for rounding alone: if the widest input tolerance were 0.001, nothing
    // above 0.002 would pass.
    for (TopExp_Explorer edges(result, TopAbs_EDGE); edges.More(); edges.Next())
        EXPECT_LE(BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())), 2 * widest * (1 + 1e-12));
}

// The bottle's thread winds twice round a cylinder, and its edges on the neck lie 0.0155 off their faces: OCCT's
// own B-spline forms re-fit those trims and came back with tolerances of 30 on a shape 290 across. Stretched
// through forms of its own parametrisation, the bottle keeps its tolerances (stretched) and takes four times
// its volume; the mirror across the plane a picked line gives (its normal normalised, so its matrix rounded)
// stays exact and valid.
TEST(BRepTransformTest, AGeneralTransformStretchesAndMirrorsTheBottle)
{
    const std::vector<occt_solids::NamedShape> model = occt_solids::ModelSolids("bottle.brep");
    // The model comes from shared data that may not be present, and a skip keeps that apart from a
    // failure.
    if (model.empty())
        GTEST_SKIP() << "needs the shared test data";
    CRefPtr<BRep> original(FromShape(model.front().second));
    ASSERT_TRUE(original);
    const double volume = VolumeOf(*original->GetIwBrep());

    std::unique_ptr<IwBrep> stretched(NewIwBrep(original->GetIwBrep()));
    ASSERT_TRUE(Transform(stretched.get(), Scale(2, 2, 1)));
    EXPECT_TRUE(BRepCheck_Analyzer(ToOcctShape(*stretched)).IsValid());
    // The determinant is 2 * 2 * 1 = 4.
    EXPECT_NEAR(VolumeOf(*stretched), 4 * volume, 1e-7 * volume);

    BasePoint3D<double> line{1, 2, 0};
    line.Normalize();
    // Crossing the z axis with the line gives a normal lying in the xy plane, (-2, 1, 0) / √5. Its
    // components cannot be held exactly, so the mirror matrix built from it is orthogonal only up
    // to rounding.
    BasePoint3D<double> normal = BasePoint3D<double>{0, 0, 1}.Cross(line);
    normal.Normalize();
    BaseMatrix<double> acrossTheLine;
    acrossTheLine.Mirror({0, 0, 0}, normal);
    for (const BaseMatrix<double>& mirror : {Mirror(), acrossTheLine})
    {
        std::unique_ptr<IwBrep> mirrored(NewIwBrep(original->GetIwBrep()));
        ASSERT_TRUE(Transform(mirrored.get(), mirror));
        // The bound is a hundred times tighter than for the stretch, because a mirror keeps every
        // length. The sign matters too: a bottle turned inside out would come back with a negative
        // volume.
        EXPECT_NEAR(VolumeOf(*mirrored), volume, 1e-9 * volume);
    }
}
