/*
 * Checks the traffic in both directions between the JavaScript of a web page and native scriptable
 * objects: globals, calls, wrappers, lifetimes, property watches and exhausted stacks. The fixture
 * loads one fixed page before each test and publishes a Probe in it as "probe"; tests then act
 * through the frame functions or evaluate text on the frame's PageScriptChannel, and look at the
 * probe or the PageObjectTable for the result. Page objects belong to the loaded document, so a
 * test that loads again is checking what the old page lets go. Script errors meant for display go
 * to a hook that records them in two file-level variables, reset before each test.
 */
#include "ScriptTestObjects.h"

#include "script/List.h"
#include "script/PageObjectTable.h"
#include "script/PageObjectWrapper.h"
#include "script/PageScript.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include "platform/webkit/PageScriptChannel.h"

#include <gtest/gtest.h>

namespace
{

// These live at namespace scope because the display hook is a free function and has no fixture to
// write to.
int s_PageShown = 0;
std::vector<std::wstring> s_Errors;

void CountPageShown(const ScriptErrorInfo& info, const std::wstring&)
{
    ++s_PageShown;
    s_Errors.push_back(info.message);
}

// The functions look up "probe" and "cmd" when they are called, not when the page is parsed, so
// those globals can be set after the load. keepPoint compares with ===, so it is true only if the
// very same object comes back from native code.
const char* const c_TestPage = R"HTML(<html><body><script>
var answer = 42;
var notAFunction = 3;
function useProbe() { probe.value = 'from page'; return probe.kindOf(4) + '|' + probe.value; }
function catchBroken() { try { probe.broken; return 'no'; } catch (e) { return e; } }
function keepPoint() { var o = {x: 1, y: 2, z: 3}; probe.keep(o); return probe.giveBack() === o; }
function add(a, b) { return a + b; }
function fail() { throw new Error('page failure'); }
function fromCommand() { return cmd.a + cmd.f(4); }
</script></body></html>)HTML";

class PageScriptTest : public ::testing::Test
{
protected:
    // QApplication keeps using argc and argv as long as it lives, hence the statics. The
    // application is made once and left in place, and the instance check lets suites in one
    // process share it.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_script";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        s_PageShown = 0;
        s_Errors.clear();
        SetScriptErrorDisplay(&CountPageShown);
        Load(c_TestPage);
        // This must follow Load: a new document starts with a fresh global object, so a global set
        // earlier would be lost.
        SetGlobal(frame, L"probe", QorVariant(probe.Get()));
    }
    void TearDown() override { SetScriptErrorDisplay(nullptr); }

    // Replaces the page and waits until it has loaded. The handler is connected before setHtml
    // because loadFinished may come while setHtml is still running; entering the loop after that
    // would wait for a signal already gone, so the flag is tested first. The timer ends the wait
    // after ten seconds, and the flag, still false, then fails the assertion.
    void Load(const char* html)
    {
        bool loaded = false;
        QEventLoop loop;
        QObject::connect(frame, &QWebFrame::loadFinished, &loop,
                         [&]
                         {
                             loaded = true;
                             loop.quit();
                         });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        frame->setHtml(QString::fromUtf8(html));
        if (!loaded)
            loop.exec();
        ASSERT_TRUE(loaded);
    }

    QorVariant Call(const wchar_t* name) { return CallScriptFunctionVar(frame, name); }

    // Members are destroyed in reverse order, so the page goes while the fixture still holds its
    // reference to the probe. The frame pointer is read from the page and has to be declared after
    // it.
    CRefPtr<Probe> probe{new Probe};
    QWebPage page;
    QWebFrame* frame = page.mainFrame();
};

TEST_F(PageScriptTest, Globals)
{
    int answer = 0;
    EXPECT_TRUE(GetGlobal(frame, L"answer", answer));
    EXPECT_EQ(answer, 42);
    // Starting from 7 shows that reading an absent global overwrites the target with undefined
    // converted to its type: 0 for an int, the word "undefined" for text.
    int absent = 7;
    std::wstring text;
    GetGlobal(frame, L"absent", absent);
    GetGlobal(frame, L"absent", text);
    EXPECT_EQ(absent, 0);
    EXPECT_EQ(text, L"undefined");
    // Quotes and the separators U+2028 and U+2029, which count as line ends in JavaScript source,
    // would break a script that had the name or value pasted in unescaped.
    SetGlobal(frame, L"odd \"name\"\u2028", QorVariant(L"quoted\u2029'\""));
    GetGlobal(frame, L"odd \"name\"\u2028", text);
    EXPECT_EQ(text, L"quoted\u2029'\"");
    EXPECT_TRUE(HasGlobal(frame, L"answer"));
    DeleteGlobal(frame, L"odd \"name\"\u2028");
    EXPECT_FALSE(HasGlobal(frame, L"odd \"name\"\u2028"));
    EXPECT_FALSE(HasGlobal(static_cast<QWebFrame*>(nullptr), L"answer"));
}

TEST_F(PageScriptTest, CallingPageFunctions)
{
    // A double and an int32 both arrive as page numbers, so add gives 2 + 3 = 5 and not joined
    // text.
    const QorVariant args[] = {QorVariant(2.0), QorVariant(int32_t(3))};
    EXPECT_EQ(CallScriptFunctionVar(frame, L"add", args, 2).ToDouble(), 5.0);
    // A global that is no function, or is missing, gives undefined with nothing displayed. A
    // function that throws gives undefined too, but its error is displayed once, so the count is
    // what tells the two apart.
    EXPECT_TRUE(Call(L"notAFunction").IsUndefined());
    EXPECT_TRUE(Call(L"missing").IsUndefined());
    EXPECT_EQ(s_PageShown, 0);
    EXPECT_TRUE(Call(L"fail").IsUndefined());
    EXPECT_EQ(s_PageShown, 1);
    EXPECT_TRUE(CallScriptFunctionVar(static_cast<QWebFrame*>(nullptr), L"add", args, 2).IsUndefined());
}

TEST_F(PageScriptTest, NativeObjectsInThePage)
{
    // The page first stores its text through the property setter; "3 true" is then what kindOf(4)
    // returns, the kind number and truth of the argument as it reached native code, and the rest
    // is the value read back.
    EXPECT_EQ(Call(L"useProbe").ToString(), L"3 true|from page");
    EXPECT_EQ(probe->m_Value.ToString(), L"from page");
    // The exception value returned by the native getter is thrown in the page, where the script
    // can catch it like one of its own.
    EXPECT_EQ(Call(L"catchBroken").ToString(), L"Operation failed");
}

TEST_F(PageScriptTest, PageObjectsInNativeCode)
{
    EXPECT_TRUE(Call(L"keepPoint").ToBool());
    // A raw pointer: m_Kept holds the reference, so it stays usable, even across the reload below,
    // until something else is kept.
    QorScriptable* point = probe->m_Kept.ToObject();
    ASSERT_NE(point, nullptr);
    for (auto [name, expected] : {std::pair{L"x", 1.0}, {L"y", 2.0}, {L"z", 3.0}})
    {
        QorVariant value;
        EXPECT_TRUE(point->GetProperty(name, value));
        // The page wrote whole numbers, yet they arrive as doubles.
        EXPECT_EQ(value.GetKind(), QorVariant::KindDouble);
        EXPECT_EQ(value.ToDouble(), expected);
    }
    QorVariant value;
    EXPECT_FALSE(point->GetProperty(L"missing", value));

    // Wrapping the frame gives an object whose members are the page's globals, so CallMethod can
    // reach the page's functions by name.
    CRefPtr<QorScriptable> window(CreateQorScriptableWrapper(frame));
    ASSERT_TRUE(window);
    const QorVariant args[] = {QorVariant(L"a"), QorVariant(L"b")};
    EXPECT_TRUE(window->CallMethod(L"add", 2, args, value));
    EXPECT_EQ(value.ToString(), L"ab");
    // "answer" exists but is a number, so the call is refused instead of yielding undefined.
    EXPECT_FALSE(window->CallMethod(L"answer", 0, nullptr, value));

    // A new page: objects of the old one are gone.
    Load("<html><body></body></html>");
    // Both native wrappers are still alive here; only what they stood for has gone, and lookups
    // then answer false.
    EXPECT_FALSE(point->GetProperty(L"x", value));
    EXPECT_FALSE(window->HasProperty(L"answer"));
}

TEST_F(PageScriptTest, ValuesCrossBetweenPagesAndCommandScripts)
{
    // A page object used by a command script.
    Call(L"keepPoint");
    // The wrapper of the page's object is handed on as a global, and each property read in the
    // command script reaches back into the page: 1 + 2 + 3 = 6.
    const ScriptGlobals globals = {{L"point", probe->m_Kept}};
    QorVariant result;
    EXPECT_TRUE(ExecScript(L"point.x + point.y + point.z", nullptr, probe.Get(), &globals, &result));
    EXPECT_EQ(result.ToDouble(), 6.0);

    // A command script's object and callback used by a page.
    EXPECT_TRUE(ExecScript(L"qor.keep({a: 5, f: function(v) { return v * 2; }})", nullptr, probe.Get()));
    // m_Kept keeps the object alive after the command script has ended. The page then adds cmd.a,
    // 5, to cmd.f(4), 8, which gives 13.
    SetGlobal(frame, L"cmd", probe->m_Kept);
    EXPECT_EQ(Call(L"fromCommand").ToDouble(), 13.0);
}

// A probe that counts the live objects of its kind and hands out new children.
class CountedProbe : public Probe
{
    QOR_SCRIPTABLE_CLASS(CountedProbe)
public:
    CountedProbe() { ++s_Alive; }
    ~CountedProbe() override { --s_Alive; }
    // A new object starts with no references, so the returned variant becomes its only holder and
    // the child dies once the caller drops it.
    QorVariant child(MethodArgs&) { return QorVariant(new CountedProbe); }
    // Announces a change of "value".
    QorVariant touch(MethodArgs&)
    {
        // The letter case differs from the "value" and "VALUE" used by the watches, so watches
        // must match names in any case.
        GetPropertyChangeEventSource().NotifyChanged(L"Value");
        return QorVariant();
    }
    static int s_Alive;
};

// Never reset between tests: the exact counts expected below need every CountedProbe of an earlier
// test to be gone.
int CountedProbe::s_Alive = 0;

QOR_SCRIPTABLE_MEMBERS(CountedProbe, Probe)
{
    table.Method(L"child", &CountedProbe::child);
    table.Method(L"touch", &CountedProbe::touch);
}

// Collects the page's garbage until the table holds at most `count` objects.  A collection need not free at
// once every object the page dropped (the collector scans the stack conservatively, and the engine's
// compiler threads may still hold values they have seen); on a busy machine one outlived twenty collections
// in a row.  So the collections go on, a moment apart, for up to ten seconds.
void CollectPageUntil(PageObjectTable& table, size_t count)
{
    // Running out of time is not reported here; callers compare the object count afterwards.
    QDeadlineTimer deadline(10000);
    while (table.GetObjectCount() > count && !deadline.hasExpired())
    {
        QWebSettings::clearMemoryCaches();
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// The same statements give the same answers in a page and in a command script.
TEST_F(PageScriptTest, ObjectModelAlikeOnBothSides)
{
    CRefPtr<QorList> list(CreateList());
    list->Items().assign({QorVariant(L"a"), QorVariant(L"b")});
    // All three spellings in the first statement read this one value, so it gives 2 + 2 + 2 = 6.
    probe->m_Value = 2.0;
    probe->m_Kept = list.Get();
    const wchar_t* const statements[] = {
        L"qor.value + qor.VALUE + qor.Value",
        L"qor.kindof(1) === qor.KINDOF(1)",
        L"'value' in qor && 'VALUE' in qor && !('missing' in qor)",
        L"qor.kindOf === qor.kindOf",
        L"typeof qor + ' ' + typeof qor.kindOf",
        L"Object.keys(qor).length + ' ' + JSON.stringify(qor)",
        L"var n = 0; for (var k in qor) ++n; n",
        L"var l = qor.giveBack(); l[1] + l.length + typeof l[2] + l.item(0)",
        L"var l = qor.giveBack(); l.add('c'); l[2] + l.length",
        L"try { qor.giveBack()[1] = {}; 'no' } catch (e) { e }",
        L"try { qor.broken; 'no' } catch (e) { typeof e + ':' + e }",
    };
    for (const wchar_t* statement : statements)
    {
        // The statement with l.add('c') grows the shared list to three items. Without cutting it
        // back before each side, the first run would give "c3" and the second "c4".
        list->Items().resize(2);
        QorVariant commandSide;
        ASSERT_TRUE(ExecScript(statement, nullptr, probe.Get(), nullptr, &commandSide));
        list->Items().resize(2);
        SetGlobal(frame, L"qor", QorVariant(probe.Get()));
        SetGlobal(frame, L"statement", QorVariant(statement));
        // eval returns the value of the last expression, as ExecScript does, so a statement list
        // ending in "n" gives n on both sides. The results are compared only with each other, as
        // text.
        const QorVariant pageSide = CallScriptFunctionVar(frame, L"eval", QorVariant(statement));
        EXPECT_EQ(pageSide.ToString(), commandSide.ToString())
            << std::string(statement, statement + wcslen(statement));
    }
    probe->m_Kept.Clear();
}

TEST_F(PageScriptTest, DroppedChildrenAndThePageLetNativeObjectsGo)
{
    CRefPtr<CountedProbe> parent(new CountedProbe);
    SetGlobal(frame, L"parent", QorVariant(parent.Get()));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    PageObjectTable& table = *PageObjectTable::Of(*channel);
    // Taken after the globals were set, so that later growth can come only from the scripts
    // evaluated below.
    const size_t held = table.GetObjectCount();
    // One handle for an object however often it crosses.
    channel->Evaluate(QStringLiteral("var a = parent, b = parent.giveBack(), c = parent; parent.keep(parent);"));
    EXPECT_EQ(table.GetObjectCount(), held);

    // Each child is dropped as soon as its value is set. Once the table is back at the baseline,
    // the native count must be 1, the parent alone.
    channel->Evaluate(QStringLiteral("for (var i = 0; i < 100000; ++i) parent.child().value = i;"));
    CollectPageUntil(table, held);
    EXPECT_EQ(table.GetObjectCount(), held);
    EXPECT_EQ(CountedProbe::s_Alive, 1);

    // A native object holding a page callback that holds the native object.
    channel->Evaluate(QStringLiteral("var kid = parent.child(); kid.keep(function () { return kid; });"));
    EXPECT_EQ(CountedProbe::s_Alive, 2);
    // The script made the parent keep itself, a ring made of native references alone. It is broken
    // by hand, or the parent would outlive the test and upset later counts.
    parent->m_Kept.Clear();
    Load("<html><body></body></html>");
    // Zero and not the baseline, because the globals set earlier went with the old document as
    // well.
    EXPECT_EQ(table.GetObjectCount(), 0u);
    EXPECT_EQ(CountedProbe::s_Alive, 1);

    // The same when the frame itself goes.
    auto other = std::make_unique<QWebPage>();
    other->mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    SetGlobal(other->mainFrame(), L"parent", QorVariant(parent.Get()));
    other->mainFrame()->evaluateJavaScript(
        QStringLiteral("var kid = parent.child(); kid.keep(function () { return kid; });"));
    EXPECT_EQ(CountedProbe::s_Alive, 2);
    other.reset();
    EXPECT_EQ(CountedProbe::s_Alive, 1);
}

TEST_F(PageScriptTest, PagesWatchNativeProperties)
{
    CRefPtr<CountedProbe> watched(new CountedProbe);
    SetGlobal(frame, L"watched", QorVariant(watched.Get()));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    // Each watch adds its own receiver, even on the same object, and the one for "other" must stay
    // silent below.
    channel->Evaluate(QStringLiteral("var seen = []; watch(watched, 'VALUE', function (name) { seen.push(name); });"
                                     "watch(watched, 'other', function (name) { seen.push('other'); });"));
    EXPECT_EQ(watched->GetPropertyChangeEventSource().GetReceivers().size(), 2u);
    watched->GetPropertyChangeEventSource().NotifyChanged(L"value");
    channel->Evaluate(QStringLiteral("watched.touch()"));
    // One entry comes from the native announcement of "value" and one from touch announcing
    // "Value". The function is given the name as the watch spelled it, hence "VALUE" twice.
    EXPECT_EQ(channel->Evaluate(QStringLiteral("seen.join()")), QStringLiteral("VALUE,VALUE"));
    EXPECT_EQ(channel->Evaluate(QStringLiteral("try { watch(1, 'x', function () {}); 'no' } catch (e) { e }")),
              QStringLiteral("Invalid function argument"));
    // The watches go with the page.
    Load("<html><body></body></html>");
    EXPECT_TRUE(watched->GetPropertyChangeEventSource().GetReceivers().empty());
}

TEST_F(PageScriptTest, WrappersGiveThePageObjectBack)
{
    EXPECT_TRUE(Call(L"keepPoint").ToBool());
    auto* point = dynamic_cast<PageObjectWrapper*>(probe->m_Kept.ToObject());
    ASSERT_NE(point, nullptr);
    // The channel and the query text are both obtained before m_Kept is cleared, since clearing it
    // drops the reference that keeps the wrapper alive.
    std::shared_ptr<PageScriptChannel> channel = point->GetChannel();
    const QString has = QStringLiteral("String(__qor.has(%1, 'x'))").arg(point->GetId());
    EXPECT_EQ(channel->Evaluate(has), QStringLiteral("true"));
    probe->m_Kept.Clear();
    // With the wrapper gone its id no longer leads to an object, so the page side is not keeping
    // the point alive for native code.
    EXPECT_EQ(channel->Evaluate(has), QStringLiteral("false"));
}

// Page, native, page, ... recursion that runs out of stack is an error the calling
// script sees, never a value passed on as undefined.
TEST_F(PageScriptTest, DeepRecursionFailsLoudly)
{
    // Each round nests a page function, the native fire and the page function again. Should the
    // stack never run out, the limit of 100000 ends the recursion with 42 and the text begins with
    // "no error". The test d > 50 proves that the rounds really nested before the failure.
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    EXPECT_EQ(channel->Evaluate(QStringLiteral(
                  "var d = 0; probe.keep(function () { if (++d > 100000) return 42; return probe.fire(); });"
                  "try { 'no error: ' + probe.fire(); } catch (e) { e + ' after ' + (d > 50) }")),
              QStringLiteral("Maximum call stack size exceeded after true"));

    // A watch whose function changes the property it watches: the failure is shown once.
    CRefPtr<CountedProbe> watched(new CountedProbe);
    SetGlobal(frame, L"watched", QorVariant(watched.Get()));
    channel->Evaluate(QStringLiteral("var rounds = 0;"
                                     "watch(watched, 'value', function () { ++rounds; watched.touch(); });"));
    watched->GetPropertyChangeEventSource().NotifyChanged(L"value");
    // The failure passes through many nested announcements but may be displayed only once. This is
    // an ASSERT because the next line reads the first element.
    ASSERT_EQ(s_Errors.size(), 1u);
    EXPECT_EQ(s_Errors[0], L"Maximum call stack size exceeded");
    EXPECT_GT(channel->Evaluate(QStringLiteral("rounds")).toInt(), 50);
    Load("<html><body></body></html>");
}

} // namespace
