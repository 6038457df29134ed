// The boolean commands on solids checked against OCCT's own booleans of the same shapes (valid, volume and
// area within 1e-7 relative): boxes, cylinders and spheres overlapping, touching, coplanar, tangent, nested
// and disjoint, and every closed solid of the shared models; then the operands (picked faces, curve
// cutters), the replaced inputs and a seeded run of random booleans.

#include "BooleanFixture.h"

#include "OcctSolids.h"

#include "factories/solids/BooleanOperands.h"
#include "factories/solids/CheckedBRep.h"
#include "factories/solids/OperandTolerances.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctBooleanOperands.h"
#include "runtime/DisplayMesh.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <random>

namespace
{
constexpr double c_Relative = 1e-7;
const wchar_t* const c_Commands[] = {L"booleanunion", L"booleanintersection", L"booleandifference"};

TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}
TopoDS_Shape Cylinder(double x, double y, double z, double r, double h, const gp_Dir& axis = gp::DZ())
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), axis), r, h).Shape();
}
TopoDS_Shape Sphere(double x, double y, double z, double r)
{
    return BRepPrimAPI_MakeSphere(gp_Pnt(x, y, z), r).Shape();
}

class SolidBooleanTest : public BooleanTest
{
protected:
    // The command on a and b as OCCT does it (valid, the same volume and area within `relative`; nothing
    // created when OCCT leaves no volume), or a refusal: the command creating and replacing nothing. What
    // the command makes is valid, also where OCCT's own result is broken. True unless it refused.
    bool ExpectAsOcctOrRefused(const TopoDS_Shape& a, const TopoDS_Shape& b, int operation, double relative,
                               const std::string& what)
    {
        CRefPtr<BRep> first = Solid(a), second = Solid(b);
        EXPECT_TRUE(first && second) << what;
        if (!first || !second)
            return false;
        const Run run = operation == 0 ? RunBoolean(c_Commands[0], {{first.Get(), second.Get()}})
                                       : RunBoolean(c_Commands[operation], {{first.Get()}, {second.Get()}});
        // An operand the kernel cannot hand back to OCCT has no peer to compare with: the command refuses it.
        if (peer::ShapeOf(*first).IsNull() || peer::ShapeOf(*second).IsNull())
        {
            EXPECT_TRUE(run.created.empty() && run.removed.empty()) << what;
            return false;
        }
        // OCCT on the same inputs: the shapes of the B-reps the command is given.
        const TopoDS_Shape peerResult = OcctBoolean(peer::ShapeOf(*first), peer::ShapeOf(*second), operation);
        const peer::MassProperties expected = peer::Properties(peerResult);
        bool valid = false;
        const peer::MassProperties actual = Measure(run.created, valid);
        if (run.created.empty())
        {
            EXPECT_TRUE(run.removed.empty()) << what;
            return std::abs(expected.volume) < 1e-9 || !BRepCheck_Analyzer(peerResult).IsValid();
        }
        EXPECT_TRUE(valid) << what;
        EXPECT_EQ(2u, run.removed.size()) << what;
        if (BRepCheck_Analyzer(peerResult).IsValid())
        {
            const auto near = [&](const peer::MassProperties& m) {
                return std::abs(actual.volume - m.volume) <= relative * m.volume &&
                       std::abs(actual.area - m.area) <= relative * m.area;
            };
            TopoDS_Shape closest = peerResult;
            if (!near(expected))
                if (const TopoDS_Shape own = AsTheCommandGivesThem(*first, *second, operation, relative); !own.IsNull())
                    closest = own;
            const peer::MassProperties peerProperties = peer::Properties(closest);
            EXPECT_NEAR(actual.volume, peerProperties.volume, relative * peerProperties.volume) << what;
            EXPECT_NEAR(actual.area, peerProperties.area, relative * peerProperties.area) << what;
            TopTools_IndexedMapOfShape peerFaces;
            TopExp::MapShapes(closest, TopAbs_FACE, peerFaces);
            EXPECT_EQ(FaceCount(run.created), peerFaces.Extent()) << what;
        }
        return true;
    }

    // Whether OCCT's booleans of a and b agree with each other: the common and the cut make up a, and the
    // union is both less their common. An answer that breaks this is wrong, however valid its shape.
    static bool Consistent(const TopoDS_Shape& a, const TopoDS_Shape& b, double relative)
    {
        const double va = peer::Properties(a).volume, vb = peer::Properties(b).volume;
        const double united = peer::Properties(OcctBoolean(a, b, 0)).volume;
        const double common = peer::Properties(OcctBoolean(a, b, 1)).volume;
        const double cut = peer::Properties(OcctBoolean(a, b, 2)).volume;
        return std::abs(common + cut - va) <= relative * va && std::abs(united + common - va - vb) <= relative * (va + vb);
    }

    // OCCT's boolean of the operands as the command gives them to it (tolerances reset to their size, faces
    // narrowed to what their edges and vertices need), where OCCT contradicts itself on the B-reps' own
    // shapes and so has no one answer there; null otherwise. Where
    // an edge's tolerance is far too large (pi/2 on solid.brep's first solid), OCCT's common of the solid's
    // own shape with a sphere about its middle plane has a top face larger than its bottom one, and with the
    // cut does not make up the solid by 5e-4; on the operands it does. Where edges lie far from their faces
    // within their own tolerance (the threads of OCCT's bottle, 1.5e-2), OCCT's results move with the
    // tolerances of the faces and make up the bottle only within 2e-4 either way.
    static TopoDS_Shape AsTheCommandGivesThem(const BRep& first, const BRep& second, int operation,
                                              double relative)
    {
        if (Consistent(peer::ShapeOf(first), peer::ShapeOf(second), relative))
            return {};
        const OperandTolerances scope;
        const std::unique_ptr<IwBrep> a(CopyOperand(first.GetIwBrep())), b(CopyOperand(second.GetIwBrep()));
        const TopoDS_Shape shapeA = ToOcctShape(*a), shapeB = ToOcctShape(*b);
        if (shapeA.IsNull() || shapeB.IsNull())
            return {};
        const OcctBooleanOperands handedOver({shapeA, shapeB});
        return OcctBoolean(handedOver.Shapes()[0], handedOver.Shapes()[1], operation);
    }

    static int FaceCount(const GeometryFactoryBase::ObjectVector& created)
    {
        std::size_t faces = 0;
        for (const CRefPtr<GeomObjectBase>& object : created)
            if (const auto* brep = dynamic_cast<const BRep*>(object.Get()))
                faces += brep->GetFaces().size();
        return static_cast<int>(faces);
    }
};

TEST_F(SolidBooleanTest, PrimitivesMatchOcctsBooleans)
{
    struct Case
    {
        const char* name;
        TopoDS_Shape a, b;
    };
    const Case cases[] = {
        {"overlapping boxes", Box(0, 0, 0, 4, 3, 2), Box(2, 1, 1, 4, 3, 2)},
        {"boxes touching at a face", Box(0, 0, 0, 2, 2, 2), Box(2, 0, 0, 2, 2, 2)},
        {"boxes sharing a top plane", Box(0, 0, 0, 4, 4, 2), Box(1, 1, 0, 4, 1, 2)},
        {"cylinder through a box", Box(0, 0, 0, 4, 4, 2), Cylinder(2, 2, -1, 1, 4)},
        {"box and an overlapping cylinder", Box(0, 0, 0, 4, 4, 2), Cylinder(4, 2, 1, 1.5, 3)},
        {"sphere nested in a box", Box(-3, -3, -3, 6, 6, 6), Sphere(0, 0, 0, 2)},
        {"spheres overlapping", Sphere(0, 0, 0, 2), Sphere(1.5, 0.5, 0, 1.5)},
        {"cylinder tangent to a box", Box(0, 0, 0, 2, 2, 2), Cylinder(3, 1, 0, 1, 2)},
        {"cylinders crossing", Cylinder(0, 0, -3, 1, 6), Cylinder(-3, 0, 0, 0.8, 6, gp::DX())},
        {"disjoint boxes", Box(0, 0, 0, 1, 1, 1), Box(3, 3, 3, 1, 1, 1)},
    };
    for (const Case& c : cases)
        for (int operation = 0; operation < 3; ++operation)
        {
            const std::string what = std::string(c.name) + " operation " + std::to_string(operation);
            EXPECT_TRUE(ExpectAsOcctOrRefused(c.a, c.b, operation, c_Relative, what)) << what << " refused";
        }
}

TEST_F(SolidBooleanTest, SharedModelsMatchOcctCutUnitedAndIntersected)
{
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    // Refusals are failures the command reports, not wrong results; they are listed.
    std::vector<std::string> refused;
    int runs = 0;
    for (const std::string& file : occt_solids::ModelFiles())
        for (auto& [name, shape] : occt_solids::ModelSolids(file))
        {
            if (CRefPtr<BRep> trial = Solid(shape); !trial || !trial->GetIwBrep()->IsManifoldSolid())
                continue;
            Bnd_Box bounds;
            BRepBndLib::Add(shape, bounds);
            double x0, y0, z0, x1, y1, z1;
            bounds.Get(x0, y0, z0, x1, y1, z1);
            const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
            const double size = std::max({x1 - x0, y1 - y0, z1 - z0});
            // A cylinder through it off the middle, a box over one corner, a sphere about its middle. The
            // results' edges are made same-parameter again at the tolerance of the document objects, which
            // moves their measures by up to a few parts in a million.
            const TopoDS_Shape others[3] = {
                Box(cx, cy, cz, size, size, size), Sphere(cx, cy, cz, 0.41 * size),
                Cylinder(cx + 0.07 * size, cy + 0.03 * size, z0 - size, 0.13 * size, 3 * size)};
            const char* const names[3] = {" united", " intersected", " cut"};
            for (int operation = 0; operation < 3; ++operation)
            {
                ++runs;
                if (!ExpectAsOcctOrRefused(shape, others[operation], operation, 1e-5, name + names[operation]))
                    refused.push_back(name + names[operation]);
            }
        }
    std::string list;
    for (const std::string& each : refused)
        list += "\n  " + each;
    std::printf("%zu of %d booleans on the models refused:%s\n", refused.size(), runs, list.c_str());
    // None is refused: OCCT's common of CrankArm's second solid with the sphere was empty while the sphere's
    // face went over at its size-relative tolerance, 2.2e-3 around edges of 1e-7.
    EXPECT_GT(runs, 0);
    EXPECT_TRUE(refused.empty()) << list;
}

// A 10 box whose top front edge runs 5e-3 above where its faces' trims put it, within its tolerance of
// 6e-3, as OCCT leaves some edges it makes (the threads of its bottle model): valid for OCCT, while the
// document's tolerance is 1e-3.
TopoDS_Shape BoxWithAnEdgeOffItsTrims()
{
    const TopoDS_Shape box = Box(0, 0, 0, 10, 10, 10);
    BRep_Builder builder;
    for (TopExp_Explorer edges(box, TopAbs_EDGE); edges.More(); edges.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        TopoDS_Vertex start, end;
        TopExp::Vertices(edge, start, end);
        const gp_Pnt a = BRep_Tool::Pnt(start), b = BRep_Tool::Pnt(end);
        if (a.Z() != 10 || b.Z() != 10 || a.Y() != 0 || b.Y() != 0)
            continue;
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        builder.UpdateEdge(edge, Handle(Geom_Curve)::DownCast(curve->Translated(gp_Vec(0, 0, 5e-3))),
                           TopLoc_Location(), 6e-3);
        builder.UpdateVertex(start, 6e-3);
        builder.UpdateVertex(end, 6e-3);
        break;
    }
    return box;
}

// The edge keeps the tolerance its trims need through the operands' copies and the result, where the
// document's tolerance would leave it unable to go back to OCCT and every boolean refused.
TEST_F(SolidBooleanTest, AnEdgeApartFromItsTrimsWithinItsToleranceTakesPart)
{
    const TopoDS_Shape box = BoxWithAnEdgeOffItsTrims();
    ASSERT_TRUE(BRepCheck_Analyzer(box).IsValid());
    for (int operation = 0; operation < 3; ++operation)
    {
        const std::string what = "operation " + std::to_string(operation);
        EXPECT_TRUE(ExpectAsOcctOrRefused(box, Cylinder(3, 4, -1, 2, 12), operation, c_Relative, what)) << what;
    }
}

TEST_F(SolidBooleanTest, UnionNeedsTwoObjectsAndKeptCuttersStay)
{
    CRefPtr<BRep> box = Solid(Box(0, 0, 0, 4, 4, 2)), cylinder = Solid(Cylinder(2, 2, -1, 1, 4));
    EXPECT_TRUE(RunBoolean(L"booleanunion", {{box.Get()}}).created.empty());
    const Run kept = RunBoolean(L"booleandifference", {{box.Get()}, {cylinder.Get()}}, true);
    ASSERT_EQ(1u, kept.created.size());
    ASSERT_EQ(1u, kept.removed.size());
    EXPECT_EQ(box.Get(), kept.removed.front().Get());
    bool valid = false;
    EXPECT_NEAR(32 - 2 * M_PI, Measure(kept.created, valid).volume, 1e-9);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(kept.created.front()->HasFlag(ObjectFlags::UpdateWithHistory));
}

TEST_F(SolidBooleanTest, APickedFaceBringsItsWholeBoxWithOnlyThatFaceMarked)
{
    // A cylinder that enters the box through its top face only.
    CRefPtr<BRep> box = Solid(Box(0, 0, 0, 4, 4, 2)), cylinder = Solid(Cylinder(2, 2, 1, 1, 3));
    // The top face (its normal up).
    Face* top = nullptr;
    for (const CRefPtr<Face>& face : box->GetFaces())
    {
        BoundingBox b;
        if (face->GetBoundingBox(b) && b.min.z > 1.999)
            top = face.Get();
    }
    ASSERT_TRUE(top);
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(top);
    std::vector<BRep*> operands;
    std::vector<CRefPtr<BRep>> madeFromCurves;
    GetBooleanBreps(list.Get(), nullptr, false, false, &operands, nullptr, madeFromCurves, true);
    ASSERT_EQ(1u, operands.size());
    EXPECT_EQ(box.Get(), operands.front());
    IwTArray<IwSurface*> surfaces;
    box->GetIwBrep()->GetSurfaces(surfaces);
    for (const IwSurface* surface : surfaces)
        EXPECT_EQ(surface == top->GetIwFace()->GetSurface(), surface->FindAttribute(SubsetMarkerAttributeID) != nullptr);

    // Cut through that face: a blind hole; the box is replaced whole and the result carries no markers.
    const Run run = RunBoolean(L"booleandifference", {{top}, {cylinder.Get()}});
    bool valid = false;
    EXPECT_NEAR(32 - M_PI, Measure(run.created, valid).volume, 1e-9);
    EXPECT_TRUE(valid);
    ASSERT_EQ(2u, run.removed.size());
    EXPECT_EQ(box.Get(), run.removed.front().Get());
    for (const CRefPtr<GeomObjectBase>& made : run.created)
    {
        IwTArray<IwSurface*> madeSurfaces;
        static_cast<BRep*>(made.Get())->GetIwBrep()->GetSurfaces(madeSurfaces);
        for (const IwSurface* surface : madeSurfaces)
            EXPECT_FALSE(surface->FindAttribute(SubsetMarkerAttributeID));
    }
    // Only the picked faces are intersected: a cylinder right through the box crosses the bottom face too,
    // which is not cut, and the naked result is refused.
    CRefPtr<BRep> through = Solid(Cylinder(2, 2, -1, 1, 4));
    EXPECT_TRUE(RunBoolean(L"booleandifference", {{top}, {through.Get()}}).created.empty());
    // The box used whole afterwards takes part with all its faces again.
    const Run whole = RunBoolean(L"booleandifference", {{box.Get()}, {through.Get()}});
    EXPECT_NEAR(32 - 2 * M_PI, Measure(whole.created, valid).volume, 1e-9);
    EXPECT_TRUE(valid);
}

TEST_F(SolidBooleanTest, IntersectionPairsEachBaseUnlessTheSetsAreUnited)
{
    CRefPtr<BRep> left = Solid(Box(0, 0, 0, 2, 2, 2)), right = Solid(Box(3, 0, 0, 2, 2, 2));
    CRefPtr<BRep> bar = Solid(Box(1, 0.5, 0.5, 3, 1, 1));
    const Run pairs = RunBoolean(L"booleanintersection", {{left.Get(), right.Get()}, {bar.Get()}});
    EXPECT_EQ(2u, pairs.created.size());
    // Overlapping bases united first give one result.
    CRefPtr<BRep> wide = Solid(Box(1.5, 0, 0, 2, 2, 2));
    const Run united = RunBoolean(L"booleanintersection", {{left.Get(), wide.Get()}, {bar.Get()}}, true);
    ASSERT_EQ(1u, united.created.size());
    bool valid = false;
    EXPECT_NEAR(2.5, Measure(united.created, valid).volume, 1e-9);
    EXPECT_TRUE(valid);
}

TEST_F(SolidBooleanTest, ABaseThatGivesNothingStaysWhileTheOthersAreReplaced)
{
    // The small box lies inside the cutter: nothing is left of it, so it is kept, not deleted unreplaced.
    CRefPtr<BRep> crossed = Solid(Box(0, 0, 0, 4, 4, 2)), inside = Solid(Box(10, 0, 0, 1, 1, 1));
    CRefPtr<BRep> cutter = Solid(Box(2, -1, -1, 10, 6, 4));
    const Run run = RunBoolean(L"booleandifference", {{crossed.Get(), inside.Get()}, {cutter.Get()}});
    ASSERT_EQ(1u, run.created.size());
    std::vector<GeomObjectBase*> removed;
    for (const CRefPtr<GeomObjectBase>& object : run.removed)
        removed.push_back(object.Get());
    EXPECT_EQ((std::vector<GeomObjectBase*>{crossed.Get(), cutter.Get()}), removed);
    EXPECT_TRUE(run.partialFailure);
    // Every base cut: no failure to tell.
    EXPECT_FALSE(RunBoolean(L"booleandifference", {{crossed.Get()}, {cutter.Get()}}).partialFailure);
    // The same for an intersection whose one base meets nothing.
    CRefPtr<BRep> apart = Solid(Box(30, 0, 0, 1, 1, 1));
    const Run common = RunBoolean(L"booleanintersection", {{crossed.Get(), apart.Get()}, {cutter.Get()}});
    ASSERT_EQ(1u, common.created.size());
    EXPECT_TRUE(common.partialFailure);
    // A body minus itself leaves nothing, and nothing is replaced.
    const Run self = RunBoolean(L"booleandifference", {{crossed.Get()}, {crossed.Get()}});
    EXPECT_TRUE(self.created.empty());
    EXPECT_TRUE(self.removed.empty());
}

TEST_F(SolidBooleanTest, AResultItsOperationsCheckRefusesIsNoResult)
{
    // The pieces are made while the kernel still checks the operation's result: when the check refuses
    // it, nothing is handed out; one that passes lets the same B-rep through.
    CRefPtr<BRep> box = Solid(Box(0, 0, 0, 4, 4, 2));
    for (const bool passes : {false, true})
    {
        std::promise<bool> verdict;
        IwPendingCheck check(verdict.get_future());
        verdict.set_value(passes);
        GeometryFactoryBase::ObjectVector created;
        EXPECT_EQ(passes, CreateBooleanResult(NewIwBrep(box->GetIwBrep()), {}, created, &check));
        EXPECT_EQ(passes ? 1u : 0u, created.size());
    }
}

TEST_F(SolidBooleanTest, ClosedCurvesCutAsCappedExtrusionsThroughTheBase)
{
    CRefPtr<BRep> box = Solid(Box(0, 0, 0, 4, 4, 2));
    CRefPtr<Curve> circle(CreateCircleCurve({Point3{2, 2, 5}, Point3{0, 0, 1}}, 1, nullptr));
    ASSERT_TRUE(circle);
    const Run run = RunBoolean(L"booleandifference", {{box.Get()}, {circle.Get()}});
    bool valid = false;
    EXPECT_NEAR(32 - 2 * M_PI, Measure(run.created, valid).volume, 1e-6);
    EXPECT_TRUE(valid);
    // The curve stays in the document.
    ASSERT_EQ(1u, run.removed.size());
    EXPECT_EQ(box.Get(), run.removed.front().Get());
}

TEST_F(SolidBooleanTest, RandomBooleansNeverReportAnInvalidResult)
{
    std::mt19937 random(78);
    std::uniform_real_distribution<double> place(-1, 1), size(0.3, 1.5);
    auto shape = [&]() {
        switch (random() % 3)
        {
        case 0: return Box(place(random), place(random), place(random), size(random), size(random), size(random));
        case 1: return Cylinder(place(random), place(random), place(random), size(random) / 2, size(random));
        default: return Sphere(place(random), place(random), place(random), size(random) / 2);
        }
    };
    int made = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const TopoDS_Shape a = shape(), b = shape();
        CRefPtr<BRep> first = Solid(a), second = Solid(b);
        const int operation = i % 3;
        const Run run = operation == 0 ? RunBoolean(c_Commands[0], {{first.Get(), second.Get()}})
                                       : RunBoolean(c_Commands[operation], {{first.Get()}, {second.Get()}});
        if (run.created.empty())
            continue;
        ++made;
        EXPECT_TRUE(AllValid(run.created)) << "operation " << i;
    }
    EXPECT_GT(made, 500);
}
}

TEST_F(SolidBooleanTest, ManyOperandsMatchOcctsOneAfterAnother)
{
    // Several cutters or united solids go to the kernel in one run; what comes back must be what one boolean
    // after another gives, also where the operands overlap each other and where one touches the base.
    const std::vector<TopoDS_Shape> holes = {Cylinder(1, 1, -1, 0.5, 4), Cylinder(1.6, 1, -1, 0.5, 4),
                                             Cylinder(3, 2, -1, 0.7, 4), Box(3.5, 0, -1, 0.5, 1, 4)};
    const TopoDS_Shape plate = Box(0, 0, 0, 4, 3, 1);
    const std::vector<TopoDS_Shape> rods = {Cylinder(0, 0, 0, 1, 3), Cylinder(1.2, 0.3, 0, 1, 3.2),
                                            Cylinder(2.4, 0, 0, 1, 2.9), Cylinder(3.0, 0.5, 0.5, 0.6, 2)};
    for (int operation : {2, 0})
    {
        const std::vector<TopoDS_Shape>& others = operation == 2 ? holes : rods;
        const TopoDS_Shape first = operation == 2 ? plate : rods.front();
        std::vector<CRefPtr<BRep>> breps{Solid(first)};
        for (std::size_t i = operation == 2 ? 0 : 1; i < others.size(); ++i)
            breps.push_back(Solid(others[i]));
        TopoDS_Shape expected = peer::ShapeOf(*breps.front());
        for (std::size_t i = 1; i < breps.size(); ++i)
            expected = OcctBoolean(expected, peer::ShapeOf(*breps[i]), operation);
        Objects all;
        for (const CRefPtr<BRep>& brep : breps)
            all.push_back(brep.Get());
        const Run run = operation == 2 ? RunBoolean(L"booleandifference", {{all.front()}, Objects(all.begin() + 1, all.end())})
                                       : RunBoolean(L"booleanunion", {all});
        bool valid = false;
        const peer::MassProperties actual = Measure(run.created, valid), peerResult = peer::Properties(expected);
        EXPECT_TRUE(valid) << operation;
        EXPECT_NEAR(peerResult.volume, actual.volume, c_Relative * peerResult.volume) << operation;
        EXPECT_NEAR(peerResult.area, actual.area, c_Relative * peerResult.area) << operation;
        EXPECT_EQ(all.size(), run.removed.size()) << operation;
    }
}

TEST_F(SolidBooleanTest, KeptFacesShowTheInputsMeshesAndTurnedFacesTheirOwn)
{
    // A cylinder through the box leaves its four sides as they were: they take the box's meshes, the cut
    // faces are meshed. A box wholly inside another leaves a void whose faces are the inner box's turned
    // round: they are meshed afresh, facing into the void.
    struct Case
    {
        const char* name;
        TopoDS_Shape base, cutter;
        size_t fromBase, fromCutter;
    };
    const Case cases[] = {
        {"cylinder through", Box(0, 0, 0, 4, 4, 2), Cylinder(2, 2, -1, 1, 4), 4, 0},
        {"void inside", Box(0, 0, 0, 4, 4, 4), Box(1, 1, 1, 2, 2, 2), 6, 0},
    };
    for (const Case& c : cases)
    {
        CRefPtr<BRep> base = Solid(c.base), cutter = Solid(c.cutter);
        const Run run = RunBoolean(L"booleandifference", {{base.Get()}, {cutter.Get()}});
        ASSERT_EQ(1u, run.created.size()) << c.name;
        auto sharedWith = [](const BRep& result, const BRep& input) {
            size_t shared = 0;
            for (const CRefPtr<Face>& face : result.GetFaces())
            {
                EXPECT_TRUE(face->HasMesh());
                EXPECT_TRUE(face->sourceFaceId.isNull());
                for (const CRefPtr<Face>& source : input.GetFaces())
                    shared += face->GetMeshes() && face->GetMeshes() == source->GetMeshes();
            }
            return shared;
        };
        const auto& result = static_cast<const BRep&>(*run.created.front());
        EXPECT_EQ(c.fromBase, sharedWith(result, *base)) << c.name;
        EXPECT_EQ(c.fromCutter, sharedWith(result, *cutter)) << c.name;
        bool valid = false;
        EXPECT_NEAR(peer::Properties(OcctBoolean(c.base, c.cutter, 2)).volume, Measure(run.created, valid).volume,
                    1e-9)
            << c.name;
        EXPECT_TRUE(valid) << c.name;
    }
}

TEST_F(SolidBooleanTest, AResultMeshedOnTheMachinesCoresGetsTheMeshesAndEdgeCurvesOfOneThread)
{
    // A checked result is display-meshed face by face on the kernel's threads, its edge curves measured on
    // a thread of their own meanwhile: the meshes must be the very ones one thread makes, and the curves
    // measured as when the B-rep is made at once. A plate whose top and bottom share their edges with 36
    // hole walls (more edge curves than are measured before the meshing), and a union whose faces meet
    // several neighbours.
    std::vector<CRefPtr<BRep>> holes{Solid(Box(0, 0, 0, 40, 12, 2))}, rods;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 3; ++j)
            holes.push_back(Solid(Cylinder(2 + 3 * i, 2 + 4 * j + 0.4 * (i % 2), -1, 1, 4)));
    for (int i = 0; i < 8; ++i)
        rods.push_back(Solid(Cylinder(0.7 * i, 0.1 * (i % 3), 0, 0.5, 2 + 0.01 * i)));
    auto objects = [](const std::vector<CRefPtr<BRep>>& breps, std::size_t from, std::size_t to) {
        Objects out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back(breps[i].Get());
        return out;
    };
    // Every face's meshes, vertex by vertex and index by index.
    const auto bytes = [](const BRep& brep) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const CRefPtr<Face>& face : brep.GetFaces())
        {
            std::vector<std::uint8_t>& mesh = out.emplace_back();
            if (!face->GetMeshes())
                continue;
            for (const DisplayMesh& part : *face->GetMeshes())
            {
                const auto* v = reinterpret_cast<const std::uint8_t*>(part.vertices.get());
                mesh.insert(mesh.end(), v, v + part.vertexCount * sizeof(DisplayMeshVertex));
                const auto* i = reinterpret_cast<const std::uint8_t*>(part.indices.get());
                mesh.insert(mesh.end(), i, i + part.indexCount * sizeof(std::uint16_t));
            }
        }
        return out;
    };
    // Every edge curve's box, kind, radius, closure and snap points, then the B-rep's box.
    const auto measures = [](const BRep& brep) {
        std::vector<double> out;
        const auto box = [&out](const BoundingBox& b) {
            out.insert(out.end(), {double(b.valid), b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z});
        };
        BoundingBox whole;
        for (const CRefPtr<Curve>& curve : brep.GetEdgeCurves())
        {
            BoundingBox own;
            curve->GetBoundingBox(own);
            box(own);
            out.push_back(curve->IsClosed());
            for (std::size_t i = 0; i < curve->GetSegmentCount(); ++i)
                out.insert(out.end(), {double(curve->GetSegment(i)->GetAnalyticType()),
                                       curve->GetSegment(i)->GetRadius()});
            for (const auto* snaps : {&curve->GetEndSnaps(), &curve->GetMidSnaps(), &curve->GetCenterSnaps()})
                for (const WeakCurveOsnapPoint& snap : *snaps)
                    out.insert(out.end(), {snap.point.x, snap.point.y, snap.point.z, snap.parameter});
        }
        brep.GetBoundingBox(whole);
        box(whole);
        return out;
    };
    const Run made[] = {
        RunBoolean(L"booleandifference", {objects(holes, 0, 1), objects(holes, 1, holes.size())}),
        RunBoolean(L"booleanunion", {objects(rods, 0, rods.size())}),
    };
    for (const Run& run : made)
    {
        ASSERT_EQ(1u, run.created.size());
        const auto& result = static_cast<const BRep&>(*run.created.front());
        for (int again = 0; again < 3; ++again)
        {
            CRefPtr<BRep> checked = CreateCheckedBRep(NewIwBrep(result.GetIwBrep()), nullptr);
            ASSERT_TRUE(checked);
            EXPECT_EQ(IwThreadParallelism(), 1) << "the thread's parallelism comes back";
            const auto spread = bytes(*checked);
            IwBrep* plain = NewIwBrep(result.GetIwBrep());
            ResetTolerances(plain, 0, false);
            CRefPtr<BRep> atOnce(BRep::Create(plain, {}));
            ASSERT_TRUE(atOnce);
            EXPECT_EQ(measures(*atOnce), measures(*checked));
            checked->ClearMeshes();
            checked->Update(nullptr);
            EXPECT_EQ(spread, bytes(*checked));
        }
    }
}
