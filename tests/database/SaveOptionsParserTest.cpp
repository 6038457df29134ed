#include "database/SaveOptionsParser.h"

#include <gtest/gtest.h>

TEST(SaveOptionsParserTest, AcceptsOnlyKeyValueEntries)
{
    const SaveOptionsParser parser(L"a=1;;b=2;c==3;=4;d=;e;f=5=6;a=7; g = 8 ");
    const std::map<std::wstring, std::wstring> expected = {
        {L"a", L"7"}, {L"b", L"2"}, {L"c", L"3"}, {L" g ", L" 8 "}};
    EXPECT_EQ(parser.GetMap(), expected);
}

TEST(SaveOptionsParserTest, TypedValuesKeepTheDefaultUnlessTheyRead)
{
    const SaveOptionsParser parser(L"t=yes;f=0;x=maybe;d= 2.5 ;bad=2.5x;u=42;neg=-1;big=99999999999");
    bool flag = false;
    parser.GetValue(L"t", flag);
    EXPECT_TRUE(flag);
    parser.GetValue(L"f", flag);
    EXPECT_FALSE(flag);
    flag = true;
    parser.GetValue(L"x", flag);
    parser.GetValue(L"absent", flag);
    EXPECT_TRUE(flag);

    double d = -7;
    parser.GetValue(L"bad", d);
    parser.GetValue(L"absent", d);
    EXPECT_EQ(d, -7);
    parser.GetValue(L"d", d);
    EXPECT_EQ(d, 2.5);

    unsigned int u = 9;
    for (const wchar_t* key : {L"neg", L"big", L"d", L"absent"})
    {
        parser.GetValue(key, u);
        EXPECT_EQ(u, 9u) << key;
    }
    parser.GetValue(L"u", u);
    EXPECT_EQ(u, 42u);

    std::wstring text = L"default";
    parser.GetValue(L"absent", text);
    EXPECT_EQ(text, L"default");
    parser.GetValue(L"d", text);
    EXPECT_EQ(text, L" 2.5 ");
}

TEST(SaveOptionsParserTest, RgbValues)
{
    const struct
    {
        const wchar_t* value;
        unsigned int expected;
    } cases[] = {
        {L"255,128,0", 16744448u}, {L"300,0,0", 16711680u}, {L"1,,2,3", 0x010203u}, {L"1,2", 7u},
        {L"1, 2, 3", 7u},          {L"1,2,3,4", 7u},        {L"a,b,c", 7u},
    };
    for (const auto& c : cases)
    {
        const SaveOptionsParser parser(L"color=" + std::wstring(c.value));
        unsigned int rgb = 7;
        parser.GetRGBValue(L"color", rgb);
        EXPECT_EQ(rgb, c.expected) << c.value;
    }
}

TEST(SaveOptionsParserTest, CommaDelimitedLeavesValuesOnFailure)
{
    const std::map<std::wstring, std::wstring> options = {
        {L"ok", L"1,2,3"}, {L"bad", L"1,x"}, {L"empty", L""}};
    std::vector<unsigned int> values = {5};
    EXPECT_FALSE(GetCommaDelimitedValue(options, L"bad", values));
    EXPECT_FALSE(GetCommaDelimitedValue(options, L"empty", values));
    EXPECT_FALSE(GetCommaDelimitedValue(options, L"absent", values));
    EXPECT_EQ(values, std::vector<unsigned int>{5});
    EXPECT_TRUE(GetCommaDelimitedValue(options, L"ok", values));
    EXPECT_EQ(values, (std::vector<unsigned int>{1, 2, 3}));
}
