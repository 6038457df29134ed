// Placing, aligning and turning background images: the "backgroundimage" command run from its script with
// picks, its aspect fit and its ways out, the alignment of two points onto two targets, the rotation
// wheels' factory, the images' snap points, and the undo units they leave on an editor's stack.

#include "CommandScriptHarness.h"

#include "commands/FactoryRegistry.h"
#include "database/UndoStack.h"
#include "picking/BackgroundImageFactories.h"
#include "picking/PointPicker.h"
#include "runtime/Matrix.h"
#include "script/MethodArgs.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

bool Close(const P3& a, const P3& b, double tolerance = 1e-9)
{
    return (a - b).Length() <= tolerance;
}

class BackgroundImageCommandsTest : public CommandScriptTest
{
protected:
    BackgroundImageCommandsTest()
    {
        // A 400 × 200 picture.
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        m_Picture = m_Dir.filePath("wide.png").toStdWString();
        picture.save(QString::fromStdWString(m_Picture));
    }
    ~BackgroundImageCommandsTest() override
    {
        ForgetBackgroundImageEditor(&m_Stack);
        ClearAllBackgroundImages();
    }

    static std::list<CRefPtr<BackgroundImage>>& Images() { return GetBackgroundImageManager().images; }

    // The factory made by name, with the placing inputs: the picture, the world XY frame through the base
    // point, the corner.
    CRefPtr<GeometryFactoryBase> Place(const std::wstring& file, const P3& base, const P3& corner)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"backgroundimage", nullptr));
        BaseParamPlane<double> frame;
        frame.origin = base;
        factory->SetInput(0, QorVariant(file));
        factory->SetCoordinateFrameInput(1, frame);
        factory->SetPointInput(2, corner);
        factory->Update();
        return factory;
    }

    // An image of the picture's proportions, 4 × 2 at the origin.
    BackgroundImage* AddImage()
    {
        auto* image = new BackgroundImage;
        image->image = QImage(400, 200, QImage::Format_ARGB32);
        image->width = 4;
        image->height = 2;
        AddBackgroundImage(image);
        return image;
    }

    QTemporaryDir m_Dir;
    std::wstring m_Picture;
    UndoStack m_Stack;
};

TEST_F(BackgroundImageCommandsTest, TheCommandFitsThePictureToTheDraggedBox)
{
    const struct
    {
        P3 corner;
        P3 origin;
        double width, height;
    } cases[] = {{{10, 2, 0}, {0, 0, 0}, 10, 5},
                 {{2, 10, 0}, {0, 0, 0}, 20, 10},
                 {{-10, 0, 0}, {-10, 0, 0}, 10, 5},
                 {{-10, -10, 0}, {-20, -10, 0}, 20, 10}};
    for (const auto& c : cases)
    {
        ClearAllBackgroundImages();
        Options()[L"BackgroundImageFileName"] = QorVariant(m_Picture);
        RunCommand(L"BackgroundImage", {{{0, 0, 0}}, {c.corner}});
        EXPECT_TRUE(ScriptErrors().empty()) << (ScriptErrors().empty() ? "" : QString::fromStdWString(ScriptErrors().front()).toStdString());
        ASSERT_EQ(Images().size(), 1u) << c.corner.x << "," << c.corner.y;
        const BackgroundImage& image = *Images().front();
        EXPECT_TRUE(Close(image.frame.origin, c.origin)) << c.corner.x << "," << c.corner.y;
        EXPECT_NEAR(image.width, c.width, 1e-12);
        EXPECT_NEAR(image.height, c.height, 1e-12);
        EXPECT_EQ(image.frame.xaxis, (P3{1, 0, 0}));
        EXPECT_EQ(image.fileName, m_Picture);
    }
    // A corner on the base point makes nothing.
    ClearAllBackgroundImages();
    RunCommand(L"BackgroundImage", {{{1, 1, 0}}, {{1, 1, 0}}});
    EXPECT_TRUE(Images().empty());
}

TEST_F(BackgroundImageCommandsTest, ADragWithoutWidthStandsTheImageUpThroughTheCorner)
{
    // From the XY plane straight up along y and z: the rectangle stands in the plane x = 0.
    const CRefPtr<GeometryFactoryBase> factory = Place(m_Picture, {0, 0, 0}, {0, 5, 3});
    ASSERT_EQ(Images().size(), 1u);
    const BackgroundImage& image = *Images().front();
    EXPECT_EQ(image.frame.xaxis, (P3{0, 1, 0}));
    EXPECT_EQ(image.frame.yaxis, (P3{0, 0, 1}));
    EXPECT_NEAR(image.width, 6, 1e-12);
    EXPECT_NEAR(image.height, 3, 1e-12);
    factory->Commit();
}

TEST_F(BackgroundImageCommandsTest, CancelTakesTheNewImageOutAndAMissingPictureStaysUnsized)
{
    CRefPtr<GeometryFactoryBase> factory = Place(L"/no/such/picture.png", {0, 0, 0}, {4, 4, 0});
    ASSERT_EQ(Images().size(), 1u);
    EXPECT_TRUE(Images().front()->image.isNull());
    EXPECT_FALSE(Images().front()->HasExtent());
    factory->Cancel();
    EXPECT_TRUE(Images().empty());

    // With an editor open, committing records the image's addition: undo takes it out, redo puts it back.
    TrackBackgroundImageEditor(&m_Stack);
    factory = Place(m_Picture, {0, 0, 0}, {4, 4, 0});
    factory->Commit();
    EXPECT_EQ(factory->GetState(), GeometryFactoryBase::State_Committed);
    ASSERT_EQ(Images().size(), 1u);
    m_Stack.ExecUndo();
    EXPECT_TRUE(Images().empty());
    m_Stack.ExecRedo();
    EXPECT_EQ(Images().size(), 1u);
    // A committed factory updates no more.
    factory->SetPointInput(2, {8, 8, 0});
    factory->Update();
    EXPECT_EQ(Images().size(), 1u);
    EXPECT_NEAR(Images().front()->width, 8, 1e-12);
}

TEST_F(BackgroundImageCommandsTest, AlignMovesTurnsAndScalesTwoPointsOntoTwoTargets)
{
    BackgroundImage* image = AddImage();
    const auto align = [&](std::vector<P3> points)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"alignbackgroundimage", nullptr));
        const QorVariant argument(static_cast<QorScriptable*>(image));
        MethodArgs args(1, &argument);
        static_cast<AlignBackgroundImageFactory*>(factory.Get())->setImage(args);
        for (size_t i = 0; i < points.size(); ++i)
            factory->SetPointInput(i, points[i]);
        factory->Update();
        return factory;
    };
    // Three points move by P3 - P1, the points taken into the image's plane first.
    CRefPtr<GeometryFactoryBase> factory = align({{1, 1, 5}, {2, 1, 0}, {4, 3, -2}});
    EXPECT_TRUE(Close(image->frame.origin, {3, 2, 0}));
    EXPECT_EQ(image->width, 4);
    factory->Cancel();
    EXPECT_TRUE(Close(image->frame.origin, {0, 0, 0}));

    // P2 on P1: the saved placement.
    factory = align({{1, 1, 0}, {1, 1, 0}, {4, 3, 0}, {5, 3, 0}});
    EXPECT_TRUE(Close(image->frame.origin, {0, 0, 0}));
    factory->Cancel();

    // |P4 - P3| = 2 |P2 - P1|, turned a quarter: twice the size, P1 on P3 and P2 on P4.
    TrackBackgroundImageEditor(&m_Stack);
    const P3 p1{1, 0, 0}, p2{3, 0, 0}, p3{10, 10, 0}, p4{10, 14, 0};
    factory = align({p1, p2, p3, p4});
    EXPECT_NEAR(image->width, 8, 1e-12);
    EXPECT_NEAR(image->height, 4, 1e-12);
    // The picture's point that lay at P1 (frame coordinates (1, 0)) now lies on P3, the one at P2 on P4.
    EXPECT_TRUE(Close(image->frame.Evaluate(2, 0, 0), p3));
    EXPECT_TRUE(Close(image->frame.Evaluate(6, 0, 0), p4));
    EXPECT_NEAR(image->frame.xaxis.Length(), 1, 1e-12);
    factory->Commit();
    m_Stack.ExecUndo();
    EXPECT_TRUE(Close(image->frame.origin, {0, 0, 0}));
    EXPECT_EQ(image->width, 4);
}

TEST_F(BackgroundImageCommandsTest, TheWheelsTurnTheImageFromWhereItWasAndTheirCommitIsOneUnit)
{
    TrackBackgroundImageEditor(&m_Stack);
    BackgroundImage* image = AddImage();
    image->frame.origin = {1, 0, 0};
    CRefPtr<BackgroundImageRotateWheelFactory> wheels(new BackgroundImageRotateWheelFactory);
    wheels->Initialize(image);
    EXPECT_STREQ(wheels->GetName(), L"backgroundimagerotatewheel");
    // Two turns in a row are measured from the start: the last one counts.
    for (double angle : {M_PI / 4, M_PI / 2})
    {
        BaseMatrix<double> rotation;
        rotation.Rotation({0, 0, 0}, {0, 0, 1}, angle);
        wheels->SetCoordinateFrameInput(1, TransformParamPlane(rotation, BaseParamPlane<double>()));
        wheels->Update();
    }
    EXPECT_TRUE(Close(image->frame.origin, {0, 1, 0}));
    EXPECT_TRUE(Close(image->frame.xaxis, {0, 1, 0}));
    wheels->Commit();
    EXPECT_EQ(wheels->GetState(), GeometryFactoryBase::State_Active);
    m_Stack.ExecUndo();
    EXPECT_TRUE(Close(image->frame.origin, {1, 0, 0}));
    EXPECT_TRUE(Close(image->frame.xaxis, {1, 0, 0}));
}

TEST_F(BackgroundImageCommandsTest, SnapsComeFromShownImagesNotBeingEditedAndAddSnapsChecksItsArgument)
{
    BackgroundImage* shown = AddImage();
    AddImage()->hidden = true;
    AddImage()->editing = true;
    const CRefPtr<PointPicker> picker(CreatePointPicker());
    AddBackgroundImageSnaps(picker.Get());
    const std::vector<PointPicker::CustomSnapPoint>& offered = picker->customSnapPoints;
    // Anything but a point picker gets none.
    CRefPtr<BackgroundImage> anyObject(new BackgroundImage);
    AddBackgroundImageSnaps(anyObject.Get());
    ASSERT_EQ(offered.size(), 9u);
    EXPECT_EQ(offered[3].pt, shown->frame.Evaluate(4, 2, 0));
    EXPECT_EQ(offered[3].label, L"End");
    EXPECT_EQ(offered[6].pt, (P3{0, 1, 0}));
    EXPECT_EQ(offered[6].label, L"Mid");
    EXPECT_EQ(offered[8].pt, (P3{2, 1, 0}));
    EXPECT_EQ(offered[8].label, L"Cen");

    RunScript(L"var factory = qor.command.createFactory('backgroundimage'); factory.addSnaps(5);");
    ASSERT_EQ(ScriptErrors().size(), 1u);
    EXPECT_NE(ScriptErrors().front().find(L"Invalid function argument 1"), std::wstring::npos);
    RunScript(L"var factory = qor.command.createFactory('backgroundimage'); factory.addSnaps();");
    ASSERT_EQ(ScriptErrors().size(), 2u);
    EXPECT_NE(ScriptErrors().back().find(L"Required function argument 1"), std::wstring::npos);
    // An object that is no point picker is refused too.
    RunScript(L"var factory = qor.command.createFactory('backgroundimage'); factory.addSnaps(factory);");
    ASSERT_EQ(ScriptErrors().size(), 3u);
    EXPECT_NE(ScriptErrors().back().find(L"Invalid function argument 1"), std::wstring::npos);
}
} // namespace
