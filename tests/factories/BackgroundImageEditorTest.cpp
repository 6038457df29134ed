// The background-image editor's edits through their updaters: scaling by each corner in both modes with
// mirroring, turning by the rotation grip, its undo stack through its script methods, and which editor
// records while two exist.  The edits run with the mouse in tests/picking.

#include "database/GeometryDatabase.h"
#include "picking/BackgroundImageEditor.h"
#include "picking/BackgroundImageUpdaters.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/BackgroundImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

bool Same(const P3& a, const P3& b)
{
    return (a - b).Length() <= 1e-9;
}

class BackgroundImageEditorTest : public ::testing::Test
{
protected:
    ~BackgroundImageEditorTest() override
    {
        GetBackgroundImageManager().scaleFromOppositeCorner = 1;
        ClearAllBackgroundImages();
    }

    // A 400 × 200 picture on a 4 × 2 rectangle at the origin.
    static BackgroundImage* AddImage(bool withPixels = true)
    {
        auto* image = new BackgroundImage;
        if (withPixels)
            image->image = QImage(400, 200, QImage::Format_ARGB32);
        image->width = 4;
        image->height = 2;
        AddBackgroundImage(image);
        return image;
    }
    static std::vector<BackgroundImage*> Order()
    {
        std::vector<BackgroundImage*> order;
        for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
            order.push_back(image.Get());
        return order;
    }
    static void Call(BackgroundImageEditor& editor, QorVariant (BackgroundImageEditor::*method)(MethodArgs&))
    {
        MethodArgs args(0, nullptr);
        (editor.*method)(args);
    }

};

TEST_F(BackgroundImageEditorTest, CornersScaleAboutTheOppositeCornerOrTheCentreKeepingTheAspect)
{
    const struct
    {
        int mode, corner;
        P3 point;
        P3 origin, xaxis;
        double width, height;
    } cases[] = {
        // Corner 3 to (20, 5): the larger relative extent wins.
        {1, 3, {20, 5, 0}, {0, 0, 0}, {1, 0, 0}, 20, 10},
        // About the centre (2, 1), which stays.
        {0, 3, {20, 5, 0}, {-16, -8, 0}, {1, 0, 0}, 36, 18},
        // Corner 0 towards the far corner: the far corner stays.
        {1, 0, {2, 1, 0}, {2, 1, 0}, {1, 0, 0}, 2, 1},
        // Corner 1 dragged left past the left edge mirrors the picture about that edge.
        {1, 1, {-3, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 4, 2},
    };
    for (const auto& c : cases)
    {
        ClearAllBackgroundImages();
        BackgroundImage* image = AddImage();
        GetBackgroundImageManager().scaleFromOppositeCorner = c.mode;
        ScaleGripUpdater(image, c.corner)(c.point);
        EXPECT_TRUE(Same(image->frame.origin, c.origin)) << c.mode << " " << c.corner;
        EXPECT_TRUE(Same(image->frame.xaxis, c.xaxis)) << c.mode << " " << c.corner;
        EXPECT_TRUE(Same(image->frame.zaxis, image->frame.xaxis.Cross(image->frame.yaxis)));
        EXPECT_NEAR(image->width, c.width, 1e-9) << c.mode << " " << c.corner;
        EXPECT_NEAR(image->height, c.height, 1e-9) << c.mode << " " << c.corner;
    }
    // Without pixels an image is not scaled.
    BackgroundImage* empty = AddImage(false);
    GetBackgroundImageManager().scaleFromOppositeCorner = 1;
    ScaleGripUpdater(empty, 3)({20, 5, 0});
    EXPECT_EQ(empty->width, 4);
}

TEST_F(BackgroundImageEditorTest, TheRotationGripTurnsAboutTheCentreFromTheStart)
{
    BackgroundImage* image = AddImage();
    const RotateImageUpdater rotate(image);
    // From the grip at (2, 2) a quarter turn counterclockwise about the centre (2, 1), and on past a half
    // turn: each measured from the frame at the start.
    rotate({5, 1, 0});
    rotate({1, 1, 0});
    EXPECT_TRUE(Same(image->frame.xaxis, {0, 1, 0}));
    EXPECT_TRUE(Same(image->frame.Evaluate(2, 1, 0), {2, 1, 0}));
    rotate({2, -3, 0});
    EXPECT_TRUE(Same(image->frame.xaxis, {-1, 0, 0}));
    EXPECT_EQ(image->width, 4);
}

TEST_F(BackgroundImageEditorTest, UndoAndRedoKeepTheListOrderAndAnEmptyStackDoesNothing)
{
    BackgroundImageEditor editor;
    Call(editor, &BackgroundImageEditor::undo);
    BackgroundImage *a = AddImage(), *b = AddImage(), *c = AddImage();
    const CRefPtr<BackgroundImage> keep(b);
    b->Remove();
    Call(editor, &BackgroundImageEditor::undo);
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, b, c}));
    Call(editor, &BackgroundImageEditor::redo);
    EXPECT_EQ(Order(), (std::vector<BackgroundImage*>{a, c}));
}

TEST_F(BackgroundImageEditorTest, TheNewestEditorRecordsUntilItGoesAndAnOlderOneLeavingChangesNothing)
{
    auto* older = new BackgroundImageEditor;
    older->AddRef();
    auto* newer = new BackgroundImageEditor;
    newer->AddRef();
    EXPECT_EQ(GetBackgroundImageUndoStack(), &newer->GetUndoStack());
    older->Release();
    EXPECT_EQ(GetBackgroundImageUndoStack(), &newer->GetUndoStack());
    AddImage()->Remove();
    EXPECT_EQ(newer->GetUndoStack().GetUndoCount(), 1u);
    newer->Release();
    EXPECT_EQ(GetBackgroundImageUndoStack(), nullptr);
}

TEST_F(BackgroundImageEditorTest, GripsShowForTheWaitAndTheActivePartFollowsTheListOrder)
{
    BackgroundImage *a = AddImage(), *b = AddImage();
    ShowImageGrips(true);
    b->gripHighlight[2] = true;
    a->gripHighlight[4] = true;
    BackgroundImage* image = nullptr;
    int part = 0;
    ASSERT_TRUE(GetActiveImage(image, part));
    EXPECT_EQ(image, a);
    EXPECT_EQ(part, 4);
    // A highlighted whole image comes before any grip.
    b->highlighted = true;
    ASSERT_TRUE(GetActiveImage(image, part));
    EXPECT_EQ(image, b);
    EXPECT_EQ(part, c_BackgroundImageWhole);
    ClearActiveBackgroundImage();
    EXPECT_FALSE(b->highlighted);
    ShowImageGrips(false);
    EXPECT_FALSE(a->gripHighlight[4] || b->gripHighlight[2]);
    EXPECT_FALSE(GetActiveImage(image, part));

    // Clicking a corner grip twice restores the scaling mode.
    const int mode = GetBackgroundImageManager().scaleFromOppositeCorner;
    ToggleScaleFromOppositeCorner();
    EXPECT_NE(GetBackgroundImageManager().scaleFromOppositeCorner, mode);
    ToggleScaleFromOppositeCorner();
    EXPECT_EQ(GetBackgroundImageManager().scaleFromOppositeCorner, mode);
}
} // namespace
