#include "DatabaseFixture.h"

#include "database/DragObjects.h"
#include "objects/PointObject.h"

namespace
{
DragRequest s_LastRequest;
int s_Runs = 0;
bool s_CopyKey = false;

class DragObjectsTest : public DatabaseTest
{
protected:
    DragObjectsTest()
    {
        s_LastRequest = {};
        s_Runs = 0;
        s_CopyKey = false;
        DragServices& services = GetDragServices();
        services.isCopyKeyHeld = [] { return s_CopyKey; };
        services.pointOnConstructionPlane = [](int x, int y, BasePoint3D<double>& point)
        {
            point = {double(x), double(y), 0};
            return true;
        };
        services.runDragFactory = [](const DragRequest& request)
        {
            s_LastRequest = request;
            ++s_Runs;
            EXPECT_TRUE(InDrag());
            // A second drag while one runs is refused.
            EXPECT_FALSE(Drag(0, 0, {}, nullptr));
            return true;
        };
    }
    ~DragObjectsTest() override { GetDragServices() = {}; }

    GeomObjectBase* Add(GeomObjectBase* object)
    {
        m_Database->AddObject(object);
        return object;
    }
};

std::vector<GeomObjectBase*> Objects(const DragRequest& request)
{
    return request.objects;
}
} // namespace

TEST_F(DragObjectsTest, FacesMoveOnlyAsCopies)
{
    auto* brep = static_cast<BRep*>(Add(MakeTestBox()));
    GeomObjectBase* face = FaceOf(brep, 0);
    face->SetSelected(true);
    EXPECT_FALSE(Drag(5, 5, {face}, face));
    EXPECT_EQ(s_Runs, 0);
    s_CopyKey = true;
    EXPECT_TRUE(Drag(5, 5, {face}, face));
    EXPECT_EQ(Objects(s_LastRequest), std::vector<GeomObjectBase*>{face});
    EXPECT_TRUE(s_LastRequest.makeCopies);
    EXPECT_FALSE(InDrag());
}

TEST_F(DragObjectsTest, HiddenAndLockedObjectsStay)
{
    GeomObjectBase* moved = Add(MakeTestCurve());
    GeomObjectBase* hidden = Add(MakeTestCurve());
    GeomObjectBase* locked = Add(MakeTestCurve());
    auto* brep = static_cast<BRep*>(Add(MakeTestBox()));
    for (GeomObjectBase* object : {moved, hidden, locked, static_cast<GeomObjectBase*>(FaceOf(brep, 0))})
        object->SetSelected(true);
    hidden->SetFlagBits(ObjectFlags::Hidden, true);
    locked->SetFlagBits(ObjectFlags::Locked, true);
    brep->SetFlagBits(ObjectFlags::Hidden, true);
    s_CopyKey = true;
    EXPECT_TRUE(Drag(1, 2, {moved}, nullptr));
    EXPECT_EQ(Objects(s_LastRequest), std::vector<GeomObjectBase*>{moved});
    EXPECT_EQ(s_LastRequest.basePoint, (BasePoint3D<double>{1, 2, 0}));
    EXPECT_EQ(s_LastRequest.snapKind, c_DragSnapOnObject);
}

TEST_F(DragObjectsTest, ASelectedEditPointTakesItsObject)
{
    auto* points = static_cast<TestPointsObject*>(Add(new TestPointsObject(3)));
    points->SetShowPoints(true);
    points->Points()[1].point = {4, 5, 6};
    EXPECT_FALSE(Drag(0, 0, {points, 1}, nullptr));
    points->Points()[1].flags |= EditPoint::Selected;
    EXPECT_TRUE(Drag(0, 0, {points, 1}, nullptr));
    EXPECT_EQ(Objects(s_LastRequest), std::vector<GeomObjectBase*>{points});
    EXPECT_EQ(s_LastRequest.basePoint, (BasePoint3D<double>{4, 5, 6}));
    EXPECT_EQ(s_LastRequest.snapKind, c_DragSnapPoint);
    // Moved objects are kept out of the picker's hit tests.
    EXPECT_TRUE(points->HasFlag(ObjectFlags::NotHitTestable));
}

TEST_F(DragObjectsTest, SnapsWithinOneAndAHalfRadii)
{
    for (const auto& [distance, used] : {std::pair{20.0, true}, {22.0, true}, {23.0, false}})
        EXPECT_EQ(IsDragSnapInReach(distance * distance, 15), used) << distance;

    static double s_Distance = 0;
    GetDragServices().gatherSnaps = [](GeomObjectBase*, int, int)
    { return std::vector<DragSnapCandidate>{{{7, 7, 7}, 1, s_Distance * s_Distance}}; };
    GeomObjectBase* curve = Add(MakeTestCurve());
    BasePoint3D<double> base;
    int kind = 0;
    s_Distance = 20;
    ASSERT_TRUE(FindDragBasePoint({curve}, curve, 3, 4, base, kind));
    EXPECT_EQ(base, (BasePoint3D<double>{7, 7, 7}));
    EXPECT_EQ(kind, 1);
    s_Distance = 23;
    ASSERT_TRUE(FindDragBasePoint({curve}, curve, 3, 4, base, kind));
    EXPECT_EQ(base, (BasePoint3D<double>{3, 4, 0}));
    EXPECT_EQ(kind, c_DragSnapOnObject);
}
