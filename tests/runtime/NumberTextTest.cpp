/*
 * Tables of values and expected texts pin down how numbers, feet with inches, and coordinates are
 * written. Explicit arguments are tested beside the values that stand for "use the interface's
 * setting", which come from hooks. Tests that install hooks reset them at the end, since the hooks
 * outlast a single test.
 */
#include "runtime/NumberText.h"

#include "NumberTestSupport.h"
#include "runtime/NumberDisplay.h"

#include <gtest/gtest.h>

namespace
{

// FormatNumber takes this flag by pointer, where null means the interface default, so the tests
// need objects whose address they can pass.
const bool c_Off = false;
const bool c_On = true;

struct FormatCase
{
    double value;
    int decimals;
    const bool* showZeros;
    const wchar_t* text;
};

TEST(FormatNumber, DecimalsTrailingZerosAndNegativeZero)
{
    PinnedNumberLocale locale(c_PointLocale);
    // At two decimals -0.0001 rounds to zero: the sign goes when trailing zeros are hidden but
    // stays in "-0.00" when they are shown. Only zeros after the separator are trimmed, so 100
    // keeps its own.
    const FormatCase cases[] = {
        {12.5, 2, &c_Off, L"12.5"},    {12.5, 2, &c_On, L"12.50"},
        {2.0, 3, &c_Off, L"2"},        {-0.0001, 2, &c_Off, L"0"},
        {-0.0001, 2, &c_On, L"-0.00"}, {2.4, 0, &c_On, L"2"},
        {3.5, 0, &c_Off, L"4"},        {-0.4, 0, &c_Off, L"0"},
        {100, 2, &c_Off, L"100"},      {1234567.125, 3, &c_Off, L"1234567.125"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.decimals, c.showZeros), c.text) << c.value << " " << c.decimals;
}

TEST(FormatNumber, DecimalCommaLocale)
{
    PinnedNumberLocale locale(c_CommaLocale);
    EXPECT_EQ(g_DecimalPoint, L',');
    EXPECT_EQ(FormatNumber(3.25, 2, &c_Off), L"3,25");
    EXPECT_EQ(FormatNumber(3.0, 2, &c_On), L"3,00");
    EXPECT_EQ(FormatNumber(3.0, 2, &c_Off), L"3");
}

TEST(FormatNumber, InterfaceDefaultsAreReadAtEachCall)
{
    PinnedNumberLocale locale(c_PointLocale);
    // Without the interface object: 2 decimals, zeros hidden.
    EXPECT_EQ(FormatNumber(1.23456, -1, nullptr), L"1.23");
    EXPECT_EQ(FormatNumber(1.5, -1, nullptr), L"1.5");

    // Static, so that the lambda can read it without a capture and later changes reach the next
    // call.
    static NumberDisplayDefaults s_Defaults;
    s_Defaults = {4, true, 3};
    SetNumberDisplayHooks({[] { return s_Defaults; }, nullptr});
    EXPECT_EQ(FormatNumber(1.5, -1, nullptr), L"1.5000");
    s_Defaults.decimals = 1;
    EXPECT_EQ(FormatNumber(1.5, -1, nullptr), L"1.5");
    // Explicit arguments win: the defaults show zeros, which would have given "1.500" here.
    EXPECT_EQ(FormatNumber(1.5, 3, &c_Off), L"1.5");
    SetNumberDisplayHooks({});
}

struct FeetCase
{
    double inches;
    int precision;
    const wchar_t* text;
};

TEST(FormatFeetInches, FractionsFeetAndSigns)
{
    // The precision is a power of two: 3 means eighths and 4 sixteenths. With 2, 30.6 is 2' 6.6",
    // and 6.6 rounds to 26 quarters, hence 6½. Fractions without a character of their own are
    // written out, as in 5-3/16.
    const FeetCase cases[] = {
        {0, 3, L"0\""},
        {5.5, 3, L"5\u00BD\""},
        {24, 3, L"2' 0\""},
        {13.25, 3, L"1' 1\u00BC\""},
        {3.0625, 3, L"3\u215B\""}, // a half step between eighths goes up
        {5.1875, 4, L"5-3/16\""},
        {0.1875, 4, L"3/16\""},
        {-13.5, 3, L"-1' 1\u00BD\""},
        {-5.5, 3, L"-5\u00BD\""},
        {-0.5, 3, L"-\u00BD\""},
        {-0.0001, 3, L"0\""},
        {5.75, 0, L"6\""},
        {0.375, 3, L"\u215C\""},
        {30.6, 2, L"2' 6\u00BD\""},
    };
    for (const FeetCase& c : cases)
        EXPECT_EQ(FormatFeetInches(c.inches, UnitSystem_Inches, c.precision), c.text) << c.inches;
}

TEST(FormatFeetInches, ConvertsFromTheGivenUnits)
{
    EXPECT_EQ(FormatFeetInches(1.5, UnitSystem_Feet, 3), L"1' 6\"");
    EXPECT_EQ(FormatFeetInches(25.4, UnitSystem_Millimeters, 3), L"1\"");
    // Without a unit system the value is taken as inches.
    EXPECT_EQ(FormatFeetInches(7, UnitSystem_None, 3), L"7\"");
    // The interface's precision (eighths) when none is given.
    EXPECT_EQ(FormatFeetInches(0.125, UnitSystem_Inches, -1), L"\u215B\"");
}

TEST(FormatCoordinate, FollowsTheDocumentDisplay)
{
    PinnedNumberLocale locale(c_PointLocale);
    TestUnitDocument document(UnitSystem_Feet);
    EXPECT_EQ(FormatCoordinate(1.25, 2), L"1.25");
    SetNumberDisplayHooks({nullptr, [] { return true; }});
    // The document is in feet, so 1.25 is 15 inches.
    EXPECT_EQ(FormatCoordinate(1.25, 2), L"1' 3\"");
    SetNumberDisplayHooks({});
}

} // namespace
