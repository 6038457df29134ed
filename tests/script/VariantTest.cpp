/*
 * Pins down how a script value converts to bool, number, text and object, and how method arguments
 * are read out of an array of such values. The variant tests go through the conversions first,
 * then watch an object's reference count to see when a variant takes or gives up its share. The
 * argument tests build on those conversions: GetArg reads a variant by position and reports by its
 * result whether a usable value was there. The last test fixes the exact wording of the error
 * texts, which scripts can see.
 */
#include "script/Variant.h"
#include "script/MethodArgs.h"
#include "script/Scriptable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Together with Other, gives two unrelated classes on the same base, so that a class cast can be
// seen both to succeed and to fail.
struct Plain : QorScriptableBase
{
};

struct Other : QorScriptableBase
{
};

TEST(Variant, ToBool)
{
    CRefPtr<Plain> object(new Plain);
    // Text is tested by its letters, not its meaning: empty text and "false" in either casing
    // shown are false, while "no" and "0" are true. An object value is true even when its pointer
    // is null, and NaN is true although 0.0 is false.
    const struct
    {
        QorVariant value;
        bool expected;
    } cases[] = {
        {QorVariant(), false},
        {QorVariant(L"FALSE"), false},
        {QorVariant(L"False"), false},
        {QorVariant(L""), false},
        {QorVariant(L"no"), true},
        {QorVariant(L"0"), true},
        {QorVariant(static_cast<QorScriptable*>(nullptr)), true},
        {QorVariant(object.Get()), true},
        {QorVariant(0.0), false},
        {QorVariant(std::nan("")), true},
        {QorVariant(int32_t(0)), false},
        {QorVariant(int32_t(-3)), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToBool(), c.expected) << c.value.ToString().size();
    QorVariant error;
    error.Exception(L"x");
    EXPECT_FALSE(error.ToBool());
}

TEST(Variant, ToInt32AndToDouble)
{
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(QorVariant(2.9).ToInt32(), 2);
    EXPECT_EQ(QorVariant(-2.9).ToInt32(), -2);
    EXPECT_EQ(QorVariant(L" 12.7 ").ToInt32(), 12);
    EXPECT_EQ(QorVariant(L"abc").ToInt32(), 0);
    // Blanks around a number are accepted, but the whole text must form one number; "1 2" gives 0,
    // not 1.
    EXPECT_EQ(QorVariant(L"1 2").ToInt32(), 0);
    // A double beyond the int32 range and NaN both give the smallest int32, here for 3e9 against a
    // maximum of 2147483647.
    EXPECT_EQ(QorVariant(3e9).ToInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(QorVariant(std::nan("")).ToInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(QorVariant(true).ToInt32(), 1);
    EXPECT_EQ(QorVariant(L"\t-1.5e2 ").ToDouble(), -150.0);
    EXPECT_EQ(QorVariant(L"").ToDouble(), 0.0);
    EXPECT_EQ(QorVariant(int32_t(7)).ToDouble(), 7.0);
    EXPECT_EQ(QorVariant().ToDouble(), 0.0);
}

TEST(Variant, ToString)
{
    EXPECT_EQ(QorVariant().ToString(), L"undefined");
    EXPECT_EQ(QorVariant(false).ToString(), L"false");
    EXPECT_EQ(QorVariant(int32_t(-42)).ToString(), L"-42");
    // Doubles are written with up to 17 significant digits, enough to read the same double back,
    // and without trailing zeros: 0.1 shows its rounding, 2.0 is just "2".
    EXPECT_EQ(QorVariant(0.1).ToString(), L"0.10000000000000001");
    EXPECT_EQ(QorVariant(2.0).ToString(), L"2");
    EXPECT_EQ(QorVariant(1e21).ToString(), L"1e+21");
    EXPECT_EQ(QorVariant(1.0 / 3.0).ToString(), L"0.33333333333333331");
    EXPECT_EQ(QorVariant(-std::numeric_limits<double>::infinity()).ToString(), L"-inf");
    EXPECT_EQ(QorVariant(std::nan("")).ToString(), L"nan");
    EXPECT_EQ(QorVariant(static_cast<QorScriptable*>(nullptr)).ToString(), L"object");
}

TEST(Variant, OwnsTextAndReferences)
{
    CRefPtr<Plain> object(new Plain);
    QorVariant value(L"text");
    QorVariant undefined;
    value = undefined;
    EXPECT_TRUE(value.IsUndefined());

    value = object.Get();
    // One reference is the CRefPtr's, the other the variant's.
    EXPECT_EQ(object->GetRefCount(), 2);
    value = value.ToObject(); // the object already held
    EXPECT_EQ(object->GetRefCount(), 2);
    QorVariant copy(value);
    EXPECT_EQ(object->GetRefCount(), 3);
    // A move hands the reference over without adding one, so the count stays at 3 and copy no
    // longer holds a share.
    QorVariant moved(std::move(copy));
    EXPECT_EQ(object->GetRefCount(), 3);
    // Both remaining variants let go here, one by being overwritten with text and one by Clear,
    // which leaves only the CRefPtr's reference.
    moved = L"now text";
    value.Clear();
    EXPECT_EQ(object->GetRefCount(), 1);

    // Assigning a variant's own text back to it.
    moved = moved.GetText();
    EXPECT_EQ(moved.ToString(), L"now text");
    // A null text pointer gives an empty string, not an undefined value.
    moved = static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(moved.GetKind(), QorVariant::KindString);
    EXPECT_EQ(moved.ToString(), L"");
}

TEST(Variant, ToClass)
{
    CRefPtr<Plain> plain(new Plain);
    CRefPtr<Other> other(new Other);
    // Starts out holding plain, so that the failed cast below must visibly empty it: plain's count
    // falls from 2 to 1.
    CRefPtr<Plain> out(plain);
    EXPECT_FALSE(QorVariant(other.Get()).ToClass(out));
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(plain->GetRefCount(), 1);
    EXPECT_TRUE(QorVariant(plain.Get()).ToClass(out));
    EXPECT_EQ(out.Get(), plain.Get());
    EXPECT_FALSE(QorVariant(1.0).ToClass(out));
}

TEST(MethodArgs, GetArg)
{
    CRefPtr<Plain> object(new Plain);
    const QorVariant args[] = {QorVariant(L"-3.7"), QorVariant(static_cast<QorScriptable*>(nullptr)),
                               QorVariant(object.Get())};
    // Only the first two of the three values are visible, so index 2 counts as missing and leaves
    // number at 5.
    MethodArgs two(2, args);
    double number = 5;
    EXPECT_FALSE(two.GetArg(2, number));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(two.GetArg(0, number));
    EXPECT_EQ(number, -3.7);
    int integer = 0;
    unsigned int unsignedInteger = 0;
    EXPECT_TRUE(two.GetArg(0, integer));
    EXPECT_EQ(integer, -3);
    // The text goes through the signed value: -3.7 is cut to -3, which then wraps to unsigned.
    EXPECT_TRUE(two.GetArg(0, unsignedInteger));
    EXPECT_EQ(unsignedInteger, static_cast<unsigned int>(-3));
    // Set beforehand so that the reset shows: a null object fails like a missing argument, yet it
    // does clear the output. Read as a bool, the same argument succeeds and is true.
    QorScriptable* scriptable = object.Get();
    EXPECT_FALSE(two.GetArg(1, scriptable)); // the script's null
    EXPECT_EQ(scriptable, nullptr);
    bool flag = false;
    EXPECT_TRUE(two.GetArg(1, flag));
    EXPECT_TRUE(flag);
    MethodArgs three(3, args);
    EXPECT_TRUE(three.GetArg(2, scriptable));
    EXPECT_EQ(scriptable, object.Get());
    // The count is object's own reference plus the one in args; the pointer handed out by GetArg
    // adds none.
    EXPECT_EQ(object->GetRefCount(), 2);
}

TEST(MethodArgs, ErrorTexts)
{
    // The index appears as passed, while argument positions are passed from 0 and shown from 1.
    // The type of the second parameter picks the type name in the text, with boolean when it is
    // left out.
    EXPECT_EQ(ThrowInvalidIndex(5, 3).GetText(), L"Invalid index: 5   length = 3");
    EXPECT_EQ(ThrowInvalidArgument(0).GetText(), L"Invalid function argument 1");
    EXPECT_EQ(ThrowInvalidArgument().GetText(), L"Invalid function argument");
    EXPECT_EQ(ThrowOutOfMemory().GetText(), L"Out of memory");
    EXPECT_EQ(ThrowRequiredArgMissing(0, 1).GetText(), L"Required function argument 1 (integer) missing.");
    EXPECT_EQ(ThrowRequiredArgMissing(1).GetText(), L"Required function argument 2 (boolean) missing.");
    EXPECT_EQ(ThrowRequiredArgMissing(2, std::wstring()).GetText(),
              L"Required function argument 3 (string) missing.");
    EXPECT_EQ(ThrowRequiredArgMissing(0, static_cast<QorScriptable*>(nullptr)).GetText(),
              L"Required function argument 1 (object) missing.");
    EXPECT_TRUE(ThrowOperationFailed().IsException());
}

} // namespace
