// The main window as a user meets it on the display: built by the document from the layout file, shown
// once its pages have loaded, its panes where the settings put them, its sizers dragged with the mouse,
// files dropped on it, and the save question when it closes.

#include "TestApplication.h"
#include "../views/UserInput.h"

#include "commands/KeyboardInput.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "objects/PointObject.h"
#include "picking/PointPickerData.h"
#include "render/RendererSetup.h"
#include "commands/CommandManager.h"
#include "runtime/AppFolders.h"
#include "runtime/BoundingBox.h"
#include "runtime/Document.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"
#include "script/Script.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/PickerLinks.h"
#include "ui/SizerWidget.h"
#include "ui/SpaceMouse.h"
#include "views/ActiveViewport.h"
#include "views/BackgroundImage.h"
#include "ui/WebEngineSetup.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
UIPanel* Pane(const wchar_t* name)
{
    return FindUIPanel(name);
}

class MainWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
        static const bool once = []
        {
            InitWebKit();
            InstallCommandEventHooks();
            // File loaders hand their results over through the main thread's receiver.
            InitMainThread();
            return true;
        }();
        (void)once;
    }

    void SetUp() override
    {
        // Other tests' windows would cover this one: it runs alone, in ui.WindowsOnTheDisplay.
        if (qEnvironmentVariableIsEmpty("QOR_WINDOW_TESTS") ||
            QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "shows the main window: run alone by ui.WindowsOnTheDisplay";
        ASSERT_TRUE(m_Dir.isValid());
        // A document that earlier tests made on the way (their widgets ask for one) goes first.
        EndDocument();
        Settings.SetIniFile(m_Dir.filePath("qor.ini").toStdWString());
    }

    void TearDown() override
    {
        EndDocument();
        ShutdownBGFX();
    }

    // Builds the document and waits for its window's first layout.
    QorMainWindow* StartDocument()
    {
        g_AppExitCalled = false;
        g_NoQuerySaveOnExit = false;
        g_MainWindowInitialized = false;
        // As after start-up: commands launched from the window proceed after each event.
        g_Initialized = true;
        EXPECT_TRUE(QorDocument::Init(L"", L"", false));
        QorMainWindow* window = GetMainWindow();
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return g_MainWindowInitialized && window->isVisible(); }, 20000));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QTest::qWait(100);
        return window;
    }

    void EndDocument()
    {
        QorDocument::Destroy();
        QTest::qWait(0);
        g_AppExitCalled = false;
        g_Initialized = false;
    }

    // Runs script text the way a command text that is no command's name runs.
    static void RunScript(const std::wstring& text)
    {
        ASSERT_TRUE(ExecScript(text.c_str(), L"test.js"));
    }

    QTemporaryDir m_Dir;
};

TEST_F(MainWindowTest, ShowsItsPanelsWhereTheLayoutDocksThemAndMovesTheSidePane)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    QWidget* view = window->GetViewPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Qor"));

    // The side pane on the right edge, the view panel beside it, the command bar below the view panel.
    EXPECT_EQ(side->geometry().right(), window->width() - 1);
    EXPECT_GT(side->width(), 100);
    EXPECT_EQ(view->geometry().right() + 1, side->geometry().left());
    UIPanel* bar = Pane(L"qor://ui/CommandBar.htm");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().top(), view->geometry().bottom() + 1);
    EXPECT_GT(view->width(), 200);
    EXPECT_GT(view->height(), 200);

    // The whole window as the screen shows it, viewports included: not blank, the pane's own colour on
    // the right, and a box drawn in each of the four viewports on the left.
    BaseParamPlane<double> frame;
    GetGeometryDatabase()->AddObject(CreateBox(frame, 4, 3, 2));
    ResetViewports(ResetMode_All);
    for (Viewport* viewport : static_cast<ViewPanel*>(view)->GetViewports())
        viewport->update();
    QTest::qWait(500);
    window->raise();
    QTest::qWait(50);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QImage shot = window->screen()->grabWindow(0, origin.x(), origin.y(), window->width(), window->height()).toImage();
    ASSERT_FALSE(shot.isNull());
    if (const QByteArray path = qgetenv("QOR_MAINWINDOW_SCREENSHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 10u);
    const QRgb paneColour = shot.pixel(side->geometry().bottomLeft() + QPoint(side->width() / 2, -4));
    for (Viewport* viewport : static_cast<ViewPanel*>(view)->GetViewports())
    {
        // The box sits in the middle of each viewport after the reset; the corner shows the background.
        const QRect r = viewport->geometry().translated(view->geometry().topLeft());
        EXPECT_NE(shot.pixel(r.center()), shot.pixel(r.topLeft() + QPoint(3, 3))) << GetName(viewport).size();
        EXPECT_NE(shot.pixel(r.center()), paneColour);
    }

    RunScript(L"qor.ui.sidePanePosition = 'Left';");
    EXPECT_TRUE(QTest::qWaitFor([&] { return side->geometry().left() == 0; }, 3000));
    EXPECT_EQ(view->geometry().left(), side->geometry().right() + 1);
    EXPECT_EQ(view->geometry().right(), window->width() - 1);
}

TEST_F(MainWindowTest, DraggingTheSizerResizesTheSidePaneAndTheWidthComesBackAfterARestart)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const int before = side->width();
    const int edge = side->geometry().left();
    const int y = side->height() / 2;

    // The cursor near the edge shows the bar; a drag 60 pixels to the left widens the pane by 60.
    UserInput user;
    user.Move(window, QPoint(edge + 2, y)).Wait(50).Move(window, QPoint(edge + 1, y)).Wait(50);
    ASSERT_TRUE(user.Run());
    ASSERT_NE(GetSizerWidget(), nullptr);
    UserInput drag;
    drag.Press(side, Qt::LeftButton, QPoint(1, y));
    for (int dx = 10; dx <= 60; dx += 10)
        drag.Move(window, QPoint(edge + 1 - dx, y));
    drag.Release(side, Qt::LeftButton, QPoint(-59, y)).Wait(400);
    ASSERT_TRUE(drag.Run());
    EXPECT_TRUE(QTest::qWaitFor([&] { return side->width() == before + 60; }, 3000)) << side->width();
    EXPECT_EQ(side->geometry().right(), window->width() - 1);

    // Escape during a drag leaves the size alone.
    UserInput escape;
    escape.Move(window, QPoint(side->geometry().left() + 1, y)).Wait(50);
    escape.Press(side, Qt::LeftButton, QPoint(1, y)).Move(window, QPoint(side->geometry().left() - 40, y));
    escape.Key(window, Qt::Key_Escape).Release(side, Qt::LeftButton, QPoint(1, y)).Wait(300);
    ASSERT_TRUE(escape.Run());
    EXPECT_EQ(side->width(), before + 60);

    // Closing remembers the width; the next window starts with it.
    window->close();
    EndDocument();
    window = StartDocument();
    ASSERT_NE(window, nullptr);
    side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->width(), before + 60);
}

TEST_F(MainWindowTest, PanesFollowTheSidePaneAndSceneBrowserSettings)
{
    struct Case
    {
        const wchar_t* side;
        const wchar_t* browser;
        DockSide_t sideDock;
        DockSide_t browserDock;
    };
    const Case cases[] = {
        {L"Left", L"Adjacent", DockLeft, DockLeft},
        {L"Left", L"Opposite", DockLeft, DockRight},
        {L"Right", L"Opposite", DockRight, DockLeft},
        {L"Right", L"Adjacent", DockRight, DockLeft}, // as the layout file has them
    };
    for (const Case& c : cases)
    {
        Settings.SetString(L"UI", L"SidePanePosition", c.side);
        Settings.SetString(L"UI", L"SceneBrowserPosition", c.browser);
        ASSERT_TRUE(QorDocument::Init(L"", L"", false));
        ASSERT_NE(Pane(L"qor://ui/SidePane.htm"), nullptr);
        EXPECT_EQ(Pane(L"qor://ui/SidePane.htm")->GetDockSide(), c.sideDock) << c.side << " " << c.browser;
        EXPECT_EQ(Pane(L"qor://ui/BrowserPane.htm")->GetDockSide(), c.browserDock) << c.side << " " << c.browser;
        EndDocument();
    }
}

TEST_F(MainWindowTest, TitleFollowsTheDocumentFile)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    window->SetWindowTitle(L"/some/folder/model.3dm");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("model.3dm - Qor"));
    window->SetWindowTitle(L"");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Qor"));
}

TEST_F(MainWindowTest, TwoFilesDroppedOnAnEmptyDocumentAreOpenedAndImported)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    const std::wstring first = m_Dir.filePath("first.3dm").toStdWString();
    const std::wstring second = m_Dir.filePath("second.3dm").toStdWString();
    database->AddObject(CreatePointObject({1, 2, 3}));
    ASSERT_TRUE(database->SaveAs(first, L"", {}));
    ASSERT_TRUE(database->FileNew(true));
    database->AddObject(CreateBox({}, 2, 3, 4));
    database->AddObject(CreatePointObject({4, 5, 6}));
    ASSERT_TRUE(database->SaveAs(second, L"", {}));
    ASSERT_TRUE(database->FileNew(true));
    ASSERT_TRUE(database->IsEmpty());

    // The files load without the progress page, as during the window's first show (the page's own tests
    // cover it).
    g_MainWindowInitialized = false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdWString(first)), QUrl::fromLocalFile(QString::fromStdWString(second)),
                  QUrl::fromLocalFile(m_Dir.filePath("notes.txt"))});
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    ASSERT_EQ(GetDroppedFiles().size(), 3u);

    ASSERT_TRUE(QTest::qWaitFor([&] { return database->GetObjects().size() == 3; }, 10000));
    EXPECT_TRUE(database->GetCurrentFileName().empty());
    for (const auto& object : database->GetObjects())
        EXPECT_FALSE(object->IsSelected());
}

TEST_F(MainWindowTest, ClosingWithChangesAsksAndCancelKeepsWindowAndDocument)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreatePointObject({1, 2, 3}));
    ASSERT_TRUE(database->IsDirty());
    int asked = 0;
    DocumentFileServices& files = GetDocumentFileServices();
    const DocumentFileServices saved = files;
    // The user answers the save question with Cancel.
    files.promptSaveChangesPage = nullptr;
    files.askSaveChanges = [&] { ++asked; return -1; };
    window->close();
    files = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(g_AppExitCalled);
    EXPECT_EQ(database->GetObjects().size(), 1u);
}

TEST_F(MainWindowTest, StartupScriptsAreListedInNameOrderIgnoringCase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"b.js", "A.js", "C.js", "notes.txt"})
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("var x = 1;");
    }
    const std::vector<std::wstring> scripts = ListStartupScripts(folder.path().toStdWString() + L"/");
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(QFileInfo(QString::fromStdWString(scripts[0])).fileName(), QStringLiteral("A.js"));
    EXPECT_EQ(QFileInfo(QString::fromStdWString(scripts[1])).fileName(), QStringLiteral("b.js"));
    EXPECT_EQ(QFileInfo(QString::fromStdWString(scripts[2])).fileName(), QStringLiteral("C.js"));
    EXPECT_TRUE(ListStartupScripts(folder.filePath("missing").toStdWString()).empty());
}
} // namespace

namespace
{
// The 3D mouse's device records reach the active viewport through the window's events: the button word
// exactly 2 resets the view, the same bit with another does nothing, and motion moves the camera.
TEST_F(MainWindowTest, SpaceMouseRecordsResetAndMoveTheActiveViewport)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 3000));
    auto* panel = static_cast<ViewPanel*>(window->GetViewPanel());
    Viewport* viewport = panel->Get3DViewport();
    // The viewport under the cursor is the active one.
    QCursor::setPos(viewport->mapToGlobal(viewport->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetActiveViewport() == viewport; }, 2000));
    const BasePoint3D<double> home = viewport->GetView().Camera;
    const int16_t none[6] = {};
    const int16_t pan[6] = {400, 0, 0, 0, 0, 0};

    PostSpaceMouseRecord(MakeSpaceMouseRecord(c_SpaceMouseAxesCommand, 0, pan));
    QTest::qWait(50);
    const BasePoint3D<double> moved = viewport->GetView().Camera;
    EXPECT_GT((moved - home).Dot(moved - home), 1e-12) << "the motion pans the view";

    PostSpaceMouseRecord(MakeSpaceMouseRecord(c_SpaceMouseButtonsCommand, 2 | 4, none));
    QTest::qWait(50);
    EXPECT_EQ(viewport->GetView().Camera.x, moved.x);
    EXPECT_EQ(viewport->GetView().Camera.y, moved.y);
    PostSpaceMouseRecord(MakeSpaceMouseRecord(c_SpaceMouseButtonsCommand, 2, none));
    QTest::qWait(50);
    const BasePoint3D<double> reset = viewport->GetView().Camera;
    EXPECT_GT((reset - moved).Dot(reset - moved), 1e-12) << "button 2 alone resets the view";
}
} // namespace

namespace
{
// The program folder's start-up scripts run after the first layout, in name order, unless the setting
// turns them off.
TEST_F(MainWindowTest, StartupScriptsRunAfterTheFirstLayoutUnlessTurnedOff)
{
    QDir folder(QString::fromStdWString(GetProcessDir() + L"startup"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto write = [&](const char* name, const char* text)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("qor_test_b.js", "qor.command.setOption('startupOrder', qor.command.getOption('startupOrder') + 'b');");
    write("QOR_TEST_A.js", "qor.command.setOption('startupOrder', 'A');");
    const auto ran = []
    {
        QorVariant order;
        return GetCommandManager() && GetCommandManager()->GetOption(L"startupOrder", order) ? order.ToString()
                                                                                              : std::wstring();
    };
    ASSERT_NE(StartDocument(), nullptr);
    EXPECT_EQ(ran(), L"Ab");
    EXPECT_TRUE(QDir(QString::fromStdWString(GetAppDataDir() + L"startup")).exists());
    EndDocument();

    Settings.SetString(L"UI", L"DisableStartupScripts", L"y");
    ASSERT_NE(StartDocument(), nullptr);
    EXPECT_EQ(ran(), L"");
    QFile::remove(folder.filePath("qor_test_b.js"));
    QFile::remove(folder.filePath("QOR_TEST_A.js"));
}
} // namespace

namespace
{
// A script in the window asks qor.ui for a point picker and gets the point a click in the Top viewport puts
// on the construction plane.
TEST_F(MainWindowTest, APointPickerFromQorUiTakesTheClickedPointOfATopViewport)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    auto* panel = static_cast<ViewPanel*>(window->GetViewPanel());
    Viewport* top = panel->GetViewport(Viewport_Top);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 3000));
    const QPoint at = top->rect().center() + QPoint(40, -30);
    QCursor::setPos(top->mapToGlobal(at - QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetActiveViewport() == top; }, 2000));
    BasePoint3D<double> origin, direction;
    top->CreateScreenRay(at.x(), at.y(), origin, direction);
    const BasePoint3D<double> expected = origin + direction * (-origin.z / direction.z);

    UserInput user;
    user.Move(top, at - QPoint(10, 10)).Move(top, at).Press(top, Qt::LeftButton, at).Release(top, Qt::LeftButton, at);
    user.Start();
    RunScript(L"var picker = qor.ui.createPointPicker();"
              L"if (picker.waitForEvent()) qor.command.setOption('pickedX', picker.pt.x),"
              L" qor.command.setOption('pickedY', picker.pt.y);");
    EXPECT_TRUE(user.Finish());
    QorVariant x, y;
    ASSERT_TRUE(GetCommandManager()->GetOption(L"pickedX", x));
    ASSERT_TRUE(GetCommandManager()->GetOption(L"pickedY", y));
    // One pixel on the plane: the ray a pixel to the right lands that far away.
    BasePoint3D<double> nextOrigin, nextDirection;
    top->CreateScreenRay(at.x() + 1, at.y(), nextOrigin, nextDirection);
    const double pixel = (nextOrigin + nextDirection * (-nextOrigin.z / nextDirection.z) - expected).Length();
    EXPECT_NEAR(x.ToDouble(), expected.x, pixel);
    EXPECT_NEAR(y.ToDouble(), expected.y, pixel);
}
} // namespace

namespace
{
// The Top viewport of the shown window, active under the cursor.
Viewport* ActiveTopViewport(QorMainWindow& window)
{
    Viewport* top = static_cast<ViewPanel*>(window.GetViewPanel())->GetViewport(Viewport_Top);
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 3000));
    QCursor::setPos(top->mapToGlobal(top->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return GetActiveViewport() == top; }, 2000));
    return top;
}

// Where a pixel of the Top view lies on the world plane.
BasePoint3D<double> OnWorldPlane(const Viewport& top, const QPoint& pixel)
{
    BasePoint3D<double> origin, direction;
    top.CreateScreenRay(pixel.x(), pixel.y(), origin, direction);
    return origin + direction * (-origin.z / direction.z);
}

// The window as the screen shows it (the viewports draw with OpenGL: a widget grab would leave them black),
// saved under the name in QOR_SCREENSHOT_DIR when that is set.
void SaveScreen(QorMainWindow& window, const char* name)
{
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
    {
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), window.width(), window.height())
            .save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
}

// A user who clicks each point once a command waits for it, and the next once that pick has entered the
// picked-point history.  The clicks come from a timer of its own: a command launched from the window runs
// inside the first event after its launch, and a chain of test steps would wait behind it.
class PickClicker
{
public:
    PickClicker(Viewport* viewport, std::vector<QPoint> clicks) : m_Viewport(viewport), m_Clicks(std::move(clicks))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, viewport, [this] { Tick(); });
        m_Timer.start(50);
    }

private:
    void Tick()
    {
        if (m_Clicking || m_Next >= m_Clicks.size() || !IsPointPickerWaiting() ||
            GetPointPickerData().points.size() != m_Next)
            return;
        const QPoint at = m_Clicks[m_Next];
        if (!m_Moved)
        {
            QCursor::setPos(m_Viewport->mapToGlobal(at));
            m_Moved = true;
            return;
        }
        m_Moved = false;
        m_Clicking = true;
        ++m_Next;
        // The release comes from a timer of its own: the press waits for it.
        Viewport* viewport = m_Viewport;
        QTimer::singleShot(80, viewport, [viewport, at] { QTest::mouseRelease(viewport, Qt::LeftButton, {}, at); });
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        m_Clicking = false;
    }

    Viewport* m_Viewport;
    std::vector<QPoint> m_Clicks;
    size_t m_Next = 0;
    bool m_Moved = false;
    bool m_Clicking = false;
    QTimer m_Timer;
};

int CountObjects(GeomObject_Type type)
{
    int count = 0;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        count += object->GetType() == type;
    return count;
}

// A command launched from the window through the command manager (as the side pane's buttons launch them)
// waits on the point picker: three clicks in the Top viewport give the circle through the three points the
// clicks put on the construction plane.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowTakesItsPointsFromClicksInAViewport)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const std::vector<QPoint> clicks = {centre + QPoint(-60, 0), centre + QPoint(60, 0), centre + QPoint(0, -60)};
    const BasePoint3D<double> a = OnWorldPlane(*top, clicks[0]), b = OnWorldPlane(*top, clicks[1]),
                              c = OnWorldPlane(*top, clicks[2]);
    PickClicker user(top, clicks);
    GetCommandManager()->ExecCommand(L"Circle3Pt", false, false);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 1 && !IsACommandRunning(); }, 15000));
    SaveScreen(*window, "circle3pt_window");
    ASSERT_EQ(CountObjects(GeomObject_Curve), 1);
    BoundingBox box;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_Curve)
            ASSERT_TRUE(object->GetBoundingBox(box));
    // The circle through A, B (level) and C above their middle: its top is C, its width its diameter.
    const double half = (b.x - a.x) / 2, rise = c.y - a.y;
    const double radius = (half * half + rise * rise) / (2 * rise);
    const double pixel = std::abs(half) / 60;
    EXPECT_NEAR(box.max.y, c.y, 1.5 * pixel);
    EXPECT_NEAR(box.max.x - box.min.x, 2 * radius, 3 * pixel);
}

// "BackgroundImage" from the window: the picture named by the option lies on the rectangle dragged from the
// first click towards the second, as wide as the two clicks apart, with the picture's proportions.
TEST_F(MainWindowTest, ABackgroundImagePlacedByTwoClicksShowsInTheTopViewport)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    const QString file = m_Dir.filePath("picture.png");
    ASSERT_TRUE(picture.save(file));
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    GetCommandManager()->SetOption(L"BackgroundImageFileName", QorVariant(file.toStdWString()));
    const QPoint centre = top->rect().center();
    const std::vector<QPoint> clicks = {centre + QPoint(-80, 40), centre + QPoint(80, -40)};
    const BasePoint3D<double> a = OnWorldPlane(*top, clicks[0]), b = OnWorldPlane(*top, clicks[1]);
    PickClicker user(top, clicks);
    GetCommandManager()->ExecCommand(L"BackgroundImage", false, false);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return GetBackgroundImageManager().images.size() == 1 && !IsACommandRunning(); }, 15000));
    top->repaint();
    QTest::qWait(100);
    SaveScreen(*window, "background_image_window");
    ASSERT_EQ(GetBackgroundImageManager().images.size(), 1u);
    const BoundingBox box = GetBackgroundImageManager().images.front()->GetBoundingBox();
    const double pixel = (b.x - a.x) / 160;
    EXPECT_NEAR(box.max.x - box.min.x, b.x - a.x, 1.5 * pixel);
    EXPECT_NEAR((box.max.x - box.min.x) / (box.max.y - box.min.y), 2.0, 0.05);
    // The picture's red shows between the clicks, where nothing else would.
    const QPoint origin = top->mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), top->width(),
                                                                      top->height()).toImage();
    const QRgb middle = shown.pixel(centre + QPoint(-40, 20));
    EXPECT_GT(qRed(middle), 150);
    EXPECT_LT(qGreen(middle), 110);
    GetBackgroundImageManager().images.clear();
}

// The subdivision import from the window's document: a cube of six quads in an OBJ file becomes one closed
// B-rep of B-spline patches, drawn in the viewports.
TEST_F(MainWindowTest, ASubdivisionImportOfACubeAddsOneClosedBRep)
{
    const QString file = m_Dir.filePath("cube.obj");
    {
        QFile obj(file);
        ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
        obj.write("o cube\n"
                  "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                  "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    }
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    RunScript(L"qor.geometryDatabase.fileImportSubD('" + file.toStdWString() + L"');");
    ASSERT_EQ(CountObjects(GeomObject_BRep), 1);
    ResetViewports(ResetMode_All);
    QTest::qWait(200);
    SaveScreen(*window, "subd_import_window");
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_BRep)
            EXPECT_TRUE(static_cast<BRep*>(object)->IsSolid()) << "closed";
}
} // namespace

namespace
{
// The columns of the viewport's middle band where the vertical grid lines (drawn black) cross it, taken
// along the row that meets no horizontal line; the median distance between neighbours in pixels.
double MeasuredGridSpacing(Viewport& viewport)
{
    viewport.repaint();
    QTest::qWait(100);
    const QPoint origin = viewport.mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), viewport.width(), viewport.height())
                             .toImage();
    const int left = viewport.width() / 5, right = viewport.width() * 4 / 5;
    std::vector<int> best;
    for (int y = viewport.height() / 2 - 12; y < viewport.height() / 2 + 12; ++y)
    {
        std::vector<int> lines;
        for (int x = left; x < right; ++x)
            if (qGray(shown.pixel(x, y)) < 110 && (lines.empty() || x > lines.back() + 1))
                lines.push_back(x);
            else if (qGray(shown.pixel(x, y)) < 110)
                lines.back() = x;
        if (best.empty() || (lines.size() > 2 && lines.size() < best.size()))
            best = lines;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < best.size(); ++i)
        gaps.push_back(best[i] - best[i - 1]);
    if (gaps.empty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

// The centre of a page element of the panel, in the panel's coordinates (the page may be scrolled).
QPoint ElementCentre(UIPanel& panel, const QString& selector)
{
    QWebFrame* frame = panel.page()->mainFrame();
    return frame->findFirstElement(selector).geometry().center() - frame->scrollPosition();
}

// The Options dialog opened from the side pane: the grid spacing typed into its Grid tab reaches qor.grid
// through the field's binding, every viewport draws its grid at the new spacing, and the value is back
// after a restart.
TEST_F(MainWindowTest, TheOptionsDialogSetsTheGridSpacingThatTheViewportsDraw)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    // Solid black lines without axes, so that every grid line shows in the pixels.
    RunScript(L"var g = qor.grid; g.lineColor = 0; g.accentedLineColor = 0; g.lineStyle = 'Solid';"
              L" g.showXYAxes = false; g.size = 2;");
    const QPoint centre = top->rect().center();
    const double pixelsPerUnit = 1 / std::abs(OnWorldPlane(*top, centre + QPoint(100, 0)).x -
                                              OnWorldPlane(*top, centre).x) * 100;
    EXPECT_NEAR(MeasuredGridSpacing(*top), 2 * pixelsPerUnit, 1.5);

    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    side->page()->mainFrame()->findFirstElement(QStringLiteral("#OptionsButton")).evaluateJavaScript(
        QStringLiteral("this.scrollIntoView()"));
    QTest::mouseClick(side, Qt::LeftButton, Qt::NoModifier, ElementCentre(*side, QStringLiteral("#OptionsButton")));
    ASSERT_TRUE(QTest::qWaitFor([] { return GetDialogManager()->GetLast() && GetDialogManager()->GetLast()->GetUIPanel() &&
                                            GetDialogManager()->GetLast()->GetFrameWidget() &&
                                            GetDialogManager()->GetLast()->GetFrameWidget()->isVisible(); },
                                5000));
    Dialog* dialog = GetDialogManager()->GetLast();
    UIPanel* page = dialog->GetUIPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetFrameWidget()));
    QWebFrame* frame = page->page()->mainFrame();
    auto evaluate = [&](const char* script) { return frame->evaluateJavaScript(QLatin1String(script)).toString(); };
    EXPECT_EQ(evaluate("String(document.getElementById('gridSize').value)"), QStringLiteral("2"))
        << "the field shows the grid's value";

    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#grid")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate("getComputedStyle(document.getElementById('gridPane')).display") == QLatin1String("block"); }, 2000));
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#gridSize")));
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page, QStringLiteral("6"));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return GetGridSettings().gridSize == 6; }, 3000)) << GetGridSettings().gridSize;
    EXPECT_NEAR(MeasuredGridSpacing(*top), 6 * pixelsPerUnit, 1.5) << "the viewport's grid follows";
    SaveScreen(*window, "options_grid_spacing");

    // A script's change shows in the open dialog.
    RunScript(L"qor.grid.sections = 40;");
    EXPECT_EQ(evaluate("String(document.getElementById('gridSections').value)"), QStringLiteral("40"));

    QPointer<QWidget> dialogWindow(dialog->GetFrameWidget());
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#DialogClose")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogWindow || !dialogWindow->isVisible(); }, 3000));

    EndDocument();
    ASSERT_TRUE(Settings.WriteIniFile());
    Settings.ReadIniFile();
    window = StartDocument();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetGridSettings().gridSize, 6);
    EXPECT_EQ(GetGridSettings().numSections, 40);
}
} // namespace
