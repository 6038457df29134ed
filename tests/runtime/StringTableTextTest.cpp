#include "runtime/StringTableText.h"

#include <gtest/gtest.h>

TEST(ParseStringTableText, EntriesCommentsAndFirstValueWins)
{
    std::map<std::wstring, std::wstring> table;
    ParseStringTableText(L"; comment\r\n* also a comment\n   Title=Bright = Modeller \r"
                         L"Title=Second\nno equals sign\n\n\t \nKey =spaced\nEmpty=",
                         table);
    const std::map<std::wstring, std::wstring> expected = {
        {L"Title", L"Bright = Modeller "}, {L"Key ", L"spaced"}, {L"Empty", L""}};
    EXPECT_EQ(expected, table);

    table.clear();
    ParseStringTableText(L";only\n*comments\n", table);
    EXPECT_TRUE(table.empty());
}
