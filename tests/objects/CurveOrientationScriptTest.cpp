#include "objects/CurveOrientationScript.h"

#include <gtest/gtest.h>

TEST(CurveOrientationScriptTest, PropertiesConvertWhatScriptsWrite)
{
    CRefPtr<CurveOrientation> orientation(new CurveOrientation);
    QorVariant value = 1.0;
    EXPECT_TRUE(orientation->PutProperty(L"Flipped", value));
    QorVariant seam = std::wstring(L"0.25");
    EXPECT_TRUE(orientation->PutProperty(L"seam", seam));
    EXPECT_TRUE(orientation->GetData().flipped);
    EXPECT_DOUBLE_EQ(orientation->GetData().seam, 0.25);
    QorVariant out;
    EXPECT_TRUE(orientation->GetProperty(L"flipped", out));
    EXPECT_TRUE(out.ToBool());
    EXPECT_FALSE(orientation->GetProperty(L"length", out));
}

TEST(CurveOrientationScriptTest, ListsAndRecords)
{
    const std::vector<CurveOrientationData> records = {{false, 0.5}, {true, 0.25}};
    CRefPtr<QorList> list;
    CreateOrientationList(records, list);
    ASSERT_EQ(list->Items().size(), 2u);
    // Other elements are passed over.
    list->Items().emplace_back(3.0);
    std::vector<CurveOrientationData> read;
    GetOrientationList(list.Get(), read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[1].flipped);
    EXPECT_DOUBLE_EQ(read[1].seam, 0.25);
    GetOrientationList(nullptr, read);
    EXPECT_EQ(read.size(), 2u);

    // A list of another length is left alone.
    SetOrientationList(list.Get(), {{true, 0.75}, {false, 0}});
    read.clear();
    GetOrientationList(list.Get(), read);
    EXPECT_FALSE(read[0].flipped);
    list->Items().pop_back();
    SetOrientationList(list.Get(), {{true, 0.75}, {false, 0}});
    read.clear();
    GetOrientationList(list.Get(), read);
    EXPECT_TRUE(read[0].flipped);
    EXPECT_DOUBLE_EQ(read[0].seam, 0.75);
    EXPECT_FALSE(read[1].flipped);
}
