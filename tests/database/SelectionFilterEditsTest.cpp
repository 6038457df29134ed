#include "database/GeometryDatabase.h"
#include "database/SelectionFilterEdits.h"
#include "database/Styles.h"
#include "objects/PointObject.h"

#include <gtest/gtest.h>

namespace
{
TEST(SelectionFilterEditsTest, TypeFilterNames)
{
    EXPECT_EQ(ParseTypeFilter(L"solids"), 3);
    EXPECT_EQ(ParseTypeFilter(L"ANNOTATIONTEXTS"), 12);
    EXPECT_EQ(ParseTypeFilter(L""), 0);
    EXPECT_EQ(ParseTypeFilter(L"Solid"), 0);
    EXPECT_EQ(TypeFilterToString(0), nullptr);
    EXPECT_EQ(TypeFilterToString(13), nullptr);
    EXPECT_STREQ(TypeFilterToString(4), L"Edges");
}

TEST(SelectionFilterEditsTest, FiltersFollowStylesAndNames)
{
    GeometryDatabase* database = CreateDocumentGeometryDatabase();
    ClearSelectionFilters();
    SetStyleSelectionFilter(1, true);
    SetStyleSelectionFilter(3, true);
    // Style 1 removed: 0 stays, 2 becomes 1, 3 becomes 2.
    RemapStyleSelectionFilter({0, 0xFFFFFFFFu, 1, 2});
    EXPECT_EQ(GetSelectionFilters().styles, (std::set<uint32_t>{2}));

    PointObject* point = CreatePointObject({0, 0, 0});
    point->SetName(L"Keep");
    database->AddObject(point);
    SetNameSelectionFilter(L"Keep", true);
    SetNameSelectionFilter(L"Gone", true);
    SetStyleSelectionFilter(1000, true);
    UpdateSelectionFilter();
    EXPECT_EQ(GetSelectionFilters().names, (std::set<std::wstring>{L"Keep"}));
    EXPECT_FALSE(IsStyleFilterActive(1000));

    SetTypeSelectionFilter(5, true);
    EXPECT_TRUE(IsTypeFilterActive(5));
    database->PrepareNewFile(false);
    EXPECT_FALSE(AnySelectionFilter());
    ReleaseDocumentGeometryDatabase();
}
} // namespace
