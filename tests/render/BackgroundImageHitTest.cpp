// What the background-image editor finds under the pointer in a Top viewport: the nearer of two
// overlapping images (the earlier on a tie), an image seen edge-on by its edge only, and the drag's base
// point snapped to a corner within one and a half snap radii.

#include "FrameFixture.h"

#include "picking/BackgroundImageEditor.h"
#include "views/BackgroundImage.h"
#include "views/ConstructionPlanes.h"

namespace
{
using P3 = BasePoint3D<double>;

class BackgroundImageHitTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        m_Top = m_Panel->GetTopViewport();
        View& view = m_Top->GetView();
        view.SetToDefaultView(GetGlobalCPlaneForViewport(m_Top), View_Top, true, true);
        view.SetCamera({2, 1, 100}, false);
        // Seven units on the 240 pixels of the view's height.
        view.SetScale(7.0);
    }
    void TearDown() override
    {
        ClearAllBackgroundImages();
        FrameTest::TearDown();
    }

    BackgroundImage* Add(double z)
    {
        auto* image = new BackgroundImage;
        image->image = QImage(40, 20, QImage::Format_ARGB32);
        image->frame.origin = {0, 0, z};
        image->width = 4;
        image->height = 2;
        AddBackgroundImage(image);
        return image;
    }
    QPoint Pixel(const P3& point) const
    {
        int x = 0, y = 0;
        m_Top->GetView().ProjectPointToScreen(point, x, y);
        return {x, y};
    }
    BackgroundImage* Under(const QPoint& pixel, int& part)
    {
        BackgroundImage* image = nullptr;
        UpdateActiveImage(m_Top, pixel.x(), pixel.y(), image, part);
        return image;
    }

    Viewport* m_Top = nullptr;
};

TEST_F(BackgroundImageHitTest, TheImageNearerTheCameraWinsAndATieGoesToTheEarlier)
{
    BackgroundImage* low = Add(0);
    BackgroundImage* high = Add(1);
    BackgroundImage* tied = Add(1);
    int part = 0;
    EXPECT_EQ(Under(Pixel({2, 1, 0}), part), high);
    EXPECT_EQ(part, c_BackgroundImageWhole);
    EXPECT_TRUE(high->highlighted);
    EXPECT_FALSE(low->highlighted || tied->highlighted);
    // Outside every rectangle and edge nothing is active.
    EXPECT_EQ(Under(Pixel({2, 4, 0}), part), nullptr);
    EXPECT_FALSE(high->highlighted);
}

TEST_F(BackgroundImageHitTest, AnImageSeenEdgeOnIsFoundByItsEdgeWithinTheRadiusOnly)
{
    BackgroundImage* standing = Add(0);
    standing->frame.yaxis = {0, 0, 1};
    standing->frame.zaxis = {0, -1, 0};
    int part = 0;
    // The edge shows as the segment y = 0 from x = 0 to 4: 5 pixels off still finds it, 20 do not.
    EXPECT_EQ(Under(Pixel({2, 0, 0}) + QPoint(0, 5), part), standing);
    EXPECT_EQ(HitTestImageEdges(false, m_Top, Pixel({2, 0, 0}).x(), Pixel({2, 0, 0}).y()), nullptr);
    EXPECT_EQ(Under(Pixel({2, 0, 0}) + QPoint(0, 20), part), nullptr);
}

TEST_F(BackgroundImageHitTest, TheDragBasePointSnapsToACornerWithinOneAndAHalfSnapRadii)
{
    BackgroundImage* image = Add(0);
    int kind = -1;
    P3 point;
    // The default snap radius of 15 pixels: within floor(22.5) pixels of the corner (4, 2).
    const QPoint corner = Pixel({4, 2, 0});
    ASSERT_TRUE(GetDragImageBasePoint(*image, m_Top, corner.x() - 15, corner.y() + 15, kind, point));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(point, (P3{4, 2, 0}));
    // Beyond it the pointer's point on the construction plane, without a snap.
    const QPoint beyond = corner + QPoint(-30, 23);
    ASSERT_TRUE(GetDragImageBasePoint(*image, m_Top, beyond.x(), beyond.y(), kind, point));
    EXPECT_EQ(kind, 0);
    EXPECT_NEAR(point.z, 0, 1e-9);
    EXPECT_LT(point.x, 4);
    // The centre snaps as Cen, an edge midpoint as Mid.
    const QPoint centre = Pixel({2, 1, 0});
    ASSERT_TRUE(GetDragImageBasePoint(*image, m_Top, centre.x() + 2, centre.y(), kind, point));
    EXPECT_EQ(kind, 5);
    const QPoint mid = Pixel({2, 2, 0});
    ASSERT_TRUE(GetDragImageBasePoint(*image, m_Top, mid.x(), mid.y() - 3, kind, point));
    EXPECT_EQ(kind, 4);
}
} // namespace
