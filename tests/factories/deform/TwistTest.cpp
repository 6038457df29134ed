// The twist: its deformer's numbers in closed form, and the command launched from its script through the
// command manager on points, curves and solids, each result within the model tolerance of the exact twist
// of its original, with one undo.

#include "CommandScriptHarness.h"
#include "DeformChecks.h"
#include "DeformCommandTest.h"
#include "editing/OcctPeer.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "factories/deform/TwistSpaceDeformer.h"
#include "factories/editing/TransformFactoryBase.h"
#include "objects/PointObject.h"
#include "runtime/Units.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <numbers>
#include <optional>

namespace
{
constexpr double c_TwistDegree = std::numbers::pi / 180;

BasePoint3D<double> TwistedBy(const BasePoint3D<double>& p, double degrees)
{
    const double c = std::cos(degrees * c_TwistDegree), s = std::sin(degrees * c_TwistDegree);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

struct TwistNumbersCase
{
    std::string name;
    bool limit;
    double easeIn, easeOut, angle;
    BasePoint3D<double> point;
    BasePoint3D<double> expected;
};

TEST(TwistSpaceDeformerTest, TurnsByTheAngleAlongTheAxis)
{
    // Axis from (0, 0, 0) to (0, 0, 10).
    const std::vector<TwistNumbersCase> cases = {
        {"unlimited, twice the axis length turns twice the angle",
         false,
         0.5,
         0.5,
         90,
         {1, 0, 20},
         {-1, 0, 20}},
        {"unlimited, before the start turns backwards",
         false,
         0.5,
         0.5,
         90,
         {2, 0, -5},
         TwistedBy({2, 0, -5}, -45)},
        {"unlimited, halfway", false, 0.5, 0.5, 90, {0, 3, 5}, TwistedBy({0, 3, 5}, 45)},
        {"limited, before the start does not turn", true, 0.5, 0.5, 90, {1, 1, -3}, {1, 1, -3}},
        {"limited, beyond the end turns the full angle", true, 0.5, 0.5, 90, {1, 0, 14}, {0, 1, 14}},
        {"limited without easing grows linearly", true, 0, 0, 90, {1, 0, 5}, TwistedBy({1, 0, 5}, 45)},
        {"limited without easing, a quarter of the way",
         true,
         0,
         0,
         80,
         {1, 0, 2.5},
         TwistedBy({1, 0, 2.5}, 20)},
        {"an angle below 0.001 radians leaves points alone", false, 0.5, 0.5, 0.05, {4, 0, 10}, {4, 0, 10}},
        {"a point on the axis stays", false, 0.5, 0.5, 90, {0, 0, 7}, {0, 0, 7}},
    };
    for (const TwistNumbersCase& c : cases)
    {
        TwistSpaceDeformer twist;
        ASSERT_TRUE(
            twist.Initialize({0, 0, 0}, {0, 0, 10}, c.angle * c_TwistDegree, c.limit, c.easeIn, c.easeOut))
            << c.name;
        const BasePoint3D<double> q = ToPoint(twist.DeformPoint(ToIwVector(c.point)));
        EXPECT_LT((q - c.expected).Length(), c.limit && c.easeIn == 0 ? 2e-4 : 1e-12)
            << c.name << ": (" << q.x << ", " << q.y << ", " << q.z << ")";
    }
}

TEST(TwistSpaceDeformerTest, RefusesAShortAxisAndClampsTheEase)
{
    TwistSpaceDeformer twist;
    EXPECT_FALSE(twist.Initialize({1, 1, 1}, {1, 1, 1 + 1e-13}, 1, false, 0.5, 0.5));

    // The factory clamps ease values to [-5, 5]; at the limit the curve still rises from 0 to 1.
    TwistSpaceDeformer eased;
    ASSERT_TRUE(eased.Initialize({0, 0, 0}, {0, 0, 10}, 1, true, 5, 5));
    EXPECT_NEAR(eased.BlendParam(0), 0, 1e-12);
    EXPECT_NEAR(eased.BlendParam(1), 1, 1e-12);
}

// The derivatives are the local linear map: exact ones for the unlimited twist, numeric ones for the
// limited, both against central differences of the positions; beyond a limited twist's end, a rotation.
TEST(TwistSpaceDeformerTest, DerivativesFollowThePositions)
{
    for (const bool limit : {false, true})
    {
        TwistSpaceDeformer twist;
        ASSERT_TRUE(twist.Initialize({1, 0, 0}, {1, 0, 10}, 120 * c_TwistDegree, limit, 0.5, 0.5));
        for (const BasePoint3D<double>& p : {BasePoint3D<double>{3, 1, 4}, BasePoint3D<double>{1.5, -2, 12}})
        {
            BasePoint3D<double> rows[3];
            deform_checks::ExpectDerivativesFollowPositions(twist, p, limit ? 1e-4 : 1e-8,
                                                            limit ? "limited" : "unlimited", rows);
            if (limit && p.z > 10)
                for (const BasePoint3D<double>& row : rows)
                    EXPECT_NEAR(row.Length(), 1, 1e-6) << "rigid beyond the end";
        }
    }
}

// The factory's inputs: the angle in degrees, the axis, and ease values clamped to [-5, 5] (7 twists as 5
// does); without an angle or an axis nothing is made.
TEST(TwistFactoryTest, ReadsItsInputsAndClampsTheEase)
{
    CRefPtr<GeomObjectBase> point(CreatePointObject({1, 0, 3}));
    auto twistWithEase = [&](const std::optional<double>& ease, bool withAngle = true)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"twist", nullptr));
        auto* twist = static_cast<TransformFactoryBase*>(factory.Get());
        twist->SetPointInput(1, {0, 0, 0});
        twist->SetPointInput(2, {0, 0, 10});
        if (withAngle)
            twist->SetDoubleInput(3, 90);
        twist->SetBoolInput(4, true);
        if (ease)
            twist->SetDoubleInput(5, *ease), twist->SetDoubleInput(6, *ease);
        GeometryFactoryBase::ObjectVector created;
        const bool made = twist->TransformObjects({point}, created);
        return made && created.size() == 1
                   ? std::optional(static_cast<PointObject&>(*created.front()).GetPoint())
                   : std::nullopt;
    };
    const auto at7 = twistWithEase(7.0), at5 = twistWithEase(5.0), at3 = twistWithEase(3.0);
    ASSERT_TRUE(at7 && at5 && at3);
    EXPECT_EQ(*at7, *at5);
    EXPECT_NE(*at5, *at3);
    TwistSpaceDeformer exact;
    ASSERT_TRUE(exact.Initialize({0, 0, 0}, {0, 0, 10}, 90 * c_TwistDegree, true, 0.5, 0.5));
    const auto byDefault = twistWithEase(std::nullopt);
    ASSERT_TRUE(byDefault);
    EXPECT_LT((*byDefault - ToPoint(exact.DeformPoint({1, 0, 3}))).Length(), 1e-12) << "default ease 0.5";
    EXPECT_FALSE(twistWithEase(0.5, false)) << "no angle";
}

class TwistCommandTest : public DeformCommandTest
{
};

// Axis (0, 0, -1) to (0, 0, 9), 90 degrees.
BasePoint3D<double> ExactTwist(const BasePoint3D<double>& p)
{
    return TwistedBy(p, 90 * (p.z + 1) / 10);
}

TEST_F(TwistCommandTest, TwistsEveryKindWithinTheModelTolerance)
{
    Options()[L"TwistAngle"] = 90.0;
    const std::vector<Outcome> outcomes =
        RunOn(TableObjects(), L"Twist", {Pick({0, 0, -1}), Pick({0, 0, 9})});
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome, ExactTwist);
    Undo();
    ExpectRestored(outcomes);
}

// On a first run there is no angle yet: an axis end picked before the angle is typed on the page is not
// taken, and the end picked after it is (here the origin: 90 degrees over the unit axis from (0, 0, -1)).
TEST_F(TwistCommandTest, AnAngleTypedWhileTheCommandWaitsIsTakenAtTheNextAxisEnd)
{
    const Pick typeTheAngle([] { Options()[L"TwistAngle"] = 90.0; });
    const std::vector<Outcome> outcomes =
        RunOn(TableObjects(), L"Twist", {Pick({0, 0, -1}), Pick({0, 0, 9}), typeTheAngle});
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome, [](const BasePoint3D<double>& p) { return TwistedBy(p, 90 * (p.z + 1)); });
}

TEST_F(TwistCommandTest, LimitedTwistFollowsItsEasedAngle)
{
    Options()[L"TwistAngle"] = 90.0;
    Options()[L"TwistLimitToAxis"] = true;
    std::vector<ObjectCase> objects = TableObjects();
    // A bar that reaches past both ends of the axis, where it stays and turns rigidly.
    objects.push_back(
        {"bar", [] { return peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -2), 2, 2, 14).Shape()); }});
    const std::vector<Outcome> outcomes = RunOn(objects, L"Twist", {Pick({0, 0, 0}), Pick({0, 0, 10})});
    TwistSpaceDeformer exact;
    ASSERT_TRUE(exact.Initialize({0, 0, 0}, {0, 0, 10}, 90 * c_TwistDegree, true, 0.5, 0.5));
    for (const Outcome& outcome : outcomes)
        ExpectDeformed(outcome, [&](const BasePoint3D<double>& p)
                       { return ToPoint(exact.DeformPoint(ToIwVector(p))); });
}
} // namespace
