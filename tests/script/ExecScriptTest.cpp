/*
 * Exercises ExecScript with a Probe as "qor": completion values, error reports, globals, native
 * members, and the way values and objects cross between script and native code. Most scripts go
 * through the fixture's Run, which expects success unless told otherwise and returns the
 * completion value; tests that need error details call ExecScript directly. Displayed errors
 * gather in a shared vector, emptied before each test and filled only by failing runs that ask for
 * display. Several tests pass a value through the probe's m_Kept, which scripts set with qor.keep
 * and read with qor.giveBack.
 */
#include "ScriptTestObjects.h"

#include "script/Engine.h"
#include "script/List.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"

#include <gtest/gtest.h>

namespace
{

std::vector<ScriptErrorInfo> s_ExecErrors;

void RecordExecError(const ScriptErrorInfo& info, const std::wstring&)
{
    s_ExecErrors.push_back(info);
}

class ExecScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ExecErrors.clear();
        SetScriptErrorDisplay(&RecordExecError);
    }
    void TearDown() override { SetScriptErrorDisplay(nullptr); }

    // Runs a script with the probe as "qor" and returns its completion value.
    QorVariant Run(const wchar_t* script, bool expectSuccess = true)
    {
        // An undefined completion leaves this as it is, so Run then returns a default variant.
        QorVariant result;
        // The failure text narrows the script one character at a time, which is enough for the
        // ASCII scripts used here.
        EXPECT_EQ(ExecScript(script, L"test.js", probe.Get(), nullptr, &result, true), expectSuccess)
            << std::string(script, script + wcslen(script));
        return result;
    }

    CRefPtr<Probe> probe{new Probe};
};

TEST_F(ExecScriptTest, CompletionValue)
{
    QorVariant result;
    EXPECT_TRUE(ExecScript(L"1+1", nullptr, nullptr, nullptr, &result));
    // Script numbers have no integer kind on this side: even 1+1 arrives as a double.
    EXPECT_EQ(result.GetKind(), QorVariant::KindDouble);
    EXPECT_EQ(result.ToDouble(), 2.0);
    // An empty or null script counts as a failure, not as a successful run that does nothing.
    EXPECT_FALSE(ExecScript(L""));
    EXPECT_FALSE(ExecScript(nullptr));
    // An undefined completion leaves the result untouched.
    result = L"kept";
    EXPECT_TRUE(ExecScript(L"var a = 1;", nullptr, nullptr, nullptr, &result));
    EXPECT_EQ(result.ToString(), L"kept");
}

TEST_F(ExecScriptTest, ErrorInfo)
{
    ScriptErrorInfo info;
    EXPECT_FALSE(ExecScript(L"\n\nthrow 'plain'", L"a.js", nullptr, nullptr, nullptr, false, nullptr, &info));
    EXPECT_EQ(info.message, L"plain");
    EXPECT_EQ(info.line, 1);
    EXPECT_EQ(info.source, L"");

    EXPECT_FALSE(ExecScript(L"var x = 1;\nnoSuchFunction();", L"b.js", nullptr, nullptr, nullptr, true,
                            nullptr, &info));
    EXPECT_NE(info.message.find(L"noSuchFunction"), std::wstring::npos);
    EXPECT_EQ(info.line, 2);
    EXPECT_EQ(info.source, L"b.js");
    ASSERT_EQ(s_ExecErrors.size(), 1u);
    EXPECT_EQ(s_ExecErrors[0].line, 2);

    // Syntax errors report too.
    EXPECT_FALSE(ExecScript(L"\n\n)", L"c.js", nullptr, nullptr, nullptr, false, nullptr, &info));
    EXPECT_EQ(info.line, 3);
    // The last run did not ask for display, so the count is still 1 from the run before it.
    EXPECT_EQ(s_ExecErrors.size(), 1u);
}

TEST_F(ExecScriptTest, GlobalsAndPrelude)
{
    CRefPtr<Probe> other(new Probe);
    other->m_Value = L"other";
    probe->m_Value = L"probe";
    // These globals name "qor" as well, and their entry wins over the probe passed as the object
    // model. The script reads "other", then 5, then the prelude's "!".
    const ScriptGlobals globals = {{L"n", QorVariant(5.0)}, {L"qor", QorVariant(other.Get())}};
    QorVariant result;
    // The prelude runs first in the same global scope, so pre is visible to the script. Its throw
    // comes after the assignment and does not fail the run.
    EXPECT_TRUE(ExecScript(L"qor.value + n + pre", nullptr, probe.Get(), &globals, &result, false,
                           L"var pre = '!'; throw 'ignored';"));
    EXPECT_EQ(result.ToString(), L"other5!");
    // Without an object model or a root one, "qor" is null.
    EXPECT_TRUE(ExecScript(L"qor === null", nullptr, nullptr, nullptr, &result));
    EXPECT_TRUE(result.ToBool());
}

TEST_F(ExecScriptTest, NativeMembers)
{
    probe->m_Value = 3.0;
    // VALUE reaches the member named value, as native names ignore letter case.
    EXPECT_EQ(Run(L"qor.VALUE * 2").ToDouble(), 6.0);
    Run(L"qor.value = 'set'");
    EXPECT_EQ(probe->m_Value.ToString(), L"set");
    EXPECT_EQ(Run(L"typeof qor.kindof").ToString(), L"function");
    // Numbers arrive as doubles, null as a null object that is true.
    EXPECT_EQ(Run(L"qor.kindOf(4)").ToString(), L"3 true");
    EXPECT_EQ(Run(L"qor.kindOf(null)").ToString(), L"5 true");
    EXPECT_EQ(Run(L"qor.kindOf('')").ToString(), L"4 false");
    EXPECT_EQ(Run(L"typeof qor.nothing()").ToString(), L"undefined");
    EXPECT_EQ(Run(L"'missing' in qor").ToBool(), false);
    EXPECT_EQ(Run(L"'Value' in qor").ToBool(), true);
}

TEST_F(ExecScriptTest, NativeErrorsBecomeThrownStrings)
{
    // The script gets a primitive string, not an Error object, so code that reads e.message would
    // find nothing.
    EXPECT_EQ(Run(L"try { qor.broken; 'no' } catch (e) { typeof e + ':' + e }").ToString(),
              L"string:Operation failed");
    EXPECT_EQ(Run(L"try { qor.kindOf() } catch (e) { e }").ToString(),
              L"Required function argument 1 (variant) missing.");
    EXPECT_EQ(Run(L"try { qor.checked = -1; 'no' } catch (e) { e }").ToString(),
              L"Invalid function argument 1");
    ScriptErrorInfo info;
    // Left uncaught, the same string becomes the message of the failed run.
    EXPECT_FALSE(ExecScript(L"qor.broken", nullptr, probe.Get(), nullptr, nullptr, false, nullptr, &info));
    EXPECT_EQ(info.message, L"Operation failed");
}

TEST_F(ExecScriptTest, UnhandledWritesStayOnTheEngineObject)
{
    probe->m_Value = 1.0;
    // Undefined is not passed on; the engine keeps it on that one engine object.
    EXPECT_EQ(
        Run(L"var q = qor; q.value = undefined; q.extra = 7; q.extra + ':' + typeof q.value").ToString(),
        L"7:number");
    // The probe still holds 1, so the read after the undefined write came from the native getter;
    // that is why typeof gave "number" above.
    EXPECT_EQ(probe->m_Value.ToDouble(), 1.0);
    // Each read of a native object gives a new engine object.
    probe->m_Kept = probe.Get();
    // Both calls return the same probe, yet the results compare unequal, so scripts cannot use ===
    // to tell whether two native objects are the same.
    EXPECT_EQ(Run(L"qor.giveBack() === qor.giveBack()").ToBool(), false);
    // m_Kept points the probe at itself here; clearing it breaks that cycle before the fixture
    // lets go of the probe.
    probe->m_Kept.Clear();
}

TEST_F(ExecScriptTest, EngineObjectsThroughWrappers)
{
    // The script object arrives in native code as a QorScriptable, through which the rest of the
    // test reads, calls and writes it.
    Run(L"qor.keep({x: 1, y: 2, z: 3, get bad() { throw 'no way'; }, n: 4, f: function(a) { return a * 2; "
        L"}})");
    QorScriptable* object = probe->m_Kept.ToObject();
    ASSERT_NE(object, nullptr);
    for (auto [name, expected] : {std::pair{L"x", 1.0}, {L"y", 2.0}, {L"z", 3.0}})
    {
        QorVariant value;
        EXPECT_TRUE(object->GetProperty(name, value));
        EXPECT_EQ(value.GetKind(), QorVariant::KindDouble);
        EXPECT_EQ(value.ToDouble(), expected);
    }
    QorVariant value;
    EXPECT_FALSE(object->GetProperty(L"missing", value));
    // Inherited members count too: toString comes from the object's prototype.
    EXPECT_TRUE(object->HasProperty(L"toString"));
    // A getter that throws still counts as found. The call returns true and the thrown text comes
    // back as an exception variant, so a caller has to check IsException as well as the return
    // value.
    EXPECT_TRUE(object->GetProperty(L"bad", value));
    EXPECT_TRUE(value.IsException());
    EXPECT_EQ(value.GetText(), L"no way");
    // The member exists but is a number, so it cannot be called.
    EXPECT_FALSE(object->CallMethod(L"n", 0, nullptr, value));
    const QorVariant args[] = {QorVariant(21.0)};
    EXPECT_TRUE(object->CallMethod(L"f", 1, args, value));
    EXPECT_EQ(value.ToDouble(), 42.0);
    QorVariant written(L"w");
    EXPECT_TRUE(object->PutProperty(L"w", written));
    EXPECT_TRUE(object->GetProperty(L"w", value));
    EXPECT_EQ(value.ToString(), L"w");
    // A native method reads a point from a plain script object.
    EXPECT_EQ(Run(L"qor.pointText({x: 1, y: 2.5, z: -3})").ToString(), L"1,2.5,-3");
    // A value of the wrong type is reported in the same words as a missing argument.
    EXPECT_EQ(Run(L"try { qor.pointText(7) } catch (e) { e }").ToString(),
              L"Required function argument 1 (point) missing.");
    // Converting a wrapper back gives the very engine object.
    EXPECT_TRUE(Run(L"var o = {}; qor.keep(o); qor.giveBack() === o").ToBool());
}

TEST_F(ExecScriptTest, CallbacksKeptAfterTheRun)
{
    // The function closes over count, which must live on after this run: native calls take it from
    // 10 to 11, and to 12 after a garbage collection.
    Run(L"var count = 10; qor.keep(function(a) { if (a === 'boom') throw new Error('bad ' + a); return "
        L"++count; })");
    QorScriptable* callback = probe->m_Kept.ToObject();
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->CallFunctionObject(0, nullptr).ToDouble(), 11.0);
    // The run is over, so the kept variant alone must protect the function and its scope from this
    // collection.
    ScriptGarbageCollect();
    EXPECT_EQ(callback->CallFunctionObject(0, nullptr).ToDouble(), 12.0);
    const QorVariant args[] = {QorVariant(L"boom")};
    const QorVariant error = callback->CallFunctionObject(1, args);
    EXPECT_TRUE(error.IsException());
    // An Error object is turned into text as a whole, so its name stands before the message,
    // unlike with a thrown string.
    EXPECT_EQ(error.GetText(), L"Error: bad boom");
    // callback was obtained from m_Kept and must not be used after this.
    probe->m_Kept.Clear();
    ScriptGarbageCollect();
}

// What scripts see of a native object: the cases a page sees alike.
TEST_F(ExecScriptTest, ObjectModel)
{
    probe->m_Value = 2.0;
    CRefPtr<QorList> list(CreateList());
    list->Items().assign({QorVariant(L"a"), QorVariant(L"b")});
    // giveBack now hands this list to scripts, which is how the index cases below reach it.
    probe->m_Kept = list.Get();
    const struct
    {
        const wchar_t* script;
        const wchar_t* expected;
    } cases[] = {
        {L"qor.value + qor.VALUE + qor.Value", L"6"},
        {L"qor.kindof(1) === qor.KINDOF(1)", L"true"},
        {L"'value' in qor && 'VALUE' in qor && !('missing' in qor)", L"true"},
        // Methods are shared, not made anew at every read.
        {L"qor.kindOf === qor.kindOf", L"true"},
        {L"typeof qor + ' ' + typeof qor.kindOf", L"object function"},
        {L"Object.keys(qor).length + ' ' + JSON.stringify(qor)", L"0 {}"},
        {L"var n = 0; for (var k in qor) ++n; n", L"0"},
        {L"var l = qor.giveBack(); l[1] + l.length + typeof l[2] + l.item(0)", L"b2undefineda"},
        {L"try { qor.giveBack()[5] = 1; 'no' } catch (e) { e }", L"Invalid index: 5   length = 2"},
        // A member read off its object does nothing when called alone.
        {L"var f = qor.kindOf; typeof f(1)", L"undefined"},
    };
    // Each case is a run of its own on the same probe and list, so no case may change them; the
    // write to index 5 throws and leaves two items.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.script).ToString(), c.expected) << std::string(c.script, c.script + wcslen(c.script));
    probe->m_Kept.Clear();
}

TEST_F(ExecScriptTest, NativeCallablesAreFunctions)
{
    // A method read natively is a function object; scripts call it and see a function.
    QorVariant method;
    ASSERT_TRUE(probe->GetProperty(L"kindOf", method));
    probe->m_Kept = method;
    // Here f works without its object and answers for the empty string, whereas a method that a
    // script itself reads off qor gives undefined when called alone.
    EXPECT_EQ(Run(L"var f = qor.giveBack(); typeof f + ' ' + f('')").ToString(), L"function 4 false");
    probe->m_Kept.Clear();
}

TEST_F(ExecScriptTest, NativeErrorsNameTheScriptLine)
{
    ScriptErrorInfo info;
    EXPECT_FALSE(ExecScript(L"var a = 1;\n\nvar b = qor.broken;", L"line.js", probe.Get(), nullptr, nullptr,
                            false, nullptr, &info));
    EXPECT_EQ(info.message, L"Operation failed");
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.source, L"line.js");
    EXPECT_FALSE(ExecScript(L"\nqor.kindOf();", L"call.js", probe.Get(), nullptr, nullptr, false, nullptr,
                            &info));
    EXPECT_EQ(info.line, 2);
    // A string the script throws itself keeps line 1.
    EXPECT_FALSE(ExecScript(L"\n\nthrow 'Operation failed'", nullptr, probe.Get(), nullptr, nullptr, false,
                            nullptr, &info));
    // The text equals that of the native error above, so the message alone cannot decide which
    // line is reported.
    EXPECT_EQ(info.line, 1);
}

// Failures that leave no readable thrown text are errors with a message, never the
// empty message of an Escape stop.
TEST_F(ExecScriptTest, UnreadableErrorsAreNoCancel)
{
    // The first two cases recurse between script and native code until the stack runs out. The
    // others throw values that resist conversion to text: a Symbol does not convert implicitly,
    // and the last object's toString throws.
    const struct
    {
        const wchar_t* script;
        const wchar_t* message;
    } cases[] = {
        {L"qor.keep(function () { return qor.fire(); }); qor.fire()", L"Maximum call stack size exceeded"},
        {L"(function f() { qor.run('(' + f + ')()'); })()", L"Maximum call stack size exceeded"},
        {L"throw Symbol()", L"uncaught Symbol()"},
        {L"throw Symbol('named')", L"uncaught Symbol(named)"},
        {L"throw {toString: function () { throw 1; }}", L"uncaught exception (its text could not be read)"},
    };
    for (const auto& c : cases)
    {
        const std::string name(c.script, c.script + wcslen(c.script));
        ScriptErrorInfo info;
        EXPECT_FALSE(ExecScript(c.script, nullptr, probe.Get(), {}, nullptr, false, nullptr, &info)) << name;
        // Searched for as a part of the message, since the name of the error may stand in front of
        // it.
        EXPECT_NE(info.message.find(c.message), std::wstring::npos)
            << name << ": " << std::string(info.message.begin(), info.message.end());
        // The first case leaves a function on the probe; the next one should start with nothing
        // kept.
        probe->m_Kept.Clear();
    }
}

} // namespace
