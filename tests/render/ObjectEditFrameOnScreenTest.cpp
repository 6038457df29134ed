// The object edit frame as the user sees it: with a box and a planar curve selected the Top view shows the
// frame's grip sprites where their layout puts them and the 3D view none (the selection shares no plane);
// a highlighted grip turns opaque with the frame's centre marked; the curve alone is planar and shows its
// grips in the 3D view too.

#include "../views/ViewportInputFixture.h"
#include "FrameFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "picking/GripLayout.h"
#include "picking/ObjectEditFrame.h"
#include "render/FrameSettings.h"
#include "render/RendererSetup.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <algorithm>
#include <cstdlib>

namespace
{
class ObjectEditFrameOnScreenTest : public ViewportInputTest
{
protected:
    void SetUp() override
    {
        ViewportInputTest::SetUp();
        if (IsSkipped())
            return;
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
        m_Frame = GetFrameSettings();
        GetFrameSettings().showEditFrame = true;
        GetFrameSettings().showViewTitles = false;
        // The grips are read against a bare background.
        GetFrameSettings().grid.showGrid = GetFrameSettings().grid.showGridAxes = false;
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The tests of this program share one document: the next one starts without these objects.
        for (GeomObjectBase* object : m_Added)
            GetGeometryDatabase()->RemoveObject(object);
        GetFrameSettings() = m_Frame;
        ViewportInputTest::TearDown();
    }

    static QImage Shown(Viewport& viewport, const char* name)
    {
        viewport.repaint();
        const QPoint origin = viewport.mapToGlobal(QPoint(0, 0));
        QImage image = QGuiApplication::primaryScreen()
                           ->grabWindow(0, origin.x(), origin.y(), viewport.width(), viewport.height())
                           .toImage();
        if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
            image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
        return image;
    }
    // The screen pixels of the grips' hot spots, where each sprite draws its knob; empty without a frame.
    static std::vector<QPoint> HotSpots(Viewport& viewport, int expected)
    {
        std::vector<QPoint> spots;
        GripData data;
        GetGripManager().Update();
        if (!GetGripManager().GetGripData(&viewport, data))
            return spots;
        GripFrame frames[c_GripCount];
        bool valid[c_GripCount];
        CalculateGripFrames(viewport.GetView(), data, frames, valid);
        for (int g = 0; g < c_GripCount; ++g)
        {
            EXPECT_TRUE(valid[g]) << g;
            const double u = g == c_RotationGrip ? 0.5 : 0.36, v = g == c_RotationGrip ? 0.4 : 0.36;
            int x = 0, y = 0;
            viewport.GetView().ProjectPointToScreen(
                frames[g].plane.Evaluate(u * frames[g].size, v * frames[g].size, 0), x, y);
            spots.emplace_back(x, y);
        }
        EXPECT_EQ(int(spots.size()), expected);
        return spots;
    }

    GeomObjectBase* Add(GeomObjectBase* object)
    {
        GetGeometryDatabase()->AddObject(object);
        m_Added.push_back(object);
        return object;
    }

    FrameSettings m_Frame;
    std::vector<GeomObjectBase*> m_Added;
};

// The largest channel distance from the background within `radius` pixels of the point: the sprites are
// small and faint, and the rotation grip's ring leaves its hot spot clear.
int Ink(const QImage& image, QPoint at, QRgb background, int radius)
{
    int most = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (image.valid(x, y))
                most = std::max(most, ChannelDistance(image.pixel(x, y), background));
    return most;
}

TEST_F(ObjectEditFrameOnScreenTest, GripsShowWhereTheFramePutsThemAndLightUpWhenHighlighted)
{
    ASSERT_EQ(panel->devicePixelRatioF(), 1.0) << "run without a scale factor";
    Viewport& top = *panel->GetViewport(Viewport_Top);
    Viewport& perspective = *panel->GetViewport(Viewport_3D);
    const QRgb background = 0xFF000000 | GetViewSettings().backgroundColor;
    BaseParamPlane<double> at;
    at.origin = {-8, -6, 0};
    GeomObjectBase* box = Add(CreateBox(at, 5, 5, 5));
    at.origin = {2, 1, 0};
    GeomObjectBase* curve = Add(CreateRectangle(at, 6, 4));
    box->SetSelected(true);
    curve->SetSelected(true);
    PutCursor(&top, QPoint(2, 2));
    InvalidateViewports();

    // Each sprite's knob at its hot spot, at the frame's opacity over the background.
    const std::vector<QPoint> topSpots = HotSpots(top, c_GripCount);
    const QImage plain = Shown(top, "edit_frame_top");
    for (const QPoint& spot : topSpots)
    {
        const int d = Ink(plain, spot, background, 6);
        EXPECT_GT(d, 20) << spot.x() << "," << spot.y();
        EXPECT_LT(d, 80) << "not opaque: " << spot.x() << "," << spot.y();
    }
    // Well away from every grip the background is untouched.
    EXPECT_LT(Ink(plain, (topSpots[0] + topSpots[3]) / 2 + QPoint(0, 40), background, 3), 4);
    // Nothing in the 3D view: a box and a curve share no plane.
    EXPECT_TRUE(HotSpots(perspective, 0).empty());

    // The highlighted corner is opaque orange, and the frame's centre is marked.
    ASSERT_TRUE(SetObjectFrameGripsSelection(&top, 3));
    const QImage lit = Shown(top, "edit_frame_top_highlighted");
    EXPECT_LE(ChannelDistance(lit.pixel(topSpots[3]), 0xFFFF9600), 40) << std::hex << lit.pixel(topSpots[3]);
    EXPECT_GT(ChannelDistance(lit.pixel(topSpots[0]), 0xFFFF9600), 100);
    GripData data;
    ASSERT_TRUE(GetGripManager().GetGripData(&top, data));
    int cx = 0, cy = 0;
    top.GetView().ProjectPointToScreen(data.frame.Evaluate(data.width / 2, data.height / 2, 0), cx, cy);
    EXPECT_GT(Ink(lit, QPoint(cx, cy), background, 4), 150) << "the centre marker is opaque";
    EXPECT_LT(Ink(plain, QPoint(cx, cy), background, 4), 4) << "and only shown while a grip is highlighted";
    ASSERT_TRUE(ClearObjectFrameGripsSelection());

    // The curve alone lies in a plane: the 3D view shows its grips too.
    box->SetSelected(false);
    InvalidateViewports();
    const std::vector<QPoint> spots = HotSpots(perspective, c_GripCount);
    const QImage shown = Shown(perspective, "edit_frame_3d");
    for (const QPoint& spot : spots)
        EXPECT_GT(Ink(shown, spot, background, 4), 12) << spot.x() << "," << spot.y();
}
} // namespace
