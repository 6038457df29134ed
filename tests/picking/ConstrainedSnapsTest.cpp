// The "On" and "Pt" companions of a snap, found through the hit test of a shown viewport.

#include "PointPickerFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PickerSnapSolutions.h"

TEST_F(PointPickerViewportTest, SnapsAtTheOriginOrAPointRecordTheCurvesThroughThem)
{
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    CRefPtr<Curve> line(CreateLineCurve({-1, 0, 0}, {1, 0, 0}));
    database->AddObject(line);
    CurveSegment* segment = line->GetSegment(0);
    PickerSnapSolutions solutions(*picker);
    const QPoint at = Pixel({0, 0, 0});
    const struct
    {
        ObjectSnap_Type kind, companion; // 0: none
    } cases[] = {{11, 12}, {1, 13}, {5, 13}, {3, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::vector<OsnapPoint> snaps{OsnapPoint(4, nullptr, 0, c.kind, {0, 0, 0})};
        solutions.AddConstrainedOnSnap(viewport, at.x(), at.y(), snaps);
        if (!c.companion)
        {
            EXPECT_EQ(snaps.size(), 1u);
            continue;
        }
        ASSERT_EQ(snaps.size(), 2u);
        EXPECT_EQ(snaps[1].kind, c.companion);
        EXPECT_EQ(snaps[1].object.Get(), segment);
        EXPECT_EQ(snaps[1].screenDistanceSq, 4);
        EXPECT_NEAR(snaps[1].parameter, segment->GetClosestPoint({0, 0, 0}), 1e-9);
    }
    // A curve the snaps already lie on gets no second record.
    std::vector<OsnapPoint> onLine{
        OsnapPoint(0, nullptr, 0, 1, {0, 0, 0}),
        OsnapPoint(0, segment, segment->GetClosestPoint({0, 0, 0}), 13, {0, 0, 0})};
    solutions.AddConstrainedOnSnap(viewport, at.x(), at.y(), onLine);
    EXPECT_EQ(onLine.size(), 2u);
    database->RemoveObject(line);
}
