// The background-image editor's edits with the mouse in a shown Top viewport: its grips hit-tested as the
// edit frame's are, a cancelled turn that restores the image exactly, and a finished scale that its undo
// stack takes back.

#include "PointPickerFixture.h"

#include "commands/CommandLink.h"
#include "commands/WaitableObjectManager.h"
#include "picking/BackgroundImageEditor.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/BackgroundImage.h"

#include <QImage>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

class BackgroundImageEditTest : public PointPickerViewportTest
{
protected:
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        // A 400 × 200 picture on a 0.6 × 0.3 rectangle at (0.2, 0.2) (the viewport shows ±2 by ±1.5).
        image = new BackgroundImage;
        image->image = QImage(400, 200, QImage::Format_ARGB32);
        image->frame.origin = {0.2, 0.2, 0};
        image->width = 0.6;
        image->height = 0.3;
        AddBackgroundImage(image.Get());
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ClearAllBackgroundImages();
            GetBackgroundImageManager().scaleFromOppositeCorner = 1;
        }
        PointPickerViewportTest::TearDown();
    }

    CRefPtr<BackgroundImage> image;
};

TEST_F(BackgroundImageEditTest, TheGripUnderThePointerBecomesTheActivePart)
{
    ShowImageGrips(true);
    BackgroundImage* found = nullptr;
    int part = c_BackgroundImageWhole;
    const QPoint corner = Pixel({0.8, 0.5, 0});
    UpdateActiveImage(viewport, corner.x() + 3, corner.y(), found, part);
    EXPECT_EQ(found, image.Get());
    EXPECT_EQ(part, 3);
    EXPECT_TRUE(image->gripHighlight[3]);
    // Inside, away from the grips: the whole image.
    const QPoint inside = Pixel({0.4, 0.3, 0});
    UpdateActiveImage(viewport, inside.x(), inside.y(), found, part);
    EXPECT_EQ(part, c_BackgroundImageWhole);
    EXPECT_FALSE(image->gripHighlight[3]);
    ShowImageGrips(false);
}

TEST_F(BackgroundImageEditTest, ACancelledTurnRestoresTheImageAndAFinishedScaleIsUndone)
{
    BackgroundImageEditor editor;
    const BaseParamPlane<double> before = image->frame;
    {
        // The turn follows the mouse, then Escape cancels it.
        bool turned = false;
        UserInput user;
        user.Step([&] { RotateImage(image.Get(), viewport); })
            .Move(viewport, Pixel({1, 0.8, 0}))
            .Move(viewport, Pixel({0.2, 0.8, 0}))
            .Step([&] { turned = image->frame.xaxis != before.xaxis; })
            .Step([] { GetWaitableObjectManager().WaitableObjectCancel(CancelReason_Escape); });
        ASSERT_TRUE(user.Run());
        EXPECT_TRUE(turned) << "the image followed the drag";
    }
    EXPECT_EQ(image->frame.origin, before.origin);
    EXPECT_EQ(image->frame.xaxis, before.xaxis);
    EXPECT_EQ(image->frame.yaxis, before.yaxis);
    EXPECT_FALSE(image->editing);
    EXPECT_EQ(editor.GetUndoStack().GetUndoCount(), 0u);

    {
        // Corner 3 from the opposite corner (0.2, 0.2) out to (1.4, 0.8): twice the size, released there.
        GetBackgroundImageManager().scaleFromOppositeCorner = 1;
        const QPoint to = Pixel({1.4, 0.8, 0});
        UserInput user;
        user.Step([&] { ScaleImage(image.Get(), viewport, 3); })
            .Move(viewport, Pixel({1.1, 0.6, 0}))
            .Move(viewport, to)
            .Release(viewport, Qt::LeftButton, to);
        ASSERT_TRUE(user.Run());
    }
    EXPECT_NEAR(image->width, 1.2, 0.01);
    EXPECT_NEAR(image->height, 0.6, 0.005);
    EXPECT_EQ(image->frame.origin, before.origin);
    ASSERT_EQ(editor.GetUndoStack().GetUndoCount(), 1u);
    MethodArgs none(0, nullptr);
    editor.undo(none);
    EXPECT_EQ(image->width, 0.6);
    EXPECT_EQ(image->height, 0.3);
}
} // namespace

namespace
{
// The rotation wheels about the image's centre (0.5, 0.35): the Top wheel pressed on its right and dragged
// to its top turns the image a quarter turn, one step on the editor's stack.
TEST_F(BackgroundImageEditTest, TheRotationWheelsTurnAnImageAboutItsCentre)
{
    BackgroundImageEditor editor;
    const P3 centre{0.5, 0.35, 0};
    const double radius = 0.5 * std::sqrt(0.6 * 0.6 + 0.3 * 0.3);
    const QPoint right = Pixel(centre + P3{radius, 0, 0}), top = Pixel(centre + P3{0, radius, 0}),
                 between = Pixel(centre + P3{radius, radius, 0} * std::sqrt(0.5)), beside = Pixel({-1.5, -1.2, 0});
    UserInput user;
    user.Step([&] { DoRotationWheels(viewport, image.Get()); })
        .Move(viewport, right)
        .Wait(60)
        .Press(viewport, Qt::LeftButton, right)
        .Move(viewport, between)
        .Move(viewport, top)
        .Release(viewport, Qt::LeftButton, top)
        .Move(viewport, beside)
        .Press(viewport, Qt::LeftButton, beside)
        .Release(viewport, Qt::LeftButton, beside);
    ASSERT_TRUE(user.Run());
    EXPECT_THAT(image->frame.xaxis, NearPoint(P3{0, 1, 0}));
    EXPECT_THAT(image->frame.Evaluate(0.3, 0.15, 0), NearPoint(centre));
    EXPECT_EQ(image->width, 0.6);
    EXPECT_EQ(editor.GetUndoStack().GetUndoCount(), 1u);
}
} // namespace
