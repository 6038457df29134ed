// The flow: its curve deformer against closed forms (a straight base onto a line of twice its length, with
// and without stretch, and onto a circular arc), its surface deformer onto a plane and its alignment from
// the click corners, the projective target over a box, and the command launched from its script through
// the command manager on the table of objects, within the model tolerance of the deformer's own map.

#include "DeformCommandTest.h"
#include "editing/OcctPeer.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "factories/deform/FlowCurveSpaceDeformer.h"
#include "factories/deform/FlowFactory.h"
#include "factories/deform/FlowSurfaceSpaceDeformer.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "runtime/Units.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <numbers>

namespace
{
BasePoint3D<double> DeformedBy(IwSpaceDeformer& deformer, const BasePoint3D<double>& p)
{
    return ToPoint(deformer.DeformPoint(ToIwVector(p)));
}

std::string PointText(const BasePoint3D<double>& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

struct FlowMapCase
{
    BasePoint3D<double> point;
    BasePoint3D<double> expected;
};

void ExpectFlowMap(IwSpaceDeformer& deformer, const std::vector<FlowMapCase>& cases, double tolerance,
                   const std::string& what)
{
    for (const FlowMapCase& c : cases)
    {
        const BasePoint3D<double> q = DeformedBy(deformer, c.point);
        EXPECT_LT((q - c.expected).Length(), tolerance) << what << ": " << PointText(c.point) << " went to "
                                                        << PointText(q) << ", not " << PointText(c.expected);
    }
}

TEST(FlowCurveSpaceDeformerTest, StraightBaseOntoALineOfTwiceItsLength)
{
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{10, 0, 0}));
    CRefPtr<Curve> target(CreateLineCurve(BasePoint3D<double>{0, 5, 0}, BasePoint3D<double>{20, 5, 0}));

    FlowCurveSpaceDeformer kept;
    ASSERT_TRUE(kept.Initialize(base, target, false, false, false));
    // Lengths are kept; past the base's end the objects go on along the target, and past the target's end
    // straight along its end tangent.
    ExpectFlowMap(kept,
                  {{{3, 1, 0.5}, {3, 6, 0.5}},
                   {{12, -1, 0}, {12, 4, 0}},
                   {{25, 0, 2}, {25, 5, 2}},
                   {{-2, 1, 0}, {-2, 6, 0}}},
                  1e-9, "without stretch");

    FlowCurveSpaceDeformer stretched;
    ASSERT_TRUE(stretched.Initialize(base, target, true, false, false));
    // Every length along the curve doubles, also beyond either end; cross-sections keep their size.
    ExpectFlowMap(stretched,
                  {{{3, 1, 0.5}, {6, 6, 0.5}}, {{12, -1, 0}, {24, 4, 0}}, {{-2, 1, 0}, {-4, 6, 0}}}, 1e-9,
                  "with stretch");

    // Reversing the base sends the objects the other way along the target.
    FlowCurveSpaceDeformer reversed;
    ASSERT_TRUE(reversed.Initialize(base, target, true, true, false));
    ExpectFlowMap(reversed, {{{3, 1, 0.5}, {14, 4, 0.5}}}, 1e-9, "reversed base");

    // The local map stretches only along the curve.
    IwVector3d q, dx, dy, dz;
    stretched.DeformPointDer({3, 1, 0.5}, q, dx, dy, dz);
    EXPECT_NEAR(ToPoint(dx).Length(), 2, 1e-9);
    EXPECT_NEAR(ToPoint(dy).Length(), 1, 1e-9);
    EXPECT_NEAR(ToPoint(dz).Length(), 1, 1e-9);
}

TEST(FlowCurveSpaceDeformerTest, StraightBaseOntoACircularArc)
{
    // A quarter circle as long as the base: a point at distance s along the base and d to its left goes to
    // the arc point at s, d towards the centre.
    const double r = 20 / std::numbers::pi;
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{10, 0, 0}));
    CRefPtr<Curve> arc(CreateArcCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, r, 0, 90, nullptr));
    ASSERT_TRUE(arc);
    FlowCurveSpaceDeformer bend;
    ASSERT_TRUE(bend.Initialize(base, arc, false, false, false));
    std::vector<FlowMapCase> cases;
    for (const auto& [s, d, h] :
         {std::tuple{2.0, 1.0, 0.0}, std::tuple{5.0, -1.5, 0.7}, std::tuple{9.0, 2.0, -1.0}})
    {
        const double phi = s / r;
        cases.push_back({{s, d, h}, {(r - d) * std::cos(phi), (r - d) * std::sin(phi), h}});
    }
    // The working curves are refitted within half their tolerance.
    ExpectFlowMap(bend, cases, GetTolerance(), "onto an arc");
}

TEST(FlowCurveSpaceDeformerTest, RefusesMissingCurves)
{
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{10, 0, 0}));
    FlowCurveSpaceDeformer flow;
    EXPECT_FALSE(flow.Initialize(base, nullptr, false, false, false));
    EXPECT_FALSE(flow.Initialize(nullptr, base, false, false, false));
    // An uninitialised deformer leaves points where they are.
    EXPECT_EQ(DeformedBy(flow, {1, 2, 3}), (BasePoint3D<double>{1, 2, 3}));
}

Face* SheetFace(BRep* brep)
{
    return brep && brep->GetFaces().size() == 1 ? brep->GetFaces().front().Get() : nullptr;
}

TEST(FlowSurfaceSpaceDeformerTest, OntoALargerPlaneAtAHeight)
{
    CRefPtr<BRep> base(CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10));
    CRefPtr<BRep> target(CreatePlane({{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20, 10));
    FlowSurfaceSpaceDeformer flow;
    ASSERT_TRUE(flow.Initialize(SheetFace(base), SheetFace(target)));
    // u doubles, heights stay heights; beyond the base's edge the target is extended.
    ExpectFlowMap(flow, {{{3, 4, 1}, {6, 4, 6}}, {{10, 2, 0}, {20, 2, 5}}, {{11, 2, 0}, {22, 2, 5}}}, 1e-6,
                  "plane");
    flow.flipNormal = true;
    ExpectFlowMap(flow, {{{3, 4, 1}, {6, 4, 4}}}, 1e-6, "flipped normal");
}

// Clicking base and target near corners and sides sets the alignment as the table of corners says.
TEST(FlowSurfaceSpaceDeformerTest, AlignmentFromTheClickCorners)
{
    struct Click
    {
        double u, v;
    };
    struct AlignCase
    {
        std::string name;
        Click base, target;
        bool swapUV, flipU, flipV;
    };
    // Near corner (0, 0): (0.1, 0.3) is nearer the side v = 0 (incoming), (0.3, 0.1) nearer u = 0 (outgoing).
    const std::vector<AlignCase> cases = {
        {"same corner, same side", {0.1, 0.3}, {0.1, 0.3}, false, false, false},
        {"same corner, other side", {0.1, 0.3}, {0.3, 0.1}, true, false, false},
        {"opposite corner, same side", {0.1, 0.3}, {0.9, 0.7}, false, true, true},
        {"next corner, same side", {0.1, 0.3}, {0.3, 0.9}, true, false, true},
        {"last corner, other side", {0.1, 0.3}, {0.9, 0.3}, false, true, false},
    };
    for (const AlignCase& c : cases)
    {
        CRefPtr<BRep> base(CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10));
        CRefPtr<BRep> target(CreatePlane({{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20, 10));
        Face* baseFace = SheetFace(base);
        Face* targetFace = SheetFace(target);
        baseFace->SetPickData(1, {10 * c.base.u, 10 * c.base.v, 10}, {0, 0, -1});
        targetFace->SetPickData(1, {20 * c.target.u, 10 * c.target.v, 10}, {0, 0, -1});
        FlowSurfaceSpaceDeformer flow;
        ASSERT_TRUE(flow.Initialize(baseFace, targetFace)) << c.name;
        flow.CalculateUVAlign();
        EXPECT_EQ(flow.swapUV, c.swapUV) << c.name;
        EXPECT_EQ(flow.flipU, c.flipU) << c.name;
        EXPECT_EQ(flow.flipV, c.flipV) << c.name;
    }
    // Without click points nothing is swapped or flipped.
    CRefPtr<BRep> base(CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10));
    FlowSurfaceSpaceDeformer flow;
    ASSERT_TRUE(flow.Initialize(SheetFace(base), SheetFace(base)));
    flow.swapUV = flow.flipU = flow.flipV = true;
    flow.CalculateUVAlign();
    EXPECT_FALSE(flow.swapUV || flow.flipU || flow.flipV);
}

TEST(FlowProjectiveTargetTest, AFlatBaseOverABoxHitsItsTopEverywhere)
{
    // The base lies flat above a box of six faces, inside its outline; another larger than it.
    CRefPtr<BRep> box(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10, 3));
    CRefPtr<BRep> base(CreatePlane({{1, 1, 8}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 8, 8));
    FlowSurfaceSpaceDeformer flow;
    ASSERT_TRUE(flow.InitializeProjective(SheetFace(base), box));
    EXPECT_TRUE(flow.IsProjective());
    EXPECT_GE(flow.GetProjectivePasses(), 1);
    // Base (u, v) lands on the box top at the same place; heights above the base stay above the top.
    ExpectFlowMap(flow, {{{1, 1, 8}, {1, 1, 3}}, {{5, 3, 8}, {5, 3, 3}}, {{9, 9, 9}, {9, 9, 4}}},
                  GetTolerance(), "box top");

    // A base wider than the box: rim lines miss and are filled at the border height, so the fit goes on
    // flat past the outline.
    CRefPtr<BRep> wide(CreatePlane({{-5, -5, 8}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20, 20));
    FlowSurfaceSpaceDeformer rim;
    ASSERT_TRUE(rim.InitializeProjective(SheetFace(wide), box));
    const BasePoint3D<double> centre = DeformedBy(rim, {5, 5, 8});
    EXPECT_NEAR(centre.z, 3, GetTolerance());

    // A target far below along the normal is still hit.
    CRefPtr<BRep> far(CreateBox({{0, 0, -500}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10, 3));
    FlowSurfaceSpaceDeformer deep;
    ASSERT_TRUE(deep.InitializeProjective(SheetFace(base), far));
    EXPECT_NEAR(DeformedBy(deep, {5, 5, 8}).z, -497, 1e-3);
}

class FlowCommandTest : public DeformCommandTest
{
};

TEST_F(FlowCommandTest, FlowsEveryKindAlongACurveWithinTheModelTolerance)
{
    // From a line along the axis onto a quarter circle of the same length, replacing the originals.
    const double r = 20 / std::numbers::pi;
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, -1}, BasePoint3D<double>{0, 0, 9}));
    CRefPtr<Curve> target(CreateArcCurve({{30, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, r, 0, 90, nullptr));
    Options()[L"FlowDeleteInputs"] = true;
    const std::vector<Outcome> outcomes = RunOn(TableObjects(), L"Flow", {}, {base.Get(), target.Get()});
    FlowCurveSpaceDeformer map;
    ASSERT_TRUE(map.Initialize(base, target, false, false, false));
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome, [&](const BasePoint3D<double>& p) { return DeformedBy(map, p); });
    Undo();
    ExpectRestored(outcomes);
}

TEST_F(FlowCommandTest, RigidFlowKeepsTheShapeAndTheOriginals)
{
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{10, 0, 0}));
    CRefPtr<Curve> target(
        CreateArcCurve({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20 / std::numbers::pi, 0, 90, nullptr));
    Options()[L"FlowRigid"] = true;
    const ObjectCase box = {
        "box", [] { return peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(4, -1, -1), 2, 2, 2).Shape()); }};
    const std::vector<Outcome> outcomes = RunOn({box}, L"Flow", {}, {base.Get(), target.Get()});
    ASSERT_EQ(outcomes.size(), 1u);
    const Outcome& outcome = outcomes.front();
    ASSERT_TRUE(outcome.result);
    // Copies: the original stays, selected and visible.
    EXPECT_TRUE(outcome.original->IsInDatabase());
    EXPECT_TRUE(outcome.original->IsSelected());
    EXPECT_FALSE(outcome.original->IsHidden());
    const TopoDS_Shape moved = peer::ShapeOf(static_cast<const BRep&>(*outcome.result));
    const peer::MassProperties before = peer::Properties(outcome.shape);
    const peer::MassProperties after = peer::Properties(moved);
    EXPECT_NEAR(after.volume, before.volume, 1e-9 * before.volume);
    EXPECT_NEAR(after.area, before.area, 1e-9 * before.area);
    // Its centre goes where the flow takes the box's centre.
    FlowCurveSpaceDeformer map;
    ASSERT_TRUE(map.Initialize(base, target, false, false, false));
    const BasePoint3D<double> centre = DeformedBy(map, {5, 0, 0});
    EXPECT_LT(after.centre.Distance(gp_Pnt(centre.x, centre.y, centre.z)), 1e-6);
}

TEST_F(FlowCommandTest, FlowsEveryKindOntoASurfaceWithinTheModelTolerance)
{
    CRefPtr<BRep> baseSheet(CreatePlane({{-6, -6, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 12, 12));
    CRefPtr<BRep> targetSheet(CreatePlane({{-10, -6, 20}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 24, 12));
    Options()[L"FlowDeleteInputs"] = true;
    std::vector<ObjectCase> objects = TableObjects();
    const std::vector<Outcome> outcomes =
        RunOn(objects, L"Flow", {}, {SheetFace(baseSheet), SheetFace(targetSheet)});
    FlowSurfaceSpaceDeformer map;
    ASSERT_TRUE(map.Initialize(SheetFace(baseSheet), SheetFace(targetSheet)));
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome, [&](const BasePoint3D<double>& p) { return DeformedBy(map, p); });
    Undo();
    ExpectRestored(outcomes);
}

// Projectively from a sheet below the objects onto a box above them: each line takes the hit nearest the
// sheet, so the fit is the box's bottom and every object is carried up rigidly by the distance to it.
TEST_F(FlowCommandTest, FlowsEveryKindProjectivelyOntoTheNearSideOfABox)
{
    CRefPtr<BRep> sheet(CreatePlane({{-7, -7, -2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 14, 14));
    CRefPtr<BRep> block(CreateBox({{-10, -10, 14}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20, 20, 6));
    Options()[L"FlowDeleteInputs"] = true;
    Options()[L"FlowProjective"] = true;
    const std::vector<Outcome> outcomes = RunOn(TableObjects(), L"Flow", {}, {SheetFace(sheet), block.Get()});
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome,
                       [](const BasePoint3D<double>& p) {
                           return p + BasePoint3D<double>{0, 0, 16};
                       });
    Undo();
    ExpectRestored(outcomes);
}

// Unset alignment inputs are worked out from the clicks and written back; set ones are kept, unless one of
// the three is missing, when all are worked out again.
TEST_F(FlowCommandTest, AlignmentInputsAreWrittenBack)
{
    CRefPtr<BRep> base(CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10, 10));
    CRefPtr<BRep> target(CreatePlane({{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 20, 10));
    // Diagonally opposite corners, same side: both directions flip.
    SheetFace(base)->SetPickData(1, {1, 3, 10}, {0, 0, -1});
    SheetFace(target)->SetPickData(1, {18, 7, 10}, {0, 0, -1});
    CRefPtr<GeometryFactoryBase> flow(CreateFactory(L"flow", nullptr));
    auto* factory = static_cast<FlowFactory*>(flow.Get());
    factory->SetInput(1, QorVariant(SheetFace(base)));
    factory->SetInput(2, QorVariant(SheetFace(target)));
    GeometryFactoryBase::ObjectVector none, created;
    ASSERT_TRUE(factory->TransformObjects(none, created));
    auto flags = [&]
    {
        bool values[3] = {false, false, false};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(factory->GetBoolInput(7 + i, values[i]));
        return std::tuple{values[0], values[1], values[2]};
    };
    EXPECT_EQ(flags(), std::tuple(false, true, true));
    factory->SetBoolInput(7, true);
    ASSERT_TRUE(factory->TransformObjects(none, created));
    EXPECT_EQ(flags(), std::tuple(true, true, true)) << "set inputs are kept";
    factory->ClearInput(9);
    ASSERT_TRUE(factory->TransformObjects(none, created));
    EXPECT_EQ(flags(), std::tuple(false, true, true)) << "one unset input recomputes all three";
}

TEST_F(FlowCommandTest, WithoutSuitableInputsNothingIsMade)
{
    CRefPtr<GeometryFactoryBase> flow(CreateFactory(L"flow", nullptr));
    ASSERT_TRUE(flow);
    CRefPtr<BRep> box(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1));
    CRefPtr<BRep> plane(CreatePlane({{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 2));
    m_Database->AddObject(box);
    m_Database->AddObject(plane);
    auto* factory = static_cast<FlowFactory*>(flow.Get());
    GeometryFactoryBase::ObjectVector originals{CRefPtr<GeomObjectBase>(box.Get())}, created;
    // A projective flow whose target is a face, not a B-rep, makes nothing.
    factory->SetInput(1, QorVariant(SheetFace(plane)));
    factory->SetInput(2, QorVariant(SheetFace(plane)));
    factory->SetBoolInput(11, true);
    EXPECT_FALSE(factory->TransformObjects(originals, created));
    EXPECT_TRUE(created.empty());
    // A base curve with a target face is neither flow.
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 0, 0}));
    factory->SetInput(1, QorVariant(line.Get()));
    factory->SetBoolInput(11, false);
    EXPECT_FALSE(factory->TransformObjects(originals, created));
}

// The local map matches differences of the positions, inside the base and beyond its edges.
TEST(FlowSurfaceSpaceDeformerTest, DerivativesFollowThePositions)
{
    CRefPtr<BRep> sphere(CreateSphere({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 6));
    CRefPtr<BRep> base(CreatePlane({{-3, -3, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 6, 6));
    FlowSurfaceSpaceDeformer flow;
    ASSERT_TRUE(flow.InitializeProjective(SheetFace(base), sphere));
    for (const BasePoint3D<double>& p : {BasePoint3D<double>{0.5, -1, 11}, BasePoint3D<double>{2, 2, 9.5},
                                         BasePoint3D<double>{-3.5, 0.5, 10.5}})
        deform_checks::ExpectDerivativesFollowPositions(flow, p, 1e-4, "projective");
}
} // namespace
