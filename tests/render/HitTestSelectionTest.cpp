// Click and window selection in a shown viewport go through its hit-test map and pick what the processor
// hit test (which viewports without a map still use) picks, on a table of scenes and clicks; selecting
// every visible object selects the owners of what the displayed viewports show.

#include "FrameFixture.h"

#include "database/ClickSelection.h"
#include "database/Selection.h"
#include "database/SelectionCommands.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/Primitives.h"
#include "render/FrameSettings.h"
#include "render/HitTestMap.h"
#include "render/ViewportHitTestMaps.h"
#include "views/ActiveViewport.h"
#include "views/ViewportRenderLink.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QUuid>

#include <set>

#include <functional>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The selection view of a viewport that answers its hit tests either from the viewport's map, as a shown
// viewport does, or on the processor, as one without a map does; a press is scripted to be released at
// once or dragged into a rectangle.
class ProbeViewport : public SelectionViewport
{
public:
    ProbeViewport(Viewport& viewport, bool map) : m_Viewport(viewport), m_Map(map) {}

    const ViewProjection& GetProjection() const override { return m_Viewport.GetProjection(); }
    const BaseMatrix<double>& GetLineDrawMatrix() const override { return m_Viewport.GetLineDrawMatrix(); }
    int GetWidth() const override { return m_Viewport.GetWidth(); }
    int GetHeight() const override { return m_Viewport.GetHeight(); }
    bool IsInFrontOfEye(const P3& point, double margin) const override
    {
        return m_Viewport.IsInFrontOfEye(point, margin);
    }
    void CreateScreenRay(double x, double y, P3& origin, P3& direction) const override
    {
        m_Viewport.CreateScreenRay(x, y, origin, direction);
    }
    bool FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries) override
    {
        if (m_Map)
            return GetViewportRenderLink().findHitTestObjects(m_Viewport, x, y, radius, entries);
        return SelectionViewport::FindHitTestObjects(x, y, radius, entries);
    }
    DragOrUp_Type WaitForDragOrUp(const QPoint&, unsigned) override
    {
        return rectEnd ? DragOrUp_Dragged : DragOrUp_Released;
    }
    bool DragScreenRect(QPoint&, QPoint& end, RectCallback, void*) override
    {
        end = *rectEnd;
        return true;
    }
    void SetRubberBandStyle(RubberBand_Type) override {}
    bool GetCursorInside(QPoint&) const override { return false; }
    void RedrawNow() override {}

    std::unique_ptr<QPoint> rectEnd;

private:
    Viewport& m_Viewport;
    bool m_Map;
};

class HitTestSelectionTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_Saved = GetFrameSettings();
        // A skipped or failed start has no panel to look through.
        if (IsSkipped() || HasFatalFailure())
            return;
        LookAtTheScene();
    }
    void TearDown() override
    {
        GetFrameSettings() = m_Saved;
        FrameTest::TearDown();
    }

    void LookAtTheScene()
    {
        View& view = Top().GetView();
        view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
        view.SetScreenSize(c_Width, c_Height);
        // 12 pixels a unit.
        view.SetScale(20);
        view.SetCamera(P3{2, 2, 100}, false);
    }

    Viewport& Top() { return *m_Panel->GetViewports()[1]; }

    QPoint Pixel(const P3& point)
    {
        int x = 0, y = 0;
        Top().GetView().ProjectPointToScreen(point, x, y);
        return {x, y};
    }

    // The scene: a 4 × 4 × 4 box at the origin, a line under it along y = 2.5 and one above it along
    // y = 1.5, a line beside it at x = 9 and one at x = 9.6, and a construction line along y = −1.5.
    void AddScene()
    {
        BaseParamPlane<double> frame;
        m_Box = CreateBox(frame, 4, 4, 4);
        m_Under = CreateLineCurve(P3{0.5, 2.5, -1}, P3{3.5, 2.5, -1});
        m_Over = CreateLineCurve(P3{-3, 1.5, 5}, P3{6, 1.5, 5});
        m_Near = CreateLineCurve(P3{9, -1, 0}, P3{9, 5, 0});
        m_Far = CreateLineCurve(P3{9.6, -1, 0}, P3{9.6, 5, 0});
        m_Line = new ConstructionLine(BaseLine3D<double>{{-3, -1.5, 0}, {6, -1.5, 0}}, false, QUuid::createUuid());
        for (GeomObjectBase* object :
             std::initializer_list<GeomObjectBase*>{m_Box, m_Under, m_Over, m_Near, m_Far, m_Line})
            m_Database->AddObject(object);
    }

    // What each hit test picks at the point, as the top-level object (or the face a click keeps).
    std::pair<GeomObjectBase*, GeomObjectBase*> Pick(const P3& at)
    {
        const QPoint p = Pixel(at);
        GeomObjectBase* picked[2] = {};
        for (const bool map : {true, false})
        {
            ProbeViewport viewport(Top(), map);
            SelectionItem item;
            TrackActiveObject(&viewport, p.x(), p.y(), item, false, nullptr, nullptr, SelectionTransition_None);
            picked[map ? 0 : 1] = item.object.Get();
        }
        return {picked[0], picked[1]};
    }

    FrameSettings m_Saved;
    BRep* m_Box = nullptr;
    Curve* m_Under = nullptr;
    Curve* m_Over = nullptr;
    Curve* m_Near = nullptr;
    Curve* m_Far = nullptr;
    ConstructionLine* m_Line = nullptr;
};

TEST_F(HitTestSelectionTest, AClickPicksWhatTheProcessorHitTestPicks)
{
    AddScene();
    struct Case
    {
        const char* name;
        P3 at;
        std::function<GeomObjectBase*()> expected;
    } cases[] = {
        {"face in front", {1, 0.2, 0}, [&] { return m_Box; }},
        // Hidden lines are shown, so the curve under the face is still reached, as the processor reaches it.
        {"curve behind a face", {1, 2.5, 0}, [&] { return m_Under; }},
        {"curve above a face", {1, 1.5, 0}, [&] { return m_Over; }},
        {"nearest of two curves", {9.2, 3, 0}, [&] { return m_Near; }},
        {"nearest of two curves, other side", {9.45, 3, 0}, [&] { return m_Far; }},
        {"construction line", {0, -1.7, 0}, [&] { return m_Line; }},
        {"nothing near", {-4, 6, 0}, [] { return nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto [map, processor] = Pick(c.at);
        EXPECT_EQ(map, processor);
        GeomObjectBase* expected = c.expected();
        const GeomObjectBase* owner = map ? GetTopLevelParent(map) : nullptr;
        EXPECT_EQ(owner, expected);
    }
}

TEST_F(HitTestSelectionTest, WindowsFromEmptySpaceSelectAsTheProcessorHitTestDoes)
{
    AddScene();
    struct Case
    {
        const char* name;
        P3 start, end;
    } cases[] = {
        {"enclosing the box and the near line", {-1, -1, 0}, {9.3, 6, 0}},
        {"crossing the lines", {10, 0, 0}, {8.8, 3, 0}},
        {"crossing from inside nothing", {-5, 7, 0}, {-4, 6, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GeomObjectBase*> selected[2];
        for (const bool map : {true, false})
        {
            ClearSelection(false, false);
            ProbeViewport viewport(Top(), map);
            viewport.rectEnd = std::make_unique<QPoint>(Pixel(c.end));
            const QPoint start = Pixel(c.start);
            SelectionLButtonDown(&viewport, start.x(), start.y(), true, true, false);
            for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
                if (object->IsSelected())
                    selected[map ? 0 : 1].push_back(object.Get());
        }
        EXPECT_EQ(selected[0], selected[1]);
    }
}

// Shows its panel, so it runs alone with the other tests that show windows (render.FramesOnTheDisplay).
class HitTestOnScreenTest : public HitTestSelectionTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") &&
            qEnvironmentVariableIsEmpty("QOR_WINDOW_TESTS"))
            GTEST_SKIP() << "shows windows: run alone by render.FramesOnTheDisplay";
        HitTestSelectionTest::SetUp();
    }
};

TEST_F(HitTestOnScreenTest, AShownViewportFindsThroughItsMapAndSelectVisibleTakesTheOwners)
{
    m_Panel->resize(2 * c_Width, 2 * c_Height);
    m_Panel->show();
    QApplication::processEvents();
    Viewport& top = Top();
    ASSERT_TRUE(top.isVisible());
    // Showing sized the viewports anew and started the document afresh.
    LookAtTheScene();
    AddScene();
    Curve* away = CreateLineCurve(P3{200, 0, 0}, P3{201, 0, 0});
    m_Database->AddObject(away);
    // The curve under the box comes from the map's hidden layer, with its penalty; the processor hit test
    // would put it at distance 0.
    const QPoint p = Pixel({1, 2.5, 0});
    std::vector<HitTestObjectEntry> entries;
    ASSERT_TRUE(top.FindHitTestObjects(p.x(), p.y(), 6, entries));
    bool under = false;
    for (const HitTestObjectEntry& entry : entries)
        if (GetTopLevelParent(entry.object) == m_Under)
        {
            under = true;
            EXPECT_TRUE(entry.occluded);
            EXPECT_GE(entry.distance, 13);
        }
    EXPECT_TRUE(under);
    HitTestMap& map = GetViewportHitTestMap(top);
    EXPECT_TRUE(map.IsValid(&top, HitTestUse_Selection));
    // Selection changes invalidate the maps.
    m_Over->SetSelected(true);
    SelectionChange();
    EXPECT_FALSE(map.IsValid(&top));
    ClearSelection(false, false);

    // Every displayed viewport counts; this one shows neither the line under the box nor the far one.
    ASSERT_TRUE(map.Create(&top, HitTestUse_Selection));
    std::set<GeomObjectBase*> visible;
    map.EnumerateVisibleObjects(visible);
    for (GeomObjectBase* object : visible)
    {
        EXPECT_NE(GetTopLevelParent(object), m_Under);
        EXPECT_NE(GetTopLevelParent(object), away);
    }
    ASSERT_TRUE(SelectVisible());
    EXPECT_TRUE(m_Box->IsSelected());
    EXPECT_TRUE(m_Over->IsSelected());
    EXPECT_TRUE(m_Line->IsSelected());
    for (const CRefPtr<Face>& face : m_Box->GetFaces())
        EXPECT_FALSE(face->IsSelected());

    // The diagnostic copy of the active viewport's map: each pixel's id in its colour bytes (the
    // clipboard keeps three of them, its image being opaque).
    SetLastClickedViewport(&top);
    Viewport* active = GetActiveViewport();
    ASSERT_NE(active, nullptr);
    HitTestMap& activeMap = GetViewportHitTestMap(*active);
    ASSERT_TRUE(activeMap.Create(active, HitTestUse_Selection));
    CopyHitTestMapToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGBX8888);
    ASSERT_EQ(copied.size(), QSize(int(activeMap.GetWidth()), int(activeMap.GetHeight())));
    for (const QPoint at : {QPoint(0, 0), QPoint(copied.width() / 2, copied.height() / 2)})
    {
        const uchar* pixel = copied.constScanLine(at.y()) + 4 * at.x();
        EXPECT_EQ(uint32_t(pixel[0] | pixel[1] << 8 | pixel[2] << 16), activeMap.GetId(at.x(), at.y()) & 0xFFFFFF);
    }

    // The program's later window tests share the document: they start with nothing selected.
    ClearSelection(false, false);
    m_Panel->hide();
}
} // namespace
