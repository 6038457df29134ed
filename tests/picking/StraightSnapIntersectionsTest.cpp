// Where tracking lines meet objects (kind 7 snaps), the caches of their construction lines, and the
// surface-normal tracking line, in a shown Top viewport (200 pixels a unit) with straight snaps on.

#include "PointPickerFixture.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "picking/PickerSnapSolutions.h"

namespace
{
using P3 = BasePoint3D<double>;
constexpr ObjectSnap_Type c_StraightSnapInt = 7;

class StraightSnapIntersectionsTest : public ObjectSnapViewportTest
{
protected:
    void SetUp() override
    {
        ObjectSnapViewportTest::SetUp();
        if (IsSkipped())
            return;
        SetAid(L"StraightSnap", &DrawingAids::straightSnap, true);
        picker->SetBasePt(c_Base);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        SetAid(L"StraightSnapDisableSurfaceNormalInOrtho", &DrawingAids::straightSnapDisableSurfaceNormalInOrtho, true);
        ObjectSnapViewportTest::TearDown();
    }
    void CalculateNear(const P3& point, int dx, int dy)
    {
        const QPoint p = Pixel(point);
        picker->recalcRequested = true;
        ASSERT_TRUE(picker->CalculatePoint(viewport, p.x() + dx, p.y() + dy));
    }
    bool HasKind(ObjectSnap_Type kind) const
    {
        for (const OsnapPoint& snap : picker->osnaps)
            if (snap.kind == kind)
                return true;
        return false;
    }

    static constexpr P3 c_Base{0.5, 0.5, 0};
};
} // namespace

// The 0-degree tracking line from the base point crosses an upright line at (1.3, 0.5): with the mouse a few
// pixels off that crossing the point snaps there as a straight-snap intersection, which names the
// tracking line; a cached crossing stops counting once straight snaps are switched off.
TEST_F(StraightSnapIntersectionsTest, ATrackingLineMeetingACurveSnapsWhereTheyCross)
{
    // Its middle and ends lie far from the crossing.
    Curve* upright = Add(CreateLineCurve(P3{1.3, 0.1, 0}, P3{1.3, 1.5, 0}));
    const P3 crossing{1.3, 0.5, 0};
    CalculateNear(crossing, 4, 3);
    ASSERT_FALSE(picker->osnaps.empty());
    EXPECT_EQ(picker->osnaps.front().kind, c_StraightSnapInt);
    EXPECT_THAT(picker->pt, NearPoint(crossing));
    const OsnapPoint& snap = picker->osnaps.front();
    EXPECT_TRUE(snap.object.Get() == upright->GetSegment(0) || snap.otherObject.Get() == upright->GetSegment(0));
    ASSERT_EQ(picker->straightSnaps.size(), 1u);
    EXPECT_EQ(picker->straightSnaps.front().kind, 1);
    EXPECT_EQ(picker->straightSnaps.front().dir, (P3{1, 0, 0}));

    SetAid(L"StraightSnap", &DrawingAids::straightSnap, false);
    CalculateNear(crossing, 4, 3);
    EXPECT_FALSE(HasKind(c_StraightSnapInt));
    EXPECT_TRUE(picker->straightSnaps.empty());
}

// Changing the angle or typing one forgets the tracking lines and their cached meetings; the meetings of
// ordinary objects stay, and a repeated angle keeps everything.
TEST_F(StraightSnapIntersectionsTest, AChangedAngleForgetsTheTrackingLinesAndOnlyTheirMeetings)
{
    Curve* a = Add(CreateLineCurve(P3{1.3, 0.1, 0}, P3{1.3, 0.9, 0}));
    Curve* b = Add(CreateLineCurve(P3{1.0, 0.2, 0}, P3{1.6, 0.8, 0}));
    PickerSnapSolutions& solutions = picker->GetSnapSolutions();
    StraightSnapInfo along;
    along.kind = 1;
    along.dir = {1, 0, 0};
    solutions.UpdateStraightSnapAngleCache(M_PI / 2, false);
    ConstructionLine* line = solutions.GetStraightSnapConstructionLine({along});
    ASSERT_NE(line, nullptr);
    solutions.CalculateIntersectionPoints(viewport, line, a->GetSegment(0), true);
    solutions.CalculateIntersectionPoints(viewport, a->GetSegment(0), b->GetSegment(0), false);
    ObjectPairKey tracked = PickerSnapSolutions::OrderedPair(line, a->GetSegment(0));
    const ObjectPairKey ordinary = PickerSnapSolutions::OrderedPair(a->GetSegment(0), b->GetSegment(0));
    ASSERT_NE(solutions.pairIntersections.Find(tracked), nullptr);
    ASSERT_EQ(solutions.pairIntersections.Find(tracked)->size(), 1u);

    solutions.UpdateStraightSnapAngleCache(M_PI / 2, false);
    EXPECT_TRUE(solutions.IsStraightSnapConstructionLine(line));
    EXPECT_EQ(solutions.GetStraightSnapConstructionLine({along}), line);

    for (const auto& [angle, typed] : {std::pair{M_PI / 4, false}, std::pair{M_PI / 4, true}})
    {
        solutions.UpdateStraightSnapAngleCache(angle, typed);
        EXPECT_FALSE(solutions.IsStraightSnapConstructionLine(line));
        EXPECT_EQ(solutions.pairIntersections.Find(tracked), nullptr);
        EXPECT_NE(solutions.pairIntersections.Find(ordinary), nullptr);
        line = solutions.GetStraightSnapConstructionLine({along});
        solutions.CalculateIntersectionPoints(viewport, line, a->GetSegment(0), true);
        tracked = PickerSnapSolutions::OrderedPair(line, a->GetSegment(0));
        ASSERT_NE(solutions.pairIntersections.Find(tracked), nullptr);
    }
}

// A base point snapped to a face offers the face's normal as a tracking line; in a plan view only a normal
// in the screen plane (while the setting says so); with two faces and neither selected there is no normal
// to take.
TEST_F(StraightSnapIntersectionsTest, TheSurfaceNormalLineOfTheBasePointsFace)
{
    BaseParamPlane<double> corner;
    corner.origin = {0.2, 0.2, 0};
    // Turned 45 degrees about X: its top faces the viewer of the Top view half way, its +X side lies in
    // the screen plane.
    const double h = std::sqrt(0.5);
    corner.yaxis = {0, h, h};
    corner.zaxis = {0, -h, h};
    BRep* box = Add(CreateBox(corner, 0.6, 0.6, 0.6));
    const P3 onTop = corner.origin + corner.xaxis * 0.3 + corner.yaxis * 0.3 + corner.zaxis * 0.6;
    const P3 onSide = corner.origin + corner.xaxis * 0.6 + corner.yaxis * 0.3 + corner.zaxis * 0.3;
    Face *top = nullptr, *side = nullptr;
    for (const CRefPtr<Face>& face : box->GetFaces())
    {
        if (face->IsPointOnFace(onTop))
            top = face.Get();
        if (face->IsPointOnFace(onSide))
            side = face.Get();
    }
    ASSERT_TRUE(top && side);
    const auto faceSnap = [](Face* face, const P3& at)
    { return OsnapPoint(0, face, c_UnsetOsnapParameter, 5, at); };
    const struct
    {
        const char* name;
        std::vector<OsnapPoint> snaps;
        bool disableInOrtho;
        bool offered;
        P3 normal;
    } cases[] = {
        {"turned top face", {faceSnap(top, onTop)}, true, false, {}},
        {"turned top face, setting off", {faceSnap(top, onTop)}, false, true, corner.zaxis},
        {"side face, in the screen plane", {faceSnap(side, onSide)}, true, true, {1, 0, 0}},
        {"two faces, neither selected", {faceSnap(top, onTop), faceSnap(side, onTop)}, false, false, {}},
    };
    for (const auto& c : cases)
    {
        SetAid(L"StraightSnapDisableSurfaceNormalInOrtho", &DrawingAids::straightSnapDisableSurfaceNormalInOrtho,
               c.disableInOrtho);
        picker->SetBasePt(c.snaps.front().point, c.snaps);
        const QPoint mouse = Pixel(c.snaps.front().point + P3{0.3, 0.2, 0});
        std::vector<StraightSnapInfo> candidates;
        picker->GetStraightSnapCandidates(viewport, mouse.x(), mouse.y(), candidates);
        const StraightSnapInfo* normal = nullptr;
        for (const StraightSnapInfo& candidate : candidates)
            if (candidate.kind == 5)
                normal = &candidate;
        ASSERT_EQ(normal != nullptr, c.offered) << c.name;
        if (normal)
            EXPECT_LT(normal->dir.DistanceTo(c.normal), 1e-9) << c.name;
    }
}
