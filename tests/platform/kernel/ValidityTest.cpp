// Shapes taken through the kernel (conversion, operations, storage) and back
// to OCCT must stay valid in OCCT's checker and keep OCCT's own area and volume.

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctOperation.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Line.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
// The defaults are what a null shape measures: invalid, with no elements. Tests without an OCCT
// shape to measure fill in the expected counts by hand.
struct Measures
{
    bool valid = false;
    int solids = 0;
    int shells = 0;
    int faces = 0;
    int edges = 0;
    int vertices = 0;
    double area = 0;
    double volume = 0;
};

// Area is summed over the faces and volume over the solids only, so free faces add area but no
// volume. A 10 box with a 4 x 4 x 4 cavity gives one solid, two shells, 12 faces, area 600 + 96 =
// 696 and volume 1000 - 64 = 936.
Measures Measure(const TopoDS_Shape& shape)
{
    Measures measures;
    // A conversion that refuses its B-rep returns a null shape; leaving here turns that into an
    // ordinary mismatch in ExpectLike.
    if (shape.IsNull())
        return measures;
    measures.valid = BRepCheck_Analyzer(shape).IsValid();
    // Each element once, however often a compound reaches it.
    TopTools_IndexedMapOfShape faces, solids, shells, edges, vertices;
    // The maps compare shapes without their orientation, so an edge shared by two faces counts
    // once: a box has 12 edges, not 24. Lost sharing therefore shows up as a higher count.
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    TopExp::MapShapes(shape, TopAbs_SHELL, shells);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    measures.solids = solids.Extent();
    measures.shells = shells.Extent();
    measures.faces = faces.Extent();
    measures.edges = edges.Extent();
    measures.vertices = vertices.Extent();
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        GProp_GProps area;
        BRepGProp::SurfaceProperties(faces(i), area);
        measures.area += area.Mass();
    }
    for (int i = 1; i <= solids.Extent(); ++i)
    {
        GProp_GProps volume;
        BRepGProp::VolumeProperties(solids(i), volume);
        measures.volume += volume.Mass();
    }
    return measures;
}

// The allowance is relative above 1 and absolute below it: 1e-4 for a volume of 1000, 1e-7 for one
// of 0, where a purely relative allowance would vanish. A NaN on either side never agrees.
bool Agree(double a, double b)
{
    return std::abs(a - b) <= 1e-7 * std::max({1.0, std::abs(a), std::abs(b)});
}

// These are EXPECTs, so one run reports every difference of a shape. `want.valid` is not read; a
// caller that needs a valid source must check it, as ExpectRoundTrip does.
void ExpectLike(const Measures& got, const Measures& want, const std::string& what)
{
    EXPECT_TRUE(got.valid) << what << ": OCCT's checker refuses the shape";
    EXPECT_EQ(got.solids, want.solids) << what << ": solids";
    EXPECT_EQ(got.shells, want.shells) << what << ": shells";
    EXPECT_EQ(got.faces, want.faces) << what << ": faces";
    EXPECT_EQ(got.edges, want.edges) << what << ": edges";
    EXPECT_EQ(got.vertices, want.vertices) << what << ": vertices";
    EXPECT_TRUE(Agree(got.area, want.area)) << what << ": area " << got.area << " instead of " << want.area;
    EXPECT_TRUE(Agree(got.volume, want.volume)) << what << ": volume " << got.volume << " instead of " << want.volume;
}

std::unique_ptr<IwBrep> ToKernel(const TopoDS_Shape& shape)
{
    return std::unique_ptr<IwBrep>(FromOcctShape(Context(), shape, 0.001));
}

// The buffer lives only until this returns, so the B-rep read back has to stand without it.
std::unique_ptr<IwBrep> Stored(const IwBrep& brep)
{
    const std::vector<std::uint8_t> bytes = IwWriteBrep(brep);
    return std::unique_ptr<IwBrep>(IwReadBrep(Context(), bytes.data(), bytes.size()));
}

// The B-rep, its copy and its storage round trip convert to shapes like `want`.
void ExpectValid(const IwBrep& brep, const Measures& want, const std::string& what)
{
    // The ASSERTs here leave this helper only. The calling test goes on, so a loop over cases
    // still reaches the later ones.
    ASSERT_EQ(brep.CheckTopology(), IW_SUCCESS) << what;
    ExpectLike(Measure(ToOcctShape(brep)), want, what);
    // The copy and the stored B-rep are each held against `want`, not against the first
    // conversion, so a loss is named by the step that caused it.
    std::unique_ptr<IwBrep> copy(brep.Copy(Context()));
    ASSERT_TRUE(copy) << what;
    ExpectLike(Measure(ToOcctShape(*copy)), want, what + " after copying");
    auto stored = Stored(brep);
    ASSERT_TRUE(stored) << what;
    ExpectLike(Measure(ToOcctShape(*stored)), want, what + " after storage");
}

// The shape is valid in OCCT and stays like itself through the kernel.
void ExpectRoundTrip(const TopoDS_Shape& shape, const std::string& what)
{
    // Measured and checked before the conversion, so that a source OCCT itself refuses is not
    // blamed on the kernel.
    const Measures want = Measure(shape);
    ASSERT_TRUE(want.valid) << what << ": the source shape is invalid";
    auto brep = ToKernel(shape);
    ExpectValid(*brep, want, what);
}

// The result belongs to the caller and is null if the operation made none; the outcome comes back
// in `status`. Callers pass temporaries as operands, which are gone once the calling statement
// ends, so the result is used after both operands are destroyed.
std::unique_ptr<IwBrep> Boolean(const IwBrep& a, const IwBrep& b, long operation, IwStatus& status)
{
    IwBrep* result = nullptr;
    status = IwMerge(Context(), const_cast<IwBrep*>(&a), const_cast<IwBrep*>(&b), 0.001, 0.35)
                 .ManifoldBoolean(operation, result);
    return std::unique_ptr<IwBrep>(result);
}

// OCCT's own result of the kernel's boolean `operation`.
TopoDS_Shape OcctBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b, long operation)
{
    // The numbers are those ManifoldBoolean takes: 0 union, 1 intersection, 2 difference, and 3
    // the merge that keeps every cell. For two boxes of side 2 that overlap in a unit cube the
    // volumes are 15, 1, 7 and again 15, the last as three solids of 7, 1 and 7.
    switch (operation)
    {
    case 0: return BRepAlgoAPI_Fuse(a, b).Shape();
    case 1: return BRepAlgoAPI_Common(a, b).Shape();
    case 2: return BRepAlgoAPI_Cut(a, b).Shape();
    default:
    {
        // The general fuse splits its arguments against each other and keeps the pieces, sharing
        // the faces between them, where BRepAlgoAPI_Fuse would drop the inner faces.
        BRepAlgoAPI_BuilderAlgo fuse;
        TopTools_ListOfShape arguments;
        arguments.Append(a);
        arguments.Append(b);
        fuse.SetArguments(arguments);
        fuse.Build();
        return fuse.Shape();
    }
    }
}

// Takes a corner and three sizes, not two corners: (-2, -2, 8, 4, 4, 4) runs from z = 8 to z = 12.
TopoDS_Shape OcctBox(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// Given only the Z axis, gp_Ax2 takes +X as its X direction, and the wall's seam lies there.
// SlotTool relies on that.
TopoDS_Shape Cylinder(const gp_Pnt& base, double radius, double height)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp::DZ()), radius, height).Shape();
}

// The tool runs from z = -1 to 11, past both ends of the box, so that no end face of it coincides
// with one of the box. The volume left is 1000 - 40π, about 874.34.
TopoDS_Shape BoxMinusCylinder()
{
    return BRepAlgoAPI_Cut(OcctBox(0, 0, 0, 10, 10, 10), Cylinder({5, 5, -1}, 2, 12)).Shape();
}

// The slot is opposite the seam, so the wall that is left crosses the seam.
TopoDS_Shape SlotTool()
{
    // Spans x from -7 to -3 and z from -1 to 11: on a cylinder of radius 5 and height 10 about the
    // origin it cuts 2 deep and through the full height.
    return OcctBox(-7, -1, -1, 4, 2, 12);
}

// The explorer reaches an edge once from each face that uses it, so `chosen` is asked more than
// once about the same edge and must answer by the edge alone.
TopoDS_Shape Filleted(const TopoDS_Shape& shape, double radius, const std::function<bool(const TopoDS_Edge&)>& chosen)
{
    BRepFilletAPI_MakeFillet fillet(shape);
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next())
    {
        if (chosen(TopoDS::Edge(edges.Current())))
            fillet.Add(radius, TopoDS::Edge(edges.Current()));
    }
    return fillet.Shape();
}

// A box of faces moved apart by up to `gap`, sewn into a solid.
TopoDS_Shape SewnBox(double gap)
{
    // Each face moves by gap * sqrt(1 + 0.25), about 1.12 gaps, so two neighbours part by at most
    // 2.24 gaps, which the sewing tolerance of 3 gaps covers. With gap 0.2 that is at most 0.447
    // against 0.6.
    BRepBuilderAPI_Sewing sewing(3 * gap);
    int i = 0;
    for (TopExp_Explorer faces(OcctBox(0, 0, 0, 10, 10, 10), TopAbs_FACE); faces.More(); faces.Next(), ++i)
    {
        gp_Trsf move;
        // The face's number serves as an angle in radians, giving the six faces six different
        // directions in the XY plane, and alternate faces go up and down. The moves are the same
        // on each run.
        move.SetTranslation(gp_Vec(gap * std::cos(i), gap * std::sin(i), gap * (i % 2 ? 0.5 : -0.5)));
        sewing.Add(BRepBuilderAPI_Transform(faces.Current(), move, true).Shape());
    }
    sewing.Perform();
    // The cast holds only if sewing joined all the faces into a single shell; a compound of
    // several pieces is not a shell.
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sewing.SewedShape()));
    return solid.Shape();
}

TopoDS_Shape FaceWithHole()
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, 10, 0, 10);
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(5, 5, 0), gp::DZ()), 2));
    // The circle about +Z runs counterclockwise, like the outer boundary. A hole has to run the
    // other way, hence the reversal; the area left is 100 - 4π, about 87.43.
    face.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(circle).Wire().Reversed()));
    return face.Shape();
}

// A box whose top face is split in two faces on one surface.
TopoDS_Shape BoxWithSplitTop()
{
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(OcctBox(0, 0, 0, 2, 1, 1));
    // The edge lies in the top plane and overshoots it by 1 on both sides, so it cuts the face
    // right across. The box then has 7 faces, 15 edges and 10 vertices.
    tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(1, -1, 1), gp_Pnt(1, 2, 1)).Shape());
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

// `make` is called when its case is run, so the table itself builds no shapes.
struct ShapeCase
{
    const char* name;
    std::function<TopoDS_Shape()> make;
};

// Goes by the curve's exact class: a circle held as a B-spline or a trimmed curve does not count.
// Degenerate edges have no 3D curve, hence the null check.
bool IsCircle(const TopoDS_Edge& edge)
{
    double first, last;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    return !curve.IsNull() && curve->DynamicType()->Name() == std::string("Geom_Circle");
}
} // namespace

// A compound of what bounds no volume: the twelve edges of a box's frame, a
// circle, a lone vertex and two faces apart.
TopoDS_Shape WireFrameAndFreeFaces()
{
    // The compound holds 2 faces, 21 edges (12 + 1 + 4 + 4) and 18 vertices (8 + 1 + 1 + 4 + 4),
    // with area 32 and no volume.
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Goes through a map because an explorer would find each edge of the box twice, once from each
    // face.
    TopTools_IndexedMapOfShape frame;
    TopExp::MapShapes(OcctBox(0, 0, 0, 10, 8, 6), TopAbs_EDGE, frame);
    for (int i = 1; i <= frame.Extent(); ++i)
        builder.Add(compound, frame(i));
    builder.Add(compound, BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(20, 0, 0), gp_Dir(0, 0, 1)), 3)).Shape());
    builder.Add(compound, BRepBuilderAPI_MakeVertex(gp_Pnt(-5, -5, -5)).Shape());
    builder.Add(compound, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1)), 0, 4, 0, 4).Shape());
    builder.Add(compound, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 30), gp_Dir(0, 1, 0)), 0, 4, 0, 4).Shape());
    return compound;
}

TEST(Validity, ShapesKeepValidityAreaAndVolumeThroughConversionAndStorage)
{
    const ShapeCase cases[] = {
        {"box minus cylinder", BoxMinusCylinder},
        {"slotted cylinder", [] { return BRepAlgoAPI_Cut(Cylinder({0, 0, 0}, 5, 10), SlotTool()).Shape(); }},
        {"box with a split top", BoxWithSplitTop},
        {"sewn box, gaps 0.002", [] { return SewnBox(0.002); }},
        {"sewn box, gaps 0.02", [] { return SewnBox(0.02); }},
        {"sewn box, gaps 0.2", [] { return SewnBox(0.2); }},
        {"sphere", [] { return BRepPrimAPI_MakeSphere(5).Shape(); }},
        {"cone with apex", [] { return BRepPrimAPI_MakeCone(5, 0, 10).Shape(); }},
        {"filleted box", [] { return Filleted(OcctBox(0, 0, 0, 10, 10, 10), 1, [](const TopoDS_Edge&) { return true; }); }},
        {"filleted hole rim",
         [] {
             // The hole has a circle at z = 0 and one at z = 10, and the height picks the upper.
             // The circle test is needed too, since the straight edges of the top face also lie at
             // z = 10.
             return Filleted(BoxMinusCylinder(), 0.5, [](const TopoDS_Edge& edge) {
                 TopoDS_Vertex v = TopExp::FirstVertex(edge);
                 return IsCircle(edge) && BRep_Tool::Pnt(v).Z() > 9.9;
             });
         }},
        {"face with a hole", FaceWithHole},
        {"free edge", [] { return BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 3)).Shape(); }},
        {"wire frame, a point and two free faces", WireFrameAndFreeFaces},
        {"cavity solid", [] { return BRepAlgoAPI_Cut(OcctBox(0, 0, 0, 10, 10, 10), OcctBox(3, 3, 3, 4, 4, 4)).Shape(); }},
    };
    for (const ShapeCase& shapeCase : cases)
        ExpectRoundTrip(shapeCase.make(), shapeCase.name);
}

TEST(Validity, ClosedSolidsWithPolesAndApexesAreManifold)
{
    for (const TopoDS_Shape& shape : {BRepPrimAPI_MakeSphere(5).Shape(), BRepPrimAPI_MakeCone(5, 0, 10).Shape()})
    {
        auto brep = ToKernel(shape);
        EXPECT_TRUE(brep->IsManifoldSolid());
        IwTArray<IwEdge*> edges;
        brep->GetEdges(edges);
        // A pole or an apex is a single point in space but a whole side of the surface's parameter
        // range, so an edge without length has to close the face's loop there.
        EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->IsDegenerate(); }));
        // The sphere's only face meets itself along the seam. That edge must count as used from
        // both sides, not as an open border.
        EXPECT_TRUE(std::none_of(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->IsLamina(); }));
    }
}

TEST(Validity, FacesOfOneSurfaceMadeACompositeFaceStayValid)
{
    const TopoDS_Shape shape = BoxWithSplitTop();
    auto brep = ToKernel(shape);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    IwCFace* cface = nullptr;
    // Stops at the first pair found. Faces are matched by the surface's address, so this also
    // requires the conversion to give both halves of the split top one shared surface object.
    for (std::size_t i = 0; i < faces.GetSize() && !cface; ++i)
    {
        for (std::size_t j = i + 1; j < faces.GetSize() && !cface; ++j)
        {
            if (faces[i]->GetSurface() == faces[j]->GetSurface())
                cface = brep->CreateCFace(*faces[i], *faces[j]);
        }
    }
    ASSERT_TRUE(cface);
    // Measured from the plain shape: a composite face must come back to OCCT as its two separate
    // faces.
    ExpectValid(*brep, Measure(shape), "composite face");
    // Measure cannot see composite faces, so whether storage keeps them is checked on the B-rep
    // itself.
    auto stored = Stored(*brep);
    IwTArray<IwCFace*> cfaces;
    stored->GetCFaces(cfaces);
    EXPECT_EQ(cfaces.GetSize(), 1u);
}

TEST(Validity, ChainedOperationsOnSharedSurfacesMatchOcct)
{
    // The slot splits the cylinder's wall in two faces on one surface; the union
    // then works on both.
    const TopoDS_Shape cylinder = Cylinder({0, 0, 0}, 5, 10), slot = SlotTool(), cap = OcctBox(-2, -2, 8, 4, 4, 4);
    IwStatus status;
    auto slotted = Boolean(*ToKernel(cylinder), *ToKernel(slot), 2, status);
    ASSERT_EQ(status, IW_SUCCESS);
    // OCCT's chain runs alongside the kernel's. The second union takes the kernel's own first
    // result, not a fresh conversion of OCCT's, so whatever the first operation left in the B-rep
    // is put to use.
    const TopoDS_Shape occtSlotted = OcctBoolean(cylinder, slot, 2);
    ExpectValid(*slotted, Measure(occtSlotted), "slotted cylinder");
    auto capped = Boolean(*slotted, *ToKernel(cap), 0, status);
    ASSERT_EQ(status, IW_SUCCESS);
    ExpectValid(*capped, Measure(OcctBoolean(occtSlotted, cap, 0)), "slotted cylinder with a cap");

    // A torus and a NURBS sphere meet with edge tolerances above the B-rep's.
    const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(10, 3).Shape();
    // The sphere's centre lies on the middle circle of the torus's tube and its radius is 4
    // against the tube's 3, so it bulges out 1 all round the tube.
    const TopoDS_Shape sphere =
        BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(gp_Pnt(10, 0, 0), 4).Shape()).Shape();
    auto fused = Boolean(*ToKernel(torus), *ToKernel(sphere), 0, status);
    ASSERT_EQ(status, IW_SUCCESS);
    ExpectValid(*fused, Measure(OcctBoolean(torus, sphere, 0)), "torus and NURBS sphere");
}

TEST(Validity, MergeOfThreeOverlappingBoxesGivesEachSolidItsFaces)
{
    const TopoDS_Shape a = OcctBox(0, 0, 0, 2, 2, 2), b = OcctBox(1, 1, 1, 2, 2, 2), c = OcctBox(1.5, 0, 0.5, 2, 2, 2);
    IwStatus status;
    auto first = Boolean(*ToKernel(a), *ToKernel(b), 3, status);
    ASSERT_EQ(status, IW_SUCCESS);
    auto all = Boolean(*first, *ToKernel(c), 3, status);
    ASSERT_EQ(status, IW_SUCCESS);
    // The three boxes cover a volume of 19.75: 15 for the first two, plus 8 for the third, less
    // its overlaps of 1.5 and 2.25, plus the 0.5 common to all three.
    const TopoDS_Shape occt = OcctBoolean(OcctBoolean(a, b, 3), c, 3);
    ExpectValid(*all, Measure(occt), "merge of three boxes");

    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(occt, TopAbs_SOLID, solids);
    IwTArray<IwRegion*> regions;
    all->GetRegions(regions);
    // The infinite region around the solids is among the regions, hence the one taken off.
    EXPECT_EQ(static_cast<int>(regions.GetSize()) - 1, solids.Extent());
}

TEST(Validity, BooleansOfOverlappingIdenticalAndDisjointBoxes)
{
    // The identical box is made anew: OCCT's own operations take one shape twice as one argument.
    const TopoDS_Shape box = OcctBox(0, 0, 0, 2, 2, 2), identical = OcctBox(0, 0, 0, 2, 2, 2),
                       overlapping = OcctBox(1, 1, 1, 2, 2, 2), disjoint = OcctBox(5, 5, 5, 1, 1, 1);
    // `empty` marks the operations that leave nothing: a box less its equal, and the intersection
    // of boxes apart.
    struct Case
    {
        const char* name;
        TopoDS_Shape second;
        long operation;
        bool empty;
    };
    const Case cases[] = {
        {"union of overlapping", overlapping, 0, false},   {"intersection of overlapping", overlapping, 1, false},
        {"difference of overlapping", overlapping, 2, false}, {"merge of overlapping", overlapping, 3, false},
        {"union of identical", identical, 0, false},        {"intersection of identical", identical, 1, false},
        {"difference of identical", identical, 2, true},    {"merge of identical", identical, 3, false},
        {"union of disjoint", disjoint, 0, false},          {"intersection of disjoint", disjoint, 1, true},
        {"difference of disjoint", disjoint, 2, false},     {"merge of disjoint", disjoint, 3, false},
    };
    for (const Case& c : cases)
    {
        IwStatus status;
        auto result = Boolean(*ToKernel(box), *ToKernel(c.second), c.operation, status);
        // An empty result has its own status and no B-rep at all, so there is nothing to measure
        // against OCCT.
        if (c.empty)
        {
            EXPECT_EQ(status, IW_EMPTY_RESULT) << c.name;
            EXPECT_FALSE(result) << c.name;
            continue;
        }
        ASSERT_EQ(status, IW_SUCCESS) << c.name;
        ExpectValid(*result, Measure(OcctBoolean(box, c.second, c.operation)), c.name);
    }
}

// A 10 x 10 face on a plane scaled by 10, whose parameter-plane trims run over
// 0..1 while the edges run over 0..10; the trims lie `off` away from the edges
// in the parameter plane.
std::unique_ptr<IwBrep> ScaledPlaneFace(double off)
{
    auto brep = std::make_unique<IwBrep>(Context(), 0.001);
    auto* plane = new IwPlane(Context(), IwAxis2Placement(), {10, 10}, {{0, 1}, {0, 1}});
    const IwPoint3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const gp_Pnt2d uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    IwVertex* vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = brep->CreateVertex(corners[i], 0.0001);
    // With the same shell on both sides, and that shell in the infinite region, the face is an
    // open sheet that encloses nothing.
    IwShell* shell = brep->CreateShell(*brep->GetInfiniteRegion());
    IwFace* face = brep->CreateFace(plane, *shell, *shell);
    std::vector<IwLoopEdge> loop;
    // Each edge ends at the vertex the next one starts from, and the modulo brings the fourth back
    // to the first, so the loop closes.
    for (int i = 0; i < 4; ++i)
    {
        IwLine* line = nullptr;
        IwLine::CreateLineSegment(Context(), 3, corners[i], corners[(i + 1) % 4], line);
        IwEdge* edge = brep->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]);
        const gp_Vec2d step(uv[i], uv[(i + 1) % 4]);
        // All four trims shift along u by `off`, so they still close in the parameter plane. The
        // two that run along u slide along their own line, while the other two leave their edges
        // sideways by 10 * off in space. A Geom2d_Line has unit speed, so the step's length, 1, is
        // the end of its range.
        loop.push_back({edge, IW_OT_SAME,
                        MakeIwCurve2d(Context(), new Geom2d_Line(uv[i].Translated(gp_Vec2d(off, 0)), gp_Dir2d(step)), 0,
                                      step.Magnitude())});
    }
    brep->CreateLoop(*face, loop);
    return brep;
}

TEST(Validity, TrimsParametrisedUnlikeTheirEdgesAreMadeSameParameter)
{
    // There is no OCCT source shape here, so the expectation is written out. Solids and shells
    // stay 0: a lone face must convert to a face with no shell around it.
    Measures want;
    want.faces = 1;
    want.edges = 4;
    want.vertices = 4;
    want.area = 100;
    ExpectValid(*ScaledPlaneFace(0), want, "face on a scaled plane");
}

TEST(Validity, TrimsOffTheirEdgesAreRefused)
{
    // A tenth of the plane's parameter range is 1 unit off the edges.
    auto brep = ScaledPlaneFace(0.1);
    // The links between the elements are sound; only the check that compares geometry, and the
    // conversion, refuse the B-rep.
    EXPECT_EQ(brep->CheckLinks(), IW_SUCCESS);
    EXPECT_EQ(brep->CheckTopology(), IW_ERR_GENERAL);
    EXPECT_TRUE(ToOcctShape(*brep).IsNull());
    IwExtent3d box;
    EXPECT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS); // from its vertices
}

// Edges made to run with their trims on several threads give the shape one thread gives: the same
// refusals, edge tolerances and the widened tolerances of the vertices the edges share.
TEST(Validity, EdgesAreMadeSameParameterAlikeOnOneAndOnFourThreads)
{
    // Lists the edges' tolerances and then the vertices', in map order. The lists are compared
    // exactly, so both conversions must also give the elements in the same order.
    const auto tolerances = [](const TopoDS_Shape& shape) {
        std::vector<double> out;
        for (const TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX})
        {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(shape, type, map);
            for (int i = 1; i <= map.Extent(); ++i)
                out.push_back(type == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(map(i)))
                                                  : BRep_Tool::Tolerance(TopoDS::Vertex(map(i))));
        }
        return out;
    };
    // On the edges; off by half the B-rep's tolerance in space (accepted with wider tolerances); a unit off.
    for (const double off : {0.0, 0.00005, 0.1})
    {
        SCOPED_TRACE(off);
        const auto brep = ScaledPlaneFace(off);
        const TopoDS_Shape one = ToOcctShape(*brep);
        // The setting outlasts the call, so it goes back to 1 before the first ASSERT, which could
        // otherwise leave the test with four threads set for those after it.
        IwSetThreadParallelism(4);
        const TopoDS_Shape four = ToOcctShape(*brep);
        IwSetThreadParallelism(1);
        // Of the three offsets only 0.1 exceeds 0.001, and only it must be refused. Comparing the
        // two shapes alone would also pass if both were null by mistake.
        ASSERT_EQ(one.IsNull(), off > 0.001);
        ASSERT_EQ(four.IsNull(), one.IsNull());
        if (!one.IsNull())
            EXPECT_EQ(tolerances(four), tolerances(one));
    }
    const auto widened = ToOcctShape(*ScaledPlaneFace(0.00005));
    TopExp_Explorer vertex(widened, TopAbs_VERTEX);
    ASSERT_TRUE(vertex.More());
    // An offset of 0.00005 is 0.0005 in space, and the vertices were made with a tolerance of
    // 0.0001. A value above 0.0004 shows that the widening took place, so the comparison above was
    // not between untouched tolerances.
    EXPECT_GT(BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Current())), 0.0004);
}

TEST(Validity, EdgesWithoutAFiniteIntervalAreRefused)
{
    // Made same-parameter, such an edge kept OCCT's approximation busy for minutes.
    for (const IwExtent1d interval : {IwExtent1d{0, NAN}, IwExtent1d{-HUGE_VAL, 1}})
    {
        auto brep = ScaledPlaneFace(0);
        IwTArray<IwEdge*> edges;
        brep->GetEdges(edges);
        // Set after the B-rep is built, so the rest of it stays sound and the interval alone
        // causes the refusal. One has a NaN end, the other an infinite one.
        edges[0]->SetInterval(interval);
        EXPECT_TRUE(ToOcctShape(*brep).IsNull()) << interval.min << " " << interval.max;
    }
}

TEST(Validity, SharedModelsKeepValidityAreaAndVolume)
{
    const std::filesystem::path folder = SharedModelsFolder();
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    int models = 0;
    for (const auto& [name, shape] : ReadSharedModels(folder))
    {
        ++models;
        ExpectRoundTrip(shape, name);
    }
    // The loop passes on whatever was read, even on nothing; the count catches a model that is
    // missing or was not read.
    EXPECT_EQ(models, 16);
}

TEST(Validity, CheckTopologyRefusesGeometryOcctRefuses)
{
    auto brep = ToKernel(OcctBox(0, 0, 0, 10, 10, 10));
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    // The links are whole, but the corner no longer lies on its edges.
    vertices[0]->SetPoint(vertices[0]->GetPoint() + IwVector3d(1, 1, 1));
    // Moving the point changes no link, so this check still succeeds while the corner sits
    // sqrt(3), about 1.73, away from the ends of its edges.
    EXPECT_EQ(brep->CheckLinks(), IW_SUCCESS);
    EXPECT_EQ(brep->CheckTopology(), IW_ERR_GENERAL);
}

TEST(Validity, OperationsFindTheShapesOfChosenElements)
{
    // A fillet of one chosen kernel edge, written as an operation.
    const TopoDS_Shape box = OcctBox(0, 0, 0, 10, 10, 10);
    auto brep = ToKernel(box);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    IwEdge* chosen = edges[3];
    IwBrep* raw = nullptr;
    // The callback gets the B-reps as OCCT shapes in the order given, and the map leads from a
    // kernel element to its shape there. The fillet needs that very edge of shapes[0]; one from
    // `box` would belong to another shape.
    const IwStatus status = RunOcctOperation(
        Context(), {brep.get()}, 0.001,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&) -> IwOcctRun {
            BRepFilletAPI_MakeFillet fillet(shapes[0]);
            fillet.Add(1, TopoDS::Edge(map.FindShape(chosen)));
            fillet.Build();
            if (!fillet.IsDone())
                return {};
            // The history records what the fillet modified, generated and removed of the input,
            // and it has to be taken while the algorithm still exists.
            TopTools_ListOfShape arguments;
            arguments.Append(shapes[0]);
            return {fillet.Shape(), new BRepTools_History(arguments, fillet)};
        },
        raw);
    ASSERT_EQ(status, IW_SUCCESS);
    std::unique_ptr<IwBrep> result(raw);

    // OCCT's own fillet of the same edge of the source box.
    TopTools_IndexedMapOfShape occtEdges;
    TopExp::MapShapes(box, TopAbs_EDGE, occtEdges);
    BRepFilletAPI_MakeFillet fillet(box);
    // The map counts from 1 and the kernel's array from 0, so 4 stands for edges[3]. The fillet
    // takes off (1 - π/4) * 10, about 2.146, leaving a volume of about 997.854 and 7 faces.
    fillet.Add(1, TopoDS::Edge(occtEdges(4)));
    ExpectValid(*result, Measure(fillet.Shape()), "fillet of a chosen edge");
}
