// The object edit frame: which selections give a frame and where (planar in the 3D view, screen-aligned
// in the others), the grips' layout around degenerate frames, the 18-pixel hit test, the highlight, and
// how the frame follows an object drag.

#include "picking/ObjectEditFrame.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionSettings.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "picking/GripLayout.h"
#include "render/FrameSettings.h"
#include "runtime/BoundingBox.h"
#include "views/ConstructionPlanes.h"
#include "views/View.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ObjectEditFrameTest : public ::testing::Test
{
protected:
    ObjectEditFrameTest()
    {
        static int argc = 1;
        static char name[] = "test_picking";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        m_Database = CreateDocumentGeometryDatabase();
        GetSelectionSettings() = SelectionSettings();
        m_Top.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
        m_Top.SetScreenSize(800, 600);
        m_Perspective.SetToDefaultView(BaseParamPlane<double>(), View_3D, true, true);
        m_Perspective.SetScreenSize(800, 600);
    }
    ~ObjectEditFrameTest() override
    {
        ReleaseDocumentGeometryDatabase();
        GetGripManager().InvalidateGrips();
        GetGripManager().Update();
    }

    GeomObjectBase* Select(GeomObjectBase* object)
    {
        m_Database->AddObject(object);
        object->SetSelected(true);
        return object;
    }
    GeomObjectBase* Line(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
    {
        return Select(CreateLineCurve(a, b));
    }
    void DeselectAll()
    {
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            object->SetSelected(false);
    }
    // The frame of the selection as it stands.
    static GripManager& Frame()
    {
        GripManager& manager = GetGripManager();
        manager.Update();
        return manager;
    }

    GeometryDatabase* m_Database = nullptr;
    View m_Top, m_Perspective;
};

TEST_F(ObjectEditFrameTest, SelectionsGiveAFramePlanarInThe3DViewOnlyWhenTheyShareAPlane)
{
    GripData data;
    BoundingBox box;
    // Nothing selected, or a single point: no frame, and every query says so.
    EXPECT_FALSE(Frame().IsValid());
    Select(CreatePointObject({1, 2, 3}));
    EXPECT_FALSE(Frame().IsValid());
    EXPECT_FALSE(Frame().GetGripData(m_Top, false, nullptr, data));
    int grip = 0;
    double distance = 0;
    EXPECT_FALSE(ObjectFrameHitTest(m_Top, false, nullptr, 400, 300, data, grip, distance));
    EXPECT_EQ(grip, -1);
    EXPECT_FALSE(GetGripCachedGeometryBoundingBox(box));
    DeselectAll();

    // A single line gives no plane: a frame in the Top view, none in the 3D view.
    Line({0, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(Frame().IsValid());
    EXPECT_FALSE(Frame().IsPlanar());
    EXPECT_FALSE(Frame().GetGripData(m_Perspective, true, nullptr, data));
    ASSERT_TRUE(Frame().GetGripData(m_Top, false, nullptr, data));
    EXPECT_NEAR(data.width, 10, 1e-9);
    EXPECT_NEAR(data.height, 0, 1e-9);
    EXPECT_NEAR(data.EvaluateCorner(0).x, 0, 1e-9);

    // A second line in a common plane makes it planar; the Top view shows the screen-aligned box.
    Line({0, 5, 0}, {10, 5, 0});
    ASSERT_TRUE(Frame().IsPlanar());
    ASSERT_TRUE(Frame().GetGripData(m_Perspective, true, nullptr, data));
    EXPECT_NEAR(data.width, 10, 1e-9);
    EXPECT_NEAR(data.height, 5, 1e-9);
    EXPECT_NEAR(std::abs(data.frame.zaxis.z), 1, 1e-12);
    const BasePoint3D<double> corner = data.EvaluateCorner(0);
    EXPECT_NEAR(corner.x, 0, 1e-9);
    EXPECT_NEAR(corner.y, data.frame.yaxis.y > 0 ? 0 : 5, 1e-9);
    ASSERT_TRUE(Frame().GetGripData(m_Top, false, nullptr, data));
    EXPECT_NEAR(data.width, 10, 1e-9);
    EXPECT_NEAR(data.height, 5, 1e-9);
    ASSERT_TRUE(GetGripCachedGeometryBoundingBox(box));
    EXPECT_NEAR(box.max.x - box.min.x, 10, 1e-9);
    DeselectAll();

    // A planar curve and a one-face planar surface in one plane: planar.  A box among them removes the
    // frame from the 3D view only.
    BaseParamPlane<double> raised;
    raised.origin = {0, 0, 2};
    Select(CreateRectangle(raised, 4, 3));
    Select(CreatePlane(raised, 6, 2));
    EXPECT_TRUE(Frame().IsPlanar());
    EXPECT_TRUE(Frame().GetGripData(m_Perspective, true, nullptr, data));
    BaseParamPlane<double> boxFrame;
    boxFrame.origin = {20, 0, 0};
    Select(CreateBox(boxFrame, 1, 1, 1));
    EXPECT_FALSE(Frame().IsPlanar());
    EXPECT_FALSE(Frame().GetGripData(m_Perspective, true, nullptr, data));
    ASSERT_TRUE(Frame().GetGripData(m_Top, false, nullptr, data));
    EXPECT_NEAR(data.width, 21, 1e-9);
}

// A new construction plane remakes the frame: its box is measured along the plane.
TEST_F(ObjectEditFrameTest, ANewConstructionPlaneRemeasuresTheFrame)
{
    Line({0, 0, 0}, {10, 0, 0});
    Line({0, 5, 0}, {10, 5, 0});
    EXPECT_NEAR(Frame().GetCPlaneBox().max.x, 10, 1e-9);
    BaseParamPlane<double> raised;
    raised.origin = {2, 0, 0};
    ASSERT_TRUE(SetCPlane(raised, true, false));
    EXPECT_NEAR(Frame().GetCPlaneBox().max.x, 8, 1e-9);
    ResetCPlane();
    EXPECT_NEAR(Frame().GetCPlaneBox().max.x, 10, 1e-9);
}

// The frame belongs to its document: the next one starts without it, whatever the selection revision.
TEST_F(ObjectEditFrameTest, ANewDocumentStartsWithoutTheLastOnesFrame)
{
    Line({0, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(Frame().IsValid());
    ReleaseDocumentGeometryDatabase();
    m_Database = CreateDocumentGeometryDatabase();
    EXPECT_FALSE(Frame().IsValid());
}

TEST_F(ObjectEditFrameTest, GripsAroundDegenerateAndEdgeOnFrames)
{
    const double size = GetFrameSettings().editFrameGripPixelSize * m_Top.PixelSize;
    GripFrame frames[c_GripCount];
    bool valid[c_GripCount];

    GripData data;
    data.width = 10;
    data.height = 4;
    CalculateGripFrames(m_Top, data, frames, valid);
    for (int g = 0; g < c_GripCount; ++g)
        ASSERT_TRUE(valid[g]) << g;
    EXPECT_NEAR(frames[0].size, size, 1e-12);
    // Corner 3's square reaches 0.75 of its size outside the corner, 0.25 inside.
    EXPECT_NEAR(frames[3].plane.origin.x, 10 + 0.75 * size, 1e-9);
    EXPECT_NEAR(frames[3].plane.origin.y, 4 + 0.75 * size, 1e-9);
    EXPECT_NEAR(frames[c_RotationGrip].plane.origin.y, 4 + 0.2 * size, 1e-9);

    // No width: the corner squares sit 1.2 × size beside the corners.  No height: the rotation grip rises.
    data.width = 0;
    data.height = 0;
    CalculateGripFrames(m_Top, data, frames, valid);
    EXPECT_NEAR(frames[0].plane.origin.x, -1.2 * size, 1e-9);
    EXPECT_NEAR(frames[1].plane.origin.x, 1.2 * size, 1e-9);
    EXPECT_NEAR(frames[c_RotationGrip].plane.origin.y, 0.3 * size, 1e-9);
    EXPECT_NEAR(frames[c_RotationGrip].plane.origin.x, -0.5 * size, 1e-9);

    // A frame seen edge-on in a parallel view has no grips; in perspective it keeps them.
    data.width = 10;
    data.frame = BaseParamPlane<double>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    CalculateGripFrames(m_Top, data, frames, valid);
    for (int g = 0; g < c_GripCount; ++g)
        EXPECT_FALSE(valid[g]) << g;
    BoundingBox box;
    EXPECT_FALSE(GetGripsBoundingBox(m_Top, data, box));
}

TEST_F(ObjectEditFrameTest, HitTestReachesEighteenPixelsAndTheHighlightChangesOnce)
{
    Line({0, 0, 0}, {10, 0, 0});
    Line({0, 5, 0}, {10, 5, 0});
    GripData data;
    ASSERT_TRUE(Frame().GetGripData(m_Top, false, nullptr, data));
    GripFrame frames[c_GripCount];
    bool valid[c_GripCount];
    CalculateGripFrames(m_Top, data, frames, valid);
    ASSERT_TRUE(valid[3]);
    const GripFrame& grip3 = frames[3];
    BasePoint2D<double> hot;
    m_Top.ProjectPointToScreen(grip3.plane.Evaluate(0.36 * grip3.size, 0.36 * grip3.size, 0), hot);

    double distance2 = 0;
    int grip = -1;
    HitTestGrips(m_Top, hot + BasePoint2D<double>{17.9, 0}, data, distance2, grip);
    EXPECT_EQ(grip, 3);
    EXPECT_NEAR(std::sqrt(distance2), 17.9, 1e-9);

    // Through the viewport's pixels: within 1.5 × the hit-test radius (18) hits, beyond it misses.
    const int x = int(std::lround(hot.x)), y = int(std::lround(hot.y));
    const double dx = x - hot.x, dy = y - hot.y;
    struct Case
    {
        int offsetX, offsetY;
        bool hits;
    };
    // Offsets chosen away from the edge by more than the hot spot's rounding (half a pixel).
    const Case cases[] = {{0, 0, true}, {17, 0, true}, {12, 12, true}, {19, 0, false}, {13, 13, false}};
    for (const Case& c : cases)
    {
        const double expected = std::hypot(c.offsetX + dx, c.offsetY + dy);
        if (std::abs(expected - 18) < 0.01)
            continue;
        double distance = 0;
        EXPECT_EQ(
            ObjectFrameHitTest(m_Top, false, nullptr, x + c.offsetX, y + c.offsetY, data, grip, distance),
            expected < 18)
            << c.offsetX << "," << c.offsetY << " at " << expected;
    }
    GetSelectionSettings().hitTestRadius = 4;
    double distance = 0;
    EXPECT_FALSE(ObjectFrameHitTest(m_Top, false, nullptr, x + 7, y, data, grip, distance));

    // The highlight: set once, shown only in its viewport, cleared once.
    GripManager& manager = Frame();
    int viewportA = 0, viewportB = 0;
    EXPECT_TRUE(manager.SetGripSelection(&viewportA, 2));
    EXPECT_FALSE(manager.SetGripSelection(&viewportA, 2));
    EXPECT_FALSE(manager.SetGripSelection(&viewportA, 5));
    ASSERT_TRUE(manager.GetGripData(m_Top, false, &viewportA, data));
    EXPECT_EQ(data.selected[2], 1);
    ASSERT_TRUE(manager.GetGripData(m_Top, false, &viewportB, data));
    EXPECT_EQ(data.selected[2], 0);
    EXPECT_TRUE(manager.ClearGripSelection());
    EXPECT_FALSE(manager.ClearGripSelection());
}

TEST_F(ObjectEditFrameTest, AnObjectDragMovesTheFrameByItsTranslationOnly)
{
    Line({0, 0, 0}, {10, 0, 0});
    Line({0, 5, 0}, {10, 5, 0});
    GripManager& manager = Frame();
    ASSERT_TRUE(manager.IsValid());
    StartDragUpdateGrips();
    // A quarter turn about Z with a move by (3, 4, 0): rows are the images of the axes, the last the move.
    BaseMatrix<double> matrix;
    matrix.m[0][0] = 0;
    matrix.m[0][1] = 1;
    matrix.m[1][0] = -1;
    matrix.m[1][1] = 0;
    matrix.m[3][0] = 3;
    matrix.m[3][1] = 4;
    DragUpdateGrips(matrix);
    EXPECT_NEAR(manager.GetWorldBox().min.x, 3, 1e-9);
    EXPECT_NEAR(manager.GetWorldBox().max.x, 13, 1e-9);
    EXPECT_NEAR(manager.GetWorldBox().max.y, 9, 1e-9);
    EXPECT_NEAR(manager.GetCPlaneBox().min.y, 4, 1e-9);
    GripData data;
    ASSERT_TRUE(manager.GetGripData(m_Top, false, nullptr, data));
    EXPECT_NEAR(data.width, 10, 1e-9);
    EXPECT_NEAR(data.EvaluateCorner(0).x, 3, 1e-9);
    // A second move starts again from the drag's start.
    matrix.m[3][0] = 1;
    matrix.m[3][1] = 0;
    DragUpdateGrips(matrix);
    EXPECT_NEAR(manager.GetWorldBox().min.x, 1, 1e-9);
    FinishDragUpdateGrips();
    EXPECT_TRUE(manager.IsValid());
}
} // namespace
