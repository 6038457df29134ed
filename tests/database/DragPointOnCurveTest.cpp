#include "DatabaseFixture.h"

#include "database/DragPointOnCurve.h"

namespace
{
bool s_Commit = false;
DragPointOnCurveRequest s_Seen;

class DragPointOnCurveTest : public DatabaseTest
{
protected:
    DragPointOnCurveTest()
    {
        s_Commit = false;
        auto& services = GetDragPointOnCurveServices();
        services.pickRay = [](int x, int y, BasePoint3D<double>& origin, BasePoint3D<double>& direction)
        {
            origin = {x / 10.0, y / 10.0, 10};
            direction = {0, 0, -1};
            return true;
        };
        services.runFactory = [](DragPointOnCurveRequest& request)
        {
            s_Seen.segment = request.segment;
            s_Seen.planePoint = request.planePoint;
            s_Seen.editable = request.editable;
            EXPECT_TRUE(request.curve->HasFlag(ObjectFlags::NotHitTestable));
            // The picking deselects the curve on the way.
            request.curve->SetSelected(false);
            return s_Commit;
        };
    }
    ~DragPointOnCurveTest() override { GetDragPointOnCurveServices() = {}; }
};
} // namespace

TEST_F(DragPointOnCurveTest, CancelLeavesCurveAndSelection)
{
    Curve* curve = MakeTestCurve();
    m_Database->AddObject(curve);
    curve->SetSelected(true);
    EXPECT_FALSE(DragPointOnCurve(5, 5, curve));
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_FALSE(curve->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_LT(s_Seen.planePoint.DistanceTo({0.5, 0.5, 0}), 1e-9);
    EXPECT_NE(s_Seen.editable, curve);
    EXPECT_EQ(curve->GetSegmentCount(), 2u);

    s_Commit = true;
    EXPECT_TRUE(DragPointOnCurve(15, 5, curve));
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_LT(s_Seen.planePoint.DistanceTo({1.5, 0.5, 0}), 1e-9);
}
