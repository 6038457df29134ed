#include "DatabaseFixture.h"

#include "database/StyleLinks.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "script/List.h"

namespace
{
// The style list of a fresh document, with the undo and filter calls counted.
class StylesTest : public DatabaseTest
{
protected:
    StylesTest() : m_SavedLinks(GetStyleLinks())
    {
        s_Current = this;
        StyleLinks& links = GetStyleLinks();
        links.undoPrepareStyleEdit = [] { ++s_Current->m_Prepared; };
        links.addStyleListUndoUnit = [] { ++s_Current->m_ListUnits; };
        links.openUndoParent = [](const std::wstring& text) { s_Current->m_Parents.push_back(text); };
        links.closeUndoParent = [] { ++s_Current->m_ClosedParents; };
        links.remapStyleSelectionFilter = [](const std::vector<uint32_t>& map) { s_Current->m_FilterMap = map; };
    }
    ~StylesTest() override
    {
        GetStyleLinks() = m_SavedLinks;
        s_Current = nullptr;
    }

    std::vector<CRefPtr<ObjectStyle>>& Styles() { return GetObjectStyleManager().GetStyles(); }

    CRefPtr<PointObject> AddPoint(uint32_t style)
    {
        CRefPtr<PointObject> point = CreatePointObject({0, 0, 0});
        point->SetStyleIndex(style, false);
        m_Database->AddObject(point);
        return point;
    }

    static CRefPtr<ObjectStyle> Style(uint32_t color, const std::wstring& name)
    {
        CRefPtr<ObjectStyle> style;
        CreateObjectStyle(color, name, style);
        return style;
    }

    StyleLinks m_SavedLinks;
    int m_Prepared = 0;
    int m_ListUnits = 0;
    std::vector<std::wstring> m_Parents;
    int m_ClosedParents = 0;
    std::vector<uint32_t> m_FilterMap;
    static inline StylesTest* s_Current = nullptr;
};

TEST_F(StylesTest, NewDocumentHasTheSevenDefaults)
{
    ASSERT_EQ(Styles().size(), 7u);
    EXPECT_EQ(Styles()[0]->GetColor(), 0u);
    EXPECT_EQ(Styles()[2]->GetColor(), 0xFF7F00u);
    EXPECT_EQ(Styles()[6]->GetName(), L"Magenta");
    std::wstring hex;
    Styles()[3]->GetHexColor(hex);
    EXPECT_EQ(hex, L"#00DD00");
}

TEST_F(StylesTest, RemovingRenumbersObjectsTheFilterAndTheActiveStyle)
{
    Styles().resize(5);
    std::vector<CRefPtr<PointObject>> points;
    for (uint32_t i = 0; i < 5; ++i)
        points.push_back(AddPoint(i));
    GetObjectStyleManager().SetActiveStyle(3);
    CRefPtr<ObjectStyle> removed = Styles()[2];
    // Even with the list-only argument, a script removal renumbers the objects.
    QorVariant listOnly(true);
    QorVariant result;
    ASSERT_TRUE(removed->CallMethod(L"remove", 1, &listOnly, result));
    EXPECT_EQ(Styles().size(), 4u);
    EXPECT_EQ(removed->GetIndex(), 0xFFFFFFFFu);
    const std::vector<uint32_t> expected{0, 1, 0, 2, 3};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(points[i]->GetRawStyleIndex(), expected[i]) << i;
    EXPECT_EQ(m_FilterMap, (std::vector<uint32_t>{0, 1, 0xFFFFFFFF, 2, 3}));
    EXPECT_EQ(GetObjectStyleManager().GetActiveStyle(), 2u);
    EXPECT_EQ(m_Prepared, 1);

    // The active style itself removed: new objects fall back to style 0.
    GetObjectStyleManager().RemoveStyle(2);
    EXPECT_EQ(GetObjectStyleManager().GetActiveStyle(), 0u);
}

TEST_F(StylesTest, MovingExchangesNeighboursAndStillRecordsAtTheEnds)
{
    CRefPtr<PointObject> first = AddPoint(0);
    CRefPtr<PointObject> second = AddPoint(1);
    CRefPtr<ObjectStyle> red = Styles()[1];
    QorVariant result;
    ASSERT_TRUE(Styles()[0]->CallMethod(L"moveDown", 0, nullptr, result));
    EXPECT_EQ(Styles()[0].Get(), red.Get());
    EXPECT_EQ(first->GetRawStyleIndex(), 1u);
    EXPECT_EQ(second->GetRawStyleIndex(), 0u);
    m_Prepared = 0;
    GetObjectStyleManager().MoveStyleUp(0);
    GetObjectStyleManager().MoveStyleDown(6);
    EXPECT_EQ(Styles()[0].Get(), red.Get());
    EXPECT_EQ(m_Prepared, 2);
}

TEST_F(StylesTest, OpenEditorGroupsEditsIntoOneUndoStep)
{
    StyleEditorOpened();
    StyleEditorOpened();
    Styles()[1]->SetColor(0x111111);
    Styles()[2]->SetColor(0x222222);
    Styles()[3]->SetColor(0x1333333);
    QorVariant name(L"Renamed");
    Styles()[4]->put_name(name);
    StyleEditorClosed();
    EXPECT_EQ(m_ClosedParents, 0);
    StyleEditorClosed();
    EXPECT_EQ(m_Parents, (std::vector<std::wstring>{L"Edit styles"}));
    EXPECT_EQ(m_ClosedParents, 1);
    EXPECT_EQ(m_Prepared, 1);
    EXPECT_EQ(Styles()[3]->GetColor(), 0x333333u);
    EXPECT_EQ(Styles()[4]->GetName(), L"Renamed");
    // Without an editor every edit records its own snapshot.
    Styles()[1]->SetColor(0x444444);
    AddStyle();
    EXPECT_EQ(m_Prepared, 3);
}

TEST_F(StylesTest, DefaultsMergeToTheFront)
{
    AddDefaultStyles();
    EXPECT_TRUE(m_Parents.empty());
    CRefPtr<ObjectStyle> blue = Style(0x0000FF, L"Blue");
    Styles() = {blue, Style(0x808080, L"Custom")};
    CRefPtr<PointObject> ofBlue = AddPoint(0);
    CRefPtr<PointObject> ofCustom = AddPoint(1);
    AddDefaultStyles();
    ASSERT_EQ(Styles().size(), 8u);
    EXPECT_EQ(Styles()[7]->GetName(), L"Custom");
    EXPECT_EQ(ofBlue->GetRawStyleIndex(), 5u);
    EXPECT_EQ(ofCustom->GetRawStyleIndex(), 7u);
    EXPECT_EQ(m_Parents, (std::vector<std::wstring>{L"Add default styles"}));
    EXPECT_EQ(m_Prepared, 1);
}

TEST_F(StylesTest, MergingLoadedStylesSharesEqualOnesAndRenumbersTheLoadedObjects)
{
    std::vector<CRefPtr<ObjectStyle>> same;
    for (const auto& style : Styles())
        same.push_back(Style(style->GetColor(), style->GetName()));
    std::list<CRefPtr<GeomObjectBase>> none;
    MergeStyles(same, none);
    EXPECT_EQ(Styles().size(), 7u);
    EXPECT_EQ(m_ListUnits, 0);

    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    box->SetStyleIndex(0, true);
    box->GetFaces()[1]->SetStyleIndex(1, false);
    box->GetFaces()[2]->SetStyleIndex(9, false);
    std::list<CRefPtr<GeomObjectBase>> objects{box.Get()};
    // "RED" is not "Red": it is appended; green at another position maps there.
    std::vector<CRefPtr<ObjectStyle>> loaded{Style(0xFF0000, L"RED"), Style(0x00DD00, L"Green")};
    MergeStyles(loaded, objects);
    ASSERT_EQ(Styles().size(), 8u);
    EXPECT_EQ(Styles()[7].Get(), loaded[0].Get());
    EXPECT_EQ(box->GetRawStyleIndex(), 7u);
    EXPECT_EQ(box->GetFaces()[1]->GetRawStyleIndex(), 3u);
    EXPECT_EQ(box->GetFaces()[2]->GetRawStyleIndex(), 0u);
    EXPECT_EQ(m_ListUnits, 1);
    EXPECT_EQ(FindStyle(L"red", false), Styles()[1].Get());
    EXPECT_FALSE(AreStylesEqual(Styles()[1], Styles()[7]));
}

TEST_F(StylesTest, ColoursOfBlackAndMissingStyles)
{
    ObjectStyle* added = AddStyle();
    EXPECT_EQ(added->GetIndex(), 7u);
    EXPECT_EQ(GetStyleSurfaceColor(7, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(GetStyleCurveColor(7), 0xFF000000u);
    EXPECT_EQ(GetStyleCurveColor(99), 0xFF000000u);
    EXPECT_EQ(GetStyleSurfaceColor(1, nullptr), 0xFFFF0000u);
    std::vector<StyleData> snapshot;
    GetStyleData(snapshot);
    EXPECT_EQ(GetStyleSurfaceColor(5, &snapshot), 0xFF0000FFu);
    CRefPtr<PointObject> point = AddPoint(1);
    EXPECT_EQ(point->GetWireColor(), 0xFFFF0000u);
    ClearAllStyles();
    EXPECT_EQ(GetStyleSurfaceColor(3, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(GetStyleCurveColor(3), 0xFF000000u);
}

TEST_F(StylesTest, UsedStylesOfSelectedObjects)
{
    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    box->SetStyleIndex(2, true);
    box->GetFaces()[0]->SetStyleIndex(5, false);
    m_Database->AddObject(box);
    box->SetSelected(true);
    AddPoint(6);
    std::vector<CRefPtr<ObjectStyle>> styles;
    std::vector<uint32_t> map;
    GatherUsedStylesOfSelectedObjects(styles, map);
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].Get(), Styles()[2].Get());
    EXPECT_EQ(map, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 0}));

    EXPECT_EQ(GetSubObjectUsedStyles(box), (std::vector<uint32_t>{2, 5}));
    EXPECT_FALSE(AreAllSubObjectsSameStyle(box));
    box->GetFaces()[0]->SetStyleIndex(2, false);
    m_Database->IncrementRevision();
    EXPECT_TRUE(AreAllSubObjectsSameStyle(box));

    CRefPtr<QorList> list = GetObjectStyles();
    ASSERT_EQ(list->Items().size(), 7u);
    EXPECT_TRUE(Styles()[2]->HasObjects());
    EXPECT_TRUE(Styles()[6]->HasObjects());
    EXPECT_FALSE(Styles()[5]->HasObjects());
}

TEST_F(StylesTest, StyleListBlobsRoundTrip)
{
    std::vector<uint8_t> bytes;
    std::vector<CRefPtr<ObjectStyle>> empty;
    EXPECT_FALSE(SerializeObjectStyles(empty, bytes));
    ASSERT_TRUE(SerializeObjectStyles(Styles(), bytes));
    std::vector<CRefPtr<ObjectStyle>> read;
    ASSERT_TRUE(UnserializeObjectStyles(read, bytes));
    ASSERT_EQ(read.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(AreStylesEqual(read[i], Styles()[i]));
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(UnserializeObjectStyles(read, bytes));
    EXPECT_FALSE(UnserializeObjectStyles(read, {}));
}
} // namespace
