#include "CurveTestCurves.h"
#include "ScriptCalls.h"
#include "TestObjects.h"

#include "kernel/KernelConstruction.h"
#include "objects/CurveSegment.h"
#include "script/CoordinateFrameOM.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>

namespace
{
BaseParamPlane<double> FrameOf(const QorVariant& value)
{
    BaseParamPlane<double> frame;
    EXPECT_TRUE(PlaneFromCoordinateFrame(frame, value));
    return frame;
}

// A list answered by a script member, read through the script interface as scripts read it; holds a
// reference, so that the list outlives the call's result value.
class ScriptList
{
public:
    explicit ScriptList(const QorVariant& value) : m_List(value.ToObject()) { EXPECT_TRUE(m_List); }

    size_t size() const
    {
        QorVariant length;
        return m_List && m_List->GetProperty(L"length", length) ? size_t(length.ToInt32()) : 0;
    }
    QorVariant operator[](uint32_t index) const
    {
        QorVariant item;
        EXPECT_TRUE(m_List && m_List->GetIndexedProperty(index, item)) << index;
        return item;
    }

private:
    CRefPtr<QorScriptable> m_List;
};

QorVariant FrameArg(const BaseParamPlane<double>& frame)
{
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

QorVariant ObjectArg(GeomObjectBase* object)
{
    return QorVariant(static_cast<QorScriptable*>(object));
}

const double c_Pi = std::numbers::pi;
} // namespace

TEST(CurveScript, ConicQueriesOfAJoinedCurveAreFalseWhileItsSegmentsAnswer)
{
    std::vector<IwBSplineCurve*> parts = {NewArc(c_WorldPlane, 2, 0, 90, 3),
                                          NewLine({0, 2, 0}, {-3, 2, 0}, 3)};
    CRefPtr<Curve> curve = CreateCurve(parts);
    ASSERT_EQ(curve->GetSegmentCount(), 2u);
    for (const wchar_t* name : {L"isLine", L"isCircle", L"isArc", L"isEllipse", L"isSimpleLine", L"isClosed"})
        EXPECT_FALSE(Get(curve, name).ToBool()) << name;
    EXPECT_EQ(Get(curve, L"conicRadius").ToDouble(), 0);
    EXPECT_EQ(Get(curve, L"conicEndAngleRadians").ToDouble(), 0);
    EXPECT_LT(FrameOf(Get(curve, L"conicFrame")).xaxis.DistanceTo({1, 0, 0}), 1e-12);

    CurveSegment* arc = curve->GetSegment(0);
    CurveSegment* line = curve->GetSegment(1);
    EXPECT_TRUE(Get(arc, L"isArc").ToBool());
    EXPECT_NEAR(Get(arc, L"conicRadius").ToDouble(), 2, 1e-9);
    EXPECT_TRUE(Get(line, L"isLine").ToBool());
    EXPECT_FALSE(Get(line, L"isArc").ToBool());
    // Lengths: the whole curve's, and each segment's own.
    EXPECT_NEAR(Call(curve, L"getLength").ToDouble(), c_Pi + 3, 1e-6);
    EXPECT_NEAR(Call(arc, L"getLength").ToDouble(), c_Pi, 1e-6);
    EXPECT_LT(PointOf(Call(line, L"getStartPt")).DistanceTo({0, 2, 0}), 1e-12);
    EXPECT_LT(PointOf(Call(curve, L"getEndPt")).DistanceTo({-3, 2, 0}), 1e-12);
}

TEST(CurveScript, CirclesArcsAndEllipsesReportTheirConics)
{
    const BaseParamPlane<double> frame({1, 2, 3}, {0, 0, 1});
    CRefPtr<Curve> circle = CreateCircleCurve(frame, 3, nullptr);
    EXPECT_TRUE(Get(circle, L"isCircle").ToBool());
    EXPECT_FALSE(Get(circle, L"isArc").ToBool());
    EXPECT_NEAR(Get(circle, L"conicRadius").ToDouble(), 3, 1e-9);
    EXPECT_EQ(Get(circle, L"conicEndAngleRadians").ToDouble(), 0);
    EXPECT_LT(FrameOf(Get(circle, L"conicFrame")).origin.DistanceTo({1, 2, 3}), 1e-9);
    EXPECT_NEAR(Call(circle, L"getLength").ToDouble(), 6 * c_Pi, 1e-6);
    // The curvature vector points to the centre, of length 1 / radius.
    const QorVariant curvature = Call(circle, L"evaluateCurvature", {Get(circle, L"domainMin").ToDouble()});
    EXPECT_LT(PointOf(curvature).DistanceTo({-1.0 / 3, 0, 0}), 1e-9);

    CRefPtr<Curve> quarter = CreateArcCurve(frame, 2, 30, 120, nullptr);
    EXPECT_TRUE(Get(quarter, L"isArc").ToBool());
    EXPECT_FALSE(Get(quarter, L"isCircle").ToBool());
    EXPECT_NEAR(Get(quarter, L"conicEndAngleRadians").ToDouble(), c_Pi / 2, 1e-9);
    const BaseParamPlane<double> arcFrame = FrameOf(Get(quarter, L"conicFrame"));
    BasePoint3D<double> towardsStart = quarter->GetStartPoint() - arcFrame.origin;
    towardsStart.Normalize();
    EXPECT_LT(arcFrame.xaxis.DistanceTo(towardsStart), 1e-9);

    CRefPtr<Curve> ellipse = CreateEllipseCurve(frame, 4, 1.5);
    EXPECT_TRUE(Get(ellipse, L"isEllipse").ToBool());
    EXPECT_NEAR(Get(ellipse, L"conicRadius").ToDouble(), 4, 1e-9);
    EXPECT_NEAR(Get(ellipse, L"conicRadiusY").ToDouble(), 1.5, 1e-9);
    CRefPtr<Curve> ellipticalArc = CreateCurve(MakeConicArc(frame, 4, 1.5, 0.2, 2.0, 2));
    EXPECT_FALSE(Get(ellipticalArc, L"isEllipse").ToBool());
    EXPECT_EQ(Get(ellipticalArc, L"conicRadius").ToDouble(), 0);
    EXPECT_EQ(Get(ellipticalArc, L"conicRadiusY").ToDouble(), 0);
}

TEST(CurveScript, DerivativesUpToTheFifthAndTheirArgumentErrors)
{
    CRefPtr<Curve> circle = CreateCircleCurve(c_WorldPlane, 2, nullptr);
    const double t = Get(circle, L"domainMin").ToDouble() + 0.3;
    const ScriptList list(Call(circle, L"evaluateDerivatives", {t, int32_t(5)}));
    ASSERT_EQ(list.size(), 6u);
    EXPECT_NEAR(PointOf(list[0]).Length(), 2, 1e-9);
    EXPECT_LT(PointOf(list[0]).DistanceTo(PointOf(Call(circle, L"evaluatePoint", {t}))), 1e-12);

    struct Case
    {
        std::vector<QorVariant> args;
        const wchar_t* message;
    };
    for (const Case& c : {Case{{t, int32_t(6)}, L"Invalid function argument 2"},
                          Case{{t}, L"Required function argument 2 (integer) missing."},
                          Case{{}, L"Required function argument 1 (number) missing."},
                          Case{{L"x", int32_t(2)}, L"Required function argument 1 (number) missing."}})
    {
        const QorVariant result = Call(circle, L"evaluateDerivatives", c.args);
        EXPECT_TRUE(result.IsException());
        EXPECT_EQ(result.GetText(), c.message);
    }
    for (const wchar_t* name :
         {L"evaluatePoint", L"evaluateTangent", L"evaluateCurvature", L"changeClosedCurveSeam"})
        EXPECT_EQ(Call(circle, name).GetText(), L"Required function argument 1 (number) missing.") << name;
    EXPECT_EQ(Call(circle, L"dropPoint").GetText(), L"Required function argument 1 (point) missing.");
    EXPECT_EQ(Call(circle, L"getIsOnPlane").GetText(),
              L"Required function argument 1 (coordinate frame) missing.");
    EXPECT_EQ(Call(circle->GetSegment(0), L"getIsG1ToAdjacentSegment").GetText(),
              L"Required function argument 1 (integer) missing.");
}

TEST(CurveScript, AtAKinkTheSideChoosesTheSpan)
{
    CRefPtr<Curve> polyline = MakeTestCurve(2);
    ASSERT_EQ(polyline->GetSegmentCount(), 2u);
    const double joint = polyline->GetSegment(0)->GetDomain().max;
    const BasePoint3D<double> below =
        PointOf(ScriptList(Call(polyline, L"evaluateDerivatives", {joint, int32_t(1)}))[1]);
    const BasePoint3D<double> above =
        PointOf(ScriptList(Call(polyline, L"evaluateDerivatives", {joint, int32_t(1), false}))[1]);
    EXPECT_GT(below.y, 0);
    EXPECT_LT(above.y, 0);
    EXPECT_LT(PointOf(Call(polyline, L"evaluateTangent", {joint, false})).y, 0);
    EXPECT_FALSE(Call(polyline->GetSegment(0), L"getIsG1ToAdjacentSegment", {int32_t(1)}).ToBool());
}

TEST(CurveScript, PlanesOfLinesAndPlanarCurves)
{
    CRefPtr<Curve> line = CreateLineCurve({1, 1, 1}, {4, 5, 6});
    EXPECT_FALSE(Get(line, L"isPlanar").ToBool());
    const BaseParamPlane<double> none = FrameOf(Get(line, L"planarFrame"));
    EXPECT_EQ(none.origin.Length(), 0);
    EXPECT_LT(none.zaxis.DistanceTo({0, 0, 1}), 1e-12);

    const BaseParamPlane<double> raised({0, 0, 5}, {0, 0, 1});
    CRefPtr<Curve> circle = CreateCircleCurve(raised, 2, nullptr);
    EXPECT_TRUE(Get(circle, L"isPlanar").ToBool());
    EXPECT_NEAR(std::abs(FrameOf(Get(circle, L"planarFrame")).zaxis.z), 1, 1e-9);
    EXPECT_TRUE(Call(circle, L"isOnPlane", {FrameArg(raised)}).ToBool());
    EXPECT_FALSE(Call(circle, L"getIsOnPlane", {FrameArg(c_WorldPlane)}).ToBool());
    EXPECT_TRUE(Call(circle, L"getIsOnParallelPlane", {FrameArg(c_WorldPlane)}).ToBool());
    EXPECT_NEAR(Call(circle, L"dropPoint", {QorVariant(static_cast<QorScriptable*>(CreatePoint({0, 9, 5})))})
                    .ToDouble(),
                c_Pi / 2, 1e-6);
}

TEST(CurveScript, FreeCurvesHaveNoEdgeAnswers)
{
    CRefPtr<Curve> free = MakeTestCurve(2);
    CRefPtr<BRep> square = MakeTestSquare();
    Face* face = FaceOf(square, 0);
    EXPECT_EQ(Call(free, L"getEdgeIsoType", {ObjectArg(face)}).ToInt32(), -1);
    EXPECT_EQ(ScriptList(Call(free, L"getFacesOfEdge")).size(), 0u);
    EXPECT_EQ(ScriptList(Call(free, L"getUVCurvesOfEdge", {ObjectArg(face)})).size(), 0u);
    EXPECT_FALSE(Call(free, L"getIsTangentEdge").ToBool());
    EXPECT_EQ(Call(free, L"getEdgeIsoType").GetText(), L"Required function argument 1 (geomobject) missing.");
    EXPECT_EQ(Call(free, L"getEdgeIsoType", {ObjectArg(free)}).GetText(), L"Invalid function argument 1");
    EXPECT_EQ(Call(free, L"getUVCurvesOfEdge", {ObjectArg(free)}).GetText(), L"Invalid function argument 1");
    EXPECT_FALSE(Get(free, L"isClickSelected").ToBool());
    EXPECT_EQ(PointOf(Get(free, L"clickSelectionPoint")).Length(), 0);
    EXPECT_EQ(Get(free, L"clickSelectionParam").ToDouble(), 0);
}

TEST(CurveScript, AClickSelectedCurveReportsWhereItWasClicked)
{
    CRefPtr<Curve> line = CreateLineCurve({0, 0, 0}, {10, 0, 0});
    // A ray straight down onto the line at x = 7.
    line->SetPickData(1, {7, 0, 5}, {0, 0, -1});
    EXPECT_TRUE(Get(line, L"isClickSelected").ToBool());
    EXPECT_LT(PointOf(Get(line, L"clickSelectionPoint")).DistanceTo({7, 0, 0}), 1e-9);
    EXPECT_NEAR(line->EvaluatePoint(Get(line, L"clickSelectionParam").ToDouble()).x, 7, 1e-9);
    EXPECT_TRUE(Get(line, L"isClickSelectedNearEnd").ToBool());
    line->SetPickData(1, {2, 0, 5}, {0, 0, -1});
    EXPECT_FALSE(Get(line, L"isClickSelectedNearEnd").ToBool());
    // Picked by a window, the click values are not there.
    line->SetPickKind(2);
    EXPECT_EQ(PointOf(Get(line, L"clickSelectionPoint")).Length(), 0);
    EXPECT_EQ(Get(line, L"clickSelectionParam").ToDouble(), 0);
}

TEST(CurveScript, EdgeCurvesKnowTheirTrimsIsoDirectionsAndTangency)
{
    CRefPtr<BRep> box = MakeTestBox();
    Curve* edge = EdgeOf(box, 0);
    Face* face = edge->GetFirstFace() ? static_cast<Face*>(edge->GetFirstFace()) : nullptr;
    ASSERT_NE(face, nullptr);
    const ScriptList trims(Call(edge, L"getUVCurvesOfEdge", {ObjectArg(face)}));
    ASSERT_EQ(trims.size(), 1u);
    auto* trim = dynamic_cast<Curve*>(trims[0].ToObject());
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->GetStartPoint().z, 0);
    EXPECT_GE(Call(edge, L"getEdgeIsoType", {ObjectArg(face)}).ToInt32(), 0);
    // The box's faces meet at right angles; a cylinder's side meets itself smoothly along its seam.
    EXPECT_FALSE(Call(edge, L"getIsTangentEdge").ToBool());
    EXPECT_TRUE(Call(edge, L"getIsTangentEdge", {120.0}).ToBool());
    CRefPtr<BRep> cylinder = CreateCylinder(c_WorldPlane, 1, 2);
    size_t seams = 0;
    for (const CRefPtr<Curve>& curve : cylinder->GetEdgeCurves())
        seams += Call(curve, L"getIsTangentEdge").ToBool() ? 1 : 0;
    EXPECT_EQ(seams, 1u);
}

TEST(CurveScript, FacesOfAnEdgeAreTheTwoFacesThatMeetThere)
{
    CRefPtr<BRep> box = MakeTestBox();
    Curve* edge = EdgeOf(box, 3);
    const ScriptList faces(Call(edge, L"getFacesOfEdge"));
    ASSERT_EQ(faces.size(), 2u);
    const std::set<QorScriptable*> expected = {edge->GetFirstFace(), edge->GetSecondFace()};
    EXPECT_EQ((std::set<QorScriptable*>{faces[0].ToObject(), faces[1].ToObject()}), expected);
    EXPECT_NE(faces[0].ToObject(), faces[1].ToObject());
}

TEST(CurveScript, AnOrphanSegmentCountsAsRemoved)
{
    CRefPtr<CurveSegment> segment;
    {
        CRefPtr<Curve> circle = CreateCircleCurve(c_WorldPlane, 1, nullptr);
        circle->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
        segment = circle->GetSegment(0);
        EXPECT_EQ(Get(segment, L"databaseState").ToInt32(), int32_t(ObjectDatabaseState_InDatabase));
        EXPECT_TRUE(Get(segment, L"isClosed").ToBool());
    }
    EXPECT_EQ(Get(segment, L"databaseState").ToInt32(), int32_t(ObjectDatabaseState_Removed));
    EXPECT_FALSE(Get(segment, L"isClosed").ToBool());
    EXPECT_FALSE(Get(segment, L"isCircle").ToBool());
}

TEST(CurveScript, TheSeamOfAClosedCurveMoves)
{
    CRefPtr<Curve> circle = CreateCircleCurve(c_WorldPlane, 2, nullptr);
    const IwExtent1d domain = circle->GetDomain();
    const double t = domain.min + 0.25 * (domain.max - domain.min);
    CRefPtr<Curve> moved = dynamic_cast<Curve*>(Call(circle, L"changeClosedCurveSeam", {t}).ToObject());
    ASSERT_TRUE(moved);
    EXPECT_LT(moved->GetStartPoint().DistanceTo(circle->EvaluatePoint(t)), 1e-9);
    EXPECT_TRUE(moved->IsClosed());
}
