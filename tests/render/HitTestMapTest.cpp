// The hit-test map as selection and picking meet it: ids drawn off screen and read back, the objects found
// near a pixel with their distances, and the rules of which objects keep pixels of their own.

#include "FrameFixture.h"
#include "TestAnnotation.h"

#include "database/BRepDisplayMeshes.h"
#include "database/SelectionFilters.h"
#include "database/UndoManager.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameSettings.h"
#include "render/AliasedLineDrawing.h"
#include "render/HitTestMap.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/DialogServices.h"
#include "runtime/EmergencyMemory.h"

#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace
{
using P3 = BasePoint3D<double>;

// The frame settings and the selection filters are shared by the whole program, so this fixture
// copies the settings before a test and, after it, clears the filters and writes the settings
// back. A test may thus change either without reaching the next one. Pixel and Find project
// through the top view, so LookDownAt has to come before them and before the map is created.
class HitTestMapTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_SavedSettings = GetFrameSettings();
    }
    void TearDown() override
    {
        GetSelectionFilters().Clear();
        GetFrameSettings() = m_SavedSettings;
        FrameTest::TearDown();
    }

    // The tests take viewport 1, and LookDownAt makes it a top view itself, so nothing rests on
    // what it showed before.
    Viewport& Top() { return *m_Panel->GetViewports()[1]; }

    // The top view centred on the point, 20 pixels a unit.
    void LookDownAt(const P3& centre)
    {
        View& view = Top().GetView();
        view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
        view.SetScreenSize(c_Width, c_Height);
        view.SetScale(20);
        // The camera is set last, over the default view and scale. It stands 100 above the centre,
        // well clear of the box, whose top is at z 4.
        view.SetCamera(centre + P3{0, 0, 100}, false);
    }

    QPoint Pixel(const P3& point)
    {
        int x = 0, y = 0;
        Top().GetView().ProjectPointToScreen(point, x, y);
        return {x, y};
    }

    template <typename T> T* Add(T* object)
    {
        // The same pointer comes back, so a test can create an object, put it in the document and
        // keep hold of it in one expression.
        m_Database->AddObject(object);
        return object;
    }

    // A box of 4 × 4 × 4 on the xy plane at the origin.
    BRep* Box()
    {
        BaseParamPlane<double> frame;
        return Add(CreateBox(frame, 4, 4, 4));
    }

    // What the map finds within radius of the point's pixel.
    std::vector<HitTestObjectEntry> Find(HitTestMap& map, const P3& at, unsigned radius = 12)
    {
        const QPoint p = Pixel(at);
        std::vector<HitTestObjectEntry> entries;
        map.FindObjects(p.x(), p.y(), radius, entries);
        return entries;
    }

    // The first pixel of the column that holds the object in the main or the hidden buffer; −1 when none.
    static int RowOf(const HitTestMap& map, int column, const GeomObjectBase* object)
    {
        // Rows are scanned from the top, and in each row the main buffer is asked before the
        // hidden one. The result does not tell which of the two held the object; a caller that
        // needs to know looks at the entry's occluded flag.
        for (uint32_t y = 0; y < map.GetHeight(); ++y)
            for (const bool hidden : {false, true})
                if (map.GetObject(map.GetId(uint32_t(column), y, hidden)) == object)
                    return int(y);
        return -1;
    }

    // The result points into the vector. Where the vector is a temporary straight from Find, the
    // pointer may only be compared within the same expression.
    static const HitTestObjectEntry* EntryOf(const std::vector<HitTestObjectEntry>& entries, const GeomObjectBase* object)
    {
        for (const HitTestObjectEntry& entry : entries)
            if (entry.object == object)
                return &entry;
        return nullptr;
    }

    FrameSettings m_SavedSettings;
};

// One row of a 64 × 64 target a line, each in a random 32-bit colour, drawn as the map draws its lines.
struct RandomRows
{
    static constexpr int c_Side = 64;
    uint32_t ids[c_Side];
    View view;

    // The draw callback takes no arguments, so the rows reach it through this one static pointer.
    // It is returned by reference so that the test can set it, which must happen before Draw runs,
    // as Draw dereferences it unchecked.
    static RandomRows*& Current()
    {
        static RandomRows* current = nullptr;
        return current;
    }
    static void Draw()
    {
        RandomRows& rows = *Current();
        AliasedLineRenderBatch batch;
        for (int row = 0; row < c_Side; ++row)
        {
            // Pixel clip space: pixels from the centre, y up.
            const double y = c_Side / 2 - (row + 0.5);
            // Row 0 lies at y = 32 − 0.5 = 31.5 and row 63 at −31.5. These are the centres of the
            // pixel rows, so each line fills one row over its whole width, x −32 to 32, and none
            // falls on the border between two.
            const P3 ends[2] = {{-c_Side / 2.0, y, 0}, {c_Side / 2.0, y, 0}};
            DrawAliasedPolyline(2, ends, rows.ids[row], rows.view, batch);
        }
    }
};

TEST_F(HitTestMapTest, RandomIdsSurviveDrawingAndReadBack)
{
    RandomRows rows;
    // The fixed seed gives the same ids in every run. The value reserved for no object is drawn
    // again, so no row can carry it.
    std::mt19937 random(71);
    for (uint32_t& id : rows.ids)
        do
            id = uint32_t(random());
        while (id == c_NoHitTestId);
    // Draw hands this view to the lines together with ends measured in pixels, so its screen size
    // has to equal the target's.
    rows.view.SetScreenSize(RandomRows::c_Side, RandomRows::c_Side);
    RandomRows::Current() = &rows;
    FrameBuffer target(QSize(RandomRows::c_Side, RandomRows::c_Side));
    std::string why;
    // An id is compared bit for bit, so a target that cannot keep colours exactly would make the
    // comparison below meaningless. The test stops here with the reason instead.
    ASSERT_TRUE(bgfx::isExactColorTarget(target.handle, why)) << why;
    const uint8_t id = GetUniqueViewId();
    bgfx::setViewFrameBuffer(id, target.handle);
    bgfx::setViewClear(id, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0xFFFFFFFF, 1.0f, 0);
    bgfx::setViewRect(id, 0, 0, RandomRows::c_Side, RandomRows::c_Side);
    bgfx::setViewMode(id, bgfx::ViewMode::Sequential);
    // An id fills all 32 bits of a pixel, so alpha is written along with the colours. Without it 8
    // bits of each id would be lost.
    AliasedLineRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::WriteA);
    bgfx::submitDrawCallback(id, GetSolidColorProgram(), &RandomRows::Draw, false);
    // What was submitted is carried out with the frame, so reading the texture has to wait until
    // after it.
    bgfx::frame();
    std::vector<uint32_t> pixels(RandomRows::c_Side * RandomRows::c_Side);
    ASSERT_TRUE(bgfx::readTexture(target.colorTexture, pixels.data()));
    // The pixels come back with the bottom row first: row 0, drawn at the top, is looked up from
    // index 63 × 64 = 4032 on, and row 63 from index 0.
    for (int row = 0; row < RandomRows::c_Side; ++row)
        for (int x = 0; x < RandomRows::c_Side; ++x)
            ASSERT_EQ(pixels[size_t(RandomRows::c_Side - 1 - row) * RandomRows::c_Side + x], rows.ids[row])
                << x << "," << row;
    // The view is detached from the target while the target still exists, as it goes out of scope
    // at the end of the test.
    bgfx::setViewFrameBuffer(id, bgfx::FrameBufferHandle());
}

TEST_F(HitTestMapTest, WithTextureReadbackSwapRBEveryIdReadIsConverted)
{
    LookDownAt({0, 0, 0});
    Curve* line = Add(CreateLineCurve(P3{0, -10, 0}, P3{0, 10, 0}));
    // The setting is global, so its value is kept here and put back after the loop.
    const bool saved = g_TextureReadbackSwapRB;
    for (const bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        // A renderer that exchanges red and blue on read-back gives the segment's id 1 as 0x010000; here the
        // read-back does not exchange them, so with the setting on the converted id lies outside the table.
        g_TextureReadbackSwapRB = swap;
        HitTestMap map;
        ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
        std::set<GeomObjectBase*> visible;
        map.EnumerateVisibleObjects(visible);
        // Exchanged, id 1 reads as 65536, far beyond the two ids that one line takes, and must be
        // treated as no object. Enumeration and search are both checked, so a conversion left out
        // of either would show.
        EXPECT_EQ(visible.count(line->GetSegment(0)), swap ? 0u : 1u);
        EXPECT_EQ(Find(map, {0, 0, 0}, 3).empty(), swap);
    }
    g_TextureReadbackSwapRB = saved;
}

TEST_F(HitTestMapTest, AnEmptyDocumentFindsNothingWithoutRendering)
{
    HitTestMap map;
    const uint64_t drawCalls = bgfx::getStats()->drawCalls;
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    // An unchanged count of draw calls shows that Create succeeded without drawing anything.
    EXPECT_EQ(bgfx::getStats()->drawCalls, drawCalls);
    EXPECT_TRUE(map.IsValid(&Top(), HitTestUse_Selection));
    // A map answers only for the use it was built for, even here, where a map for the other use
    // would be just as empty.
    EXPECT_FALSE(map.IsValid(&Top(), HitTestUse_Snapping));
    ASSERT_EQ(map.GetWidth(), uint32_t(c_Width));
    for (uint32_t y = 0; y < map.GetHeight(); ++y)
        for (uint32_t x = 0; x < map.GetWidth(); ++x)
            ASSERT_TRUE(map.GetId(x, y) == c_NoHitTestId && map.GetId(x, y, true) == c_NoHitTestId) << x << "," << y;
    std::vector<HitTestObjectEntry> entries;
    map.FindObjects(c_Width / 2, c_Height / 2, 50, entries);
    EXPECT_TRUE(entries.empty());
}

// When an allocation fails, the viewports' maps and the B-reps' display meshes are given back and the undo
// history is dropped; the meshes come back once the event loop runs, so the box is found
// in a map built afresh.
TEST_F(HitTestMapTest, AnEmergencyReleaseGivesBackMapsMeshesAndUndoAndMeshesComeBack)
{
    LookDownAt({2, 2, 0});
    BRep* box = nullptr;
    // The box is added between the start and the end of a command so that there is undo history to
    // lose. Without it the check after the release would hold for no reason.
    GetUndoManager().OnCommandStart();
    box = Box();
    GetUndoManager().OnCommandEnd(L"box");
    ASSERT_TRUE(GetUndoManager().HasHistory());
    ASSERT_TRUE(HasDisplayMesh(box->GetFaces().front().Get()));
    // This is the viewport's own map and not a local one as in the other tests, because the
    // release is expected to reach the maps that belong to viewports.
    HitTestMap& map = GetViewportHitTestMap(Top());
    // A face of the box under the pixel at the top face's centre.
    const auto boxFound = [&]
    {
        for (const HitTestObjectEntry& entry : Find(map, {2, 2, 4}, 1))
            for (const CRefPtr<Face>& face : box->GetFaces())
                if (entry.object == face.Get())
                    return true;
        return false;
    };
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    ASSERT_TRUE(boxFound());

    // The message that undo is gone is posted to the main thread (tested with the release's order); a
    // message box must not stop the test should it come.
    DialogServices services;
    services.messageBox = [](const std::wstring&, const std::wstring&, int) { return c_MessageBoxOK; };
    SetDialogServices(services);
    EmergencyFreeMemory();
    // These checks come before the event loop gets a chance to run, since the meshes are rebuilt
    // there and would already be back.
    EXPECT_FALSE(GetUndoManager().HasHistory());
    EXPECT_FALSE(map.IsValid(&Top(), HitTestUse_Selection));
    for (const CRefPtr<Face>& face : box->GetFaces())
        EXPECT_FALSE(HasDisplayMesh(face.Get()));

    // The wait runs the event loop, in which the meshes are made again. The silent message box
    // stays installed until it is over, because a posted message could arrive during it.
    QTest::qWait(50);
    SetDialogServices({});
    for (const CRefPtr<Face>& face : box->GetFaces())
        EXPECT_TRUE(HasDisplayMesh(face.Get()));
    // The release left the map invalid, so it has to be created again before it can find the box.
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    EXPECT_TRUE(boxFound());
}

TEST_F(HitTestMapTest, ARadiusOfTwelveReachesTwelveColumnsAndNotThirteen)
{
    LookDownAt({0, 0, 0});
    Curve* line = Add(CreateLineCurve(P3{0, -10, 0}, P3{0, 10, 0}));
    HitTestMap map;
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    const int row = c_Height / 2;
    int column = -1;
    // The line's column is searched in the map instead of computed, because x = 0 may fall on the
    // border of two pixels and be drawn on either side.
    for (uint32_t x = 0; x < map.GetWidth() && column < 0; ++x)
        if (map.GetObject(map.GetId(x, row)) == line->GetSegment(0))
            column = int(x);
    // With at least 13 columns to the left, column − 13 is still inside the map, so finding
    // nothing there is due to the radius and not to the border.
    ASSERT_GE(column, 13);
    // The line is one pixel wide.
    EXPECT_NE(map.GetObject(map.GetId(column + 1, row)), line->GetSegment(0));

    std::vector<HitTestObjectEntry> entries;
    map.FindObjects(column - 12, row, 12, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].object, line->GetSegment(0));
    // Distances are squared pixels: 12 columns away gives 12² = 144, still within the radius,
    // while 13 columns would give 169.
    EXPECT_EQ(entries[0].distance, 144);
    EXPECT_FALSE(entries[0].occluded);
    // The vector still holds the entry of the call before, so this also relies on FindObjects
    // emptying it first.
    map.FindObjects(column - 13, row, 12, entries);
    EXPECT_TRUE(entries.empty());
    // Windows reaching past the map's borders are clipped, not refused.
    map.FindObjects(column, -5, 12, entries);
    // Of the rows −17 to 7 that the window asks for, 0 to 7 exist, and the line reaches them. The
    // next window, columns −112 to −88, lies wholly outside and finds nothing.
    EXPECT_EQ(entries.size(), 1u);
    map.FindObjects(-100, row, 12, entries);
    EXPECT_TRUE(entries.empty());
}

TEST_F(HitTestMapTest, CurvesBehindASurfaceAreFoundWhenSelectedOrThroughTheHiddenLayer)
{
    LookDownAt({2, 2, 0});
    BRep* box = Box();
    // The line runs one unit under the box and sticks out on both sides, from x −3 to 7, while the
    // box covers x 0 to 4. At x = 2 the box is therefore between it and the eye.
    Curve* below = Add(CreateLineCurve(P3{-3, 2, -1}, P3{7, 2, -1}));
    const P3 inside{2, 2, -1};
    struct Case
    {
        bool showHiddenLines;
        bool selected;
        bool found;
        bool hidden;
        // In squared pixels, so the penalty for a hidden hit comes to 3² + 2² = 13, and a visible
        // hit right at the probe to 0.
        double distance;
    } cases[] = {
        {false, false, false, false, 0},
        {false, true, true, false, 0},
        // Found only behind the face: the penalty of 3 px across and 2 px down.
        {true, false, true, true, 13},
        {true, true, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hidden lines " << c.showHiddenLines << ", selected " << c.selected);
        // All cases use the same document, so both the setting and the selection are written each
        // time, also when false.
        GetFrameSettings().showHiddenLines = c.showHiddenLines;
        below->SetSelected(c.selected);
        HitTestMap map;
        ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
        // The probe is placed on the very row where the segment was found. A visible segment is
        // then at distance 0, and for a hidden one nothing but the penalty remains. When there is
        // no such row, the projected point is probed instead.
        const int column = Pixel(inside).x(), row = RowOf(map, column, below->GetSegment(0));
        ASSERT_EQ(row >= 0, c.found);
        std::vector<HitTestObjectEntry> entries;
        map.FindObjects(column, c.found ? row : Pixel(inside).y(), 4, entries);
        if (c.found)
        {
            const HitTestObjectEntry* segment = EntryOf(entries, below->GetSegment(0));
            ASSERT_TRUE(segment);
            EXPECT_EQ(segment->occluded, c.hidden);
            EXPECT_EQ(segment->distance, c.distance);
        }
        // The top face is there, and the box's own edges keep no pixels while nothing of it is selected.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const HitTestObjectEntry& e)
                                { return e.object->GetType() != GeomObject_CurveSegment; }));
        std::set<GeomObjectBase*> visible;
        map.EnumerateVisibleObjects(visible);
        for (const CRefPtr<Curve>& edge : box->GetEdgeCurves())
            EXPECT_FALSE(visible.count(edge->GetSegment(0)));
    }
}

TEST_F(HitTestMapTest, LockedHiddenAndWireframeObjectsFollowTheUseOfTheMap)
{
    LookDownAt({2, 2, 0});
    struct Case
    {
        const char* name;
        HitTestUse_Type use;
        bool snapToLocked;
        // What is done to the box and to the curve lying under it (z −1) and beside it (z 0).
        void (*edit)(BRep* box, Curve* curve);
        // What a probe in the box's middle, and one on the curve beside the box, find.
        bool faceFound, curveUnderFound, curveBesideFound;
    } cases[] = {
        {"plain, selection", HitTestUse_Selection, true, [](BRep*, Curve*) {}, true, false, true},
        // A locked face still hides the curve behind it, but is never found for selection.
        {"locked box, selection", HitTestUse_Selection, true, [](BRep* b, Curve*) { b->SetLocked(true); }, false,
         false, true},
        {"locked box, snapping", HitTestUse_Snapping, true, [](BRep* b, Curve*) { b->SetLocked(true); }, true, false,
         true},
        {"locked curve, selection", HitTestUse_Selection, true, [](BRep*, Curve* c) { c->SetLocked(true); }, true,
         false, false},
        {"locked curve, snapping", HitTestUse_Snapping, true, [](BRep*, Curve* c) { c->SetLocked(true); }, true,
         false, true},
        {"locked curve, snapping without locked objects", HitTestUse_Snapping, false,
         [](BRep*, Curve* c) { c->SetLocked(true); }, true, false, false},
        {"hidden curve", HitTestUse_Snapping, true, [](BRep*, Curve* c) { c->SetHidden(true); }, true, false, false},
        {"curve not hit-testable", HitTestUse_Selection, true,
         [](BRep*, Curve* c) { c->SetFlagBits(ObjectFlags::NotHitTestable, true); }, true, false, false},
        // A wireframe B-rep draws no faces, so the curve under it shows.
        {"wireframe box", HitTestUse_Selection, true, [](BRep* b, Curve*) { b->SetDisplayMode(DisplayMode_Wireframe); },
         false, true, true},
    };
    // With hidden lines shown, the curve under the box would be found through the hidden layer,
    // and the cases could not tell whether the box covers it.
    GetFrameSettings().showHiddenLines = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new document, so locks, flags and display modes of the case before are
        // gone. The fixture's pointer is cleared before the database it refers to is released, and
        // then set to the new one.
        m_Database = nullptr;
        ReleaseDocumentGeometryDatabase();
        m_Database = CreateDocumentGeometryDatabase();
        BRep* box = Box();
        // Both probes aim at segment 0, which runs at z −1 from x −3 to 7. The box covers it at x
        // = 2 and leaves it open at x = 5.5, which is 1.5 units or 30 pixels past the box's side.
        // The second segment is vertical and projects to a point at x = 7.
        const P3 corners[3] = {{-3, 2, -1}, {7, 2, -1}, {7, 2, 0}};
        Curve* curve = Add(CreatePolylineCurve(corners, 3));
        GetFrameSettings().snapToLockedObjects = c.snapToLocked;
        c.edit(box, curve);
        HitTestMap map;
        ASSERT_TRUE(map.Create(&Top(), c.use));
        const std::vector<HitTestObjectEntry> middle = Find(map, {2, 2, 0}, 3);
        // Anything found that is not a curve segment is counted as the face, since the box and the
        // curve are all there is in the document.
        const bool face = std::any_of(middle.begin(), middle.end(), [&](const HitTestObjectEntry& e)
                                      { return e.object->GetType() != GeomObject_CurveSegment; });
        EXPECT_EQ(face, c.faceFound);
        EXPECT_EQ(EntryOf(middle, curve->GetSegment(0)) != nullptr, c.curveUnderFound);
        EXPECT_EQ(EntryOf(Find(map, {5.5, 2, 0}, 3), curve->GetSegment(0)) != nullptr, c.curveBesideFound);
    }
}

TEST_F(HitTestMapTest, ACurveOfNSegmentsTakesNPlusOneIdsAndItsFirstIsNeverDrawn)
{
    LookDownAt({0, 0, 0});
    const P3 corners[4] = {{-5, -3, 0}, {5, -3, 0}, {5, 3, 0}, {-5, 3, 0}};
    Curve* first = Add(CreatePolylineCurve(corners, 4));
    Curve* second = Add(CreateLineCurve(P3{-5, 5, 0}, P3{5, 5, 0}));
    HitTestMap map;
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    std::set<uint32_t> drawn;
    for (uint32_t y = 0; y < map.GetHeight(); ++y)
        for (uint32_t x = 0; x < map.GetWidth(); ++x)
            if (map.GetId(x, y) != c_NoHitTestId)
                drawn.insert(map.GetId(x, y));
    EXPECT_EQ(drawn, (std::set<uint32_t>{1, 2, 3, 5}));
    EXPECT_EQ(map.GetObject(0), nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(map.GetObject(1 + i), first->GetSegment(i));
    EXPECT_EQ(map.GetObject(4), nullptr);
    EXPECT_EQ(map.GetObject(5), second->GetSegment(0));
}

TEST_F(HitTestMapTest, EdgesAreFoundWhenTheirBRepIsSelectedWireOrFiltered)
{
    LookDownAt({2, 2, 0});
    BRep* box = Box();
    // The middle of the edge, 2 units or 40 pixels from either corner, so with a radius of 2 the
    // neighbouring edges of the top face stay out of reach.
    const P3 onEdge{4, 2, 4};
    // The edge of the top face at x = 4.
    const auto edgeFound = [&](HitTestMap& map)
    {
        for (const HitTestObjectEntry& entry : Find(map, onEdge, 2))
            if (entry.object->GetType() == GeomObject_CurveSegment)
                return true;
        return false;
    };
    // An unselected box answers with its faces, and its edges are found once something asks for
    // them. The filter for curves does not count as asking for edges.
    struct Case
    {
        const char* name;
        void (*edit)(BRep* box);
        bool found;
    } cases[] = {
        {"unselected: the face answers", [](BRep*) {}, false},
        {"selected", [](BRep* b) { b->SetSelected(true); }, true},
        {"edges filter", [](BRep*) { GetSelectionFilters().types.insert(TypeFilter_Edges); }, true},
        {"curves filter", [](BRep*) { GetSelectionFilters().types.insert(TypeFilter_Curves); }, false},
        // With every face hidden its edges are drawn as wires.
        {"faces hidden",
         [](BRep* b)
         {
             for (const CRefPtr<Face>& face : b->GetFaces())
                 face->SetHidden(true);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one box, so selection, hidden faces and filters are put back before each
        // edit. Otherwise the box selected in the second case would still give its edges in the
        // later ones.
        box->SetSelected(false);
        for (const CRefPtr<Face>& face : box->GetFaces())
            face->SetHidden(false);
        GetSelectionFilters().Clear();
        c.edit(box);
        HitTestMap map;
        ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
        EXPECT_EQ(edgeFound(map), c.found);
    }
}

TEST_F(HitTestMapTest, TheMapIsRebuiltWhenTheViewTheDocumentOrTheUseChanges)
{
    LookDownAt({0, 0, 0});
    Add(CreateLineCurve(P3{0, -5, 0}, P3{0, 5, 0}));
    HitTestMap map;
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    EXPECT_TRUE(map.IsValid(&Top(), HitTestUse_Selection));
    Top().GetView().SetScale(10);
    EXPECT_FALSE(map.IsValid(&Top()));
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Selection));
    // The revision is taken before the line is added, so it is the one the map was built for.
    // Preserve needs it to tell that the map was up to date until the changes being declared
    // harmless.
    const uint64_t revision = m_Database->GetRevision();
    Curve* added = Add(CreateLineCurve(P3{-5, 0, 0}, P3{5, 0, 0}));
    EXPECT_FALSE(map.IsValid(&Top()));
    // Changes declared harmless to picking keep the map.
    map.Preserve(revision);
    EXPECT_TRUE(map.IsValid(&Top()));
    // Preserving keeps the map for the use it was built for and does not open it to another.
    EXPECT_FALSE(map.IsValid(&Top(), HitTestUse_Snapping));
    ASSERT_TRUE(map.Create(&Top(), HitTestUse_Snapping));
    // The probe lies on the added line and 40 pixels from the first one, so only a map drawn with
    // the new line can pass.
    EXPECT_NE(EntryOf(Find(map, {2, 0, 0}, 2), added->GetSegment(0)), nullptr);
    map.Invalidate();
    EXPECT_FALSE(map.IsValid(&Top()));
    // Both lines cross the middle of the view, so a map that still used its old pixels after
    // Invalidate would find them here.
    std::vector<HitTestObjectEntry> entries;
    map.FindObjects(c_Width / 2, c_Height / 2, 12, entries);
    EXPECT_TRUE(entries.empty());
}
TEST_F(HitTestMapTest, AnAnnotationsLinesAndTextCarryItsOneIdAndTextIsPickedOnlyForSelection)
{
    LookDownAt({0, 0, 0});
    Add(CreateLineCurve(P3{-5, 4, 0}, P3{5, 4, 0}));
    CRefPtr<TestAnnotation> annotation(new TestAnnotation({-4, -3, 0}, {4, -3, 0}, {1, 0, 0}, 2));
    m_Database->AddObject(annotation.Get());
    for (const HitTestUse_Type use : {HitTestUse_Selection, HitTestUse_Snapping})
    {
        SCOPED_TRACE(use);
        HitTestMap map;
        ASSERT_TRUE(map.Create(&Top(), use));
        // This point lies in the text and 4 units, or 80 pixels, above the annotation's line, so
        // its id can only come from the text.
        const QPoint text = Pixel({2, 1, 0});
        const uint32_t textId = map.GetId(uint32_t(text.x()), uint32_t(text.y()));
        EXPECT_EQ(map.GetObject(textId), use == HitTestUse_Selection ? annotation.Get() : nullptr);
        const std::vector<HitTestObjectEntry> line = Find(map, {0, -3, 0}, 2);
        ASSERT_NE(EntryOf(line, annotation.Get()), nullptr);
        std::set<uint32_t> lineIds;
        for (uint32_t y = 0; y < map.GetHeight(); ++y)
            if (map.GetObject(map.GetId(uint32_t(Pixel({0, -3, 0}).x()), y)) == annotation.Get())
                lineIds.insert(map.GetId(uint32_t(Pixel({0, -3, 0}).x()), y));
        // The whole column through x = 0 was read, so a size of one shows both that the line was
        // drawn there and that it has a single id. For selection that id must be the text's too;
        // for snapping the text leaves no pixels to compare with.
        EXPECT_EQ(lineIds.size(), 1u);
        if (use == HitTestUse_Selection)
            EXPECT_EQ(*lineIds.begin(), textId);
    }
}

// The smallest screen distance from the pixel centre to the polyline.
double DistanceToPolyline(double x, double y, const std::vector<BasePoint2D<double>>& polyline)
{
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
    {
        const BasePoint2D<double> a = polyline[i], b = polyline[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the segment: from (0, 0) to (10, 0) the point (13,
        // 4) gives t = 1.3, cut to 1, and distance 5. A segment of no length counts as its start
        // point, which avoids dividing by zero.
        const double t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return best;
}

TEST_F(HitTestMapTest, CurveAndConstructionLinePixelsLieOnTheirProjectionsInParallelAndPerspective)
{
    const P3 controls[5] = {{-4, -2, 0}, {-1, 3, 2}, {1, -3, -1}, {3, 2, 1}, {5, -1, 0}};
    Curve* nurbs = Add(CreateUniformCurve(controls, 5, 3));
    BaseParamPlane<double> plane;
    plane.origin = {0, 4, 1};
    Curve* arc = Add(CreateArcCurve(plane, 2, 20, 160, nullptr));
    const BaseLine3D<double> axis{{-6, 0, 0}, {6, 1, 1}};
    auto* line = Add(new ConstructionLine(axis, false, QUuid::createUuid()));
    Viewport& viewport = Viewport3D();
    for (const bool perspective : {false, true})
    {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        View& view = viewport.GetView();
        perspective ? view.SwitchToPerspective() : view.SwitchToParallel();
        view.SetScreenSize(400, 300);
        P3 target;
        // The fit depends on the projection and the screen size, so it follows both, and the map
        // is created after it.
        ASSERT_TRUE(view.FitToGeometry(false, false, false, target, 20, nullptr, nullptr, nullptr));
        HitTestMap map;
        ASSERT_TRUE(map.Create(&viewport, HitTestUse_Selection));
        // Each curve densely sampled on the screen; the construction line far past the view on both sides.
        std::map<const GeomObjectBase*, std::vector<BasePoint2D<double>>> projected;
        for (Curve* curve : {nurbs, arc})
        {
            const IwExtent1d domain = curve->GetDomain();
            // The map reports a curve by its segment, so that is the key here, while the
            // construction line is reported as itself.
            std::vector<BasePoint2D<double>>& polyline = projected[curve->GetSegment(0)];
            for (int i = 0; i <= 2000; ++i)
            {
                BasePoint2D<double> p;
                view.ProjectPointToScreen(curve->EvaluatePoint(domain.GetMin() + domain.GetLength() * i / 2000), p);
                polyline.push_back(p);
            }
        }
        // A line projects to a line, also in perspective: the one through the projections of two of its points.
        BasePoint2D<double> a, b;
        view.ProjectPointToScreen(axis.start, a);
        view.ProjectPointToScreen(axis.end, b);
        const BasePoint2D<double> along{b.x - a.x, b.y - a.y};
        projected[line] = {{a.x - 1000 * along.x, a.y - 1000 * along.y}, {b.x + 1000 * along.x, b.y + 1000 * along.y}};
        std::map<const GeomObjectBase*, int> pixels;
        for (uint32_t y = 0; y < map.GetHeight(); ++y)
            for (uint32_t x = 0; x < map.GetWidth(); ++x)
            {
                const GeomObjectBase* object = map.GetObject(map.GetId(x, y));
                if (!object)
                    continue;
                ASSERT_TRUE(projected.count(object)) << x << "," << y;
                ++pixels[object];
                // The map linearises curves within 2 px; a lit pixel's centre lies within half a diagonal of
                // the line drawn.
                const double limit = object == line ? 0.75 : 2.75;
                // Half a pixel's diagonal is about 0.71, rounded up to 0.75 for the straight line;
                // curves get 2 more for the linearising, 2.75. Pixel (x, y) has its centre at x +
                // 0.5, y + 0.5.
                EXPECT_LE(DistanceToPolyline(x + 0.5, y + 0.5, projected[object]), limit) << x << "," << y;
            }
        // An object that was never drawn would pass the distance check unnoticed, so each must
        // also have more than 100 pixels.
        for (const auto& [object, polyline] : projected)
            EXPECT_GT(pixels[object], 100) << (object == line ? "construction line" : object == arc->GetSegment(0) ? "arc" : "curve");
    }
}

TEST_F(HitTestMapTest, TheDirectPickPrefersAPointWithinTheRadiusThenTheNearestCurve)
{
    LookDownAt({0, 0, 0});
    const QPoint o = Pixel({0, 0, 0}), u = Pixel({1, 0, 0});
    // Units in pixels along x.
    const double px = 1.0 / (u.x() - o.x());
    CRefPtr<Curve> nearer(CreateLineCurve(P3{3 * px, -5, 0}, P3{3 * px, 5, 0}));
    CRefPtr<Curve> farther(CreateLineCurve(P3{-6 * px, -5, 0}, P3{-6 * px, 5, 0}));
    // The farther curve comes first, so returning the first one within reach would fail.
    const std::vector<CRefPtr<Curve>> curves = {farther, nearer};
    const BasePoint2D<double> at{double(o.x()), double(o.y())};
    struct Case
    {
        // The two cases lie on either side of a radius of 12 pixels. At 11 the point wins although
        // a curve is only 3 pixels away; at 13 it is out of reach and the nearer curve is hit.
        double pointPixels;
        bool pointWins;
    } cases[] = {{11, true}, {13, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pointPixels);
        const std::vector<CRefPtr<PointObject>> points = {CRefPtr<PointObject>(CreatePointObject(P3{0, c.pointPixels * px, 0}))};
        double t = -1;
        GeomObjectBase* hit = HitTestPointsAndCurves(&Top(), at, curves, points, &t);
        if (c.pointWins)
        {
            EXPECT_EQ(hit, points[0].Get());
            continue;
        }
        ASSERT_EQ(hit, nearer.Get());
        // The parameter belongs to the curve that was hit, and evaluating it must lead back to the
        // height of the probe, y = 0, within 2 pixels.
        EXPECT_NEAR(nearer->EvaluatePoint(t).y, 0, 2 * px);
    }
    // 30 pixels to the right, the nearer curve is still 27 away, so nothing is hit. The call also
    // shows that the parameter may be left out with a null pointer.
    const BasePoint2D<double> away{double(o.x() + 30), double(o.y())};
    EXPECT_EQ(HitTestPointsAndCurves(&Top(), away, curves, {}, nullptr), nullptr);
}
} // namespace
