// Background images and the construction-plane grid as the frame draws them, read back as pixels: a
// picture on its rectangle with its own pixels, its transparency and draw order against a shaded box, the
// views that show it, and the grid's minor, accented and axis lines in their colours at their places.

#include "FrameFixture.h"

#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "render/FrameSettings.h"
#include "render/GridPass.h"
#include "views/BackgroundImage.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewSettings.h"

#include <QPainter>

namespace
{
using P3 = BasePoint3D<double>;

constexpr QRgb c_TopLeft = 0xFFE02020, c_TopRight = 0xFF20C020, c_BottomLeft = 0xFF2020E0,
               c_BottomRight = 0xFFF0F0F0;

// A 40 × 20 picture of four coloured quarters, so that a mirrored or turned drawing shows.
QImage Quarters()
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 20, 10, QColor(c_TopLeft));
    painter.fillRect(20, 0, 20, 10, QColor(c_TopRight));
    painter.fillRect(0, 10, 20, 10, QColor(c_BottomLeft));
    painter.fillRect(20, 10, 20, 10, QColor(c_BottomRight));
    return picture;
}

class BackgroundImagePassTest : public FrameTest
{
protected:
    void TearDown() override
    {
        ClearAllBackgroundImages();
        FrameTest::TearDown();
    }

    // The quarters picture on the rectangle (0, 0, z) to (8, 4, z) of the world XY plane.
    BackgroundImage* Place(double z = 0)
    {
        auto* image = new BackgroundImage;
        image->image = Quarters();
        image->frame.origin = {0, 0, z};
        image->width = 8;
        image->height = 4;
        AddBackgroundImage(image);
        return image;
    }
    QRgb At(const QImage& picture, const View& view, const P3& point) const
    {
        return picture.pixel(Pixel(view, point));
    }
};

TEST_F(BackgroundImagePassTest, ThePictureLiesOnItsRectangleReadUnmirroredFromAbove)
{
    Place();
    Viewport& top = *m_Panel->GetTopViewport();
    const QImage picture = Draw(top);
    Save(picture, "background_image_top.png");
    const View& view = top.GetView();
    const struct
    {
        P3 point;
        QRgb colour;
    } probes[] = {{{0.4, 3.6, 0}, c_TopLeft},
                  {{7.6, 3.6, 0}, c_TopRight},
                  {{0.4, 0.4, 0}, c_BottomLeft},
                  {{7.6, 0.4, 0}, c_BottomRight},
                  {{3, 1.5, 0}, c_BottomLeft},
                  {{5, 2.5, 0}, c_TopRight}};
    for (const auto& probe : probes)
        EXPECT_LE(ChannelDistance(At(picture, view, probe.point), probe.colour), 8)
            << probe.point.x << "," << probe.point.y;
    // Beyond its rectangle the background shows.
    EXPECT_EQ(At(picture, view, {4, 4.3, 0}), Rgb(GetViewSettings().backgroundColor));
}

TEST_F(BackgroundImagePassTest, OrthoOnlyLeavesThe3DViewportWithoutImages)
{
    Place();
    const QRgb background = Rgb(GetViewSettings().backgroundColor);
    for (int showIn : {BackgroundImageShowIn_AllViews, BackgroundImageShowIn_OrthoOnly})
    {
        GetFrameSettings().backgroundImageShowIn = showIn;
        const QImage perspective = Draw(Viewport3D());
        const QImage top = Draw(*m_Panel->GetTopViewport());
        const QPoint centre = Pixel(Viewport3D().GetView(), {2, 1, 0});
        EXPECT_EQ(perspective.pixel(centre) == background, showIn == BackgroundImageShowIn_OrthoOnly) << showIn;
        EXPECT_NE(top.pixel(Pixel(m_Panel->GetTopViewport()->GetView(), {2, 1, 0})), background) << showIn;
    }
}

TEST_F(BackgroundImagePassTest, TransparencyBlendsThePictureWithTheBackground)
{
    Place();
    Viewport& top = *m_Panel->GetTopViewport();
    const QRgb background = Rgb(GetViewSettings().backgroundColor);
    for (int transparency : {0, 50, 100})
    {
        GetFrameSettings().backgroundImageTransparency = transparency;
        const QImage picture = Draw(top);
        const QRgb got = At(picture, top.GetView(), {2, 1, 0});
        const double t = transparency / 100.0;
        const QRgb want = qRgb(int(std::lround(qRed(c_BottomLeft) * (1 - t) + qRed(background) * t)),
                               int(std::lround(qGreen(c_BottomLeft) * (1 - t) + qGreen(background) * t)),
                               int(std::lround(qBlue(c_BottomLeft) * (1 - t) + qBlue(background) * t)));
        EXPECT_LE(ChannelDistance(got, want), 3) << transparency;
    }
}

TEST_F(BackgroundImagePassTest, DrawOrderPutsTheImageUnderOrOverABox)
{
    // The box stands on the picture's plane, wholly above it in the Top view, and one corner of the
    // picture lies beyond it.
    BaseParamPlane<double> frame;
    frame.origin = {2, 1, -1};
    BRep* box = CreateBox(frame, 4, 2, 2);
    m_Database->AddObject(box);
    Place();
    Viewport& top = *m_Panel->GetTopViewport();
    const P3 inside{3, 1.5, 0}, outside{0.4, 0.4, 0};
    for (int order : {BackgroundImageDrawOrder_Below, BackgroundImageDrawOrder_With, BackgroundImageDrawOrder_Above})
    {
        GetFrameSettings().backgroundImageDrawOrder = order;
        const QImage picture = Draw(top);
        Save(picture, ("background_image_order" + std::to_string(order) + ".png").c_str());
        const bool imageShows = ChannelDistance(At(picture, top.GetView(), inside), c_BottomLeft) <= 8;
        // Below: everything draws over the picture, even the part of the box behind its plane.  With: the
        // depth decides (the box's top face at z = 1 lies in front).  Above: the picture covers the box.
        EXPECT_EQ(imageShows, order == BackgroundImageDrawOrder_Above) << order;
        EXPECT_LE(ChannelDistance(At(picture, top.GetView(), outside), c_BottomLeft), 8) << order;
    }
}

TEST_F(BackgroundImagePassTest, HiddenOrEdgeOnOrUnloadedImagesDrawNothing)
{
    BackgroundImage* hidden = Place();
    hidden->hidden = true;
    // Standing vertically: seen edge-on from the top.
    BackgroundImage* standing = Place();
    standing->frame.yaxis = {0, 0, 1};
    standing->frame.zaxis = {0, -1, 0};
    // A file that could not be loaded: no pixels and no size.
    CRefPtr<BackgroundImage> missing;
    CreateBackgroundImage(L"/no/such/picture.png", L"", missing);
    AddBackgroundImage(missing.Get());
    // Fitted to a visible box far off, so that the images' rectangle is in view.
    BaseParamPlane<double> frame;
    frame.origin = {-10, -10, 0};
    m_Database->AddObject(CreateBox(frame, 1, 1, 1));
    Viewport& top = *m_Panel->GetTopViewport();
    top.GetView().SetCamera({4, 0, 50}, false);
    const QImage picture = Draw(top, false);
    const QRgb background = Rgb(GetViewSettings().backgroundColor);
    EXPECT_EQ(At(picture, top.GetView(), {2, 2, 0}), background);
}

class GridPassTest : public BackgroundImagePassTest
{
protected:
    void SetUp() override
    {
        BackgroundImagePassTest::SetUp();
        if (IsSkipped())
            return;
        GridDrawSettings& grid = GetFrameSettings().grid;
        grid.showGrid = grid.showGridAxes = true;
        grid.lineStyle = grid.accentedLineStyle = LineStyle_Solid;
        // Wide enough for a line's middle pixels to show its colour unblended.
        grid.lineWidth = grid.accentedLineWidth = 3;
        grid.lineColor = 0xC04040;
        grid.accentedLineColor = 0x40C040;
        grid.xAxisColor = 0x4040E0;
        grid.yAxisColor = 0xE040E0;
        grid.zAxisColor = 0x40E0E0;
    }
    // A Top view seven units high around (2.25, 2.25).
    Viewport& Top()
    {
        Viewport& top = *m_Panel->GetTopViewport();
        top.GridChanged();
        View& view = top.GetView();
        view.SetToDefaultView(GetGlobalCPlaneForViewport(&top), View_Top, true, true);
        view.SetCamera({2.25, 2.25, 100}, false);
        view.SetScale(7.0);
        return top;
    }
};

TEST_F(GridPassTest, MinorAccentedAndAxisLinesLieAtTheirPlacesInTheirColours)
{
    Viewport& top = Top();
    const QImage picture = Draw(top, false);
    Save(picture, "grid_top.png");
    const View& view = top.GetView();
    const GridDrawSettings& grid = GetFrameSettings().grid;
    const struct
    {
        P3 point;
        uint32_t colour;
    } probes[] = {{{1, 2.5, 0}, grid.lineColor},        {{2.5, 3, 0}, grid.lineColor},
                  {{5, 2.5, 0}, grid.accentedLineColor}, {{2.5, 5, 0}, grid.accentedLineColor},
                  {{2.5, 0, 0}, grid.xAxisColor},       {{0, 2.5, 0}, grid.yAxisColor},
                  // The negative halves of the axes are accented lines.
                  {{-1.5, 0, 0}, grid.accentedLineColor}, {{0, -1, 0}, grid.accentedLineColor}};
    for (const auto& probe : probes)
        EXPECT_LE(NearestNear(picture, Pixel(view, probe.point), Rgb(probe.colour), 1), 24)
            << probe.point.x << "," << probe.point.y;
    // Between the lines the background shows.
    EXPECT_EQ(picture.pixel(Pixel(view, {2.5, 2.5, 0})), Rgb(GetViewSettings().backgroundColor));

    // Without the grid and its axes nothing of it is drawn.
    GetFrameSettings().grid.showGrid = GetFrameSettings().grid.showGridAxes = false;
    const QImage bare = Draw(top, false);
    EXPECT_EQ(bare.pixel(Pixel(view, {5, 2.5, 0})), Rgb(GetViewSettings().backgroundColor));
}

TEST_F(GridPassTest, AxesTakeTheColourOfTheWorldAxisTheyRunAlong)
{
    GridDrawSettings grid;
    grid.xAxisColor = 1;
    grid.yAxisColor = 2;
    grid.zAxisColor = 3;
    BaseParamPlane<double> front;
    front.yaxis = {0, 0, 1};
    front.zaxis = {0, -1, 0};
    BaseParamPlane<double> world;
    const struct
    {
        P3 direction;
        uint32_t colour;
    } cases[] = {{front.xaxis, 1}, {front.yaxis, 3}, {{0, 1, 0}, 2}, {{0, -5, 0}, 2}, {{1, 1, 0}, 0xB5BABF}};
    for (const auto& c : cases)
        EXPECT_EQ(GetGridAxisColor(world, c.direction, grid), c.colour) << c.direction.x << c.direction.y;
}

TEST_F(GridPassTest, AnUnchangedCameraReusesTheProjectedGrid)
{
    Viewport& top = Top();
    Draw(top, false);
    const uint64_t projectedAt = top.GetGridPassState()[2];
    EXPECT_EQ(projectedAt, top.GetView().Revision);
    // Projected lines are reused as they are: scribbling on them shows whether the frame projected again.
    top.GetGridLinesFloat()[0] = {};
    Draw(top, false);
    EXPECT_EQ(top.GetGridLinesFloat()[0].start, (BasePoint3D<float>{}));
    top.GetView().SetCamera({3, 2.25, 100}, false);
    Draw(top, false);
    EXPECT_NE(top.GetGridLinesFloat()[0].start, (BasePoint3D<float>{}));
}
} // namespace
