// Snapping as the user sees it in a shown Top viewport (200 pixels a unit): the mouse comes within the
// snap radius of a line's end, the point picker snaps there, and the snap marker shows around the end while
// the pick waits; a candidate exactly at the marker radius shows none, one a pixel inside it shows; one
// under a shaded box shows none.  Point objects and the edit points of a curve that shows them are drawn.

#include "../picking/PointPickerFixture.h"
#include "FrameFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "objects/ObjectTypes.h"
#include "render/FrameSettings.h"
#include "render/PointDrawing.h"

#include <QScreen>

#include <cstdlib>

namespace
{
using P3 = BasePoint3D<double>;

class OsnapMarkersOnScreenTest : public ObjectSnapViewportTest
{
protected:
    void SetUp() override
    {
        ObjectSnapViewportTest::SetUp();
        if (IsSkipped())
            return;
        m_Frame = GetFrameSettings();
        GetFrameSettings().showViewTitles = false;
        GetFrameSettings().grid.showGrid = GetFrameSettings().grid.showGridAxes = false;
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        GetFrameSettings() = m_Frame;
        Settings.SetValue(L"Drawing Aids", L"ObjectSnapMarkerDisplayRadius", 100);
        ObjectSnapViewportTest::TearDown();
    }

    QImage Shown(const char* name)
    {
        viewport->repaint();
        const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
        QImage image = QGuiApplication::primaryScreen()
                           ->grabWindow(0, origin.x(), origin.y(), viewport->width(), viewport->height())
                           .toImage();
        if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
            image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
        return image;
    }
    // The user moves the mouse to the pixel; the looks run while the pick waits there (each step must not
    // wait for events itself, or the click queued after it would come first), then a click ends it.
    void PickWith(QPoint at, const std::vector<std::function<void()>>& looks)
    {
        UserInput user;
        user.Move(viewport, at);
        for (const std::function<void()>& look : looks)
            user.Step(look);
        user.Press(viewport, Qt::LeftButton, at).Release(viewport, Qt::LeftButton, at);
        user.Start();
        EXPECT_TRUE(picker->WaitForEvent());
        EXPECT_TRUE(user.Finish());
    }
    // The darkest a pixel of the square ring between 5 and 6 pixels around the point gets against the
    // background: the marker's frame, clear of the active point's smaller ring and of a horizontal line.
    static int MarkerInk(const QImage& image, QPoint at, QRgb background)
    {
        int ink = 0;
        for (int x = at.x() - 3; x <= at.x() + 3; ++x)
            for (int y : {at.y() - 6, at.y() - 5, at.y() + 5, at.y() + 6})
                if (image.valid(x, y))
                    ink = std::max(ink, ChannelDistance(image.pixel(x, y), background));
        return ink;
    }

    FrameSettings m_Frame;
};
} // namespace

TEST_F(OsnapMarkersOnScreenTest, ThePickSnapsToALineEndAndTheMarkerShowsThere)
{
    ASSERT_EQ(viewport->devicePixelRatioF(), 1.0) << "run without a scale factor";
    const QRgb background = 0xFF000000 | GetViewSettings().backgroundColor;
    const P3 end{0.5, 0.5, 0};
    Add(CreateLineCurve(end, P3{1.5, 0.5, 0}));
    // A second line whose end lies 125 pixels left of the first end, so 115 pixels from the mouse.
    const P3 farEnd{-0.125, 0.5, 0};
    Add(CreateLineCurve(farEnd, P3{-1.125, 0.5, 0}));
    const BasePoint2D<double> endScreen = Screen(*viewport, end), farScreen = Screen(*viewport, farEnd);
    ASSERT_EQ(endScreen.x, std::round(endScreen.x));
    ASSERT_EQ(endScreen.y, std::round(endScreen.y));
    ASSERT_EQ(endScreen.x - farScreen.x, 125);
    const QPoint endPixel = Pixel(end), farPixel = Pixel(farEnd);
    // Within the snap radius of the end, off it along the line's direction.
    const QPoint mouse = endPixel + QPoint(-10, 0);
    Settings.SetValue(L"Drawing Aids", L"ObjectSnapMarkerDisplayRadius", 115);

    int markerAtEnd = 0, markerAtRadius = 0, markerInsideRadius = 0;
    PickWith(mouse, {[&]
                     {
                         const QImage image = Shown("OsnapMarkerAtLineEnd");
                         markerAtEnd = MarkerInk(image, endPixel, background);
                         markerAtRadius = MarkerInk(image, farPixel, background);
                         // One pixel more of radius takes the far end in.
                         Settings.SetValue(L"Drawing Aids", L"ObjectSnapMarkerDisplayRadius", 116);
                     },
                     [&] { markerInsideRadius = MarkerInk(Shown("OsnapMarkerRadius116"), farPixel, background); }});
    ASSERT_FALSE(picker->osnaps.empty());
    EXPECT_EQ(picker->osnaps.front().kind, 3);
    EXPECT_EQ(picker->pt, end);
    EXPECT_GT(markerAtEnd, 40);
    EXPECT_LT(markerAtRadius, 10);
    EXPECT_GT(markerInsideRadius, 40);
}

// With hidden lines off, the hit-test map tells which snap points the surfaces cover: a line end under a
// shaded box shows no marker, the same end beside the box does.
TEST_F(OsnapMarkersOnScreenTest, ASnapPointBehindAShadedBoxGetsNoMarker)
{
    GetFrameSettings().showHiddenLines = false;
    BaseParamPlane<double> corner;
    corner.origin = {0.6, 0.1, 0};
    Add(CreateBox(corner, 0.4, 0.4, 0.4));
    const P3 hidden{0.7, 0.2, -0.5}, seen{0.7, 0.7, -0.5};
    Add(CreateLineCurve(hidden, P3{1.6, 0.2, -0.5}));
    Add(CreateLineCurve(seen, P3{1.6, 0.7, -0.5}));
    int inkHidden = 0, inkSeen = 0;
    PickWith(Pixel({0.45, 0.45, 0}), {[&]
                                       {
                                           const QImage image = Shown("OsnapMarkerBehindABox");
                                           // Against what lies 10 pixels below: the box, the background.
                                           const QPoint below(0, 10);
                                           inkHidden = MarkerInk(image, Pixel(hidden), image.pixel(Pixel(hidden) + below));
                                           inkSeen = MarkerInk(image, Pixel(seen), image.pixel(Pixel(seen) + below));
                                       }});
    EXPECT_GT(inkSeen, 40);
    EXPECT_LT(inkHidden, 10);
}

// The pictures have a dark core two pixels around their centre: at a control point it lies off the line.
TEST_F(OsnapMarkersOnScreenTest, PointObjectsAndEditPointsAreDrawn)
{
    const QRgb background = 0xFF000000 | GetViewSettings().backgroundColor;
    const P3 point{0.3, 0.8, 0}, shownStart{0.5, 0.2, 0}, plainStart{0.5, -0.2, 0};
    Add(CreatePointObject(point));
    Curve* shown = CreateLineCurve(shownStart, P3{1.5, 0.3, 0});
    shown->SetShowPoints(true);
    Add(shown);
    Add(CreateLineCurve(plainStart, P3{1.5, -0.1, 0}));
    const QImage image = Shown("PointsAndEditPoints");
    EXPECT_GT(ChannelDistance(image.pixel(Pixel(point)), background), 100);
    EXPECT_GT(ChannelDistance(image.pixel(Pixel(shownStart) + QPoint(-2, -2)), background), 100);
    EXPECT_LT(ChannelDistance(image.pixel(Pixel(plainStart) + QPoint(-2, -2)), background), 10);
}

// Which edit points get the coincidence warning: each point is compared with its neighbours, and on a
// closed curve the first and the last are neighbours.
TEST(CoincidentEditPoints, NeighboursOnlyAndAcrossTheSeamOfAClosedCurve)
{
    const P3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
    struct Case
    {
        std::vector<P3> points;
        bool closed;
        std::vector<P3> warned;
    };
    const Case cases[] = {
        {{a, a, b, c}, false, {a, a}},
        {{a, b, c, a}, true, {a, a}},
        {{a, b, c, a}, false, {}},
        {{a, b, c}, true, {}},
        {{a}, true, {}},
    };
    for (const Case& k : cases)
    {
        std::vector<EditPoint> points;
        for (const P3& p : k.points)
            points.push_back({p, 0});
        std::vector<P3> warned;
        FindCoincidentEditPoints(points, k.closed, warned);
        EXPECT_EQ(warned, k.warned) << k.points.size() << (k.closed ? " closed" : " open");
    }
}
