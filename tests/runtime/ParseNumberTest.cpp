/*
 * Checks the reading of typed numbers, lengths, coordinates and points, with accepted and refused
 * texts side by side. The parameterized tests run under both a point and a comma locale, because
 * their inputs must mean the same in either; the plain tests cover what the locale does change.
 * Lengths come back in the unit system passed in or, for coordinates and points, in that of the
 * current document. What a refused text does to the output differs between functions, so callers
 * should check the result first.
 */
#include "runtime/ParseNumber.h"

#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct LengthCase
{
    const wchar_t* text;
    // Empty means that the text must be refused.
    std::optional<double> inches;
};

// Feet and inches read the same whatever the decimal separator.
class LocaleParse : public ::testing::TestWithParam<QLocale>
{
protected:
    // Being a fixture member, it pins the locale before the test body starts and restores it after
    // the body ends.
    PinnedNumberLocale m_Locale{GetParam()};
};

TEST_P(LocaleParse, FeetAndInches)
{
    // A sign covers the whole length, so -1' 6" is -18. A whole number may run into its fraction:
    // 51/2 is 5 1/2, not 25.5, and 13/8 is 1 3/8, not 1.625. But 15/16 stays a plain fraction.
    // Bare numbers without any mark, as in "5 6", are refused.
    const LengthCase cases[] = {
        {L"5' 6\"", 66},
        {L"5' 6", 66},
        {L"5'", 60},
        {L"6\"", 6},
        {L"-1' 6\"", -18},
        {L"+1' 6\"", 18},
        {L"5' 6 1/2\"", 66.5},
        {L"5-1/2\"", 5.5},
        {L"51/2\"", 5.5},
        {L"13/8\"", 1.375},
        {L"15/16\"", 15.0 / 16},
        {L"3\u00BC\"", 3.25},
        {L"\u00BE\"", 0.75},
        {L"1' 2'", std::nullopt},
        {L"6\" 1", std::nullopt},
        {L"1/0\"", std::nullopt},
        {L"1/2/3\"", std::nullopt},
        {L"a\"", std::nullopt},
        {L"'", std::nullopt},
        {L"5 6", std::nullopt},
        {L"", std::nullopt},
    };
    for (const LengthCase& c : cases)
    {
        double value = -99;
        EXPECT_EQ(ParseFeetAndInches(c.text, UnitSystem_Inches, value), c.inches.has_value())
            << QString::fromWCharArray(c.text).toStdString();
        // When the text is refused, the output must still hold the -99 it started with.
        EXPECT_DOUBLE_EQ(value, c.inches.value_or(-99)) << QString::fromWCharArray(c.text).toStdString();
    }
    double millimeters = 0;
    ASSERT_TRUE(ParseFeetAndInches(L"6\"", UnitSystem_Millimeters, millimeters));
    EXPECT_DOUBLE_EQ(millimeters, 152.4);
}

TEST_P(LocaleParse, CoordinatesWithUnitLabels)
{
    TestUnitDocument document(UnitSystem_Inches);
    double value = 0;
    // The label overrides the document's inches on input, and the result is converted back to
    // them: 25 mm is about 0.984. Spaces and letter case around the label do not matter.
    for (const wchar_t* text : {L"25 mm", L"25mm", L" 25 MM "})
    {
        ASSERT_TRUE(ParseCoordinateNumber(text, value)) << QString::fromWCharArray(text).toStdString();
        EXPECT_NEAR(value, 25 / 25.4, 1e-12);
    }
    ASSERT_TRUE(ParseCoordinateNumber(L"2 ft", value));
    EXPECT_DOUBLE_EQ(value, 24);
    ASSERT_TRUE(ParseCoordinateNumber(L"1' 6\"", value));
    EXPECT_DOUBLE_EQ(value, 18);
    // A label that names no unit stays in the text and spoils it.
    EXPECT_FALSE(ParseCoordinateNumber(L"25 parsecs", value));
}

TEST_P(LocaleParse, PointsPolarInputAndTheOrigin)
{
    TestUnitDocument document(UnitSystem_Inches);
    // Started at -1, so that a coordinate filled in as 0 can be told from one left untouched.
    double x = -1, y = -1, z = -1;
    ASSERT_TRUE(ParsePoint(L"1 2 3", x, y, z));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    ASSERT_TRUE(ParsePoint(L"4\t5", x, y, z));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(z, 0);
    // A lone 0 stands for the origin; any other single number, such as the 5 below, is not a
    // point.
    ASSERT_TRUE(ParsePoint(L"0", x, y, z));
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(ParsePoint(L"5", x, y, z));
    EXPECT_FALSE(ParsePoint(L"1 2 3 4", x, y, z));
    EXPECT_FALSE(ParsePoint(L"", x, y, z));

    // "2' 3" is one length: feet then inches.
    ASSERT_TRUE(ParsePoint(L"1' 6\" 2' 3", x, y, z));
    // 12 + 6 inches, then 24 + 3.
    EXPECT_EQ(x, 18);
    EXPECT_EQ(y, 27);
    EXPECT_EQ(z, 0);

    // The form is distance, then angle in degrees. The cosine of 90 degrees is not exactly zero in
    // floating point, hence the tolerance.
    ASSERT_TRUE(ParsePolarCoordinate(L"10<90", x, y));
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 10, 1e-12);
    EXPECT_FALSE(ParsePolarCoordinate(L"10<", x, y));
    EXPECT_FALSE(ParsePolarCoordinate(L"<90", x, y));
    EXPECT_FALSE(ParsePolarCoordinate(L"1<2<3", x, y));
}

// The names go by position, so the order of the values must match them.
INSTANTIATE_TEST_SUITE_P(PointAndComma, LocaleParse, ::testing::Values(c_PointLocale, c_CommaLocale),
                         [](const auto& info) { return info.index == 0 ? "Point" : "Comma"; });

TEST(ParsePoint, CommaSeparatesCoordinatesOnlyUnderADecimalPoint)
{
    double x = 0, y = 0, z = 0;
    {
        // Here the comma belongs to the number and only blanks separate. The block ends the pin,
        // so the original locale is back before the next one is saved.
        PinnedNumberLocale locale(c_CommaLocale);
        ASSERT_TRUE(ParsePoint(L"1,5 2 3", x, y, z));
        EXPECT_EQ(x, 1.5);
        EXPECT_EQ(y, 2);
        EXPECT_EQ(z, 3);
    }
    PinnedNumberLocale locale(c_PointLocale);
    ASSERT_TRUE(ParsePoint(L"1,2,3", x, y, z));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    ASSERT_TRUE(ParsePoint(L"1.5, 2", x, y, z));
    EXPECT_EQ(x, 1.5);
}

TEST(ParsePointFeetAndInches, CommaPiecesAndLongestLengthRuns)
{
    double x = 0, y = 0, z = 0;
    // The comma ends a piece, so the blanks within the first piece belong to its length: 60 + 6.5
    // = 66.5.
    ASSERT_TRUE(ParsePointFeetAndInches(L"5' 6 1/2\",1'", UnitSystem_Inches, x, y, z));
    EXPECT_EQ(x, 66.5);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(z, 0);
    // "5' 6 1/2\"" is one run of three words; "7" stands alone.
    ASSERT_TRUE(ParsePointFeetAndInches(L"5' 6 1/2\" 7\" 1'", UnitSystem_Inches, x, y, z));
    EXPECT_EQ(x, 66.5);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(z, 12);
    // Each word is a complete length, which makes four coordinates, one too many.
    EXPECT_FALSE(ParsePointFeetAndInches(L"1' 2' 3' 4'", UnitSystem_Inches, x, y, z));
}

TEST(ParseNumber, LocaleThenCForm)
{
    PinnedNumberLocale locale(c_CommaLocale);
    double value = 7;
    ASSERT_TRUE(ParseNumber(L" 1,5 ", value));
    EXPECT_EQ(value, 1.5);
    // Not read as a number in the comma locale's own form, so the C form is tried next.
    ASSERT_TRUE(ParseNumber(L"2.25", value));
    EXPECT_EQ(value, 2.25);
    EXPECT_FALSE(ParseNumber(L"abc", value));
    // This overload sets the value to 0 on failure, whereas the unsigned one below keeps the old
    // value.
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(ParseNumber(L"", value));
    // Infinities and NaN never become coordinates.
    EXPECT_FALSE(ParseNumber(L"inf", value));
    EXPECT_FALSE(ParseNumber(L"nan", value));
}

TEST(ParseNumber, WholeTextInCForm)
{
    double value = 0;
    EXPECT_TRUE(ParseNumberNoLocale(L" 1.5e2 ", value));
    EXPECT_EQ(value, 150);
    EXPECT_FALSE(ParseNumberNoLocale(L"1,5", value));
    EXPECT_FALSE(ParseNumberNoLocale(L"1 5", value));
    EXPECT_FALSE(ParseNumberNoLocale(L"  ", value));

    int signedValue = 0;
    EXPECT_TRUE(ParseNumber(L" -42 ", signedValue));
    EXPECT_EQ(signedValue, -42);
    EXPECT_FALSE(ParseNumber(L"4x", signedValue));
    // The integer form refuses a fraction instead of cutting it off.
    EXPECT_FALSE(ParseNumber(L"1.5", signedValue));

    unsigned int unsignedValue = 3;
    EXPECT_TRUE(ParseNumber(L"17", unsignedValue));
    EXPECT_EQ(unsignedValue, 17u);
    // Not wrapped round to the largest value.
    EXPECT_FALSE(ParseNumber(L"-1", unsignedValue));
    EXPECT_EQ(unsignedValue, 17u);
}

} // namespace
