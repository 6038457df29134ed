#include "runtime/StringUtils.h"

#include <gtest/gtest.h>

#include <thread>

TEST(StringUtils, SurrogatePairsRoundTrip)
{
    const std::wstring text = {L'a', static_cast<wchar_t>(0x1F600), L'b'};
    std::vector<uint16_t> units;
    ConvertToUTF16(text, units);
    EXPECT_EQ(units, (std::vector<uint16_t>{'a', 0xD83D, 0xDE00, 'b'}));

    std::wstring back;
    ConvertToUTF32(units, back);
    EXPECT_EQ(back, text);
}

TEST(StringUtils, InvalidCodePointsAndSurrogates)
{
    const wchar_t tooLarge[] = {L'x', static_cast<wchar_t>(0x110000), L'y'};
    EXPECT_EQ(CountConvertToUTF16(tooLarge, 3), 2u);
    std::vector<uint16_t> units;
    ConvertToUTF16(tooLarge, 3, units);
    EXPECT_EQ(units, (std::vector<uint16_t>{'x', 'y'}));

    struct Case
    {
        std::vector<uint16_t> units;
        std::wstring expected;
    };
    const Case cases[] = {
        {{0xD83D, 0x0041}, L"A"},                                // high surrogate before a non-surrogate
        {{0x0041, 0xD83D}, L"A"},                                // high surrogate at the end
        {{0xDC00, 0x0041}, std::wstring{wchar_t(0xDC00), L'A'}}, // lone low surrogate passes through
        {{0xD800, 0xDC00}, std::wstring(1, wchar_t(0x10000))},   // smallest pair
        {{0xDBFF, 0xDFFF}, std::wstring(1, wchar_t(0x10FFFF))},  // largest pair
    };
    for (const Case& c : cases)
    {
        std::wstring text;
        ConvertToUTF32(c.units, text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(CountConvertToUTF32(c.units.data(), c.units.size()), c.expected.size());
    }
}

TEST(StringUtils, CodePageConversionRoundTripAndBuffers)
{
    QorCA2W wide("Z\xC3\xBCrich");
    EXPECT_STREQ(wide.Get(), L"Z\u00FCrich");
    QorCW2A narrow(L"Z\u00FCrich");
    EXPECT_STREQ(narrow.Get(), "Z\xC3\xBCrich");

    QorCA2W null(nullptr);
    EXPECT_EQ(null.Get(), nullptr);

    auto isInline = [](const auto& converter)
    {
        const void* text = converter.Get();
        return text >= static_cast<const void*>(&converter) &&
               text < static_cast<const void*>(&converter + 1);
    };
    const std::string fits(127, 'a');   // 128 with the terminating zero
    const std::string spills(128, 'a'); // 129
    QorCA2W inlineText(fits.c_str());
    QorCA2W heapText(spills.c_str());
    EXPECT_TRUE(isInline(inlineText));
    EXPECT_FALSE(isInline(heapText));
    EXPECT_EQ(std::wstring(heapText.Get()), std::wstring(128, L'a'));

    QorCW2A inlineBytes(std::wstring(127, L'b').c_str());
    QorCW2A heapBytes(std::wstring(128, L'b').c_str());
    EXPECT_TRUE(isInline(inlineBytes));
    EXPECT_FALSE(isInline(heapBytes));
}

TEST(StringUtils, LocaleCacheIsSafeOnManyThreads)
{
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&ok, i]
            {
                for (int n = 0; n < 200; ++n)
                    ok[i] += std::wstring(QorCA2W("\xC3\xA9t\xC3\xA9", QorCP_UTF8).Get()) == L"\u00E9t\u00E9";
            });
    for (auto& t : threads)
        t.join();
    for (int count : ok)
        EXPECT_EQ(count, 200);
}

TEST(StringUtils, TokenizeDropsEmptyPieces)
{
    std::vector<std::wstring> tokens = {L"old"};
    Tokenize(L";a;;b,c;", L";,", tokens);
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    Tokenize(L";;", L";", tokens);
    EXPECT_TRUE(tokens.empty());
}

TEST(StringUtils, FormatString)
{
    EXPECT_EQ(FormatString(L"%2% then %1%", {std::wstring(L"a"), std::wstring(L"b")}), L"b then a");
    EXPECT_EQ(FormatString(L"%1% and %2%", {std::wstring(L"a")}), L"");             // too few
    EXPECT_EQ(FormatString(L"%1%", {std::wstring(L"a"), std::wstring(L"b")}), L""); // too many
    EXPECT_EQ(FormatString(L"%1", {std::wstring(L"a")}), L"");                      // malformed
    EXPECT_EQ(FormatString(L"%1%-%2%", 2, L"x", L"y"), L"x-y");
}

TEST(StringUtils, HTMLEntities)
{
    EXPECT_EQ(HTMLEntities(L"a\"b&c<d>e'f"), L"a&quot;b&amp;c&lt;d&gt;e&#39;f");
}

TEST(StringUtils, RoundToXDecimalPoints)
{
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(2.996, 2), 3.0);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(-2.996, 2), -3.0);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(-2.345678, 3), -2.346);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(1.0456, 2), 1.05);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(7.0001, 2), 7.0);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(5.0, 3), 5.0);
    EXPECT_DOUBLE_EQ(RoundToXDecimalPoints(0.125, 0), 0.0);
}

TEST(StringUtils, NumericHelpers)
{
    EXPECT_EQ(CeilingPowerOfTwo(0), 0u);
    EXPECT_EQ(CeilingPowerOfTwo(1), 1u);
    EXPECT_EQ(CeilingPowerOfTwo(5), 8u);
    EXPECT_EQ(CeilingPowerOfTwo(64), 64u);
    EXPECT_EQ(CeilingPowerOfTwo(1u << 31), 1u << 31);

    EXPECT_DOUBLE_EQ(SnapValue(0.25, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(SnapValue(0.2, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(SnapValue(-0.2, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(SnapValue(3.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(SnapValueOpposite(0.2, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(SnapValueOpposite(1.0, 0.5), 1.5);
    EXPECT_DOUBLE_EQ(SnapValueOpposite(1.0, 0.0), 0.0);

    EXPECT_EQ(GCD(12, 18), 6);
    EXPECT_EQ(GCD(7, 0), 7);
    EXPECT_EQ(GCD(0, 5), 5);
    EXPECT_EQ(GCD(INT_MIN, -1), -1);

    EXPECT_DOUBLE_EQ(LerpAngle(0.5, 350, 10), 0.0);
    EXPECT_DOUBLE_EQ(LerpAngle(0.5, 10, 350), 180.0);
    EXPECT_DOUBLE_EQ(LerpAngle(0.25, 720, 90), 22.5);
}
