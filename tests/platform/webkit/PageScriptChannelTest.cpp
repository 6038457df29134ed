/*
 * Runs real pages in a QWebFrame and checks the bridge that lets page scripts use native objects
 * and native code call page functions. Values cross it as small JSON texts whose "t" field gives
 * the kind. What a page does to a native object ends up at the PageObjectHost made by the factory
 * given to ForFrame; the fake hosts here record it or enter the page again. A page test loads a
 * page, gets the channel and, where it needs a native object, sets one as the page's global
 * "native" before using it.
 */
#include "platform/webkit/PageScriptChannel.h"
#include "platform/webkit/PageScriptLimits.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <gtest/gtest.h>

namespace
{


// One native object, handle 1, with a property "size", a method "twice" and a
// property whose reads fail; calls, writes and releases are recorded.
class FakeHost : public PageObjectHost
{
public:
    QString Get(double, const QString& key) override
    {
        if (key == QLatin1String("broken"))
            return QStringLiteral(R"({"t": "e", "v": "read failed"})");
        // The number goes in unquoted, so the page gets a number: with size 4, native.size * 10 is
        // 40.
        return QStringLiteral(R"({"t": "v", "v": %1})").arg(size);
    }
    QString Set(double, const QString&, const QString& value) override
    {
        lastSet = value;
        return QStringLiteral(R"({"t": "u"})");
    }
    QString Call(double, const QString& key, const QString& arguments) override
    {
        lastCall = key + QLatin1Char(' ') + arguments;
        // JSON has no infinity or NaN, so such numbers travel as kind "d" with their name as a
        // string.
        return QStringLiteral(R"({"t": "d", "v": "Infinity"})");
    }
    QString Watch(double, const QString& name, const QString&) override
    {
        lastCall = QStringLiteral("watch ") + name;
        return QStringLiteral(R"({"t": "u"})");
    }
    void Released(double handle) override { released.push_back(handle); }
    void PageCleared() override { ++cleared; }

    int size = 4;
    QString lastSet;
    QString lastCall;
    std::vector<double> released;
    int cleared = 0;
};

// The encoded native object of handle 1 with its class, as the native side sends it the first time.
QString NativeObjectItem(PageScriptChannel& channel)
{
    // The token from AddReleaseToken fills %1 and ties the page's object to handle 1, so that its
    // collection can be reported through Released. simplified() folds the line break of the
    // literal into a space.
    return QStringLiteral(R"({"t": "o", "h": 1, "k": "%1", "c": 1, "d": {"f": false,
        "p": [["size", "size", true, true], ["broken", "broken", true, false]], "m": [["twice", "twice"]]}})")
        .arg(channel.AddReleaseToken(1))
        .simplified();
}

// Borrowed pointer to the host last made by MakeFakeHost, whose ownership went to the caller; it
// is valid only as long as that host lives. MakeReenteringHost does not set it.
FakeHost* s_Host = nullptr;

std::unique_ptr<PageObjectHost> MakeFakeHost(const std::shared_ptr<PageScriptChannel>&)
{
    auto host = std::make_unique<FakeHost>();
    s_Host = host.get();
    return host;
}

class PageScriptChannelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_platform_webkit";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    void Load(const QString& html)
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
        frame->setHtml(html);
        // setHtml may finish loading before it returns; quit() would then have come before exec()
        // and could not end it, so the flag keeps the loop from starting. Otherwise the timer ends
        // the wait after 10 seconds.
        if (!loaded)
            loop.exec();
        ASSERT_TRUE(loaded);
    }

    QWebPage page;
    QWebFrame* frame = page.mainFrame();
};

TEST_F(PageScriptChannelTest, PageSeesNativeObjectsThroughTheShim)
{
    Load(QStringLiteral("<html><body></body></html>"));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &MakeFakeHost);
    ASSERT_TRUE(channel);
    // A frame has one channel: asking again returns the existing one, and a null frame gives none.
    EXPECT_EQ(PageScriptChannel::ForFrame(frame, &MakeFakeHost), channel);
    EXPECT_EQ(PageScriptChannel::ForFrame(nullptr, &MakeFakeHost), nullptr);

    // The item is itself JSON text, so it is quoted once more to reach setGlobal as a JavaScript
    // string.
    channel->Evaluate(QStringLiteral("__qor.setGlobal('native', %1)").arg(QuoteForPageScript(NativeObjectItem(*channel))));
    EXPECT_EQ(channel->Evaluate(QStringLiteral("native.size * 10")), QStringLiteral("40"));
    channel->Evaluate(QStringLiteral("native.size = 'big'"));
    EXPECT_EQ(s_Host->lastSet, QStringLiteral(R"({"t":"v","v":"big"})"));
    // The arguments show the encodings: null is "n", the page's own object is "p" with handle 1 in
    // the page's table, the native object is "o" with its native handle 1, and NaN is "d". The two
    // handles are numbered separately.
    EXPECT_EQ(channel->Evaluate(QStringLiteral("String(native.twice(null, {k: 1}, native, NaN))")),
              QStringLiteral("Infinity"));
    EXPECT_EQ(s_Host->lastCall,
              QStringLiteral(R"(twice [{"t":"n"},{"t":"p","h":1,"f":false},{"t":"o","h":1},{"t":"d","v":"NaN"}])"));
    EXPECT_EQ(channel->Evaluate(QStringLiteral("try { native.broken; 'no' } catch (e) { e }")),
              QStringLiteral("read failed"));
    // The page object handed over stays in the page's table until released.
    EXPECT_EQ(channel->Evaluate(QStringLiteral("__qor.get(1, 'k')")), QStringLiteral(R"({"t":"v","v":1})"));
    channel->Evaluate(QStringLiteral("__qor.release(1)"));
    EXPECT_EQ(channel->Evaluate(QStringLiteral("String(__qor.has(1, 'k'))")), QStringLiteral("false"));
    // Native objects are objects, their members shared by the class and not listed.
    EXPECT_EQ(channel->Evaluate(QStringLiteral("typeof native + Object.keys(native).length + JSON.stringify(native)")),
              QStringLiteral("object0{}"));
    channel->Evaluate(QStringLiteral("watch(native, 'size', function () {})"));
    EXPECT_EQ(s_Host->lastCall, QStringLiteral("watch size"));
}

TEST_F(PageScriptChannelTest, CollectedObjectsGiveTheirHandleBack)
{
    Load(QStringLiteral("<html><body></body></html>"));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &MakeFakeHost);
    channel->Evaluate(QStringLiteral("__qor.setGlobal('native', %1)").arg(QuoteForPageScript(NativeObjectItem(*channel))));
    QWebSettings::clearMemoryCaches();
    QCoreApplication::processEvents();
    // The global still refers to the object, so a collection must not release it.
    EXPECT_TRUE(s_Host->released.empty());
    channel->Evaluate(QStringLiteral("delete window.native"));
    // The page's collector is conservative: repeat until it lets the object go.
    for (int i = 0; i < 20 && s_Host->released.empty(); ++i)
    {
        QWebSettings::clearMemoryCaches();
        QCoreApplication::processEvents();
    }
    // Exactly one entry: the handle is given back once, not once for each collection.
    EXPECT_EQ(s_Host->released, std::vector<double>{1});
}

TEST_F(PageScriptChannelTest, ShimComesBackAfterANewPage)
{
    Load(QStringLiteral("<html><body></body></html>"));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &MakeFakeHost);
    const int generation = channel->GetGeneration();
    // The inline script runs while the page is loading, so early is "object" only if __qor was
    // installed before the page's own scripts.
    Load(QStringLiteral("<html><body><script>var early = typeof __qor;</script></body></html>"));
    EXPECT_GT(channel->GetGeneration(), generation);
    EXPECT_GE(s_Host->cleared, 1);
    EXPECT_EQ(channel->Evaluate(QStringLiteral("early")), QStringLiteral("object"));
}

TEST_F(PageScriptChannelTest, ErrorsOfPageFunctions)
{
    Load(QStringLiteral(
        "<html><body><script>\nfunction fail() {\n throw new Error('bad'); }</script></body></html>"));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &MakeFakeHost);
    const QString failure = channel->Evaluate(QStringLiteral("__qor.callGlobal('fail', '[]')"));
    EXPECT_TRUE(failure.contains(QStringLiteral(R"("t":"e")"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral(R"("v":"Error: bad")"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral(R"("line":3)"))) << failure.toStdString();
    // A callable-looking object that is no function throws too.
    EXPECT_TRUE(channel->Evaluate(QStringLiteral("__qor.callGlobal('document', '[]')"))
                    .startsWith(QStringLiteral(R"({"t":"e")")));
}

// A host whose every call enters the page again: the page's global "reenter".
class ReenteringHost : public FakeHost
{
public:
    explicit ReenteringHost(const std::shared_ptr<PageScriptChannel>& channel) : m_Channel(channel) {}
    QString Call(double, const QString&, const QString&) override
    {
        return m_Channel.lock()->Call(QStringLiteral("__qor.callGlobal('reenter', '[]')"));
    }

private:
    // Weak, so that the host does not keep alive the channel it was made for. Call needs that
    // channel alive, which the test's own shared_ptr ensures.
    std::weak_ptr<PageScriptChannel> m_Channel;
};

std::unique_ptr<PageObjectHost> MakeReenteringHost(const std::shared_ptr<PageScriptChannel>& channel)
{
    return std::make_unique<ReenteringHost>(channel);
}

TEST_F(PageScriptChannelTest, PagesThatCannotAnswerGiveErrors)
{
    Load(QStringLiteral("<html><body><script>var depth = 0, reenter;"
                        "function deeper() { ++depth; return native.twice(); }"
                        "</script></body></html>"));
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &MakeReenteringHost);
    channel->Evaluate(QStringLiteral("__qor.setGlobal('native', %1)").arg(QuoteForPageScript(NativeObjectItem(*channel))));

    // Page, native, page, ... until the stack runs short: the deepest call fails
    // with a thrown error that every level passes on.
    channel->Evaluate(QStringLiteral("reenter = deeper"));
    // Each round adds one to depth: deeper calls native.twice, whose host calls reenter, which is
    // deeper again. The count checked below shows that the nesting went well beyond a few levels
    // before it failed.
    const QString deep = channel->Call(QStringLiteral("__qor.callGlobal('deeper', '[]')"));
    EXPECT_TRUE(deep.startsWith(QStringLiteral(R"({"t":"e","v":"Maximum call stack size exceeded)"))) << deep.toStdString();
    EXPECT_GT(channel->Evaluate(QStringLiteral("depth")).toInt(), 50);

    // A page that cannot answer gives an error, never a value.
    channel->Evaluate(QStringLiteral("__qor.callGlobal = null"));
    // With callGlobal gone the script cannot produce an encoded result, so the error text has to
    // come from the channel and not from the page.
    const QString unanswered = channel->Call(QStringLiteral("__qor.callGlobal('deeper', '[]')"));
    EXPECT_TRUE(unanswered.contains(QStringLiteral(R"("t":"e")")) &&
                unanswered.contains(QStringLiteral(R"("v":"The page script ended without an answer)")))
        << unanswered.toStdString();
    EXPECT_EQ(channel->Evaluate(QStringLiteral("1 + 1")), QStringLiteral("2"));
    // The engine got its time limit before the first page.
    EXPECT_EQ(GetPageScriptTimeLimit(), 10000);
}

TEST(PageScriptChannel, QuoteForPageScript)
{
    EXPECT_EQ(QuoteForPageScript(QStringLiteral("a\"b\\c\n")), QStringLiteral(R"("a\"b\\c\n")"));
    // U+2028 counts as a line end in older JavaScript and would break a string literal, so it is
    // written as an escape.
    EXPECT_EQ(QuoteForPageScript(QString(QChar(0x2028))), QStringLiteral(R"("\u2028")"));
}

} // namespace
