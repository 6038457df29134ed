/*
 * Checks the reading of numbers and points from text that may hold script expressions, with
 * relative prefixes, angles in degrees, named globals and loops that never end. The tables pair
 * each text with its expected result, or with none where parsing must fail. A comma can be a
 * decimal sign or a separator, so tests that depend on it pin the number locale for their own
 * scope.
 */
#include "script/Expression.h"

#include "../runtime/NumberTestSupport.h"
#include "ScriptTestObjects.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct ExpressionCase
{
    const wchar_t* text;
    std::optional<double> result; // none: fails, the value staying 3
};

std::string Narrow(const wchar_t* text)
{
    return QString::fromWCharArray(text).toStdString();
}

TEST(ParseExpressionNumber, RelativePrefixesAndDegrees)
{
    PinnedNumberLocale locale(c_PointLocale);
    // A relative prefix works on the value already there, which is 3: "++5" gives 8 and "--1"
    // gives 2. A single minus is a plain sign, so "-1" gives -1.
    const ExpressionCase cases[] = {
        {L"+5", 8},
        {L"++5", 8},
        {L"*2", 6},
        {L"--1", 2},
        {L"-1", -1},
        {L"/2", 1.5},
        {L"/0", std::nullopt},
        {L"1/0", std::nullopt},
        {L"1 +", std::nullopt},
        {L"'text'", std::nullopt},
        {L"true", std::nullopt},
        {L"", std::nullopt},
        {L"sin(30)", 0.5},
        {L"cos(60) + tan(45)", 1.5},
        {L"atan2(1, 1)", 45},
        {L"deg(pi)", 180},
        {L"2 * Pi", 2 * M_PI},
        {L"max(1,2)", 2},
    };
    for (const ExpressionCase& c : cases)
    {
        double value = 3;
        EXPECT_EQ(ParseExpressionNumber(c.text, value, nullptr), c.result.has_value()) << Narrow(c.text);
        // Without an expected result the value is compared with 3, which catches a failed parse
        // that changed it. The tolerance allows for rounding in the trigonometric functions.
        EXPECT_NEAR(value, c.result.value_or(3), 1e-12) << Narrow(c.text);
    }
    EXPECT_EQ(GetRelativeExpressionType(L"-1", nullptr), RelativeExpression_None);
    size_t length = 0;
    EXPECT_EQ(GetRelativeExpressionType(L"--1", &length), RelativeExpression_Subtract);
    // The length covers both minus signs, so the operand begins at index 2.
    EXPECT_EQ(length, 2u);
    EXPECT_TRUE(IsRelativeExpression(L"*3"));
}

TEST(ParseExpressionNumber, DecimalCommaBetweenDigitsOnly)
{
    PinnedNumberLocale locale(c_CommaLocale);
    double value = 0;
    ASSERT_TRUE(ParseExpressionNumber(L"1,5 * 2", value, nullptr));
    EXPECT_EQ(value, 3);
    // The comma before the space separates the arguments, and the one between the digits is
    // decimal: the larger of 1 and 2.5.
    ASSERT_TRUE(ParseExpressionNumber(L"max(1, 2,5)", value, nullptr));
    EXPECT_EQ(value, 2.5);
}

TEST(ParseExpressionNumber, NamesAreGlobalsButTheObjectModelIsNot)
{
    PinnedNumberLocale locale(c_PointLocale);
    CRefPtr<Probe> probe(new Probe);
    probe->m_Value = 7.0;
    // A root is installed on purpose, so that an undefined "qor" below shows it is withheld from
    // expressions and not merely absent.
    SetRootObjectModelGetter(
        []() -> QorScriptable*
        {
            // Static, because the getter returns a bare pointer and the object has to outlive the
            // call.
            static CRefPtr<Probe> s_Root(new Probe);
            return s_Root;
        });
    const ScriptGlobals names{{L"width", QorVariant(4.0)}, {L"probe", QorVariant(probe.Get())}};
    double value = 0;
    ASSERT_TRUE(ParseExpressionNumber(L"width * 2 + probe.value", value, &names));
    EXPECT_EQ(value, 15);
    ASSERT_TRUE(ParseExpressionNumber(L"typeof qor == 'undefined' ? 1 : 2", value, &names));
    EXPECT_EQ(value, 1);
    SetRootObjectModelGetter(nullptr);
}

TEST(ParseExpressionNumber, EndlessLoopIsStopped)
{
    double value = 3;
    // Nothing here simulates Escape, so the stop has to come from the parsing itself.
    EXPECT_FALSE(ParseExpressionNumber(L"while (true) {}", value, nullptr));
    EXPECT_EQ(value, 3);
    // The VM is usable afterwards.
    EXPECT_TRUE(ParseExpressionNumber(L"1 + 1", value, nullptr));
    EXPECT_EQ(value, 2);
}

struct PointCase
{
    const wchar_t* text;
    std::optional<BasePoint3D<double>> point;
};

TEST(ParseExpressionPoint, CommasOrParentheses)
{
    PinnedNumberLocale locale(c_PointLocale);
    // A comma inside parentheses belongs to the expression, so "max(1,2), 3" has two coordinates.
    // Two or three are accepted; one or four are not.
    const PointCase cases[] = {
        {L"(1+1) (2) (3)", BasePoint3D<double>{2, 2, 3}},
        {L"1+1, 2, 3", BasePoint3D<double>{2, 2, 3}},
        {L"max(1,2), 3", BasePoint3D<double>{2, 3, 0}},
        {L"(max(1,2)) (+3)", BasePoint3D<double>{2, 3, 0}},
        {L"1 2 3", std::nullopt},
        {L",1,2", std::nullopt},
        {L"1,,2", std::nullopt},
        {L"1), (2", std::nullopt},
        {L"(1) () (2)", std::nullopt},
        {L"(1) x (2)", std::nullopt},
        {L"(1)", std::nullopt},
        {L"1, 2, 3, 4", std::nullopt},
        {L"1, 1/0", std::nullopt},
        {L"", std::nullopt},
    };
    for (const PointCase& c : cases)
    {
        // Starting at 9 shows that a left-out third coordinate is set to 0 and does not keep its
        // old value.
        BasePoint3D<double> p{9, 9, 9};
        const bool parsed = ParseExpressionPoint(c.text, p.x, p.y, p.z);
        EXPECT_EQ(parsed, c.point.has_value()) << Narrow(c.text);
        if (c.point)
            EXPECT_EQ(p, *c.point) << Narrow(c.text);
    }
}

TEST(ParseExpressionPoint, DecimalCommaNeedsParentheses)
{
    PinnedNumberLocale locale(c_CommaLocale);
    double x = 0, y = 0, z = 0;
    // With a decimal comma, a comma does not separate coordinates even when a space follows it.
    EXPECT_FALSE(ParseExpressionPoint(L"1, 2", x, y, z));
    ASSERT_TRUE(ParseExpressionPoint(L"(1,5) (2)", x, y, z));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2);
}

} // namespace
