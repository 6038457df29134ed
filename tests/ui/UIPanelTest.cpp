/*
 * Shows pages in a UIPanel and checks what they may see, which errors and links get out of them,
 * how the panel measures them and how script errors are worded. The tests write pages into an
 * application-data folder below a temporary configuration folder, load them through qor: addresses
 * and question them by script. The root object is shared by the suite and installed before the
 * first panel is made, while errors go to a shared list that is emptied before each test. The last
 * test loads the commands' own pages instead.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/AppFolders.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Scriptable.h"
#include "script/Variant.h"
#include "ui/ScriptErrorDisplay.h"
#include "ui/ProtocolUrl.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The pages of these tests live in the application-data folder, made in a
// temporary configuration folder before anything asks for it.
QTemporaryDir& ConfigDir()
{
    // Made at the first call, so it is ready even for the static initializer below; the folder is
    // deleted when the program ends.
    static QTemporaryDir dir;
    return dir;
}
// Runs while statics are initialized, before main and so before any test. The comma expression
// throws away the result of qputenv and gives the constant something to hold.
[[maybe_unused]] const bool s_ConfigSet = (qputenv("XDG_CONFIG_HOME", ConfigDir().path().toUtf8()), true);

// The object pages see as "qor" and as "qorWindow".
class TestObject : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestObject)
public:
    QorVariant get_name() { return QorVariant(L"test object"); }
};

QOR_SCRIPTABLE_MEMBERS(TestObject, QorScriptableBase)
{
    // Makes the method readable from scripts as a property: qor.name gives "test object".
    table.Getter(L"name", &TestObject::get_name);
}

CRefPtr<TestObject> s_PanelRoot;
// The getter is installed as a plain function pointer, which is why the root object is kept in a
// global.
QorScriptable* TestRoot()
{
    return s_PanelRoot.Get();
}

std::vector<ScriptErrorInfo> s_PanelErrors;
// Takes the place of the error window, so a page's error ends up in the list and no test waits for
// a user. The second argument isn't needed here.
void RecordError(const ScriptErrorInfo& info, const std::wstring&)
{
    s_PanelErrors.push_back(info);
}

// Records the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    // The desktop services call this slot by its name, so the class needs Q_OBJECT and the moc
    // file included further down.
    void open(const QUrl& url) { opened.push_back(url); }
};

class UIPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        InitWebKit();
        // Must stand before the first panel, whose pages ask for the root object through the
        // getter.
        s_PanelRoot = new TestObject;
        SetRootObjectModelGetter(&TestRoot);
    }
    static void TearDownTestSuite()
    {
        // The getter goes first, so nobody can ask for the object once its reference is dropped.
        SetRootObjectModelGetter(nullptr);
        s_PanelRoot = nullptr;
    }
    void SetUp() override
    {
        s_PanelErrors.clear();
        SetScriptErrorDisplay(&RecordError);
        ASSERT_FALSE(GetAppDataDir().empty());
        // The window object passed here is the one pages see as qorWindow; a panel made with null
        // has no such global.
        panel.reset(UIPanel::Create(window.Get(), DockLeft, false, QSize(300, 400)));
        panel->resize(300, 400);
    }
    void TearDown() override { SetScriptErrorDisplay(nullptr); }

    static void WritePage(const char* name, const QString& html) { WriteAppDataPage(name, html.toUtf8()); }
    void Load(const std::wstring& page) { LoadAndWait(*panel, page); }

    // The result is turned into a string, so undefined comes back empty unless the script converts
    // it itself. Scripts are read as Latin-1.
    static QString Evaluate(QWebFrame* frame, const char* script)
    {
        return frame->evaluateJavaScript(QString::fromLatin1(script)).toString();
    }

    // Declared before the panel and so destroyed after it: the panel and its page can rely on the
    // window object to their end.
    CRefPtr<TestObject> window{new TestObject};
    std::unique_ptr<UIPanel> panel;
};

// Answers every request with a page, as a web server on this machine would.
class LocalServer : public QTcpServer
{
public:
    LocalServer()
    {
        // No port is given, so the system picks a free one and the test asks serverPort for it.
        // Runs side by side don't collide.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this,
                [this]
                {
                    QTcpSocket* socket = nextPendingConnection();
                    connect(socket, &QTcpSocket::readyRead, socket,
                            [socket]
                            {
                                // The request is read and dropped, since any path gets the same
                                // page.
                                socket->readAll();
                                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                              "<html><body>served</body></html>");
                                // The answer states no length, so closing the connection is what
                                // tells the browser that the page is complete.
                                socket->disconnectFromHost();
                            });
                });
    }
};

TEST_F(UIPanelTest, OnlyTheInterfacesOwnPagesSeeTheGlobals)
{
    LocalServer server;
    QTemporaryDir files;
    QFile local(files.filePath(QStringLiteral("local.htm")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("<html><body>local</body></html>");
    local.close();
    WritePage("inner.htm", QStringLiteral("<html><body>inner</body></html>"));
    // One frame for each kind of source: the interface's own page, a local file, a data: address
    // and a web server. %1 is the file's address and %2 the port the server was given.
    WritePage("host.htm", QStringLiteral("<html><body>"
                                         "<iframe name='own' src='qor://appdata/inner.htm'></iframe>"
                                         "<iframe name='file' src='%1'></iframe>"
                                         "<iframe name='data' src='data:text/html,<p>data</p>'></iframe>"
                                         "<iframe name='http' src='http://127.0.0.1:%2/'></iframe>"
                                         "</body></html>")
                              .arg(QUrl::fromLocalFile(local.fileName()).toString())
                              .arg(server.serverPort()));
    Load(L"qor://appdata/host.htm");
    ASSERT_TRUE(panel->IsLoaded());
    EXPECT_FALSE(panel->LoadFailed());
    QWebFrame* main = panel->page()->mainFrame();
    EXPECT_EQ(Evaluate(main, "typeof qor + ' ' + qor.name + ' ' + typeof qorWindow"),
              QStringLiteral("object test object object"));
    const QList<QWebFrame*> frames = main->childFrames();
    // The file: frame may not even load into a page of the interface.
    QStringList names;
    // The names are gathered as well, because a loop over frames that never appeared would pass
    // without checking anything.
    for (QWebFrame* frame : frames)
    {
        names << frame->frameName();
        const QString expected = frame->frameName() == QLatin1String("own") ? QStringLiteral("object")
                                                                          : QStringLiteral("undefined");
        EXPECT_EQ(Evaluate(frame, "typeof qor"), expected) << frame->frameName().toStdString();
        EXPECT_EQ(Evaluate(frame, "typeof qorWindow"), expected) << frame->frameName().toStdString();
    }
    // The file frame is left out of this check, as it may be refused altogether.
    EXPECT_TRUE(names.contains(QStringLiteral("own")) && names.contains(QStringLiteral("data")) &&
                names.contains(QStringLiteral("http")))
        << names.join(QLatin1Char(' ')).toStdString();
    // The last frame is the web one. Its text proves that the server's page was really there when
    // it was found to have no qor.
    EXPECT_EQ(Evaluate(frames.last(), "document.body.textContent"), QStringLiteral("served"));

    // Nor does a file: page shown at the top.
    Load(QUrl::fromLocalFile(local.fileName()).toString().toStdWString());
    // The word "local" in front shows that the file did load, so the two undefined are a true
    // answer and not that of an empty page.
    EXPECT_EQ(Evaluate(main, "document.body.textContent + typeof qor + typeof qorWindow"),
              QStringLiteral("localundefinedundefined"));

    // A page given as HTML text is the interface's own too.
    std::unique_ptr<UIPanel> direct(UIPanel::Create(nullptr, DockNone, false, QSize(100, 100)));
    QEventLoop loop;
    // Connected before the load starts, so the signal can't be missed.
    QObject::connect(direct.get(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
    direct->load(L"<html><body>direct</body></html>");
    // The load goes on in the background: when the call returns, the page isn't there yet.
    EXPECT_FALSE(direct->IsLoaded());
    loop.exec();
    // This panel was made without a window object, so its page sees qor but no qorWindow.
    EXPECT_EQ(Evaluate(direct->page()->mainFrame(), "typeof qor + typeof qorWindow"),
              QStringLiteral("objectundefined"));
    // A panel is found again by the text it was given, and letter case doesn't matter: HTML
    // matches html.
    EXPECT_EQ(FindUIPanel(L"<HTML><body>direct</body></html>"), direct.get());
}

TEST_F(UIPanelTest, ConsoleErrorsShowWithoutBuryingTheUser)
{
    WritePage("console.htm", QStringLiteral("<html><body><script>\n"
                                            "console.log('only logged');\n"
                                            "for (var i = 0; i < 1000; ++i) console.error('error ' + i);\n"
                                            "</script></body></html>"));
    Load(L"qor://appdata/console.htm");
    ASSERT_EQ(s_PanelErrors.size(), 1u);
    EXPECT_EQ(s_PanelErrors[0].message, L"error 0");
    EXPECT_EQ(s_PanelErrors[0].line, 3);
}

TEST_F(UIPanelTest, OnlyWebLinksOpen)
{
    UrlRecorder recorder;
    // All three schemes lead to the recorder, so a file or ftp link that did get through would be
    // counted and not opened on the desktop.
    for (const char* scheme : {"http", "file", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    WritePage("links.htm", QStringLiteral("<html><body style='margin:0'>"
                                          "<a id='file' href='file:///etc/passwd' style='display:block;height:40px'>file</a>"
                                          "<a id='ftp' href='ftp://example.com/' style='display:block;height:40px'>ftp</a>"
                                          "<a id='web' href='http://example.com/' style='display:block;height:40px'>web</a>"
                                          "</body></html>"));
    Load(L"qor://appdata/links.htm");
    panel->show();
    // The links are blocks 40 pixels high, one under the other, so each centre lies on one link
    // only.
    for (const char* id : {"file", "ftp", "web"})
    {
        const QRect box = panel->page()->mainFrame()->findFirstElement(QStringLiteral("#%1").arg(QLatin1String(id))).geometry();
        ASSERT_FALSE(box.isEmpty()) << "the check button's template is in place";
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, box.center());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("http://example.com/")));
    // The recorder is a local object, so the handlers have to be taken off before it goes.
    for (const char* scheme : {"http", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(UIPanelTest, MeasuresItsContent)
{
    QString rows;
    for (int i = 0; i < 60; ++i)
        rows += QStringLiteral("<div style='height:20px;margin-bottom:4px'>Row %1 of a tall side pane</div>").arg(i);
    WritePage("tall.htm", QStringLiteral("<html><body style='margin:8px'><div style='width:250px;height:10px'></div>") +
                              rows + QStringLiteral("</body></html>"));
    Load(L"qor://appdata/tall.htm");
    const QSize viewport = panel->page()->viewportSize();
    // Asks for the size the content wants within a limit of 300 by 400.
    const QSize size = panel->CalculateSize(true, true, 300, 400);
    std::printf("CalculateSize of the tall side pane: %d x %d\n", size.width(), size.height());
    // The fixed block is 250 wide and the body adds 8 on each side, which makes 266. The result
    // must also stay below 300, or it would just be the limit handed back.
    EXPECT_GE(size.width(), 250 + 16);
    EXPECT_LT(size.width(), 300);
    // 10 + 60 rows of 24 pixels, and the body's margins.
    EXPECT_NEAR(size.height(), 10 + 60 * 24 + 16, 4);
    // With the same limits, the docked height has to agree with the measurement: about 10 + 60 *
    // 24 + 16 = 1466, well beyond the 400 given.
    EXPECT_EQ(panel->GetDockedHeight(300, 400), size.height());
    // Measuring shows nothing: the view keeps its size.
    EXPECT_EQ(panel->page()->viewportSize(), viewport);
    // Both start with the opposite of the expected answer, so the call has to set each of them to
    // pass.
    bool horizontal = true;
    bool vertical = false;
    panel->GetNeedsScrollbars(horizontal, vertical);
    EXPECT_FALSE(horizontal);
    EXPECT_TRUE(vertical);
    panel->UpdateScrollbars();
    EXPECT_TRUE(panel->HasVerticalScrollbar());
    EXPECT_FALSE(panel->HasHorizontalScrollbar());
    // Names of docks are read in any letter case, and an unknown one means DockNone.
    EXPECT_EQ(ParseDock(L"LEFT"), DockLeft);
    EXPECT_EQ(ParseDock(L"middle"), DockNone);

    panel->show();
    // Showing the panel brings a layout of its own; the scroll bar must outlive it and now take up
    // room.
    QTest::qWait(50);
    EXPECT_TRUE(panel->HasVerticalScrollbar());
    EXPECT_GT(panel->GetVerticalScrollbarWidth(), 0);
    // Leaves a picture in the temporary folder to look at. Nothing depends on whether it could be
    // saved.
    panel->grab().save(QDir::tempPath() + QStringLiteral("/qor_ui_panel.png"));
}

// A window holds its repaints while it lays its panels out, and a panel measured then must paint again once
// the window lets them go (the command bar, measured in every layout of the main window, kept showing its
// first text); a hold of the panel's own outlasts a measurement.
TEST_F(UIPanelTest, AMeasurementLeavesTheRepaintsAsTheWindowAndThePanelHeldThem)
{
    WritePage("bar.htm", QStringLiteral("<html><body>Ready</body></html>"));
    QWidget holder;
    holder.resize(300, 40);
    UIPanel* bar = UIPanel::Create(window.Get(), DockBottom, false, QSize(300, 40));
    // The holder now owns the bar and deletes it, which is why it is a plain pointer here.
    bar->setParent(&holder);
    bar->setGeometry(0, 0, 300, 40);
    LoadAndWait(*bar, L"qor://appdata/bar.htm");
    holder.show();

    // Holding the window's updates holds its children's too, without a hold of their own being set
    // on them.
    holder.setUpdatesEnabled(false);
    bar->CalculateSize(false, true, 300, 400);
    EXPECT_FALSE(bar->updatesEnabled()) << "held with its window";
    // Had the measurement switched the bar's updates off by itself, letting the window go would
    // not bring them back and the bar would stay as last painted.
    holder.setUpdatesEnabled(true);
    EXPECT_TRUE(bar->updatesEnabled()) << "painting again with its window";

    // The other way round: this hold is the bar's own, and measuring must not end it by switching
    // updates on afterwards.
    bar->setUpdatesEnabled(false);
    bar->CalculateSize(false, true, 300, 400);
    EXPECT_FALSE(bar->updatesEnabled()) << "its own hold kept";
    bar->setUpdatesEnabled(true);
    bar->CalculateSize(false, true, 300, 400);
    EXPECT_TRUE(bar->updatesEnabled());
}

TEST(ScriptErrorDisplay, ShowsNumberedSourceLines)
{
    ScriptErrorInfo info;
    info.message = L"Bad thing";
    info.line = 2;
    info.source = L"page.htm";
    EXPECT_EQ(FormatScriptError(info, L"first\r\n  second \nthird"),
              L"Bad thing\n\npage.htm   line 2\n1:      first\n2: >>     second \n3:      third\n");
    info.line = 10;
    std::wstring source;
    for (int i = 1; i <= 20; ++i)
        source += L"l" + std::to_wstring(i) + L"\n";
    const std::wstring text = FormatScriptError(info, source);
    EXPECT_NE(text.find(L"6:      l6\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"10: >>  l10\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"14:     l14\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"l5\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"l15\n"), std::wstring::npos);
}

TEST_F(UIPanelTest, ScriptErrorSourcesAreReadAsUtf8)
{
    WritePage("utf8.js", QStringLiteral("var a = 'Größe';\nthrow 'x';\n"));
    ScriptErrorInfo info;
    info.message = L"x";
    info.line = 2;
    info.source = L"qor://appdata/utf8.js";
    // No source text is handed over, so it must be read from the address in info.source. Read in
    // another encoding, the two letters outside ASCII would come out wrong and the line would not
    // be found.
    EXPECT_NE(FormatScriptError(info, std::wstring()).find(L"1:      var a = 'Größe';"), std::wstring::npos);
}

} // namespace

#include "UIPanelTest.moc"

// The commands' options pages, served as a user's panel would load them: each loads without an error, and
// the polygon's page, whose title and check button are custom elements, takes typed text and a click as a
// user gives them.
TEST_F(UIPanelTest, CommandOptionsPagesLoadAndTakeInput)
{
    const QDir commands(QString::fromStdWString(GetProtocolRoots().commands.front()));
    const QStringList pages = commands.entryList({QStringLiteral("*.htm")}, QDir::Files);
    // With no pages in the folder the loop would check nothing and the test would pass, so an
    // empty folder ends it here.
    ASSERT_FALSE(pages.isEmpty()) << commands.path().toStdString();
    for (const QString& page : pages)
    {
        Load((QStringLiteral("qor://commands/") + page).toStdWString());
        EXPECT_FALSE(panel->LoadFailed()) << page.toStdString();
        // A body with visible text shows that the page has content, which a load without failure
        // doesn't prove.
        EXPECT_FALSE(panel->page()->mainFrame()->findFirstElement(QStringLiteral("body")).toPlainText().isEmpty())
            << page.toStdString();
    }
    // The list isn't emptied between pages, so this covers every page loaded above.
    EXPECT_TRUE(s_PanelErrors.empty());

    Load(L"qor://commands/Polygon.htm");
    panel->show();
    QTest::qWait(50);
    QWebFrame* frame = panel->page()->mainFrame();
    // Four backslashes in C++ leave two in the script and one in the selector, where it makes the
    // colon part of the element's name and not the start of a pseudo-class.
    EXPECT_EQ(Evaluate(frame, "document.querySelector('qor\\\\:Title .TitleText').textContent"), QStringLiteral("Polygon"));
    const QRect sides = frame->findFirstElement(QStringLiteral("#sides")).geometry();
    // The double click gives the field the focus, and Ctrl+A selects what it holds, so the typed 8
    // replaces the old number. Without the selection it could be added to it.
    QTest::mouseDClick(panel.get(), Qt::LeftButton, Qt::NoModifier, sides.center());
    QTest::keyClick(panel.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(panel.get(), QStringLiteral("8"));
    // Measured after typing, just before the click, so the centre is that of the button as it now
    // stands.
    const QRect box = frame->findFirstElement(QStringLiteral("#circumscribed")).geometry();
    ASSERT_FALSE(box.isEmpty()) << "the check button's template is in place";
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(Evaluate(frame, "document.getElementById('sides').value"), QStringLiteral("8"));
    // The check button is a custom element, so its state is read from its value and turned into
    // text for the comparison.
    EXPECT_EQ(Evaluate(frame, "String(document.getElementById('circumscribed').value)"), QStringLiteral("true"));
    panel->grab().save(QDir::tempPath() + QStringLiteral("/qor_polygon_options.png"));
}
