/*
 * Checks the layer between native code and the JavaScript engine: strings, value conversion,
 * globals, function calls, and the lifetime of objects that cross between the two. Each test gets
 * a fresh global context, and script errors go to a counter instead of the screen. Lifetimes are
 * watched through a native object that sets a flag while it exists, with garbage collection forced
 * by the test. Releases from a second thread and work put off until the engine is free are covered
 * too.
 */
#include "ScriptTestObjects.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/JSObjectWrapper.h"
#include "script/QorObjClass.h"
#include "script/Script.h"
#include "script/ScriptFunction.h"
#include "script/ScriptHooks.h"
#include "script/ValueConversion.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

int s_Shown = 0;

void CountShown(const ScriptErrorInfo&, const std::wstring&)
{
    ++s_Shown;
}

// A native object that tells whether it is alive.
struct Watched : Probe
{
    // The flag is held by reference and written in the destructor, so it must outlive the object,
    // which may go only at some later collection.
    explicit Watched(bool& alive) : m_Alive(alive) { m_Alive = true; }
    ~Watched() override { m_Alive = false; }
    bool& m_Alive;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Shown = 0;
        SetScriptErrorDisplay(&CountShown);
    }
    void TearDown() override
    {
        SetScriptErrorDisplay(nullptr);
        // Locals of the test body are gone by now, so wrappers and functions held there were
        // released while the context still existed.
        JSGlobalContextRelease(context);
    }

    JSValueRef Eval(const wchar_t* script)
    {
        JSStringHolder text(script);
        // No exception is asked for, so a script that throws yields a null pointer here.
        return JSEvaluateScript(context, text.Get(), nullptr, nullptr, 1, nullptr);
    }

    JSGlobalContextRef context = CreateGlobalContext();
};

TEST_F(EngineTest, StringsKeepCharactersAboveTheBasicPlane)
{
    const std::wstring text = L"a\U0001F600\u00e9";
    JSStringHolder string(text);
    // The engine counts UTF-16 units: one for a, two for the character above the basic plane and
    // one for the last, 4 in all.
    EXPECT_EQ(JSStringGetLength(string.Get()), 4u);
    EXPECT_EQ(ConvertString(string.Get()), text);
    EXPECT_EQ(ConvertString(nullptr), L"");
    EXPECT_EQ(ConvertToString(context, Eval(L"'\\ud83d\\ude00'.length + 'x'")), L"2x");
}

TEST_F(EngineTest, ConvertToBoolean)
{
    // The text false, in any mix of case, converts to false, although JavaScript itself takes
    // every non-empty string as true.
    EXPECT_FALSE(ConvertToBoolean(context, Eval(L"'FaLsE'")));
    EXPECT_TRUE(ConvertToBoolean(context, Eval(L"'no'")));
    EXPECT_FALSE(ConvertToBoolean(context, Eval(L"0")));
    EXPECT_TRUE(ConvertToBoolean(context, Eval(L"({})")));
}

TEST_F(EngineTest, Conversions)
{
    QorVariant value(L"untouched");
    EXPECT_FALSE(ConvertToVariant(context, JSValueMakeUndefined(context), value));
    // A failed conversion leaves the target as it was.
    EXPECT_EQ(value.ToString(), L"untouched");
    EXPECT_FALSE(ConvertToVariant(nullptr, JSValueMakeNumber(context, 1), value));
    EXPECT_TRUE(ConvertToVariant(context, JSValueMakeNumber(context, 3), value));
    EXPECT_EQ(value.GetKind(), QorVariant::KindDouble);
    // Null converts to an object variant holding no object, while undefined above did not convert
    // at all.
    EXPECT_TRUE(ConvertToVariant(context, JSValueMakeNull(context), value));
    EXPECT_TRUE(value.IsObject());
    EXPECT_EQ(value.ToObject(), nullptr);

    // The way back keeps the difference: an empty variant gives no engine value, and a null object
    // gives the script's null.
    EXPECT_EQ(ConvertFromVariant(context, QorVariant()), nullptr);
    EXPECT_TRUE(JSValueIsNull(context,
                              ConvertFromVariant(context, QorVariant(static_cast<QorScriptable*>(nullptr)))));
    EXPECT_EQ(JSValueToNumber(context, ConvertFromVariant(context, QorVariant(int32_t(7))), nullptr), 7.0);
    QorVariant error;
    error.Exception(L"bad");
    EXPECT_EQ(ConvertToString(context, ConvertFromVariant(context, error)), L"bad");

    CRefPtr<Probe> probe(new Probe);
    JSObjectRef engineObject = CreateQorScriptableJSObj(context, probe.Get());
    // The engine object leads back to the very same native object; a plain script object or null
    // leads to none.
    EXPECT_EQ(IsQorScriptableJSObj(context, engineObject), probe.Get());
    EXPECT_EQ(IsQorScriptableJSObj(context, Eval(L"({})")), nullptr);
    EXPECT_EQ(IsQorScriptableJSObj(context, JSValueMakeNull(context)), nullptr);
    EXPECT_TRUE(ConvertToVariant(context, engineObject, value));
    EXPECT_EQ(value.ToObject(), probe.Get());
}

TEST_F(EngineTest, NativeObjectLivesUntilCollected)
{
    bool alive = false;
    // Once this statement is over, only the engine's object keeps the native one alive.
    SetGlobal(context, L"w", QorVariant(new Watched(alive)));
    ScriptGarbageCollect();
    EXPECT_TRUE(alive);
    DeleteGlobal(context, L"w");
    EXPECT_FALSE(HasGlobal(context, L"w"));
    // Collection is conservative: repeat until the engine lets the object go.
    for (int i = 0; i < 20 && alive; ++i)
        ScriptGarbageCollect();
    EXPECT_FALSE(alive);
}

TEST_F(EngineTest, Globals)
{
    SetGlobal(context, L"answer", QorVariant(42.0));
    EXPECT_TRUE(HasGlobal(context, L"answer"));
    EXPECT_TRUE(HasGlobal(context, L"Object")); // inherited
    QorVariant value;
    GetGlobal(context, L"answer", value);
    EXPECT_EQ(value.ToDouble(), 42.0);
    value = L"kept";
    // An absent global leaves the variant untouched, whereas the overload that returns a value
    // gives undefined.
    GetGlobal(context, L"absent", value);
    EXPECT_EQ(value.ToString(), L"kept");
    EXPECT_TRUE(JSValueIsUndefined(context, GetGlobal(context, L"absent")));
}

TEST_F(EngineTest, CallScriptFunction)
{
    // Both functions count their calls, so the total at the end shows that each ran exactly once.
    Eval(L"var calls = 0; var notAFunction = 3; function add(a, b) { ++calls; return a + b; }"
         L"function fail() { ++calls; throw new Error('failed'); }");
    const JSValueRef args[] = {JSValueMakeNumber(context, 2), JSValueMakeNumber(context, 3)};
    EXPECT_EQ(JSValueToNumber(context, CallScriptFunction(context, L"add", args, 2), nullptr), 5.0);
    // Something that is no function gives undefined and shows no error, as does an empty name. A
    // function that throws gives null and is shown once.
    EXPECT_TRUE(JSValueIsUndefined(context, CallScriptFunction(context, L"notAFunction")));
    EXPECT_TRUE(JSValueIsUndefined(context, CallScriptFunction(context, L"")));
    EXPECT_EQ(s_Shown, 0);
    EXPECT_TRUE(JSValueIsNull(context, CallScriptFunction(context, L"fail")));
    EXPECT_EQ(s_Shown, 1);
    EXPECT_EQ(JSValueToNumber(context, GetGlobal(context, L"calls"), nullptr), 2.0);
}

TEST_F(EngineTest, ScriptFunction)
{
    CRefPtr<Probe> probe(new Probe);
    probe->m_Value = 4.0;
    ScriptFunction doubled(context, L"return this.value * 2;");
    QorVariant result;
    // The native object serves as this, so its value of 4 is read by the script and doubled to 8.
    EXPECT_TRUE(doubled.Call(probe.Get(), result));
    EXPECT_EQ(result.ToDouble(), 8.0);
    JSObjectRef thisObject = JSValueToObject(context, Eval(L"({value: 5})"), nullptr);
    EXPECT_EQ(JSValueToNumber(context, doubled.Call(thisObject), nullptr), 10.0);

    ScriptFunction throws(context, L"throw 'no';");
    EXPECT_FALSE(throws.Call(probe.Get(), result));
    EXPECT_TRUE(JSValueIsNull(context, throws.Call(thisObject)));

    // This body does not compile. Calling it gives undefined, while a body that throws gives null.
    ScriptFunction broken(context, L"return (;");
    EXPECT_FALSE(broken.Call(probe.Get(), result));
    EXPECT_TRUE(JSValueIsUndefined(context, broken.Call(thisObject)));
}

TEST_F(EngineTest, WrapperLetsItsEngineObjectGo)
{
    // The wrapper is let go once on the main thread and once on another; the engine object must
    // become collectable either way.
    for (const bool otherThread : {false, true})
    {
        bool alive = false;
        SetGlobal(context, L"w", QorVariant(new Watched(alive)));
        // The wrapped array holds the watched object, so once the global is deleted the wrapper is
        // the only way left to it.
        CRefPtr<JSObjectWrapper> wrapper(
            CreateQorScriptableWrapper(context, JSValueToObject(context, Eval(L"[w]"), nullptr)));
        DeleteGlobal(context, L"w");
        QorVariant item;
        EXPECT_TRUE(wrapper->GetProperty(L"0", item));
        EXPECT_NE(dynamic_cast<Watched*>(item.ToObject()), nullptr);
        // The item holds a reference of its own and would keep the object alive whatever the
        // wrapper did.
        item.Clear();
        for (int i = 0; i < 5; ++i)
            ScriptGarbageCollect();
        EXPECT_TRUE(alive) << "the wrapper keeps its engine object";

        if (otherThread)
            std::thread([&] { wrapper.Reset(); }).join();
        else
            wrapper.Reset();
        // The other thread has been joined by now, so the release was requested before the first
        // collection.
        for (int i = 0; i < 20 && alive; ++i)
            ScriptGarbageCollect();
        EXPECT_FALSE(alive) << (otherThread ? "released on another thread" : "released on the main thread");
    }

    bool ran = false;
    // Work handed over from another thread is put off and runs only at the flush on this one.
    std::thread([&] { RunWhenEngineIsFree([&] { ran = true; }); }).join();
    EXPECT_FALSE(ran);
    FlushDeferredEngineWork();
    EXPECT_TRUE(ran);

    // A wrapper around nothing must still answer: no properties, an undefined call result and no
    // engine object.
    CRefPtr<JSObjectWrapper> empty(CreateQorScriptableWrapper(nullptr, nullptr));
    EXPECT_FALSE(empty->HasProperty(L"length"));
    EXPECT_TRUE(empty->CallFunctionObject(0, nullptr).IsUndefined());
    EXPECT_EQ(IsJSObject(empty.Get()), nullptr);
    EXPECT_EQ(IsJSObject(nullptr), nullptr);
}

} // namespace
