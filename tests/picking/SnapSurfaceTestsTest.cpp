// The small rules the snap calculators lean on: parameters snapped onto curve ends, the "On" companion of
// a locked curve, and a candidate that is only the base point on its own object again.

#include "PickingFixture.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PointPicker.h"
#include "picking/SnapSolutionHarvest.h"
#include "platform/kernel/IwBSplineCurve.h"

TEST_F(PickingTest, ParametersWithinATrillionthOfAnEndBecomeTheEnd)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 0, 0}));
    const IwBSplineCurve* kernel = line->GetSegment(0)->GetCurve();
    const double t0 = kernel->GetNaturalInterval().GetMin(), t1 = kernel->GetNaturalInterval().GetMax();
    struct Case
    {
        double t;
        bool inside;
        double snapped;
    };
    const Case cases[] = {{t1 + 1e-12, false, t1 + 1e-12}, {t1 - 5e-12, true, t1}, {t0 + 5e-12, true, t0},
                          {t0 + 2e-11, true, t0 + 2e-11}, {t0 - 1e-12, false, t0 - 1e-12}};
    for (const Case& c : cases)
    {
        double t = c.t;
        EXPECT_EQ(SnapParamToEndpoint(kernel, t), c.inside) << c.t;
        EXPECT_EQ(t, c.snapped) << c.t;
    }
    for (const auto& [t, snapped] : {std::pair{5e-12, 0.0}, std::pair{1 - 5e-12, 1.0}, std::pair{2e-11, 2e-11}})
    {
        double value = t;
        SnapLineParamToEndpoint(value);
        EXPECT_EQ(value, snapped) << t;
    }
}

TEST_F(PickingTest, ALockedCurveGetsAnOnCompanionOnlyWhileLockedObjectsSnap)
{
    CRefPtr<Curve> line(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 0, 0}));
    line->SetFlagBits(ObjectFlags::Locked, true);
    for (const bool snapToLocked : {true, false})
    {
        Settings.SetValue(L"Drawing Aids", L"SnapToLockedObjects", snapToLocked);
        std::vector<OsnapPoint> snaps;
        AddConstrainedOnCurve(line->GetSegment(0), 4, {0.5, 0, 0}, snaps);
        ASSERT_EQ(snaps.size(), snapToLocked ? 1u : 0u);
        if (snapToLocked)
        {
            EXPECT_EQ(snaps[0].kind, 13);
            EXPECT_EQ(snaps[0].parameter, c_UnsetOsnapParameter);
            EXPECT_EQ(snaps[0].otherParameter, 0);
        }
    }
}

// A candidate at the base point on the base point's own curve, within 0.1 % of the curve's span of the
// base point's parameter, is the base point again; on another curve, or farther along, it is not.
TEST_F(PickingTest, ACandidateIsDegenerateOnlyAtTheBasePointOnItsOwnObject)
{
    CRefPtr<Curve> own(CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 0, 0}));
    CRefPtr<Curve> other(CreateLineCurve(BasePoint3D<double>{0.5, -1, 0}, BasePoint3D<double>{0.5, 1, 0}));
    CurveSegment* segment = own->GetSegment(0);
    const double span = segment->GetCurve()->GetNaturalInterval().GetLength();
    const double t = segment->GetClosestPoint({0.5, 0, 0});
    CRefPtr<PointPicker> picker(CreatePointPicker());
    EXPECT_FALSE(picker->IsDegenerateFromBasePoint({0.5, 0, 0}, t, segment)) << "no base point";
    picker->SetBasePt({0.5, 0, 0}, {OsnapPoint(0, segment, t, 13, {0.5, 0, 0})});
    EXPECT_TRUE(picker->IsDegenerateFromBasePoint({0.5, 0, 0}, t + 0.0009 * span, segment));
    EXPECT_FALSE(picker->IsDegenerateFromBasePoint({0.5, 0, 0}, t + 0.002 * span, segment));
    EXPECT_FALSE(picker->IsDegenerateFromBasePoint({0.5, 0, 0}, t, other->GetSegment(0)));
    EXPECT_FALSE(picker->IsDegenerateFromBasePoint({0.5, 1e-4, 0}, t, segment)) << "away from the base point";
}
