// The main window as a user meets it on the display: built by the document from the layout file, shown
// once its pages have loaded, its panes where the settings put them, its sizers dragged with the mouse,
// files dropped on it, and the save question when it closes.

#include "TestApplication.h"
#include "../tessellation/FailingAllocation.h"
#include "PopupTestSupport.h"
// The kernel's headers come before the X11 headers of the input helper, whose macros (None, Opposite)
// would clash with their names.
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwTopology.h"
#include "../views/UserInput.h"

#include "commands/CommandUIContainer.h"
#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "commands/WaitableObjectManager.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Styles.h"
#include "database/TransformProxies.h"
#include "database/UndoManager.h"
#include "database/SelectionFilters.h"
#include "fileio/HalvernLibrary.h"
#include "fileio/MeshExportSettings.h"
#include "objectmodel/OrientationEditorOM.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/MeshObject.h"
#include "objects/CurveConstructors.h"
#include "database/VisibilityCommands.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "picking/GripLayout.h"
#include "picking/ObjectEditFrame.h"
#include "picking/ObjectPicker.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "picking/PointStreamPicker.h"
#include "picking/RotationWheels.h"
#include "render/FontTexture.h"
#include "render/RendererSetup.h"
#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/AppFolders.h"
#include "runtime/BoundingBox.h"
#include "runtime/ClipboardFormats.h"
#include "runtime/Document.h"
#include "runtime/InputState.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "ui/CoordinateInputs.h"
#include "ui/Dialog.h"
#include "ui/Flyout.h"
#include "ui/MainWindow.h"
#include "ui/MenuLauncher.h"
#include "ui/PickerLinks.h"
#include "ui/SidePaneFitting.h"
#include "ui/SizerWidget.h"
#include "ui/SpaceMouse.h"
#include "views/ActiveViewport.h"
#include "views/BackgroundImage.h"
#include "views/ConstructionPlanes.h"
#include "ui/WebEngineSetup.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace
{
UIPanel* Pane(const wchar_t* name)
{
    return FindUIPanel(name);
}

// A launch passes through the pending state while the command's page loads, so a command that has not
// started yet has not ended either.
bool CommandEnded()
{
    return !IsACommandRunning() && !IsACommandPending();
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

    // Builds the document, opening the file as one named on the command line, and waits for its window's
    // first layout.
    QorMainWindow* StartDocument(const std::wstring& fileToOpen = std::wstring())
    {
        g_AppExitCalled = false;
        g_NoQuerySaveOnExit = false;
        g_MainWindowInitialized = false;
        // As after start-up: commands launched from the window proceed after each event.
        g_Initialized = true;
        EXPECT_TRUE(QorDocument::Init(fileToOpen, L"", false));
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
        // A test that failed may leave its command pending on its page: it would start in the document
        // being torn down and wait there for clicks nobody gives.  It is let start and cancelled as Escape
        // cancels it, whenever it waits.
        if (GetCommandManager() && !CommandEnded())
        {
            QTimer escape;
            QObject::connect(&escape, &QTimer::timeout,
                             []
                             {
                                 if (IsACommandRunning())
                                     GetCommandManager()->BeginCancelCommand(CancelReason_Escape);
                             });
            escape.start(50);
            EXPECT_TRUE(QTest::qWaitFor(CommandEnded, 30000)) << "the command left running ends when cancelled";
        }
        QorDocument::Destroy();
        QTest::qWait(0);
        g_AppExitCalled = false;
        g_Initialized = false;
    }

    // A close that is accepted asks the application to quit, which in the program ends its loop; here the
    // loop is run once so that the request is spent, or every wait that follows would return at once.
    // The end of that loop must not announce the quit: the web engine stops its timers on the
    // announcement, and no page of a later window would load a frame (the file-load page would wait for
    // ever).
    static void CloseWindow(QorMainWindow& window)
    {
        window.close();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        const QSignalBlocker noQuitAnnouncement(QCoreApplication::instance());
        QCoreApplication::exec();
    }

    // Runs script text the way a command text that is no command's name runs.
    static void RunScript(const std::wstring& text)
    {
        ASSERT_TRUE(ExecScript(text.c_str(), L"test.js"));
    }

    QTemporaryDir m_Dir;
};

// A wait still running once the window has accepted its close must learn of it after the next event and end
// as cancelled by the shutdown: the main window tells the waits.
TEST(MainWindowExitTest, WaitsLearnThatTheWindowAcceptedItsClose)
{
    ASSERT_TRUE(GetCommandLink().isAppExitRequested);
    const bool accepted = g_AppExitCalled;
    g_AppExitCalled = false;
    EXPECT_FALSE(CommandLinkCall::IsAppExitRequested());
    g_AppExitCalled = true;
    EXPECT_TRUE(CommandLinkCall::IsAppExitRequested());
    g_AppExitCalled = accepted;
}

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
    CloseWindow(*window);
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

// A script asks which file the program was started with: the one named at the start, once it is open, and
// none after a start without a file.
TEST_F(MainWindowTest, ScriptsLearnTheFileTheProgramWasStartedWith)
{
    const auto initialFile = []
    {
        QorVariant result;
        EXPECT_TRUE(ExecScript(L"qor.geometryDatabase.initialFileToLoad", L"test.js", nullptr, nullptr, &result));
        return result.ToString();
    };
    ASSERT_NE(StartDocument(), nullptr);
    EXPECT_EQ(initialFile(), L"");
    const std::wstring model = m_Dir.filePath("start.3dm").toStdWString();
    GetGeometryDatabase()->AddObject(CreatePointObject({1, 2, 3}));
    ASSERT_TRUE(GetGeometryDatabase()->SaveAs(model, L"", {}));
    EndDocument();

    ASSERT_NE(StartDocument(model), nullptr);
    EXPECT_EQ(GetGeometryDatabase()->GetObjects().size(), 1u) << "the file was opened";
    EXPECT_EQ(initialFile(), model);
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

    // The files load with the progress page in the command area, as a user's drop on the shown window.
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
    // No command ran, so no cancel is left waiting to end the next pick.
    EXPECT_TRUE(GetWaitableObjectManager().GetQueuedEvents().empty());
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

// SaveScreen once the pages have painted what they show. Only the screenshot needs that wait, so it is
// spent only when one is asked for.
void SaveScreenOncePainted(QorMainWindow& window, const char* name)
{
    if (!std::getenv("QOR_SCREENSHOT_DIR"))
        return;
    QTest::qWait(300);
    SaveScreen(window, name);
}

// A user who clicks each point once a command waits for it, and the next once that pick has entered the
// picked-point history (or once the given test says the next click is due).  The clicks come from a timer of
// its own: a command launched from the window runs inside the first event after its launch, and a chain of
// test steps would wait behind it.
class PickClicker
{
public:
    using ReadyTest = std::function<bool(size_t next)>;

    // The next click is due once a point picker waits and the picks before it are in the history.
    static ReadyTest PointPicksAfter(size_t picksBefore)
    {
        return [picksBefore](size_t next)
        { return IsPointPickerWaiting() && GetPointPickerData().points.size() == picksBefore + next; };
    }

    // Buttons other than the left one are given per click; the rest are left clicks.
    PickClicker(Viewport* viewport, std::vector<QPoint> clicks, ReadyTest ready = {},
                std::vector<Qt::MouseButton> buttons = {})
        : m_Viewport(viewport), m_Clicks(std::move(clicks)), m_Ready(std::move(ready)), m_Buttons(std::move(buttons))
    {
        if (!m_Ready)
            m_Ready = PointPicksAfter(0);
        QObject::connect(&m_Timer, &QTimer::timeout, viewport, [this] { Tick(); });
        m_Timer.start(50);
    }

private:
    void Tick()
    {
        if (m_Clicking || m_Next >= m_Clicks.size() || !m_Ready(m_Next))
            return;
        const QPoint at = m_Clicks[m_Next];
        const Qt::MouseButton button = m_Next < m_Buttons.size() ? m_Buttons[m_Next] : Qt::LeftButton;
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
        QTimer::singleShot(80, viewport, [viewport, at, button] { QTest::mouseRelease(viewport, button, {}, at); });
        QTest::mousePress(viewport, button, {}, at);
        m_Clicking = false;
    }

    Viewport* m_Viewport;
    std::vector<QPoint> m_Clicks;
    ReadyTest m_Ready;
    std::vector<Qt::MouseButton> m_Buttons;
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

// Draws a stroke with the left button held once a point-stream picker waits: the press, a move every tick
// through the points, the release at the last one.
class StrokeDrawer
{
public:
    StrokeDrawer(Viewport* viewport, std::vector<QPoint> points) : m_Viewport(viewport), m_Points(std::move(points))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, viewport, [this] { Tick(); });
        m_Timer.start(40);
    }

private:
    void Tick()
    {
        if (m_Next == 0 && !GetActivePointStreamPicker())
            return;
        if (m_Next >= m_Points.size())
        {
            // The moves reach the viewport through the display server, the release straight from here: on a
            // busy machine it would overtake the last moves. A hand lets go once the stroke is drawn, so the
            // release waits (up to two seconds) for the picker to have the stroke's last point.
            const PointStreamPicker* picker = GetActivePointStreamPicker();
            if (picker && (picker->GetScreenPoints().empty() || picker->GetScreenPoints().back() != m_Points.back()) &&
                ++m_Waits < 50)
                return;
            m_Timer.stop();
            QTest::mouseRelease(m_Viewport, Qt::LeftButton, {}, m_Points.back());
            return;
        }
        const QPoint at = m_Points[m_Next++];
        QCursor::setPos(m_Viewport->mapToGlobal(at));
        if (m_Next == 1)
            QTest::mousePress(m_Viewport, Qt::LeftButton, {}, at);
    }

    Viewport* m_Viewport;
    std::vector<QPoint> m_Points;
    size_t m_Next = 0;
    int m_Waits = 0;
    QTimer m_Timer;
};

// "SketchCurve" from the window: a stroke drawn with the button held in the Top viewport becomes one curve
// along it, ending where the button went up.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowDrawsASketchWhileTheButtonIsHeld)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    std::vector<QPoint> stroke;
    for (int i = 0; i <= 24; ++i)
        stroke.push_back(centre + QPoint(-120 + 10 * i, int(std::lround(40 * std::sin(i * 0.26)))));
    const BasePoint3D<double> first = OnWorldPlane(*top, stroke.front()), last = OnWorldPlane(*top, stroke.back());
    StrokeDrawer user(top, stroke);
    GetCommandManager()->ExecCommand(L"SketchCurve", false, false);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 1 && !IsACommandRunning(); }, 15000));
    SaveScreen(*window, "sketch_window");
    ASSERT_EQ(CountObjects(GeomObject_Curve), 1);
    BoundingBox box;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_Curve)
            ASSERT_TRUE(object->GetBoundingBox(box));
    const double pixel = (last.x - first.x) / 240;
    EXPECT_NEAR(box.min.x, first.x, 3 * pixel);
    EXPECT_NEAR(box.max.x, last.x, 3 * pixel);
    EXPECT_GT(box.max.y - box.min.y, 60 * pixel);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A script's orientation picker in the window: the click in Top places the frame's origin on the
// construction plane, with the plane's axes, and the frame stays readable as the last one picked.
TEST_F(MainWindowTest, AnOrientationPickerPlacesItsFrameAtTheClickedPoint)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint at = top->rect().center() + QPoint(50, -40);
    const BasePoint3D<double> expected = OnWorldPlane(*top, at);
    PickClicker user(top, {at});
    RunScript(L"var picker = qor.ui.createOrientationPicker();"
              L"if (picker.waitForEvent()) {"
              L"  var f = qor.ui.getLastOrientationPickerFrame();"
              L"  qor.command.setOption('frame', [f.origin.x, f.origin.y, f.origin.z, f.zaxis.z].join(','));"
              L"}");
    QTest::qWait(100);
    SaveScreen(*window, "orientation_window");
    QorVariant frame;
    ASSERT_TRUE(GetCommandManager()->GetOption(L"frame", frame));
    const QStringList parts = QString::fromStdWString(frame.ToString()).split(',');
    ASSERT_EQ(parts.size(), 4);
    const double pixel = (OnWorldPlane(*top, at + QPoint(1, 0)) - expected).Length();
    EXPECT_NEAR(parts[0].toDouble(), expected.x, 1.5 * pixel);
    EXPECT_NEAR(parts[1].toDouble(), expected.y, 1.5 * pixel);
    EXPECT_NEAR(parts[2].toDouble(), 0, 1e-9);
    EXPECT_NEAR(parts[3].toDouble(), 1, 1e-9);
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
    // Without them the import says so in a modal box, which nobody here would close.
    ASSERT_TRUE(QFileInfo(QString::fromStdWString(GetProcessDir() + L"halvern.dat")).isFile())
        << "the build writes libhalvern's basis file beside the program";
    ASSERT_TRUE(QFileInfo(QString::fromStdWString(GetHalvernLibraryPath())).isFile())
        << "the build puts libhalvern beside the main library";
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

// Counts the clicks each object picker takes, the pickers numbered in the order they start waiting: the
// next click is due once the picker it belongs to waits without an event.
PickClicker::ReadyTest ObjectPickerClicks(std::vector<size_t> pickerOfClick, std::vector<WaitableObject*>& pickers)
{
    return [pickerOfClick, &pickers](size_t next)
    {
        ObjectPicker* picker = AsObjectPicker(GetWaitableObjectManager().GetActiveWaitableObject());
        if (!picker || picker->GetEventState() != WaitableEvent_None)
            return false;
        if (pickers.empty() || pickers.back() != picker)
            pickers.push_back(picker);
        return pickers.size() == pickerOfClick[next] + 1;
    };
}

// A script run through the command manager waits on an object picker that takes one curve: a click on a
// point object selects it but does not pass the filter, the click on the curve then finishes the pick.
TEST_F(MainWindowTest, AnObjectPickerWithATypeFilterGivesTheScriptTheClickedCurve)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* curve = CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, 40)), OnWorldPlane(*top, centre + QPoint(100, 40)));
    PointObject* point = CreatePointObject(OnWorldPlane(*top, centre + QPoint(0, -60)));
    database->AddObject(curve);
    database->AddObject(point);
    std::vector<WaitableObject*> pickers;
    PickClicker user(top, {centre + QPoint(0, -60), centre + QPoint(60, 40)}, ObjectPickerClicks({0, 0}, pickers));
    GetCommandManager()->ExecCommand(
        L"script:var picker = qor.ui.createObjectPicker(); picker.allowCurves(); picker.min = 1; picker.max = 1;"
        L"if (picker.waitForEvent() && picker.event == 'finished')"
        L"  qor.command.setOption('picked', picker.objects.item(0).id), qor.command.setOption('count', picker.objects.length);",
        false, false);
    SaveScreen(*window, "object_picker_window");
    QorVariant picked, count;
    ASSERT_TRUE(GetCommandManager()->GetOption(L"picked", picked));
    ASSERT_TRUE(GetCommandManager()->GetOption(L"count", count));
    EXPECT_EQ(picked.ToString(), curve->GetId().toString(QUuid::WithBraces).toStdWString());
    EXPECT_EQ(count.ToInt32(), 1);
    EXPECT_TRUE(point->IsSelected()) << "the point was clicked but filtered out";
    EXPECT_TRUE(curve->IsSelected());
}

// "Flow" from the window with a point selected: the base and the target curve each take a click, while the
// base's picker passes over a point object clicked first; the selected point flows onto the target.
TEST_F(MainWindowTest, AnObjectPickerGivesFlowTheClickedBaseAndTargetCurves)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    auto at = [&](int x, int y) { return OnWorldPlane(*top, centre + QPoint(x, y)); };
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* base = CreateLineCurve(at(-100, 40), at(100, 40));
    Curve* target = CreateLineCurve(at(150, 100), at(150, -100));
    PointObject* moved = CreatePointObject(at(-50, 40));
    database->AddObject(base);
    database->AddObject(target);
    database->AddObject(moved);
    database->AddObject(CreatePointObject(at(-100, -80)));
    moved->SetSelected(true);
    std::vector<WaitableObject*> pickers;
    PickClicker user(top, {centre + QPoint(-100, -80), centre + QPoint(-80, 40), centre + QPoint(150, 80)},
                     ObjectPickerClicks({0, 0, 1}, pickers));
    GetCommandManager()->ExecCommand(L"Flow", false, false);
    EXPECT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_PointObject) == 3 && !IsACommandRunning(); },
                                15000));
    top->repaint();
    QTest::qWait(100);
    SaveScreen(*window, "flow_object_picker_window");
    EXPECT_EQ(pickers.size(), 2u) << "one picker for the base, one for the target";
    ASSERT_EQ(CountObjects(GeomObject_PointObject), 3);
    auto* flowed = dynamic_cast<PointObject*>(database->GetObjects().back().Get());
    ASSERT_NE(flowed, nullptr);
    // Onto the target, a quarter along it from the end clicked near (the flow's own accuracy is its tests').
    const double length = (at(150, -100) - at(150, 100)).Length();
    EXPECT_LT((flowed->GetPoint() - at(150, 50)).Length(), 0.1 * length);
    EXPECT_FALSE(moved->HasFlag(ObjectFlags::SelectionLock) || base->HasFlag(ObjectFlags::SelectionLock))
        << "the command's selection locks end with it";
}

// Showing a subset from the window: only the hidden curves are shown while the pick waits under its page; a
// click picks one, and the right click stands for the page's "Done": that curve comes back, the other stays
// hidden.
TEST_F(MainWindowTest, AnObjectPickerShowsTheClickedOneOfTheHiddenCurves)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* shown = CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, 40)), OnWorldPlane(*top, centre + QPoint(100, 40)));
    Curve* kept = CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, -40)), OnWorldPlane(*top, centre + QPoint(100, -40)));
    database->AddObject(shown);
    database->AddObject(kept);
    shown->SetHidden(true);
    kept->SetHidden(true);
    std::vector<WaitableObject*> pickers;
    // The window as the user sees it before the "Done": the hidden curves shown, the clicked one selected.
    auto ready = [clicks = ObjectPickerClicks({0, 0}, pickers), window](size_t next)
    {
        const bool due = clicks(next);
        if (due && next == 1)
            SaveScreen(*window, "show_subset_window");
        return due;
    };
    PickClicker user(top, {centre + QPoint(30, 40), centre + QPoint(0, 100)}, ready, {Qt::LeftButton, Qt::RightButton});
    GetCommandManager()->ExecCommand(L"script:qor.geometryDatabase.showSubset();", false, false);
    EXPECT_EQ(pickers.size(), 1u);
    EXPECT_FALSE(shown->IsHidden());
    EXPECT_TRUE(shown->IsSelected());
    EXPECT_TRUE(kept->IsHidden());
}

// "Fillet" on a selected polyline from the window: its two corners show as points, a click picks the upper
// one and the right click stands for the page's "Done": only that corner is rounded.
TEST_F(MainWindowTest, AnObjectPickerTakesTheClickedCornerOfAFillet)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    auto at = [&](const QPoint& pixel) { return OnWorldPlane(*top, centre + pixel); };
    const QPoint upper(0, -60), lower(0, 60);
    const BasePoint3D<double> points[] = {at({-100, -60}), at(upper), at(lower), at({100, 60})};
    Curve* polyline = CreatePolylineCurve(points, 4);
    GetGeometryDatabase()->AddObject(polyline);
    polyline->SetSelected(true);
    std::vector<WaitableObject*> pickers;
    PickClicker user(top, {centre + upper, centre + QPoint(-60, 100)}, ObjectPickerClicks({0, 0}, pickers),
                     {Qt::LeftButton, Qt::RightButton});
    GetCommandManager()->ExecCommand(L"Fillet", false, false);
    // The polyline alone is already one curve: the wait is for the command to have run.
    EXPECT_TRUE(QTest::qWaitFor([] { return CommandEnded() && CountObjects(GeomObject_Curve) == 1; }, 15000));
    QTest::qWait(100);
    SaveScreen(*window, "fillet_corner_window");
    EXPECT_EQ(pickers.size(), 1u);
    ASSERT_EQ(CountObjects(GeomObject_Curve), 1);
    EXPECT_EQ(CountObjects(GeomObject_PointObject), 0) << "the corner points go with the picking";
    Curve* rounded = nullptr;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        rounded = object->GetType() == GeomObject_Curve ? static_cast<Curve*>(object) : rounded;
    ASSERT_NE(rounded, polyline);
    auto distance = [&](const BasePoint3D<double>& point)
    {
        return (rounded->EvaluatePoint(rounded->GetClosestPoint(point)) - point).Length();
    };
    EXPECT_GT(distance(points[1]), 0.1) << "the clicked corner is rounded";
    EXPECT_LT(distance(points[2]), 1e-6) << "the other corner stays sharp";
}
} // namespace

namespace
{
// The errors the scripts stopped with while it lives.
class ScriptErrorLog
{
public:
    ScriptErrorLog()
    {
        Errors().clear();
        SetScriptErrorDisplay([](const ScriptErrorInfo& info, const std::wstring&)
                              { Errors().push_back(QString::fromStdWString(info.message).toStdString()); });
    }
    ~ScriptErrorLog() { SetScriptErrorDisplay(nullptr); }
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
};

// Launches the command from inside an event, as a click on its side-pane button does: the command manager
// then takes the launch up once that event (and the page loads it starts) is over.
void LaunchFromTheWindow(const std::wstring& command)
{
    QTimer::singleShot(0, GetMainWindow(), [command] { GetCommandManager()->ExecCommand(command, false, false); });
}

CommandUIContainer* CommandArea()
{
    return dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
}

// Whether the side pane shows its "The calculation failed." note.
bool FailedNoteShown(UIPanel& side)
{
    return side.page()
               ->mainFrame()
               ->evaluateJavaScript("getComputedStyle(document.getElementById('CalculationFailed')).display")
               .toString() != QStringLiteral("none");
}

// The bounding box of the document's only object of the kind.
BoundingBox BoxOfThe(GeomObject_Type type)
{
    BoundingBox box;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
    {
        if (object->GetType() == type)
        {
            EXPECT_TRUE(object->GetBoundingBox(box));
        }
    }
    return box;
}

// Launches the file command from the window, types the path into its file dialog and presses Enter, then
// reads the message box that follows and OKs it.  Returns the message.
QString RunFileCommandAndAnswerItsMessage(const wchar_t* command, const QString& path)
{
    WhenReady name(
        []
        {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed();
        },
        [&]
        {
            auto* field = QApplication::activeModalWidget()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClicks(field, path);
            QTest::keyClick(field, Qt::Key_Return);
        });
    QString message;
    WhenReady answer(
        [] { return GetDialogManager()->GetLast() && IsShown(GetDialogManager()->GetLast()); },
        [&]
        {
            Dialog* box = GetDialogManager()->GetLast();
            message = box->GetFrame()->findFirstElement(QStringLiteral("#Message")).toPlainText();
            ClickElement(box, "DialogOK");
        });
    LaunchFromTheWindow(command);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.Done() && CommandEnded(); }, 15000));
    EXPECT_TRUE(name.Done());
    return message;
}

// The names of the document's styles, in list order.
std::vector<std::wstring> StyleNames()
{
    std::vector<std::wstring> names;
    for (const CRefPtr<ObjectStyle>& style : GetObjectStyleManager().GetStyles())
        names.push_back(style->GetName());
    return names;
}

// A named document marks its window once it has unsaved changes; New from the window puts the default styles
// back in place of the ones the user added, and a file that brings no styles of its own gets the defaults too.
TEST_F(MainWindowTest, TheWindowMarksUnsavedChangesAndNewAndOpenedFilesGetTheirOwnStyles)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    const std::vector<std::wstring> defaults = StyleNames();
    ASSERT_FALSE(defaults.empty());
    RunScript(L"qor.geometryDatabase.addStyle().name = 'Brass';");
    ASSERT_EQ(StyleNames().size(), defaults.size() + 1);
    GeomObjectBase* box = CreateBox({}, 2, 3, 4);
    box->SetStyleIndex(static_cast<uint32_t>(defaults.size()), true);
    database->AddObject(box);
    const std::wstring model = m_Dir.filePath("model.3dm").toStdWString();
    ASSERT_TRUE(database->SaveAs(model, L"", {}));
    QTest::qWait(400);
    EXPECT_FALSE(window->isWindowModified());

    database->AddObject(CreatePointObject({1, 2, 3}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified(); }, 2000));

    DocumentFileServices& files = GetDocumentFileServices();
    const DocumentFileServices saved = files;
    // The user answers the save question with "Don't save".
    files.promptSaveChangesPage = nullptr;
    files.askSaveChanges = [] { return 1; };
    LaunchFromTheWindow(L"New");
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && database->IsEmpty(); }, 10000));
    files = saved;
    EXPECT_EQ(StyleNames(), defaults);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 2000));

    RunScript(L"qor.geometryDatabase.open('" + model + L"', true);");
    RunScript(L"qor.geometryDatabase.addStyle().name = 'Copper';");
    const std::wstring step = QString(QOR_SHARED_TESTDATA_DIR "/models/screw.step").toStdWString();
    RunScript(L"qor.geometryDatabase.open('" + step + L"', true);");
    EXPECT_FALSE(database->IsEmpty());
    EXPECT_EQ(StyleNames(), defaults);
}

// A file command from the window whose file the user names in its file dialog: a damaged file, or a type
// that no reader or writer takes, is said so in a message box, and the document stays as it was; nothing
// is written.
TEST_F(MainWindowTest, AFileCommandOnAFileItCannotTakeSaysSoAndKeepsTheDocument)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    GeomObjectBase* point = CreatePointObject({1, 2, 3});
    database->AddObject(point);
    // The point's style is one the user added: a failed open must leave it in the list.
    RunScript(L"qor.geometryDatabase.addStyle().name = 'Brass';");
    const std::vector<std::wstring> styles = StyleNames();
    point->SetStyleIndex(static_cast<uint32_t>(styles.size() - 1), true);
    const std::wstring model = m_Dir.filePath("model.3dm").toStdWString();
    ASSERT_TRUE(database->SaveAs(model, L"", {}));
    point->SetSelected(true);
    const auto write = [&](const char* name, const QByteArray& bytes)
    {
        QFile file(m_Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("damaged.3dm", QByteArray(4000, '\x5a'));
    write("mesh.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

    struct Case
    {
        const wchar_t* command;
        const char* file;
        const char* said; // a part of the message
    } const cases[] = {
        {L"Open", "damaged.3dm", "could not be read"},
        {L"Open", "mesh.obj", "cannot be opened"},
        {L"Import", "mesh.obj", "cannot be opened"},
        {L"SaveAs", "notes.txt", "cannot be written"},
        {L"Export", "drawing.dxf", "cannot be written"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromStdWString(c.command).toStdString() + " " + c.file);
        const QString path = m_Dir.filePath(c.file);
        const QString message = RunFileCommandAndAnswerItsMessage(c.command, path);
        EXPECT_TRUE(message.contains(QLatin1String(c.said))) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        ASSERT_EQ(database->GetObjects().size(), 1u);
        EXPECT_EQ(database->GetObjects().front().Get(), point);
        EXPECT_EQ(database->GetCurrentFileName(), model);
        EXPECT_FALSE(database->IsDirty());
        EXPECT_EQ(StyleNames(), styles);
    }
    EXPECT_FALSE(QFile::exists(m_Dir.filePath("notes.txt")));
    EXPECT_FALSE(QFile::exists(m_Dir.filePath("drawing.dxf")));
}

// What the user sees of the views: each viewport's camera, scale, pivot and own plane, with the global
// construction plane and the layout.
struct ViewsSeen
{
    struct Camera
    {
        BasePoint3D<double> camera, direction, up, pivot;
        bool perspective;
        double scale;
        BaseParamPlane<double> cplane;
        bool operator==(const Camera&) const = default;
    };
    std::vector<Camera> cameras;
    BaseParamPlane<double> cplane;
    ViewPanel::ViewMode mode;
    bool operator==(const ViewsSeen&) const = default;
};

ViewsSeen SeeViews(const ViewPanel& panel)
{
    ViewsSeen seen{{}, GetGlobalCPlane(), panel.GetViewMode()};
    for (const Viewport* viewport : panel.GetViewports())
    {
        const View& view = viewport->GetView();
        seen.cameras.push_back({view.Camera, view.Direction, view.Up, viewport->GetRotationPivot(), view.Perspective,
                                view.Scale, viewport->GetCPlane()});
    }
    return seen;
}

// An open of a damaged file from the window says so and leaves all of the document as it was: not only its
// objects and name, but the views the user had set, the construction plane, the layout, the selection
// filters and the undo history.
TEST_F(MainWindowTest, AFailedOpenLeavesTheViewsConstructionPlaneFiltersAndUndoAsTheyWere)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    auto& panel = *static_cast<ViewPanel*>(window->GetViewPanel());
    GeometryDatabase* database = GetGeometryDatabase();
    UndoManager& undo = GetUndoManager();
    undo.OnCommandStart();
    database->AddObject(CreateBox({}, 2, 3, 4));
    undo.OnCommandEnd(L"Add");
    ASSERT_EQ(undo.GetUndoCount(), 1u);
    // Saved, so that the open does not ask about changes first.
    ASSERT_TRUE(database->SaveAs(m_Dir.filePath("model.3dm").toStdWString(), L"", {}));
    ASSERT_TRUE(SetCPlane(BaseParamPlane<double>({1, 2, 3}, {0, 1, 1}), true, false));
    panel.GetFrontViewport()->PanView(3, -2, 0);
    panel.GetTopViewport()->ZoomView(0.5, nullptr, false);
    panel.Get3DViewport()->RotateView(0.4, 0.2, 0, true);
    GetSelectionFilters().types.insert(GeomObject_BRep);
    const ViewsSeen before = SeeViews(panel);
    QFile damaged(m_Dir.filePath("damaged.3dm"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4000, '\x5a'));
    damaged.close();

    const QString message = RunFileCommandAndAnswerItsMessage(L"Open", damaged.fileName());
    EXPECT_TRUE(message.contains(QLatin1String("could not be read"))) << message.toStdString();
    EXPECT_EQ(database->GetObjects().size(), 1u);
    EXPECT_TRUE(SeeViews(panel) == before) << "the views or the construction plane changed";
    EXPECT_EQ(GetSelectionFilters().types, std::set<int32_t>{GeomObject_BRep});
    EXPECT_EQ(undo.GetUndoCount(), 1u);
    undo.ExecUndo();
    EXPECT_TRUE(database->GetObjects().empty()) << "the kept step undoes the box";
    GetSelectionFilters().Clear();
    ResetCPlane();
}

// The box of every object of the document.
BoundingBox ModelBox()
{
    BoundingBox box;
    for (const auto& object : GetGeometryDatabase()->GetObjects())
    {
        BoundingBox one;
        if (object->GetBoundingBox(one))
            box.Union(one);
    }
    return box;
}

// Whether the box's corners all show inside the viewport, and the box is not lost in it: it spans at least
// a third of the viewport across or up.  A fit shows the model itself with a margin; the corners of the box
// of a round model stand out of it a little in perspective, so they may reach 5% past the edges.
::testing::AssertionResult ShowsWholeBox(const Viewport& viewport, const BoundingBox& box)
{
    const View& view = viewport.GetView();
    double left = std::numeric_limits<double>::max(), right = -left, top = left, bottom = -left;
    for (int i = 0; i < 8; ++i)
    {
        const BasePoint3D<double> corner{i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                         i & 4 ? box.max.z : box.min.z};
        BasePoint2D<double> at;
        if (!view.ProjectPointToScreenCheckPerspective(corner, at))
            return ::testing::AssertionFailure() << GetName(&viewport) << ": a corner is behind the eye";
        left = std::min(left, at.x), right = std::max(right, at.x);
        top = std::min(top, at.y), bottom = std::max(bottom, at.y);
    }
    const double w = viewport.width(), h = viewport.height();
    const double slackX = view.Perspective ? w / 20 : 0, slackY = view.Perspective ? h / 20 : 0;
    if (left < -slackX || top < -slackY || right > w + slackX || bottom > h + slackY)
        return ::testing::AssertionFailure() << GetName(&viewport) << ": the box shows at " << left << ".." << right
                                             << " x " << top << ".." << bottom << " in " << w << " x " << h;
    if (right - left < w / 3 && bottom - top < h / 3)
        return ::testing::AssertionFailure() << GetName(&viewport) << ": the box is only " << right - left << " x "
                                             << bottom - top << " in " << w << " x " << h;
    return ::testing::AssertionSuccess();
}

// A STEP or IGES file opened from the command line, before the window first shows: every viewport is
// fitted to what was read, the tall screw too in the Front and Right views.  The IGES file is the
// program's own export of the screw.
TEST_F(MainWindowTest, AnExchangeFileOpenedAtStartShowsTheWholeModelInEveryViewport)
{
    const std::wstring step = QStringLiteral(QOR_SHARED_TESTDATA_DIR "/models/screw.step").toStdWString();
    if (!QFile::exists(QString::fromStdWString(step)))
        GTEST_SKIP() << "needs the shared test data";
    const std::wstring iges = m_Dir.filePath("screw.igs").toStdWString();
    for (const std::wstring& file : {step, iges})
    {
        SCOPED_TRACE(QString::fromStdWString(file).toStdString());
        QorMainWindow* window = StartDocument(file);
        ASSERT_NE(window, nullptr);
        const BoundingBox box = ModelBox();
        ASSERT_TRUE(box.valid);
        for (Viewport* viewport : static_cast<ViewPanel*>(window->GetViewPanel())->GetViewports())
            EXPECT_TRUE(ShowsWholeBox(*viewport, box));
        if (file == step)
        {
            for (const auto& object : GetGeometryDatabase()->GetObjects())
                object->SetSelected(true);
            ASSERT_TRUE(GetGeometryDatabase()->Export(iges, L"", {}));
        }
        EndDocument();
    }
}

// Line from the window with "Both sides" switched on in its options page: the factory follows the check
// button, and two clicks in the Top viewport give the line through the first click's point as its middle,
// out to the second click's.
TEST_F(MainWindowTest, LineFromTheWindowIsDrawnBetweenTwoClicks)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const std::vector<QPoint> clicks = {centre + QPoint(-20, 10), centre + QPoint(50, -40)};
    const BasePoint3D<double> a = OnWorldPlane(*top, clicks[0]), b = OnWorldPlane(*top, clicks[1]);
    bool bothSides = false;
    std::unique_ptr<PickClicker> user;
    WhenReady switchOn(
        [] {
            return IsPointPickerWaiting() && CommandArea() &&
                   !CommandArea()->FindElement(L"bothSides").isNull();
        },
        [&]
        {
            CommandArea()->FindElement(L"bothSides").evaluateJavaScript(QStringLiteral("this.value = true"));
            bothSides = GetActiveFactories().front()->GetInput(2)->GetValue().ToBool();
            user = std::make_unique<PickClicker>(top, clicks);
        });
    LaunchFromTheWindow(L"Line");
    EXPECT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 1 && CommandEnded(); }, 15000));
    SaveScreen(*window, "line_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_TRUE(bothSides);
    ASSERT_EQ(CountObjects(GeomObject_Curve), 1);
    const BoundingBox box = BoxOfThe(GeomObject_Curve);
    const BasePoint3D<double> start = a * 2 - b;
    const double pixel = (b.x - a.x) / 70;
    EXPECT_NEAR(box.min.x, start.x, 1.5 * pixel);
    EXPECT_NEAR(box.max.x, b.x, 1.5 * pixel);
    EXPECT_NEAR(box.min.y, std::min(start.y, b.y), 1.5 * pixel);
    EXPECT_NEAR(box.max.y, std::max(start.y, b.y), 1.5 * pixel);
}

// The curves drawn point by point end on Enter, as their pages say: three clicks in the Top viewport, the
// mouse moved on, then Enter gives one curve from the first click to the third; the point that followed the
// mouse is not part of it.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowEndsItsCurveOnEnterWithoutThePointUnderTheMouse)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const std::vector<QPoint> clicks = {centre + QPoint(-80, -30), centre + QPoint(-20, 40), centre + QPoint(50, -30)};
    const QPoint mouse = centre + QPoint(110, 60);
    const BasePoint3D<double> first = OnWorldPlane(*top, clicks.front()), last = OnWorldPlane(*top, clicks.back());
    const BasePoint3D<double> following = OnWorldPlane(*top, mouse);
    const double pixel = (last.x - first.x) / 130;
    for (const wchar_t* command : {L"Polyline", L"Curve", L"InterpCurve"})
    {
        SCOPED_TRACE(QString::fromWCharArray(command).toStdString());
        const int before = CountObjects(GeomObject_Curve);
        PickClicker user(top, clicks);
        auto picker = [] { return dynamic_cast<PointPicker*>(GetWaitingPointPicker()); };
        WhenReady moveOn([&] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == clicks.size(); },
                         [&] { QCursor::setPos(top->mapToGlobal(mouse)); });
        // Enter once the last point follows the mouse.
        WhenReady enter(
            [&]
            {
                return moveOn.Done() && picker() && (picker()->pt - following).Length() < 2 * pixel;
            },
            [&] { QTest::keyClick(top, Qt::Key_Return); });
        // A command that Enter does not end waits for ever, and this test's waits with it, inside the
        // command's own: Escape ends it after a while, and the test fails.
        QElapsedTimer clock;
        clock.start();
        bool escaped = false;
        WhenReady rescue([&] { return clock.elapsed() > 10000 && IsACommandRunning(); },
                         [&]
                         {
                             escaped = true;
                             GetCommandManager()->BeginCancelCommand(CancelReason_Escape);
                         });
        LaunchFromTheWindow(command);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return CountObjects(GeomObject_Curve) == before + 1 && CommandEnded(); }, 20000));
        EXPECT_TRUE(enter.Done());
        EXPECT_FALSE(escaped) << "Enter ends the command";
        BoundingBox box;
        ASSERT_TRUE(GetGeometryDatabase()->GetObjects().back()->GetBoundingBox(box));
        EXPECT_NEAR(box.min.x, first.x, 1.5 * pixel);
        EXPECT_NEAR(box.max.x, last.x, 1.5 * pixel) << "the curve ends at the third click, not at the mouse";
    }
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
}

// Box from the window with its width and height typed into the options page: the factory inputs follow the
// fields as they are committed, and the corner clicks then give a box of the typed sizes.
// Types into a field of the command page as the user does once it has started typing, and commits with Enter.
void TypeIntoCommandPage(UIPanel& side, const wchar_t* id, const QString& text)
{
    QWebElement element = CommandArea()->FindElement(id);
    element.evaluateJavaScript(QStringLiteral("this.activateInline()"));
    QTest::keyClicks(&side, text);
    QTest::keyClick(&side, Qt::Key_Return);
}

TEST_F(MainWindowTest, ABoxTakesTheSizesTypedIntoItsOptionsPage)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const QPoint centre = top->rect().center();
    const std::vector<QPoint> clicks = {centre + QPoint(-60, 40), centre + QPoint(60, -40)};
    const BasePoint3D<double> a = OnWorldPlane(*top, clicks[0]);
    // The height is picked where its line shows, in the Front view (the typed height is what counts).
    Viewport* front = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_Front);
    ASSERT_NE(front, nullptr);
    const auto field = [](const wchar_t* id) { return CommandArea()->FindElement(id); };
    const auto input = [](size_t index) { return GetActiveFactories().front()->GetInput(index)->GetValue(); };
    const auto type = [&](const wchar_t* id, const QString& text) { TypeIntoCommandPage(*side, id, text); };
    double typedWidth = 0, typedHeight = 0, followed = -1;
    std::unique_ptr<PickClicker> user, heightUser;
    WhenReady typeWidth([&] { return IsPointPickerWaiting() && CommandArea() && !field(L"width").isNull(); },
                        [&] { type(L"width", QStringLiteral("3")); });
    // The commit shows the formatted value a moment before it reaches the binding.
    WhenReady typeHeight([&] { return typeWidth.Done() && input(2).ToDouble() == 3; },
                         [&]
                         {
                             typedWidth = input(2).ToDouble();
                             type(L"extrusion", QStringLiteral("2"));
                         });
    WhenReady pick(
        [&] { return typeHeight.Done() && input(4).ToDouble() == 2; },
        [&]
        {
            typedHeight = input(4).ToDouble();
            // A script that sets the field is followed the same way.
            field(L"height").evaluateJavaScript(QStringLiteral("this.value = 1.5"));
            followed = input(3).ToDouble();
            field(L"height").evaluateJavaScript(QStringLiteral("this.value = 0"));
            SaveScreen(*window, "box_options_typed");
            user = std::make_unique<PickClicker>(top, clicks);
            heightUser = std::make_unique<PickClicker>(front, std::vector<QPoint>{front->rect().center()},
                                                        PickClicker::PointPicksAfter(2));
        });
    LaunchFromTheWindow(L"Box");
    EXPECT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_BRep) == 1 && CommandEnded(); }, 20000));
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_EQ(typedWidth, 3);
    EXPECT_EQ(typedHeight, 2);
    EXPECT_EQ(followed, 1.5);
    ASSERT_EQ(CountObjects(GeomObject_BRep), 1);
    SaveScreen(*window, "box_window");
    // The base starts at the first click, 3 wide along x towards the second, as deep as the clicks apart.
    const BoundingBox box = BoxOfThe(GeomObject_BRep);
    const double depth = OnWorldPlane(*top, clicks[1]).y - a.y;
    const double pixel = depth / 80;
    EXPECT_NEAR(box.min.x, a.x, 1.5 * pixel);
    EXPECT_NEAR(box.max.x - box.min.x, 3, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, std::abs(depth), 1.5 * pixel);
    EXPECT_NEAR(box.max.z - box.min.z, 2, 1e-6);
}

// Every command script that binds its options page to factory inputs, launched from the window through the
// command manager: each gets past its bindings to its first wait with its page shown and no note of a
// failed calculation (nothing is picked yet), and is cancelled there without a script error.
TEST_F(MainWindowTest, EveryCommandThatBindsItsOptionsPageRunsToItsFirstWait)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    std::vector<std::wstring> commands;
    for (const QFileInfo& file : QDir(QString::fromStdWString(GetCommandsDir())).entryInfoList({"*.js"}, QDir::Files))
    {
        QFile script(file.filePath());
        if (script.open(QIODevice::ReadOnly) && script.readAll().contains("qor.ui.bindUIToInput("))
            commands.push_back(file.completeBaseName().toStdWString());
    }
    EXPECT_NE(std::find(commands.begin(), commands.end(), L"Line"), commands.end()) << "the system's own commands";
    for (const std::wstring& command : commands)
    {
        SCOPED_TRACE(QString::fromStdWString(command).toStdString());
        errors.Errors().clear();
        bool waited = false, pageShown = false, failedNoteShown = true;
        WhenReady cancel([] { return GetWaitableObjectManager().GetActiveWaitableObject() != nullptr; },
                         [&]
                         {
                             waited = true;
                             pageShown = CommandArea() && CommandArea()->GetUIStackSize() > 0;
                             failedNoteShown = FailedNoteShown(*side);
                             FireUIEvent(L"cancel");
                         });
        LaunchFromTheWindow(command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Done() && CommandEnded(); }, 10000));
        EXPECT_TRUE(waited);
        EXPECT_TRUE(pageShown);
        EXPECT_FALSE(failedNoteShown);
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_EQ(GetGeometryDatabase()->GetObjectCount(), 0u);
    }
}

// Every command script that reads its options with qor.command.getOption, launched from the window with
// nothing selected and no option ever set: an option the user has not set yet reads as unset, so each
// script and its page start without a script error, reach their first wait and are cancelled there.
TEST_F(MainWindowTest, EveryCommandThatReadsItsOptionsStartsWithoutAScriptError)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    std::vector<std::wstring> commands;
    for (const QFileInfo& file : QDir(QString::fromStdWString(GetCommandsDir())).entryInfoList({"*.js"}, QDir::Files))
    {
        QFile script(file.filePath());
        if (script.open(QIODevice::ReadOnly) && script.readAll().contains("getOption("))
            commands.push_back(file.completeBaseName().toStdWString());
    }
    EXPECT_NE(std::find(commands.begin(), commands.end(), L"Extrude"), commands.end()) << "the system's own commands";
    std::string saved;
    for (const std::wstring& command : commands)
    {
        SCOPED_TRACE(QString::fromStdWString(command).toStdString());
        errors.Errors().clear();
        // Every wait is cancelled, the second of a script that waits again too, and a file dialog the
        // command opens first is closed.
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, window,
                         [&command, &saved, window]
                         {
                             if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                             {
                                 dialog->reject();
                                 return;
                             }
                             const WaitableObject* waiting = GetWaitableObjectManager().GetActiveWaitableObject();
                             if (!waiting || waiting->GetEventState() != WaitableEvent_None)
                                 return;
                             // The first command waiting under its page, as the user sees it on a first run.
                             if (saved.empty() && CommandArea() && CommandArea()->GetUIStackSize() > 0)
                             {
                                 saved = QString::fromStdWString(command).toStdString();
                                 SaveScreen(*window, "first_run_options_window");
                             }
                             FireUIEvent(L"cancel");
                         });
        cancel.start(100);
        bool launched = false;
        QTimer::singleShot(0, window, [&] { launched = GetCommandManager()->ExecCommand(command, false, false); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return launched && CommandEnded(); }, 10000));
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    }
}
} // namespace

namespace
{
// Every command with an options page, launched from the window and waiting under its page in the side pane:
// no label that follows something on its line breaks across lines (a box left at the end of one line, its
// text on the next) and no label runs into the one beside it ("Cap endsSections"), as the side-by-side
// labels of many pages did.
TEST_F(MainWindowTest, EveryCommandPageShowsEachOptionApartFromTheNext)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    std::vector<std::wstring> commands;
    for (const QFileInfo& file : QDir(QString::fromStdWString(GetCommandsDir())).entryInfoList({"*.htm"}, QDir::Files))
    {
        QFile page(file.filePath());
        if (page.open(QIODevice::ReadOnly) && page.readAll().contains("<label"))
            commands.push_back(file.completeBaseName().toStdWString());
    }
    EXPECT_NE(std::find(commands.begin(), commands.end(), L"Loft"), commands.end()) << "the system's own pages";
    // The labels shown, in page order, that break across lines or touch the one before on its line.
    const QString check = QStringLiteral(
        "(function () {"
        "  var faults = [], before = null, labels = document.querySelectorAll('label');"
        "  for (var i = 0; i < labels.length; ++i) {"
        "    var label = labels[i], box = label.getBoundingClientRect();"
        "    if (box.width == 0 && box.height == 0) continue;"
        "    var name = label.textContent.replace(/\\s+/g, ' ').trim();"
        "    var parts = label.getClientRects(), start = label.parentNode.getBoundingClientRect().left;"
        "    for (var k = 1; k < parts.length && parts[0].left > start + 2; ++k)"
        "      if (parts[k].top >= parts[0].bottom - 1) { faults.push(name + ' breaks across lines'); break; }"
        "    if (before && box.top < before.box.bottom - 1 && box.left >= before.box.left &&"
        "        box.left < before.box.right + 4)"
        "      faults.push(name + ' runs into ' + before.name);"
        "    before = {box: box, name: name};"
        "  }"
        "  return faults.join('; ');"
        "})()");
    std::vector<std::wstring> looked;
    for (const std::wstring& command : commands)
    {
        SCOPED_TRACE(QString::fromStdWString(command).toStdString());
        QString faults;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, window,
                         [&]
                         {
                             if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                             {
                                 dialog->reject();
                                 return;
                             }
                             const WaitableObject* waiting = GetWaitableObjectManager().GetActiveWaitableObject();
                             if (!waiting || waiting->GetEventState() != WaitableEvent_None)
                                 return;
                             if ((looked.empty() || looked.back() != command) && CommandArea() &&
                                 CommandArea()->GetUIStackSize() > 0)
                             {
                                 looked.push_back(command);
                                 faults = CommandArea()->GetTopFrame()->evaluateJavaScript(check).toString();
                             }
                             FireUIEvent(L"cancel");
                         });
        watch.start(100);
        bool launched = false;
        QTimer::singleShot(0, window, [&] { launched = GetCommandManager()->ExecCommand(command, false, false); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return launched && CommandEnded(); }, 10000));
        EXPECT_EQ(faults.toStdString(), "");
    }
    for (const wchar_t* command : {L"Loft", L"Sweep", L"Offset", L"Inset"})
        EXPECT_NE(std::find(looked.begin(), looked.end(), command), looked.end()) << "its page was looked at";
}
} // namespace

namespace
{
// The pixel of the Top viewport where the grip's hot spot lies, found as the pixel nearest to it.
QPoint GripPixel(Viewport& top, const GripData& data, int grip)
{
    const BasePoint2D<double> anchor = [&]
    {
        BasePoint2D<double> s;
        top.GetView().ProjectPointToScreen(grip == c_RotationGrip ? data.frame.Evaluate(data.width / 2, data.height, 0)
                                                                  : data.EvaluateCorner(grip),
                                           s);
        return s;
    }();
    QPoint best(int(anchor.x), int(anchor.y));
    double bestDistance = std::numeric_limits<double>::max();
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx)
        {
            double distance2 = 0;
            int nearest = -1;
            const BasePoint2D<double> at{anchor.x + dx, anchor.y + dy};
            HitTestGrips(top.GetView(), at, data, distance2, nearest);
            if (nearest == grip && distance2 < bestDistance)
            {
                bestDistance = distance2;
                best = QPoint(int(at.x), int(at.y));
            }
        }
    return best;
}

// The Top viewport, active, with points landing where the mouse is rather than on the grid.
// The drags below measure exact turns and scales: neither the grid nor an object snap may move their points.
Viewport* TopViewportWithoutSnaps(QorMainWindow& window)
{
    EXPECT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = false;", L"test.js"));
    return ActiveTopViewport(window);
}

BoundingBox BRepBox()
{
    BoundingBox box;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_BRep && !object->IsHidden())
            object->GetBoundingBox(box);
    return box;
}

// With one side typed, the opposite corner clicked a few pixels off the square's corner snaps to it.
TEST_F(MainWindowTest, ABoxTakesTheSquaresCornerClickedNearItOnceOneSideIsTyped)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    Viewport* front = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_Front);
    ASSERT_NE(front, nullptr);
    const QPoint first = top->rect().center() + QPoint(-40, 30);
    const BasePoint3D<double> a = OnWorldPlane(*top, first);
    BasePoint2D<double> corner;
    top->GetView().ProjectPointToScreen(a + BasePoint3D<double>{3, 3, 0}, corner);
    const QPoint nearCorner(int(std::lround(corner.x)) + 3, int(std::lround(corner.y)) - 2);
    const auto input = [](size_t index) { return GetActiveFactories().front()->GetInput(index)->GetValue(); };
    std::unique_ptr<PickClicker> user, heightUser;
    WhenReady typeWidth([&] { return IsPointPickerWaiting() && CommandArea() && !CommandArea()->FindElement(L"width").isNull(); },
                        [&] { TypeIntoCommandPage(*side, L"width", QStringLiteral("3")); });
    WhenReady typeHeight([&] { return typeWidth.Done() && input(2).ToDouble() == 3; },
                         [&] { TypeIntoCommandPage(*side, L"extrusion", QStringLiteral("2")); });
    WhenReady pick([&] { return typeHeight.Done() && input(4).ToDouble() == 2; },
                   [&]
                   {
                       user = std::make_unique<PickClicker>(top, std::vector<QPoint>{first, nearCorner});
                       heightUser = std::make_unique<PickClicker>(front, std::vector<QPoint>{front->rect().center()},
                                                                   PickClicker::PointPicksAfter(2));
                   });
    LaunchFromTheWindow(L"Box");
    EXPECT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_BRep) == 1 && CommandEnded(); }, 20000));
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ASSERT_EQ(CountObjects(GeomObject_BRep), 1);
    const BoundingBox box = BoxOfThe(GeomObject_BRep);
    EXPECT_NEAR(box.max.x - box.min.x, 3, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, 3, 1e-6) << "the corner did not snap to the square";
    EXPECT_NEAR(box.min.y, a.y, 1e-6);
    EXPECT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = true; qor.drawingAids.objectSnap = true;", L"test.js"));
}

// A box 120 by 60 pixels about the Top viewport's centre, as deep as it is wide (not added).
CRefPtr<BRep> BoxAboutTheCentre(Viewport& top)
{
    const QPoint centre = top.rect().center();
    const BasePoint3D<double> a = OnWorldPlane(top, centre + QPoint(-60, 30)),
                              b = OnWorldPlane(top, centre + QPoint(60, -30));
    return CRefPtr<BRep>(
        CreateBox(BaseParamPlane<double>(a, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), b.x - a.x, b.y - a.y, b.x - a.x));
}

// The object selected and drawn: its edit frame in the Top viewport.
GripData SelectedFrame(Viewport& top, GeomObjectBase& object)
{
    object.SetSelected(true);
    InvalidateViewports();
    QTest::qWait(200);
    GripData data;
    GetGripManager().Update();
    EXPECT_TRUE(GetGripManager().GetGripData(&top, data));
    return data;
}

// A selected box in the Top viewport: its edit frame's corner grip dragged outward with the mouse scales it
// about its centre, and a click on the rotation grip opens the wheels, whose Top wheel dragged a quarter
// turn turns the box; a click beside the wheels closes them.
TEST_F(MainWindowTest, AGripDragScalesTheSelectedBoxAndARotationWheelTurnsIt)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    CRefPtr<BRep> box = BoxAboutTheCentre(*top);
    GetGeometryDatabase()->AddObject(box.Get());
    GripData data = SelectedFrame(*top, *box);
    const BoundingBox before = BRepBox();
    const double pixel = (before.max.x - before.min.x) / 120;

    // Corner 3 (top right) dragged 30 pixels out each way: about the centre, by the larger of the two ratios
    // of the pointer's offsets from the centre to the half sides.
    const QPoint corner = GripPixel(*top, data, 3);
    const QPoint cornerTo = corner + QPoint(30, -30);
    {
        UserInput user;
        user.Move(top, corner).Wait(100).Press(top, Qt::LeftButton, corner).Move(top, corner + QPoint(15, -15));
        user.Move(top, cornerTo).Wait(100).Step([&] { SaveScreen(*window, "grip_drag_window"); });
        user.Release(top, Qt::LeftButton, cornerTo);
        ASSERT_TRUE(user.Run());
    }
    const BoundingBox scaled = BRepBox();
    const BasePoint3D<double> middle = (before.min + before.max) * 0.5;
    const BasePoint3D<double> to = OnWorldPlane(*top, cornerTo);
    const double factor =
        std::max((to.x - middle.x) / (before.max.x - middle.x), (to.y - middle.y) / (before.max.y - middle.y));
    EXPECT_GT(factor, 1.2);
    EXPECT_NEAR(scaled.max.x - scaled.min.x, (before.max.x - before.min.x) * factor, 2 * pixel);
    EXPECT_NEAR(scaled.max.y - scaled.min.y, (before.max.y - before.min.y) * factor, 2 * pixel);
    EXPECT_NEAR((scaled.min.x + scaled.max.x) / 2, middle.x, pixel);
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_BRep && !object->IsHidden())
            EXPECT_TRUE(static_cast<BRep*>(object)->IsSolid());

    // The rotation grip clicked: the wheels; the Top wheel pressed on its right and dragged up to its top.
    QTest::qWait(100);
    GetGripManager().Update();
    ASSERT_TRUE(GetGripManager().GetGripData(top, data));
    const QPoint rotation = GripPixel(*top, data, c_RotationGrip);
    const BasePoint3D<double> wheelCentre = data.frame.Evaluate(data.width / 2, data.height / 2, 0);
    const double radius = 0.5 * std::sqrt(data.width * data.width + data.height * data.height);
    const auto pixelOf = [&](const BasePoint3D<double>& p)
    {
        BasePoint2D<double> s;
        top->GetView().ProjectPointToScreen(p, s);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    };
    const QPoint onWheel = pixelOf(wheelCentre + BasePoint3D<double>{radius, 0, 0});
    const QPoint wheelTop = pixelOf(wheelCentre + BasePoint3D<double>{0, radius, 0});
    const QPoint quarter = pixelOf(wheelCentre + BasePoint3D<double>{radius, radius, 0} * std::sqrt(0.5));
    const QPoint beside = top->rect().topLeft() + QPoint(20, 20);
    bool wheelsShown = false;
    {
        UserInput user;
        user.Move(top, rotation).Wait(100).Press(top, Qt::LeftButton, rotation).Release(top, Qt::LeftButton, rotation);
        user.Wait(200).Move(top, onWheel).Wait(200).Step(
            [&]
            {
                wheelsShown = AreGripsWheelsActive();
                SaveScreen(*window, "rotation_wheels_window");
            });
        user.Press(top, Qt::LeftButton, onWheel).Move(top, quarter).Move(top, wheelTop).Wait(100);
        user.Release(top, Qt::LeftButton, wheelTop).Wait(200);
        user.Move(top, beside).Wait(100).Press(top, Qt::LeftButton, beside).Release(top, Qt::LeftButton, beside);
        ASSERT_TRUE(user.Run(15000));
    }
    EXPECT_TRUE(wheelsShown);
    EXPECT_TRUE(QTest::qWaitFor([] { return !AreGripsWheelsActive(); }, 3000));
    // A quarter turn: the long side now runs along y.
    const BoundingBox turned = BRepBox();
    EXPECT_NEAR(turned.max.x - turned.min.x, scaled.max.y - scaled.min.y, 2 * pixel);
    EXPECT_NEAR(turned.max.y - turned.min.y, scaled.max.x - scaled.min.x, 2 * pixel);
    EXPECT_NEAR((turned.min.x + turned.max.x) / 2, wheelCentre.x, 2 * pixel);
    top->repaint();
    QTest::qWait(100);
    SaveScreen(*window, "rotation_wheel_turned_window");
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(GetGeometryDatabase()->GetObjects().begin(),
                                                                GetGeometryDatabase()->GetObjects().end()))
        GetGeometryDatabase()->RemoveObject(object);
}
} // namespace

namespace
{
// A 200 × 100 picture as a background image on the rectangle between two pixels of the Top viewport.
BackgroundImage* AddPictureBetween(Viewport& top, const QPoint& lowerLeft, const QPoint& upperRight)
{
    const BasePoint3D<double> a = OnWorldPlane(top, lowerLeft), b = OnWorldPlane(top, upperRight);
    auto* image = new BackgroundImage;
    image->image = QImage(200, 100, QImage::Format_ARGB32);
    image->image.fill(QColor(40, 40, 200));
    image->frame.origin = a;
    image->width = b.x - a.x;
    image->height = b.y - a.y;
    AddBackgroundImage(image);
    return image;
}

// "AlignBackgroundImage" from the window: its first two clicks on the image's lower corners, its last two
// twice as far apart elsewhere: the lower-left corner lands on the third click and the image doubles.
TEST_F(MainWindowTest, AnAlignedBackgroundImageLandsOnTwoClickedTargets)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    BackgroundImage* image = AddPictureBetween(*top, centre + QPoint(-100, 60), centre + QPoint(-20, 20));
    const double width = image->width, height = image->height;
    const std::vector<QPoint> clicks = {centre + QPoint(-97, 57), centre + QPoint(-23, 57), centre + QPoint(0, 80),
                                        centre + QPoint(148, 80)};
    const BasePoint3D<double> p3 = OnWorldPlane(*top, clicks[2]);
    const double pixel = width / 80;
    PickClicker user(top, clicks);
    GetCommandManager()->ExecCommand(L"AlignBackgroundImage", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->width > 1.5 * width && !IsACommandRunning(); }, 15000));
    top->repaint();
    QTest::qWait(100);
    SaveScreen(*window, "align_background_image_window");
    EXPECT_NEAR(image->width, 2 * width, 4 * pixel);
    EXPECT_NEAR(image->height, 2 * height, 2 * pixel);
    // The first click, 3 pixels inside the corner (6 of the doubled image), landed on the third.
    EXPECT_NEAR(image->frame.Evaluate(6 * pixel, 6 * pixel, 0).DistanceTo(p3), 0, 2 * pixel);
    EXPECT_NEAR(image->frame.xaxis.x, 1, 1e-9);
    GetBackgroundImageManager().images.clear();
}

} // namespace

namespace
{
// The background-image editor's script in the window: an image dragged with the mouse moves with it, and
// "done" ends the script.
TEST_F(MainWindowTest, TheBackgroundImageEditorScriptMovesADraggedImage)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    BackgroundImage* image = AddPictureBetween(*top, centre + QPoint(-100, 60), centre + QPoint(60, -20));
    const BasePoint3D<double> origin = image->frame.origin;
    const QPoint from = centre + QPoint(-60, 40), to = centre + QPoint(10, 10);
    const BasePoint3D<double> moved = OnWorldPlane(*top, to) - OnWorldPlane(*top, from);
    bool gripsShown = false;
    UserInput user;
    user.Wait(300).Move(top, from).Wait(100).Step([&] { gripsShown = image->showGrips; });
    user.Press(top, Qt::LeftButton, from).Move(top, from + QPoint(20, -10)).Move(top, to).Wait(100);
    user.Release(top, Qt::LeftButton, to).Wait(100).Step([&] { SaveScreen(*window, "background_image_editor_window"); });
    user.Step([] { GetWaitableObjectManager().WaitableObjectUIEvent(L"done"); });
    user.Start();
    QFile script(QString::fromStdWString(GetCommandsDir()) + "EditBackgroundImages.js");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    RunScript(QString::fromUtf8(script.readAll()).toStdWString());
    EXPECT_TRUE(user.Finish(15000));
    EXPECT_TRUE(gripsShown);
    EXPECT_FALSE(image->showGrips) << "the grips go with the editor";
    const double pixel = image->width / 160;
    EXPECT_NEAR(image->frame.origin.DistanceTo(origin + moved), 0, 1.5 * pixel);
    GetBackgroundImageManager().images.clear();
}
} // namespace

namespace
{
// A user who follows a list of steps, each once its condition holds and its delay has passed since the
// step before.  The steps run from timers and may block (a press waits for its release or drag): the later
// steps then run from inside that wait.
class StepUser
{
public:
    struct Step
    {
        int delayMs;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit StepUser(QWidget* owner, std::vector<Step> steps) : m_Owner(owner), m_Steps(std::move(steps))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, owner, [this] { Tick(); });
        m_Since.start();
        m_Timer.start(20);
    }
    bool Done() const { return m_Next >= m_Steps.size(); }
    size_t Next() const { return m_Next; }

private:
    void Tick()
    {
        if (Done())
            return;
        const Step& step = m_Steps[m_Next];
        if (m_Since.elapsed() < step.delayMs || (step.ready && !step.ready()))
            return;
        const size_t index = m_Next++;
        m_Since.start();
        // Not from the poll timer itself: the toolkit does not fire a timer again while its slot runs.
        QTimer::singleShot(0, m_Owner, [this, index] { m_Steps[index].act(); });
    }

    QWidget* m_Owner;
    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    QElapsedTimer m_Since;
    QTimer m_Timer;
};

BasePoint3D<double> Coordinates(const std::wstring& text)
{
    const QStringList parts = QString::fromStdWString(text).split(',');
    if (parts.size() != 3)
        return {std::nan(""), 0, 0};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble()};
}

// A command script picks points in the Top viewport as a user gives them: a click; a move along the base
// point's X direction, which shows the straight snap's label beside it; a drag, which draws a
// construction line that the drawing aids then rotate, divide and move; a click with a typed distance and
// angle; and typed coordinates with a restriction.
TEST_F(MainWindowTest, APointPickerScriptTakesClicksDragsConstructionLinesAndTypedConstraints)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const QPoint a = centre + QPoint(-100, 60), along = a + QPoint(120, 2), b = centre + QPoint(-40, -20),
                 dragOn = b + QPoint(40, -10), c = b + QPoint(120, 0), d = centre + QPoint(60, 40),
                 e = centre + QPoint(130, -90), toward = e + QPoint(40, -48);
    const double pixel = OnWorldPlane(*top, centre).DistanceTo(OnWorldPlane(*top, centre + QPoint(1, 0)));
    // The pick after the one the script has recorded under the name waits.
    const auto waitingAfter = [](const wchar_t* name)
    {
        return [name]
        {
            QorVariant value;
            return IsPointPickerWaiting() && (!name || GetCommandManager()->GetOption(name, value));
        };
    };
    const auto moveTo = [top](QPoint at) { return [top, at] { QCursor::setPos(top->mapToGlobal(at)); }; };
    const auto press = [top](QPoint at) { return [top, at] { QTest::mousePress(top, Qt::LeftButton, {}, at); }; };
    const auto release = [top](QPoint at) { return [top, at] { QTest::mouseRelease(top, Qt::LeftButton, {}, at); }; };
    const auto drawingAids = [](const wchar_t* call) { return [call] { ExecScript(call, L"menu.js"); }; };
    std::wstring straightLabel;
    BaseLine3D<double> drawn, rotated, moved;
    double divisions = 0;
    bool divided = false;
    const auto activeLine = [] { return PointPicker::GetActiveConstructionLine(); };

    StepUser user(top, {
        {0, waitingAfter(nullptr), moveTo(a)},
        {150, nullptr, press(a)},
        {80, nullptr, release(a)},
        // Along the X direction from the first point: the straight snap and its label.
        {0, waitingAfter(L"first"), moveTo(a + QPoint(60, 1))},
        {100, nullptr, moveTo(along)},
        {250, nullptr,
         [&]
         {
             if (PointPicker* picker = GetWaitingPicker())
                 straightLabel = picker->GetStraightSnapText();
             SaveScreen(*window, "picker_straight_snap_label");
         }},
        // A drag that starts after 220 ms draws a construction line from b to c.
        {0, nullptr, moveTo(b)},
        {150, nullptr, press(b)},
        {300, nullptr, moveTo(dragOn)},
        {100, nullptr, moveTo(c)},
        {200, nullptr, release(c)},
        {100, [&] { return activeLine() != nullptr; },
         [&]
         {
             drawn = activeLine()->GetLine();
             ExecScript(L"qor.drawingAids.constructionLineRotate(90); qor.drawingAids.constructionLineDivSnap(4);",
                        L"menu.js");
             rotated = activeLine()->GetLine();
             divided = activeLine()->HasDivisionSnap();
             divisions = activeLine()->GetDivisionSnap();
         }},
        {50, nullptr, drawingAids(L"qor.drawingAids.constructionLineReposition();")},
        {50, nullptr, moveTo(d + QPoint(-10, 5))},
        {100, nullptr, moveTo(d)},
        {200, nullptr, [&] { SaveScreen(*window, "picker_construction_line_moved"); }},
        {0, nullptr, press(d)},
        {50, nullptr, release(d)},
        {100, nullptr,
         [&]
         {
             if (ConstructionLine* line = activeLine())
                 moved = line->GetLine();
         }},
        // The click that ends the second pick.
        {100, nullptr, moveTo(e)},
        {150, nullptr, press(e)},
        {80, nullptr, release(e)},
        // The third pick has a typed distance and angle: a click towards 50 degrees lands at 45 degrees.
        {0, waitingAfter(L"second"), moveTo(toward + QPoint(-5, 5))},
        {100, nullptr, moveTo(toward)},
        {200, nullptr, press(toward)},
        {80, nullptr, release(toward)},
    });
    GetCommandManager()->ExecCommand(
        L"script:function done(name, p) { qor.command.setOption(name, [p.pt.x, p.pt.y, p.pt.z].join()); }"
        L"var p = qor.ui.createPointPicker();"
        // Text run as a command is no command of its own: each pick's point becomes the next one's base.
        L"p.waitForEvent(); done('first', p); p.setBasePt(p.pt);"
        L"p.waitForEvent(); done('second', p); p.setBasePt(p.pt);"
        L"p.setDistanceConstraint(2); p.setAngleConstraint(45); p.waitForEvent(); done('constrained', p);"
        L"p.restrictToPlaneThroughPt({x: 0, y: 0, z: 3}, true); p.setX(1); p.setY(2); p.setZ(-5);"
        L"done('typed', p);",
        false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Done() && !IsACommandRunning(); }, 20000)) << user.Next();
    const auto picked = [](const wchar_t* name)
    {
        QorVariant value;
        GetCommandManager()->GetOption(name, value);
        return Coordinates(value.ToString());
    };

    EXPECT_LT(picked(L"first").DistanceTo(OnWorldPlane(*top, a)), 1.5 * pixel);
    EXPECT_EQ(straightLabel, L"x");
    // The drawn line, turned a quarter about its start and then moved to start at d.
    const BasePoint3D<double> start = OnWorldPlane(*top, b), end = OnWorldPlane(*top, c);
    EXPECT_LT(drawn.start.DistanceTo(start), 1.5 * pixel);
    EXPECT_LT(drawn.end.DistanceTo(end), 1.5 * pixel);
    const BasePoint3D<double> turned = drawn.start + BasePoint3D<double>{-(drawn.end.y - drawn.start.y),
                                                                          drawn.end.x - drawn.start.x, 0};
    EXPECT_LT(rotated.end.DistanceTo(turned), 1e-9);
    EXPECT_TRUE(divided);
    EXPECT_EQ(divisions, 4);
    EXPECT_LT(moved.start.DistanceTo(OnWorldPlane(*top, d)), 1.5 * pixel);
    EXPECT_LT((moved.end - moved.start).DistanceTo(rotated.end - rotated.start), 1e-9);

    const BasePoint3D<double> second = picked(L"second");
    EXPECT_LT(second.DistanceTo(OnWorldPlane(*top, e)), 1.5 * pixel);
    EXPECT_LT(picked(L"constrained").DistanceTo(second + BasePoint3D<double>{M_SQRT2, M_SQRT2, 0}), 1e-9);
    EXPECT_LT(picked(L"typed").DistanceTo({1, 2, 3}), 1e-12);
    // The line drawn during the command was a temporary one: it went with the command.
    EXPECT_EQ(activeLine(), nullptr);
}

// The tag that floats above a construction line just drawn opens the line's menu when the user presses it
// with the right button; the menu item that rotates by 90 degrees turns the line a quarter about its start, and the menu
// and the tag go.
TEST_F(MainWindowTest, APointPickerOpensTheMenuOfItsConstructionLineFromTheTagAboveIt)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const QPoint b = centre + QPoint(-60, 30), dragOn = b + QPoint(40, -10), c = b + QPoint(120, 0),
                 end = centre + QPoint(90, -80);
    const auto moveTo = [top](QPoint at) { return [top, at] { QCursor::setPos(top->mapToGlobal(at)); }; };
    const auto press = [top](QPoint at) { return [top, at] { QTest::mousePress(top, Qt::LeftButton, {}, at); }; };
    const auto release = [top](QPoint at) { return [top, at] { QTest::mouseRelease(top, Qt::LeftButton, {}, at); }; };
    const auto activeLine = [] { return PointPicker::GetActiveConstructionLine(); };
    const auto menuShown = []
    {
        Flyout* menu = GetFlyoutManager() ? GetFlyoutManager()->GetTopFlyout() : nullptr;
        return menu && menu->GetFrameWidget() && menu->GetFrameWidget()->isVisible() && menu->GetUIPanel() &&
               menu->GetUIPanel()->IsLoaded() && !menu->FindElement(L"Rotate90").isNull();
    };
    BaseLine3D<double> drawn, turned;
    QPoint tagCentre;
    std::wstring menuPage;
    size_t tagsAfter = 99;
    bool menuGone = false;

    StepUser user(top, {
        {0, [] { return IsPointPickerWaiting(); }, moveTo(b)},
        {150, nullptr, press(b)},
        {300, nullptr, moveTo(dragOn)},
        {100, nullptr, moveTo(c)},
        {200, nullptr, release(c)},
        {100, [&] { return activeLine() != nullptr && top->GetTags().size() == 1; },
         [&]
         {
             drawn = activeLine()->GetLine();
             tagCentre = top->GetTags().front().Centre;
             SaveScreen(*window, "construction_line_tag");
             QTest::mousePress(top, Qt::RightButton, {}, tagCentre);
             QTest::mouseRelease(top, Qt::RightButton, {}, tagCentre);
         }},
        {0, menuShown,
         [&]
         {
             Flyout* menu = GetFlyoutManager()->GetTopFlyout();
             menuPage = menu->GetUrl();
             SaveScreen(*window, "construction_line_menu");
             const QWebElement item = menu->FindElement(L"Rotate90");
             QTest::mouseClick(menu->GetUIPanel(), Qt::LeftButton, {},
                               item.geometry().center() - menu->GetFrame()->scrollPosition());
         }},
        {0, [&] { return GetFlyoutManager()->GetTopFlyout() == nullptr; },
         [&]
         {
             turned = activeLine()->GetLine();
             tagsAfter = top->GetTags().size();
             menuGone = !GetFlyoutManager()->IsFlyoutOpen();
         }},
        // The click that ends the pick.
        {100, nullptr, moveTo(end)},
        {150, nullptr, press(end)},
        {80, nullptr, release(end)},
    });
    GetCommandManager()->ExecCommand(L"script:var p = qor.ui.createPointPicker(); p.waitForEvent();", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Done() && !IsACommandRunning(); }, 20000)) << user.Next();
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    // The tag floats above the cursor at the line's end.
    EXPECT_EQ(tagCentre.x(), c.x());
    EXPECT_LT(tagCentre.y(), c.y());
    EXPECT_NE(menuPage.find(L"ConstructionLineMenu.htm"), std::wstring::npos);
    const BasePoint3D<double> quarter = drawn.start + BasePoint3D<double>{-(drawn.end.y - drawn.start.y),
                                                                           drawn.end.x - drawn.start.x, 0};
    EXPECT_LT(turned.start.DistanceTo(drawn.start), 1e-9);
    EXPECT_LT(turned.end.DistanceTo(quarter), 1e-9);
    EXPECT_EQ(tagsAfter, 0u);
    EXPECT_TRUE(menuGone);
}

// The orientation editor of a loft's two circles, as a user meets it in the Top viewport: each seam shows as
// a marker, a click on the outer circle reverses it, and its seam marker dragged a quarter round the circle
// moves the seam there; "done" ends the edit and the markers go.
TEST_F(MainWindowTest, TheOrientationEditorReversesAClickedSectionAndMovesADraggedSeam)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    // Circles of 120 and 50 pixels about the viewport's centre, the inner one raised.
    const QPoint middle = top->rect().center();
    const BasePoint3D<double> centre = OnWorldPlane(*top, middle);
    const double unit = centre.DistanceTo(OnWorldPlane(*top, middle + QPoint(1, 0)));
    BaseParamPlane<double> plane = c_WorldPlane;
    plane.origin = centre;
    CRefPtr<Curve> outer(CreateCircleCurve(plane, 120 * unit, nullptr));
    plane.origin = centre + BasePoint3D<double>{0, 0, 2};
    CRefPtr<Curve> inner(CreateCircleCurve(plane, 50 * unit, nullptr));
    const CRefPtr<ObjectList> sections(new ObjectList);
    for (Curve* curve : {outer.Get(), inner.Get()})
    {
        database->AddObject(curve);
        sections->Add(curve);
    }
    const CRefPtr<GeometryFactoryBase> loft(CreateFactory(L"loft", nullptr));
    ASSERT_NE(loft.Get(), nullptr);
    loft->SetObjectListInput(0, sections.Get());
    loft->SetMayCalculateInCommandProcessor(false);
    QorVariant made;
    const ScriptGlobals globals = {{L"sections", QorVariant(static_cast<QorScriptable*>(sections.Get()))},
                                   {L"loft", QorVariant(static_cast<QorScriptable*>(loft.Get()))}};
    ASSERT_TRUE(ExecScript(L"qor.ui.createOrientationEditor(sections, loft, 1)", L"test.js", nullptr, &globals, &made));
    const CRefPtr<OrientationEditorOM> editor(dynamic_cast<OrientationEditorOM*>(made.ToObject()));
    ASSERT_NE(editor.Get(), nullptr);
    loft->Update();
    ASSERT_EQ(editor->GetEditor().SeamPoints().size(), 2u);
    top->repaint();

    const auto at = [top](const BasePoint3D<double>& point)
    {
        BasePoint2D<double> screen;
        top->GetView().ProjectPointToScreen(point, screen);
        return QPoint(int(std::lround(screen.x)), int(std::lround(screen.y)));
    };
    const BasePoint3D<double> seam = editor->GetEditor().SeamPoints()[0];
    const BasePoint3D<double> out = seam - centre;
    // The seam turned a quarter round one way, and a point of the outer circle the other way round.
    const BasePoint3D<double> quarter = centre + BasePoint3D<double>{-out.y, out.x, 0};
    const BasePoint3D<double> onOuter = centre + BasePoint3D<double>{out.y, -out.x, 0};
    const auto moveTo = [top](QPoint at) { return [top, at] { QCursor::setPos(top->mapToGlobal(at)); }; };
    const auto press = [top](QPoint at) { return [top, at] { QTest::mousePress(top, Qt::LeftButton, {}, at); }; };
    const auto release = [top](QPoint at) { return [top, at] { QTest::mouseRelease(top, Qt::LeftButton, {}, at); }; };
    const BasePoint3D<double> half = (out + (quarter - centre)) * 0.5;
    const QPoint along = at(centre + half * (out.Length() / half.Length()));
    bool reversed = false;
    StepUser user(top, {
        {100, nullptr, [&] { SaveScreen(*window, "orientation_editor_seams"); }},
        {0, nullptr, moveTo(at(onOuter))},
        {150, nullptr, press(at(onOuter))},
        {80, nullptr, release(at(onOuter))},
        {100, nullptr, [&] { reversed = editor->GetEditor().GetOrientations()[0].flipped; }},
        {0, nullptr, moveTo(at(seam))},
        {150, nullptr, press(at(seam))},
        {200, nullptr, moveTo(along)},
        {150, nullptr, moveTo(at(quarter))},
        {200, nullptr, release(at(quarter))},
        {200, nullptr, [&] { SaveScreen(*window, "orientation_editor_moved_seam"); }},
        {50, nullptr, [] { GetWaitableObjectManager().WaitableObjectUIEvent(L"done"); }},
    });
    EXPECT_TRUE(editor->WaitForEvent());
    EXPECT_TRUE(user.Done()) << user.Next();
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_TRUE(reversed);
    const std::vector<CurveOrientationData> records = [&]
    {
        std::vector<CurveOrientationData> out;
        loft->GetOrientationListInput(1, out);
        return out;
    }();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].flipped);
    EXPECT_FALSE(records[1].flipped);
    // A quarter of the way round, one way or the other.
    EXPECT_NEAR(std::min(records[0].seam, 1 - records[0].seam), 0.25, 0.02) << records[0].seam;
    EXPECT_EQ(records[1].seam, 0);
    EXPECT_TRUE(editor->GetEditor().SeamPoints().empty());
    EXPECT_TRUE(outer->IsSelected() && inner->IsSelected());
    database->RemoveObject(outer.Get());
    database->RemoveObject(inner.Get());
}

// A right click in a viewport when no command runs starts the last command again.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowRunsAgainOnARightClickInAViewport)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    {
        PickClicker user(top, {centre + QPoint(-40, 0), centre + QPoint(40, 0)});
        LaunchFromTheWindow(L"Line");
        ASSERT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 1 && CommandEnded(); }, 15000));
    }
    // The repeated command runs inside the right click, so the clicks it waits for are set up before it.
    PickClicker again(top, {centre + QPoint(0, 50), centre + QPoint(-40, 40), centre + QPoint(40, 40)},
                      [picked = GetPointPickerData().points.size()](size_t next)
                      { return next == 0 ? CommandEnded() : PickClicker::PointPicksAfter(picked)(next - 1); },
                      {Qt::RightButton});
    EXPECT_TRUE(QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 2 && CommandEnded(); }, 15000));
}

// Removes every object the document has (the window tests share one document).
void RemoveAllObjects()
{
    GeometryDatabase* database = GetGeometryDatabase();
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(database->GetObjects().begin(),
                                                                database->GetObjects().end()))
        database->RemoveObject(object);
}

// The shown curves and B-reps of the document.
template <typename T> std::vector<T*> Shown(GeomObject_Type type)
{
    std::vector<T*> shown;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == type && !object->IsHidden())
            shown.push_back(static_cast<T*>(object));
    return shown;
}

// The edit shortcuts as a user presses them over the Top viewport: Ctrl+A selects the point, Delete removes
// it, Ctrl+Z brings it back and Ctrl+Y takes it away again.
TEST_F(MainWindowTest, TheEditShortcutsSelectDeleteUndoAndRedoInTheWindow)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    RemoveAllObjects();
    PointObject* point = CreatePointObject(OnWorldPlane(*top, top->rect().center()));
    GetGeometryDatabase()->AddObject(point);
    const auto points = [] { return Shown<PointObject>(GeomObject_PointObject).size(); };
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {Qt::Key_A, Qt::ControlModifier, [&] { return point->IsSelected(); }},
        {Qt::Key_Delete, Qt::NoModifier, [&] { return points() == 0; }},
        {Qt::Key_Z, Qt::ControlModifier, [&] { return points() == 1; }},
        {Qt::Key_Y, Qt::ControlModifier, [&] { return points() == 0; }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(QKeySequence(step.key | int(step.modifiers)).toString().toStdString());
        QTest::keyClick(top, step.key, step.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return step.done() && CommandEnded(); }, 5000));
    }
}

// "AddPoint" from the window: a click on a line in the Top viewport adds a knot there; the line keeps its
// place and gains a control point.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowAddsAControlPointWhereTheCurveIsClicked)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    // The knot goes where the pick snaps "On" the curve.
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = true;"
                           L" qor.drawingAids.objectSnapOn = true;",
                           L"test.js"));
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const BasePoint3D<double> a = OnWorldPlane(*top, centre + QPoint(-100, 0)),
                              b = OnWorldPlane(*top, centre + QPoint(100, 0));
    GetGeometryDatabase()->AddObject(CreateLineCurve(a, b));
    const auto controlPoints = []
    {
        const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
        IwTArray<IwPoint3d> points;
        if (curves.size() == 1)
            curves.front()->GetSegment(0)->GetCurve()->GetControlPoints(points);
        std::vector<BasePoint3D<double>> out;
        for (const IwPoint3d& point : points)
            out.push_back({point.x, point.y, point.z});
        return out;
    };
    const size_t before = controlPoints().size();
    const QPoint click = centre + QPoint(40, 0);
    PickClicker user(top, {click});
    LaunchFromTheWindow(L"AddPoint");
    EXPECT_TRUE(QTest::qWaitFor([&] { return controlPoints().size() > before && CommandEnded(); }, 15000));
    SaveScreen(*window, "add_point_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    const std::vector<BasePoint3D<double>> points = controlPoints();
    ASSERT_EQ(points.size(), before + 1);
    // A curve of degree 1 or 2 is raised a degree rather than given a knot: the line keeps its ends and its
    // shape, through the clicked point, as a quadratic.
    EXPECT_LT(points.front().DistanceTo(a), 1e-9);
    EXPECT_LT(points.back().DistanceTo(b), 1e-9);
    const Curve* line = Shown<Curve>(GeomObject_Curve).front();
    EXPECT_EQ(line->GetSegment(0)->GetCurve()->GetDegree(), 2);
    const double pixel = (b.x - a.x) / 200;
    EXPECT_LT(line->EvaluatePoint(line->GetClosestPoint(OnWorldPlane(*top, click))).DistanceTo(OnWorldPlane(*top, click)),
              1.5 * pixel);
    RemoveAllObjects();
    ExecScript(L"qor.drawingAids.objectSnap = false;", L"test.js");
}

// "AddPointSrf" from the window with a plane selected: a click on it adds knot lines through the clicked
// point in both directions.
TEST_F(MainWindowTest, ACommandLaunchedFromTheWindowAddsKnotLinesThroughTheClickedPointOfASurface)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const BasePoint3D<double> corner = OnWorldPlane(*top, centre + QPoint(-100, 60)),
                              far = OnWorldPlane(*top, centre + QPoint(100, -60));
    CRefPtr<BRep> plane(CreatePlane(BaseParamPlane<double>(corner, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), far.x - corner.x,
                                    far.y - corner.y));
    ASSERT_TRUE(plane);
    GetGeometryDatabase()->AddObject(plane.Get());
    plane->SetSelected(true);
    const auto knots = [](int direction)
    {
        const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
        IwTArray<double> values;
        if (breps.size() == 1)
            static_cast<const IwBSplineSurface*>(breps.front()->GetFaces().front()->GetIwFace()->GetSurface())
                ->GetKnots(direction, values);
        return std::vector<double>(values.begin(), values.end());
    };
    const size_t u = knots(0).size(), v = knots(1).size();
    const QPoint click = centre + QPoint(50, -30);
    PickClicker user(top, {click});
    LaunchFromTheWindow(L"AddPointSrf");
    EXPECT_TRUE(QTest::qWaitFor([&] { return knots(0).size() > u && CommandEnded(); }, 15000));
    SaveScreen(*window, "add_point_srf_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_EQ(knots(0).size(), u + 1);
    EXPECT_EQ(knots(1).size(), v + 1);
    RemoveAllObjects();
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

// Hide pressed in the side pane while Show waits for its picks ends the pick as done: the object picked
// meanwhile is shown again and the other stays hidden (a cancel would keep both hidden, and the Hide that
// followed would then show them all).
TEST_F(MainWindowTest, AHidePressedDuringAShowPickEndsThePickAsDone)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    RemoveAllObjects();
    GeometryDatabase* database = GetGeometryDatabase();
    CRefPtr<GeomObjectBase> picked(CreatePointObject({1, 0, 0})), other(CreatePointObject({2, 0, 0}));
    for (GeomObjectBase* object : {picked.Get(), other.Get()})
    {
        database->AddObject(object);
        object->SetHidden(true);
    }
    WhenReady pressHide(
        [] { return InShowOrUnlockSubset() && GetWaitableObjectManager().GetActiveWaitableObject() != nullptr; },
        [&]
        {
            picked->SetSelected(true);
            const QString button = QStringLiteral("[command=\"Hide\"]");
            side->page()->mainFrame()->findFirstElement(button).evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
            QTest::mouseClick(side, Qt::LeftButton, {}, ElementCentre(*side, button));
        });
    LaunchFromTheWindow(L"ShowSubset");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressHide.Done() && !InShowOrUnlockSubset() && CommandEnded(); }, 15000));
    QTest::qWait(300);
    EXPECT_TRUE(CommandEnded());
    EXPECT_FALSE(picked->IsHidden());
    EXPECT_TRUE(other->IsHidden());
    RemoveAllObjects();
}

// A helix drawn up from the Top view with its height and end radius clicked in the Front view, which sees
// the end plane edge-on: the end radius is where the click lies across the axis.
TEST_F(MainWindowTest, AHelixTakesItsEndRadiusFromAViewportThatSeesTheEndPlaneEdgeOn)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    RemoveAllObjects();
    Viewport* top = TopViewportWithoutSnaps(*window);
    Viewport* front = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_Front);
    ASSERT_NE(front, nullptr);
    const QPoint base = top->rect().center();
    const BasePoint3D<double> b = OnWorldPlane(*top, base);
    BasePoint2D<double> seen;
    front->GetView().ProjectPointToScreen(b, seen);
    const QPoint baseInFront(int(std::lround(seen.x)), int(std::lround(seen.y)));
    // Picks 0 and 2 (base, start radius) in the Top view, 1 and 3 (height, end radius) in the Front view.
    const auto after = [](std::vector<size_t> picks)
    { return [picks](size_t next) { return next < picks.size() && PickClicker::PointPicksAfter(picks[next])(0); }; };
    PickClicker inTop(top, {base, base + QPoint(40, 0)}, after({0, 2}));
    PickClicker inFront(front, {baseInFront + QPoint(0, -80), baseInFront + QPoint(90, -80)}, after({1, 3}));
    LaunchFromTheWindow(L"Helix");
    const bool drawn = QTest::qWaitFor([] { return CountObjects(GeomObject_Curve) == 1 && CommandEnded(); }, 20000);
    if (!drawn)
    {
        QTest::keyClick(front, Qt::Key_Escape);
        QTest::qWaitFor([] { return CommandEnded(); }, 5000);
    }
    ASSERT_TRUE(drawn) << "the end radius click was not taken";
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    const BoundingBox box = BoxOfThe(GeomObject_Curve);
    const double startRadius = OnWorldPlane(*top, base + QPoint(40, 0)).x - b.x;
    EXPECT_GT(box.max.x - b.x, 1.5 * startRadius) << "the helix widens towards the end radius";
    EXPECT_GT(box.max.z - box.min.z, 0);
    EXPECT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = true; qor.drawingAids.objectSnap = true;", L"test.js"));
    RemoveAllObjects();
}

// The view tabs above the views: a click on "Top" shows the Top view alone, "All" the four again, and the
// tabs follow a layout set by a script.
TEST_F(MainWindowTest, TheViewTabsShowOneViewAloneAndAllFourAgain)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* bar = Pane(L"qor://ui/ViewTabs.htm");
    ASSERT_NE(bar, nullptr);
    ViewPanel* views = GetMainWindowViewPanel();
    ASSERT_NE(views, nullptr);
    QWebElement tabs = bar->page()->mainFrame()->findFirstElement(QStringLiteral("#ViewTabs"));
    ASSERT_FALSE(tabs.isNull());
    const auto activeTab = [&] { return tabs.evaluateJavaScript(QStringLiteral("this.activeTab")).toString(); };
    EXPECT_EQ(activeTab(), QStringLiteral("split"));

    QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#top")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return views->GetSingleViewViewport() == views->GetTopViewport(); }, 2000));
    EXPECT_TRUE(views->GetTopViewport()->isVisible());
    EXPECT_FALSE(views->Get3DViewport()->isVisible());
    SaveScreen(*window, "view_tabs_top_alone_window");

    QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#split")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !views->IsSingleViewMode(); }, 2000));
    EXPECT_TRUE(views->Get3DViewport()->isVisible());

    ASSERT_TRUE(ExecScript(L"qor.ui.mainWindow.viewPanel.mode = 'front';", L"test.js"));
    EXPECT_EQ(activeTab(), QStringLiteral("front"));
    views->SetViewMode(ViewPanel::ViewMode_Split);
}

// The Top view turned over names itself Bottom on its tab too, which its page marks as turned; turned back,
// the tab says Top again.
TEST_F(MainWindowTest, TheTopViewsTabSaysBottomWhileTheViewIsTurnedOver)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* bar = Pane(L"qor://ui/ViewTabs.htm");
    ASSERT_NE(bar, nullptr);
    QWebElement tab = bar->page()->mainFrame()->findFirstElement(QStringLiteral("#top"));
    ASSERT_FALSE(tab.isNull());
    const auto shows = [&](const QString& text, bool reversed)
    { return tab.toPlainText() == text && tab.hasClass(QStringLiteral("reversed")) == reversed; };
    ASSERT_TRUE(shows(QStringLiteral("Top"), false)) << tab.toPlainText().toStdString();

    ASSERT_TRUE(ExecScript(L"qor.ui.mainWindow.viewPanel.reverseView('top');", L"test.js"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Bottom"), true); }, 2000))
        << tab.toPlainText().toStdString();
    SaveScreenOncePainted(*window, "view_tab_reversed_window");
    ASSERT_TRUE(ExecScript(L"qor.ui.mainWindow.viewPanel.reverseView('top');", L"test.js"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Top"), false); }, 2000))
        << tab.toPlainText().toStdString();
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
}

// The Options dialog opened with a click on the side pane's button, once it shows; null when it does not.
Dialog* OpenTheOptionsDialog()
{
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    if (!side)
        return nullptr;
    side->page()->mainFrame()->findFirstElement(QStringLiteral("#OptionsButton")).evaluateJavaScript(
        QStringLiteral("this.scrollIntoView()"));
    QTest::mouseClick(side, Qt::LeftButton, Qt::NoModifier, ElementCentre(*side, QStringLiteral("#OptionsButton")));
    const auto shown = []
    {
        Dialog* last = GetDialogManager()->GetLast();
        return last && last->GetUIPanel() && last->GetFrameWidget() && last->GetFrameWidget()->isVisible();
    };
    if (!QTest::qWaitFor(shown, 5000) || !QTest::qWaitForWindowExposed(GetDialogManager()->GetLast()->GetFrameWidget()))
        return nullptr;
    return GetDialogManager()->GetLast();
}

// Beside the view tabs: "Turn over" shows while the Top, Front or Right view is alone and turns it over, its
// tab then naming the other side; the shade list draws the views as wireframes with hidden lines.
TEST_F(MainWindowTest, TheViewTabBarTurnsTheViewShownAloneOverAndSetsTheShadeMode)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* bar = Pane(L"qor://ui/ViewTabs.htm");
    ASSERT_NE(bar, nullptr);
    ViewPanel* views = GetMainWindowViewPanel();
    ASSERT_NE(views, nullptr);
    QWebFrame* page = bar->page()->mainFrame();
    const auto shown = [&](const char* id)
    { return page->findFirstElement(QLatin1String(id)).evaluateJavaScript(QStringLiteral("this.style.display != 'none'")).toBool(); };
    const auto tabText = [&] { return page->findFirstElement(QStringLiteral("#top")).toPlainText(); };
    EXPECT_FALSE(shown("#TurnOver")) << "the four views have no other side to turn to";

    QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#top")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return views->GetSingleViewViewport() == views->GetTopViewport(); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("#TurnOver"); }, 2000));
    QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#TurnOver")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return views->GetTopViewport()->IsReversed(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabText() == QLatin1String("Bottom"); }, 2000)) << tabText().toStdString();
    SaveScreen(*window, "view_tabs_bottom_window");
    QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#TurnOver")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !views->GetTopViewport()->IsReversed(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabText() == QLatin1String("Top"); }, 2000));
    views->SetViewMode(ViewPanel::ViewMode_Split);

    const auto shadeMode = []
    {
        QorVariant mode;
        return ExecScript(L"qor.view.shadeMode", L"test.js", nullptr, nullptr, &mode) ? mode.ToString() : std::wstring();
    };
    ASSERT_EQ(shadeMode(), L"Shaded");
    // The engine's list does not open for the toolkit's synthesized clicks: the entry is chosen as the list
    // would choose it, and the page's binding carries it to the views.
    page->findFirstElement(QStringLiteral("#ShadeMode select"))
        .evaluateJavaScript(QStringLiteral("this.value = 'HiddenLineWireframe'; "
                                           "this.dispatchEvent(new Event('change', {bubbles: true}));"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shadeMode() == L"HiddenLineWireframe"; }, 2000));
    ASSERT_TRUE(ExecScript(L"qor.view.shadeMode = 'Shaded';", L"test.js"));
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

    Dialog* dialog = OpenTheOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    UIPanel* page = dialog->GetUIPanel();
    // Clear of the Top viewport, whose grid lines are counted on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    dialog->GetFrameWidget()->move(screen.right() - dialog->GetFrameWidget()->frameGeometry().width(),
                                   screen.bottom() - dialog->GetFrameWidget()->frameGeometry().height());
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

// The font size typed into the Options dialog's Interface tab: the text the viewports draw in the
// interface's font (view titles, snap names) is set anew in that font at that size.
TEST_F(MainWindowTest, TheViewportsTextTakesTheInterfaceFontSizeTypedIntoTheOptions)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    const auto repaint = [window]
    {
        for (Viewport* viewport : static_cast<ViewPanel*>(window->GetViewPanel())->GetViewports())
            viewport->repaint();
    };
    repaint();
    const FontTexture* before = GetUIFontTexture();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->pointSize, 12);

    Dialog* dialog = OpenTheOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    UIPanel* page = dialog->GetUIPanel();
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#interface")));
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#uiFontSize")));
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page, QStringLiteral("20"));
    QTest::keyClick(page, Qt::Key_Return);
    QorVariant size;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ExecScript(L"qor.ui.fontSize", L"test.js", nullptr, nullptr, &size) && size.ToDouble() == 20; },
        3000));
    repaint();
    SaveScreen(*window, "options_interface_font_size");
    const FontTexture* after = GetUIFontTexture();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->pointSize, 20);
    QorVariant family;
    ASSERT_TRUE(ExecScript(L"qor.ui.fontName", L"test.js", nullptr, nullptr, &family));
    EXPECT_EQ(after->name, family.ToString());
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QStringLiteral("#DialogClose")));
}
} // namespace

namespace
{
QVariant InSidePane(UIPanel& pane, const QString& code)
{
    return pane.page()->mainFrame()->evaluateJavaScript(code);
}

// A resized window fits its side pane to the new height: the command area keeps a third of it, and the
// palette headers compact when the pane's content has to scroll, after a change of height and after a
// resize that keeps it alike.
TEST_F(MainWindowTest, TheSidePaneFitsItsPalettesAndCommandAreaToItsHeight)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const auto compacted = [&] { return InSidePane(*side, "document.querySelectorAll('.Palette.compact').length").toInt(); };
    const auto areaMinHeight = [&]
    { return InSidePane(*side, "document.getElementById('ContextAreaContainer').style.minHeight").toString(); };
    const int palettes = InSidePane(*side, "document.querySelectorAll('.Palette').length").toInt();
    ASSERT_GT(palettes, 2);
    const auto resize = [&](int width, int height)
    {
        window->resize(width, height);
        EXPECT_TRUE(QTest::qWaitFor([&] { return side->height() == height && window->width() == width; }, 3000))
            << side->height();
        QTest::qWait(50);
    };

    const int width = window->width();
    resize(width, 420);
    EXPECT_EQ(areaMinHeight(), QStringLiteral("140px"));
    EXPECT_TRUE(SidePaneHasScrollBar(side));
    EXPECT_EQ(compacted(), palettes);
    SaveScreen(*window, "side_pane_compacted");

    // With all but two palettes hidden, the content fits a pane of twice the height.
    InSidePane(*side, "var p = document.querySelectorAll('.Palette'); "
                      "for (var i = 2; i < p.length; ++i) p[i].style.display = 'none';");
    resize(width, 840);
    EXPECT_EQ(areaMinHeight(), QStringLiteral("280px"));
    EXPECT_FALSE(SidePaneHasScrollBar(side));

    // Shown again with full headers they overflow it; a resize that keeps the height compacts them.
    InSidePane(*side, "var p = document.querySelectorAll('.Palette'); "
                      "for (var i = 0; i < p.length; ++i) { p[i].style.display = ''; p[i].classList.remove('compact'); }");
    ASSERT_TRUE(SidePaneHasScrollBar(side));
    resize(width + 40, 840);
    EXPECT_EQ(compacted(), palettes);
    EXPECT_EQ(areaMinHeight(), QStringLiteral("280px"));
}
} // namespace

namespace
{
// The centre of an element of the running command's page in the side pane's pixels, scrolled into view
// (the pane's content scrolls inside it, which the frame geometry does not follow).
QPoint CommandPageElementCentre(const wchar_t* id)
{
    const auto point = [](QWebElement element, const char* x, const char* y)
    {
        const QStringList xy = element
                                   .evaluateJavaScript(QStringLiteral("var r = this.getBoundingClientRect(); (%1) + ',' + (%2)")
                                                           .arg(QLatin1String(x), QLatin1String(y)))
                                   .toString()
                                   .split(',');
        return xy.size() == 2 ? QPointF(xy[0].toDouble(), xy[1].toDouble()) : QPointF(-1, -1);
    };
    QWebElement element = CommandArea()->FindElement(id);
    element.evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    return (point(element.webFrame()->ownerElement(), "r.left", "r.top") +
            point(element, "r.left + r.width / 2", "r.top + r.height / 2"))
        .toPoint();
}

// A wheel turned over a command page, whose origin is not the side pane's, scrolls the pane: the search for
// what scrolls there climbs from the page into the pane without a script error.
TEST_F(MainWindowTest, AWheelTurnedOverACommandPageScrollsTheSidePane)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const auto scrolled = [&] { return InSidePane(*side, "document.getElementById('MiddleBody').scrollTop").toInt(); };
    ScriptErrorLog errors;

    // The command waits for its first point inside the click, so the wheel turns from a timer.
    bool turned = false;
    WhenReady turn(
        [] { return IsACommandRunning() && CommandArea()->GetTopFrame() && GetWaitableObjectManager().GetActiveWaitableObject(); },
        [&]
        {
            turned = true;
            const QPoint onPage = CommandPageElementCentre(L"isRadius");
            const int before = scrolled();
            EXPECT_GT(before, 0) << "the palettes above the page fill the pane";
            QCursor::setPos(side->mapToGlobal(onPage));
            QWheelEvent wheel(onPage, side->mapToGlobal(onPage), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(side, &wheel);
            EXPECT_LT(scrolled(), before) << "the pane scrolled up";
            SaveScreenOncePainted(*window, "wheel_over_command_page");
            GetCommandManager()->BeginCancelCommand(CancelReason_Escape);
        });
    QTimer::singleShot(0, side,
                       [&]
                       {
                           ActivateAsPressed(side);
                           QTest::mouseClick(side, Qt::LeftButton, Qt::NoModifier,
                                             ElementCentre(*side, QStringLiteral("qor\\:CommandButton[command=Circle]")));
                       });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned && CommandEnded(); }, 15000));
    EXPECT_TRUE(errors.Errors().empty()) << errors.Errors().front();
}

// "EditBackgroundImages" launched from the window shows its page in view: an image dragged with the mouse
// moves, the page's Undo puts it back, Redo moves it again, and Done ends the command and hides the grips.
TEST_F(MainWindowTest, TheBackgroundImageEditorPageUndoesRedoesAndEndsTheEdit)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const QPoint centre = top->rect().center();
    BackgroundImage* image = AddPictureBetween(*top, centre + QPoint(-100, 60), centre + QPoint(60, -20));
    const BasePoint3D<double> origin = image->frame.origin;
    const QPoint from = centre + QPoint(-60, 40), to = centre + QPoint(10, 10);
    const BasePoint3D<double> moved = origin + (OnWorldPlane(*top, to) - OnWorldPlane(*top, from));
    const auto click = [side](const wchar_t* id)
    { QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(id)); };
    // The pane scrolls its palettes away to show the page that loaded below them.
    int areaTop = -1;
    BasePoint3D<double> dragged, undone, redone;
    UserInput user;
    WhenReady edit(
        [&] { return image->showGrips && CommandArea() && !CommandArea()->FindElement(L"done").isNull(); },
        [&]
        {
            areaTop = side->page()
                          ->mainFrame()
                          ->evaluateJavaScript(
                              QStringLiteral("document.getElementById('ContextAreaContainer').getBoundingClientRect().top"))
                          .toInt();
            user.Move(top, from).Wait(100).Press(top, Qt::LeftButton, from).Move(top, from + QPoint(20, -10));
            user.Move(top, to).Wait(100).Release(top, Qt::LeftButton, to).Wait(200);
            user.Step([&] { dragged = image->frame.origin; }).Step([&] { click(L"undo"); }).Wait(200);
            user.Step([&] { undone = image->frame.origin; }).Step([&] { click(L"redo"); }).Wait(200);
            user.Step([&] { redone = image->frame.origin; }).Step([&] { SaveScreen(*window, "background_image_editor_page"); });
            user.Step([&] { click(L"done"); });
            user.Start();
        });
    LaunchFromTheWindow(L"EditBackgroundImages");
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.Done() && CommandEnded(); }, 20000));
    EXPECT_TRUE(user.Finish(5000));
    // A missed button must not leave the editor waiting under the next test.
    if (!CommandEnded())
        GetCommandManager()->BeginCancelCommand(CancelReason_Other);
    EXPECT_TRUE(QTest::qWaitFor(CommandEnded, 5000));
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_GE(areaTop, 0);
    EXPECT_LT(areaTop, side->height());
    const double pixel = image->width / 160;
    EXPECT_NEAR(dragged.DistanceTo(moved), 0, 1.5 * pixel);
    EXPECT_EQ(undone.DistanceTo(origin), 0);
    EXPECT_EQ(redone.DistanceTo(dragged), 0);
    EXPECT_FALSE(image->showGrips) << "the grips go with the editor";
    GetBackgroundImageManager().images.clear();
}

// The tangent point on a circle in the world's xy plane seen from a point outside it, the one to the left
// of the way from the point to the centre.
BasePoint3D<double> TangentPoint(const BasePoint3D<double>& centre, double radius, const BasePoint3D<double>& from)
{
    const BasePoint3D<double> toBase = from - centre;
    const double d = toBase.Length();
    const BasePoint3D<double> u = toBase * (1 / d), v{-u.y, u.x, 0};
    const double c = radius / d, s = std::sqrt(1 - c * c);
    return centre + (u * c + v * s) * radius;
}

// A script waits on a point picker in the Top viewport while the mouse rests a few pixels off a snap: the
// picker's label names the snap the user sees (a construction line's division, the crossing of two
// curves, the tangent from the base point to a circle, the crossing of the base point's tracking line and a
// curve) and the click takes the snap's exact point.
TEST_F(MainWindowTest, APointPickerSnapsToDivisionsIntersectionsAndTangentsUnderTheMouse)
{
    // A point picked above the plane by an earlier test would be the base point, and snaps in a plan view
    // are moved to its height.
    ClearPickedPoints();
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    const auto world = [top](QPoint pixel) { return OnWorldPlane(*top, pixel); };
    const double pixel = world(centre).DistanceTo(world(centre + QPoint(1, 0)));
    GeometryDatabase* database = GetGeometryDatabase();

    // A construction line divided into four, its middle at m.
    const QPoint m = centre + QPoint(-120, 100);
    ConstructionLine* divided = CreateConstructionLine({world(m + QPoint(-100, 0)), world(m + QPoint(100, 0))}, false);
    divided->SetDivisionSnap(true, 4);
    database->AddObject(divided);
    // Two lines crossing at x, their ends and middles far from it.
    const QPoint x = centre + QPoint(-100, -90);
    database->AddObject(CreateLineCurve(world(x + QPoint(-40, 0)), world(x + QPoint(140, 0))));
    database->AddObject(CreateLineCurve(world(x + QPoint(-30, 60)), world(x + QPoint(90, -180))));
    const BasePoint3D<double> crossing = world(x);
    // A circle of 40 pixels and a base point 80 pixels to its left: the tangent point lies 20 pixels left of
    // the top quadrant.
    const QPoint c = centre + QPoint(160, -20);
    BaseParamPlane<double> circlePlane;
    circlePlane.origin = world(c);
    database->AddObject(CreateCircleCurve(circlePlane, 40 * pixel, nullptr));
    const BasePoint3D<double> left = world(c + QPoint(-80, 0));
    const QString baseX = QString::number(left.x, 'g', 17), baseY = QString::number(left.y, 'g', 17);
    const BasePoint3D<double> base{baseX.toDouble(), baseY.toDouble(), 0};
    const BasePoint3D<double> tangent = TangentPoint(circlePlane.origin, 40 * pixel, base);
    // A base point whose X tracking line meets the slanted line 20 pixels left of and 40 below x.
    const BasePoint3D<double> tracked = world(x + QPoint(-120, 40));
    const QString trackedX = QString::number(tracked.x, 'g', 17), trackedY = QString::number(tracked.y, 'g', 17);
    const BasePoint3D<double> slantStart = world(x + QPoint(-30, 60)), slantEnd = world(x + QPoint(90, -180));
    const double y = trackedY.toDouble();
    const BasePoint3D<double> onSlant =
        slantStart + (slantEnd - slantStart) * ((y - slantStart.y) / (slantEnd.y - slantStart.y));
    const auto setBase = [](const QString& bx, const QString& by)
    { return QString("p.setBasePt({x: %1, y: %2, z: 0});").arg(bx, by).toStdWString(); };

    const struct
    {
        const char* name;
        BasePoint3D<double> snap;
        QPoint offset;
        std::wstring setBase;
        std::wstring label;
        // The straight snap's label when the snap lies on a tracking line.
        const wchar_t* straight;
    } cases[] = {
        {"division", world(m), {3, -4}, L"", L"(2/4)", nullptr},
        {"intersection", crossing, {4, 3}, L"", L"Int", nullptr},
        {"tangent", tangent, {-3, 0}, setBase(baseX, baseY), L"Tan", nullptr},
        {"tracking line crossing", onSlant, {3, 2}, setBase(trackedX, trackedY), L"Int", L"x"},
    };
    for (const auto& probe : cases)
    {
        SCOPED_TRACE(probe.name);
        BasePoint2D<double> snapPixel;
        top->GetView().ProjectPointToScreen(probe.snap, snapPixel);
        const QPoint at = QPoint(int(std::lround(snapPixel.x)), int(std::lround(snapPixel.y))) + probe.offset;
        // The click waits until the picker has calculated the point under the rested mouse and the frame
        // with its label has been drawn.
        std::wstring label, straightLabel;
        bool moving = false;
        int ticksSinceLabel = 0;
        PickClicker user(top, {at},
                         [&](size_t)
                         {
                             PointPicker* picker = GetWaitingPicker();
                             if (!picker)
                                 return false;
                             if (!moving)
                                 return moving = true;
                             if (picker->screenPt != BasePoint2D<double>{double(at.x()), double(at.y())})
                                 return false;
                             if (label.empty())
                             {
                                 label = picker->GetObjectSnapText();
                                 straightLabel = picker->GetStraightSnapText();
                             }
                             if (++ticksSinceLabel < 4)
                                 return false;
                             SaveScreen(*window, (std::string("picker_snap_") + QString(probe.name).replace(' ', '_').toStdString()).c_str());
                             return true;
                         });
        GetCommandManager()->ExecCommand(L"script:var p = qor.ui.createPointPicker();" + probe.setBase +
                                             L"if (p.waitForEvent()) qor.command.setOption('probe', "
                                             L"[p.pt.x, p.pt.y, p.pt.z].join());",
                                         false, false);
        EXPECT_TRUE(QTest::qWaitFor([] { return !IsACommandRunning(); }, 10000));
        EXPECT_NE(label.find(probe.label), std::wstring::npos) << QString::fromStdWString(label).toStdString();
        if (probe.straight)
            EXPECT_EQ(straightLabel, probe.straight);
        QorVariant picked;
        ASSERT_TRUE(GetCommandManager()->GetOption(L"probe", picked));
        EXPECT_LT(Coordinates(picked.ToString()).DistanceTo(probe.snap), 1e-6 * (1 + probe.snap.Length()));
        GetCommandManager()->SetOption(L"probe", QorVariant());
    }
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(database->GetObjects().begin(), database->GetObjects().end()))
        database->RemoveObject(object);
}

// A selected box dragged by its top face in the perspective view with the copy key (the Control role's key)
// held: the box stays and a copy follows the pointer on the plane of the face, from the face's point under
// the press, not from the construction plane beneath it.
TEST_F(MainWindowTest, ASelectedBoxDraggedWithTheCopyKeyInThePerspectiveViewIsCopiedAlongItsTopFace)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    TopViewportWithoutSnaps(*window);
    Viewport* view = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_3D);
    QCursor::setPos(view->mapToGlobal(view->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetActiveViewport() == view; }, 2000));
    const double side = 10;
    const BaseParamPlane<double> topPlane({0, 0, side}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>({-side / 2, -side / 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                                side, side, side));
    GetGeometryDatabase()->AddObject(box.Get());
    box->SetSelected(true);
    InvalidateViewports();
    QTest::qWait(200);
    const BoundingBox before = BRepBox();

    BasePoint2D<double> centre;
    view->GetView().ProjectPointToScreen(topPlane.origin, centre);
    const QPoint from(int(std::lround(centre.x)), int(std::lround(centre.y)));
    const QPoint to = from + QPoint(50, 30);
    ASSERT_TRUE(view->rect().contains(from) && view->rect().contains(to));
    {
        UserInput user;
        user.Move(view, from).Wait(100).Drag(view, Qt::LeftButton, from, to, c_CtrlModifier);
        ASSERT_TRUE(user.Run());
    }
    BasePoint3D<double> pressed, released;
    ASSERT_TRUE(view->CalculateScreenRayPlaneIntersection(from.x(), from.y(), topPlane, pressed));
    ASSERT_TRUE(view->CalculateScreenRayPlaneIntersection(to.x(), to.y(), topPlane, released));
    const BasePoint3D<double> offset = released - pressed;
    std::vector<BoundingBox> boxes;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_BRep)
        {
            boxes.emplace_back();
            object->GetBoundingBox(boxes.back());
        }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].min.x, before.min.x, 1e-9);
    EXPECT_NEAR(boxes[0].min.y, before.min.y, 1e-9);
    const double tolerance = 0.02 * side;
    EXPECT_NEAR(boxes[1].min.x - before.min.x, offset.x, tolerance);
    EXPECT_NEAR(boxes[1].min.y - before.min.y, offset.y, tolerance);
    EXPECT_NEAR(boxes[1].min.z, before.min.z, 1e-9);
}

} // namespace

namespace
{
// A corner grip of a selected box dragged and the drag cancelled with Escape: the box is as it was, still
// selected, and the undo history has no new step, its redo step kept.  With object snaps on, the markers of
// the drag's mirror, corner and flat snap points near the cursor show while it runs.
TEST_F(MainWindowTest, AGripDragCancelledWithEscapeLeavesTheBoxAndTheUndoHistoryAsTheyWere)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = true;", L"test.js"));
    Viewport* top = ActiveTopViewport(*window);
    CRefPtr<BRep> box = BoxAboutTheCentre(*top);
    // An undone step, so that there is a redo step for a wrongly filed one to drop.
    UndoManager& undo = GetUndoManager();
    const auto addAsOneStep = [&](GeomObjectBase* object)
    {
        undo.OnCommandStart();
        GetGeometryDatabase()->AddObject(object);
        undo.OnCommandEnd(L"Add");
    };
    addAsOneStep(box.Get());
    addAsOneStep(CreatePointObject({0, 0, 0}));
    undo.ExecUndo();
    const size_t undoSteps = undo.GetUndoCount(), redoSteps = undo.GetRedoCount();
    ASSERT_EQ(redoSteps, 1u);
    const GripData data = SelectedFrame(*top, *box);
    const BoundingBox before = BRepBox();

    const QPoint corner = GripPixel(*top, data, 3);
    bool dragging = false;
    size_t snapPoints = 0;
    {
        UserInput user;
        user.Move(top, corner).Wait(100).Press(top, Qt::LeftButton, corner).Move(top, corner + QPoint(15, -15));
        user.Move(top, corner + QPoint(30, -30)).Wait(100).Step(
            [&]
            {
                dragging = GetGripManager().IsKeepingFrame();
                // Each viewport's frame remakes the list, filled only in the one under the mouse.
                top->repaint();
                snapPoints = GetGripsSnapPoints().size();
                SaveScreen(*window, "grip_drag_snap_markers");
            });
        user.Key(window, Qt::Key_Escape).Wait(100).Release(top, Qt::LeftButton, corner + QPoint(30, -30));
        ASSERT_TRUE(user.Run());
    }
    EXPECT_TRUE(dragging) << "the press turned into a grip drag";
    // About the centre: two mirrors, three corners, two flat snaps.
    EXPECT_EQ(snapPoints, 7u);
    EXPECT_TRUE(QTest::qWaitFor([] { return !GetGripManager().IsKeepingFrame(); }, 3000));
    top->repaint();
    EXPECT_TRUE(GetGripsSnapPoints().empty()) << "no snap points once the drag is over";
    const BoundingBox after = BRepBox();
    EXPECT_EQ(after.min, before.min);
    EXPECT_EQ(after.max, before.max);
    EXPECT_TRUE(box->IsSelected());
    size_t shown = 0;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        shown += !object->IsHidden();
    EXPECT_EQ(shown, 1u) << "the preview's copy is gone and the box shows again";
    EXPECT_EQ(undo.GetUndoCount(), undoSteps);
    EXPECT_EQ(undo.GetRedoCount(), redoSteps);
    for (GeomObjectBase* object : std::vector<GeomObjectBase*>(GetGeometryDatabase()->GetObjects().begin(),
                                                                GetGeometryDatabase()->GetObjects().end()))
        GetGeometryDatabase()->RemoveObject(object);
}
} // namespace

namespace
{
// A user who does each mouse action once its test says it is due, from a timer of its own (a command
// launched from the window runs inside the first event after its launch, and test steps chained after it
// would wait behind it).
class DueMouse
{
public:
    struct Action
    {
        std::function<bool()> due;
        std::function<void()> act;
    };

    DueMouse(QObject* context, std::vector<Action> actions) : m_Actions(std::move(actions))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, context,
                         [this]
                         {
                             if (m_Acting || m_Next >= m_Actions.size() || !m_Actions[m_Next].due())
                                 return;
                             m_Acting = true;
                             m_Actions[m_Next++].act();
                             m_Acting = false;
                         });
        m_Timer.start(50);
    }
    bool Finished() const { return m_Next == m_Actions.size(); }

private:
    std::vector<Action> m_Actions;
    size_t m_Next = 0;
    bool m_Acting = false;
    QTimer m_Timer;
};

// The point picker that waits now, when its finish flag is the one asked for.
bool PointPickerWaitsFinishingOn(bool mouseUp)
{
    const PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    return picker && picker->GetEventState() == WaitableEvent_None &&
           (mouseUp ? picker->finishOnMouseUp : picker->finishOnMouseDown);
}
bool ObjectPickerWaits()
{
    const ObjectPicker* picker = AsObjectPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    return picker && picker->GetEventState() == WaitableEvent_None;
}
// The curve array's handles wait for a press; a handle is dragged until the button comes up.
bool HandlesWait()
{
    return PointPickerWaitsFinishingOn(false);
}
bool HandleDragWaits()
{
    return PointPickerWaitsFinishingOn(true);
}
std::function<void()> MoveTo(QWidget* widget, QPoint to)
{
    return [widget, to] { QCursor::setPos(widget->mapToGlobal(to)); };
}
// The release comes from a timer of its own: the press may wait for it.
std::function<void()> ClickAt(QWidget* widget, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    return [widget, to, button]
    {
        QTimer::singleShot(80, widget, [widget, to, button] { QTest::mouseRelease(widget, button, {}, to); });
        QTest::mousePress(widget, button, {}, to);
    };
}
std::vector<BasePoint3D<double>> PointObjectPoints()
{
    std::vector<BasePoint3D<double>> points;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (const auto* point = dynamic_cast<const PointObject*>(object))
            points.push_back(point->GetPoint());
    return points;
}

// "ArrayCurve" from the window with a point selected at the start of a 200-pixel line: the line is clicked
// as the path, five items put the first copy's handle 50 pixels along; that handle pressed and dragged to 80
// pixels along makes it an array 80 pixels apart (two copies), which a click beside the handles keeps.
TEST_F(MainWindowTest, TheCurveArraysHandleDraggedInTheWindowSetsTheDistance)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    // Without object snaps, which would take the dragged point to the path's own snaps.
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const auto at = [&](int x) { return centre + QPoint(x, 40); };
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreateLineCurve(OnWorldPlane(*top, at(-100)), OnWorldPlane(*top, at(100))));
    PointObject* item = CreatePointObject(OnWorldPlane(*top, at(-100)));
    database->AddObject(item);
    item->SetSelected(true);
    GetCommandManager()->SetOption(L"ArrayCurveMode", QorVariant(std::wstring(L"Count")));
    GetCommandManager()->SetOption(L"ArrayCurveNumItems", QorVariant(5));
    const double pixel = (OnWorldPlane(*top, at(1)) - OnWorldPlane(*top, at(0))).Length();

    const auto move = [top](QPoint to) { return MoveTo(top, to); };
    const auto click = [top](QPoint to) { return ClickAt(top, to); };
    const QPoint beside = centre + QPoint(0, -80);
    DueMouse user(top, {{ObjectPickerWaits, move(at(60))},
                        {ObjectPickerWaits, click(at(60))},
                        {HandlesWait, move(at(-50))},
                        {HandlesWait,
                         [&]
                         {
                             top->repaint();
                             SaveScreen(*window, "array_curve_handles");
                             QTest::mousePress(top, Qt::LeftButton, {}, at(-50));
                         }},
                        {HandleDragWaits, move(at(-40))},
                        {HandleDragWaits, move(at(-28))},
                        {HandleDragWaits, move(at(-20))},
                        {HandleDragWaits,
                         [&]
                         {
                             top->repaint();
                             SaveScreen(*window, "array_curve_handle_dragged");
                             QTest::mouseRelease(top, Qt::LeftButton, {}, at(-20));
                         }},
                        {HandlesWait, move(beside)},
                        {HandlesWait, click(beside)}});
    GetCommandManager()->ExecCommand(L"ArrayCurve", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 20000));

    const std::vector<BasePoint3D<double>> points = PointObjectPoints();
    ASSERT_EQ(points.size(), 3u) << "the item and two copies 80 pixels apart";
    EXPECT_LT((points[1] - OnWorldPlane(*top, at(-20))).Length(), 1.5 * pixel);
    EXPECT_LT((points[2] - OnWorldPlane(*top, at(60))).Length(), 3 * pixel);
    QorVariant mode;
    ASSERT_TRUE(GetCommandManager()->GetOption(L"ArrayCurveMode", mode));
    EXPECT_EQ(mode.ToString(), L"Distance") << "the next run starts from the dragged spacing";
    RemoveAllObjects();
}

// "ShowSubset" and "UnlockSubset" from their side-pane buttons with two hidden (or locked) lines: only those
// lines are shown while the pick waits, a click takes the lower one and the page's Done gives that one back,
// selected, while the other stays hidden (or locked); undo hides (or locks) it again.
TEST_F(MainWindowTest, TheVisibilityPaletteGivesBackTheClickedOneOfTheHiddenOrLockedLines)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const QPoint centre = top->rect().center();
    const struct
    {
        const wchar_t* command;
        uint16_t state;
    } cases[] = {{L"ShowSubset", ObjectFlags::Hidden}, {L"UnlockSubset", ObjectFlags::Locked}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        Curve* back = CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, 40)), OnWorldPlane(*top, centre + QPoint(100, 40)));
        Curve* kept = CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, -40)), OnWorldPlane(*top, centre + QPoint(100, -40)));
        GetGeometryDatabase()->AddObject(back);
        GetGeometryDatabase()->AddObject(kept);
        for (Curve* curve : {back, kept})
            c.state == ObjectFlags::Hidden ? curve->SetHidden(true) : curve->SetLocked(true);

        QWebElement button = side->page()->mainFrame()->findFirstElement(
            QStringLiteral("[command=\"%1\"]").arg(QString::fromWCharArray(c.command)));
        ASSERT_FALSE(button.isNull()) << "a side-pane button";
        button.evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
        const QPoint at = centre + QPoint(30, 40);
        bool bothShown = false;
        DueMouse user(top, {{ObjectPickerWaits,
                             [&]
                             {
                                 bothShown = !back->HasFlag(ObjectFlags::Hidden | ObjectFlags::Locked) &&
                                             !kept->HasFlag(ObjectFlags::Hidden | ObjectFlags::Locked);
                                 MoveTo(top, at)();
                             }},
                            {ObjectPickerWaits, ClickAt(top, at)},
                            {[&] { return ObjectPickerWaits() && back->IsSelected(); },
                             [&]
                             {
                                 SaveScreen(*window, "visibility_palette_subset_pick");
                                 QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(L"done"));
                             }}});
        QTest::mouseClick(side, Qt::LeftButton, {}, button.geometry().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.Finished() && CommandEnded(); }, 20000));
        EXPECT_TRUE(bothShown) << "the pick shows what it can give back";
        EXPECT_FALSE(back->HasFlag(c.state));
        EXPECT_TRUE(back->IsSelected());
        EXPECT_TRUE(kept->HasFlag(c.state));
        EXPECT_FALSE(kept->IsSelected());
        QTest::qWait(100);
        SaveScreen(*window, "visibility_palette_subset_done");

        GetUndoManager().Undo();
        EXPECT_TRUE(back->HasFlag(c.state)) << "undo takes it back";
        EXPECT_TRUE(kept->HasFlag(c.state));
        RemoveAllObjects();
    }
}

// On a closed path, a circle of 60 pixels with the item at its start: the base handle there dragged a
// quarter turn along the circle moves the start, so that four items without rotation are the item moved
// by the differences from the new start to the three other quarters.
TEST_F(MainWindowTest, TheCurveArraysBaseHandleDraggedAlongAClosedPathMovesTheStart)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const auto world = [&](int x, int y) { return OnWorldPlane(*top, centre + QPoint(x, y)); };
    const double r = (world(60, 0) - world(0, 0)).Length();
    const BasePoint3D<double> c = world(0, 0);
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreateCircleCurve(BaseParamPlane<double>(c, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), r, nullptr));
    PointObject* item = CreatePointObject(world(60, 0));
    database->AddObject(item);
    item->SetSelected(true);
    GetCommandManager()->SetOption(L"ArrayCurveMode", QorVariant(std::wstring(L"Count")));
    GetCommandManager()->SetOption(L"ArrayCurveNumItems", QorVariant(4));
    GetCommandManager()->SetOption(L"ArrayCurveRotationMode", QorVariant(std::wstring(L"None")));

    const QPoint beside = centre + QPoint(0, 110);
    const auto on = [&](double degrees)
    {
        const double a = degrees * 3.14159265358979323846 / 180;
        return centre + QPoint(int(std::lround(60 * std::cos(a))), -int(std::lround(60 * std::sin(a))));
    };
    DueMouse user(top, {{ObjectPickerWaits, MoveTo(top, on(180))},
                        {ObjectPickerWaits, ClickAt(top, on(180))},
                        {HandlesWait, MoveTo(top, on(0))},
                        {HandlesWait, [&] { QTest::mousePress(top, Qt::LeftButton, {}, on(0)); }},
                        {HandleDragWaits, MoveTo(top, on(30))},
                        {HandleDragWaits, MoveTo(top, on(60))},
                        {HandleDragWaits, MoveTo(top, on(90))},
                        {HandleDragWaits,
                         [&]
                         {
                             top->repaint();
                             SaveScreen(*window, "array_curve_base_dragged");
                             QTest::mouseRelease(top, Qt::LeftButton, {}, on(90));
                         }},
                        {HandlesWait, MoveTo(top, beside)},
                        {HandlesWait, ClickAt(top, beside)}});
    GetCommandManager()->ExecCommand(L"ArrayCurve", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 20000));
    GetCommandManager()->SetOption(L"ArrayCurveRotationMode", QorVariant(std::wstring(L"Freeform")));

    const std::vector<BasePoint3D<double>> points = PointObjectPoints();
    ASSERT_EQ(points.size(), 4u);
    const BasePoint3D<double> x{r, 0, 0}, y{0, r, 0};
    const BasePoint3D<double> expected[] = {c + x, c - y, c + x - y * 2, c + x * 2 - y};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT((points[i] - expected[i]).Length(), 0.03 * r) << "item " << i;
    RemoveAllObjects();
}

// "ArrayGem" from the window: a gem (an outline of 10 pixels and a point at its centre) selected, a
// 200-pixel line clicked near its right end, and the right click for "Done": touching outlines put eleven
// gems 20 pixels apart along the line, the first at the end clicked nearer to.
TEST_F(MainWindowTest, TheGemArrayRunsFromTheEndItsPathWasClickedNearerTo)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const auto world = [&](int x, int y) { return OnWorldPlane(*top, centre + QPoint(x, y)); };
    const double pixel = (world(1, 0) - world(0, 0)).Length();
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreateLineCurve(world(-100, 40), world(100, 40)));
    Curve* outline =
        CreateCircleCurve(BaseParamPlane<double>(world(0, -80), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 10 * pixel, nullptr);
    PointObject* gem = CreatePointObject(world(0, -80));
    for (GeomObjectBase* object : std::initializer_list<GeomObjectBase*>{outline, gem})
    {
        database->AddObject(object);
        object->SetSelected(true);
    }
    GetCommandManager()->SetOption(L"ArrayGemSpacing", QorVariant(0.0));
    const QPoint nearEnd = centre + QPoint(80, 40), beside = centre + QPoint(-60, 100);
    DueMouse user(top, {{ObjectPickerWaits, MoveTo(top, nearEnd)},
                        {ObjectPickerWaits, ClickAt(top, nearEnd)},
                        {ObjectPickerWaits, MoveTo(top, beside)},
                        {ObjectPickerWaits, ClickAt(top, beside, Qt::RightButton)}});
    GetCommandManager()->ExecCommand(L"ArrayGem", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 20000));
    top->repaint();
    SaveScreen(*window, "array_gem_window");

    const std::vector<BasePoint3D<double>> points = PointObjectPoints();
    ASSERT_EQ(points.size(), 12u) << "the gem and eleven copies";
    EXPECT_LT((points[1] - world(100, 40)).Length(), 0.5 * pixel) << "the first copy at the right end";
    EXPECT_LT((points[11] - world(-100, 40)).Length(), 0.5 * pixel);
    RemoveAllObjects();
}

// "Project" from the window with a circle selected above a box: the box clicked on its edge and the right
// click for "Done" put the circle onto the box's top and bottom faces along the circle's normal.
TEST_F(MainWindowTest, AProjectionFromTheWindowPutsTheCircleOntoTheClickedBox)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const auto world = [&](int x, int y) { return OnWorldPlane(*top, centre + QPoint(x, y)); };
    const double pixel = (world(1, 0) - world(0, 0)).Length();
    GeometryDatabase* database = GetGeometryDatabase();
    const BasePoint3D<double> corner = world(-100, 50);
    database->AddObject(CreateBox(BaseParamPlane<double>(corner, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 200 * pixel,
                                  100 * pixel, 20 * pixel));
    BaseParamPlane<double> above(world(0, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    above.origin.z = 50 * pixel;
    Curve* circle = CreateCircleCurve(above, 30 * pixel, nullptr);
    database->AddObject(circle);
    circle->SetSelected(true);
    GetCommandManager()->SetOption(L"ProjectMode", QorVariant(std::wstring(L"direction")));
    const QPoint edge = centre + QPoint(100, 10), beside = centre + QPoint(-60, 100);
    DueMouse user(top, {{ObjectPickerWaits, MoveTo(top, edge)},
                        {ObjectPickerWaits, ClickAt(top, edge)},
                        {ObjectPickerWaits, MoveTo(top, beside)},
                        {ObjectPickerWaits, ClickAt(top, beside, Qt::RightButton)}});
    GetCommandManager()->ExecCommand(L"Project", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 20000));
    top->repaint();
    SaveScreen(*window, "project_window");

    std::vector<double> heights;
    for (GeomObjectBase* object : database->GetObjects())
        if (object != circle && object->GetType() == GeomObject_Curve)
        {
            BoundingBox box;
            object->GetBoundingBox(box);
            EXPECT_NEAR(box.max.x - box.min.x, 60 * pixel, 1e-6) << "the circle's own size";
            heights.push_back(box.max.z);
        }
    std::sort(heights.begin(), heights.end());
    ASSERT_EQ(heights.size(), 2u) << "one curve on each face the circle's normal crosses";
    EXPECT_NEAR(heights[0], 0, 1e-6);
    EXPECT_NEAR(heights[1], 20 * pixel, 1e-6);
    RemoveAllObjects();
}
} // namespace

namespace
{
// "BooleanDifference" from the window with two boxes selected: the cutter clicked and the right click for
// "Done" cut it from the box it crosses; the small box inside it gives nothing and stays, and the side pane
// says the calculation failed in part.
TEST_F(MainWindowTest, ABooleanDifferenceFromTheWindowCutsTheClickedCutterAndTellsOfTheBaseThatGaveNothing)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = TopViewportWithoutSnaps(*window);
    const QPoint centre = top->rect().center();
    const auto world = [&](int x, int y) { return OnWorldPlane(*top, centre + QPoint(x, y)); };
    const double pixel = (world(1, 0) - world(0, 0)).Length();
    const auto box = [&](int x, int y, int w, int h, double z0, double depth)
    {
        BasePoint3D<double> corner = world(x, y);
        corner.z = z0;
        return CreateBox(BaseParamPlane<double>(corner, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), w * pixel, h * pixel, depth);
    };
    GeometryDatabase* database = GetGeometryDatabase();
    CRefPtr<BRep> crossed(box(-120, 40, 100, 80, 0, 20 * pixel)), inside(box(60, 10, 20, 20, 5 * pixel, 5 * pixel)),
        cutter(box(-60, 60, 180, 120, -10 * pixel, 40 * pixel));
    for (BRep* made : {crossed.Get(), inside.Get()})
    {
        database->AddObject(made);
        made->SetSelected(true);
    }
    database->AddObject(cutter.Get());
    // The cutter's edge on its right side, away from the boxes.
    const QPoint edge = centre + QPoint(120, 0), beside = centre + QPoint(-60, 110);
    DueMouse user(top, {{ObjectPickerWaits, MoveTo(top, edge)},
                        {ObjectPickerWaits, ClickAt(top, edge)},
                        {ObjectPickerWaits, MoveTo(top, beside)},
                        {ObjectPickerWaits, ClickAt(top, beside, Qt::RightButton)}});
    // The note shows while the command runs and goes with it: the side pane is read each time it is told.
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    static UIPanel* s_Side = nullptr;
    static bool s_Shown = false;
    static void (*s_Show)(bool) = nullptr;
    s_Side = side;
    s_Shown = false;
    s_Show = GetCommandLink().showCalculationFailedUI;
    GetCommandLink().showCalculationFailedUI = [](bool show)
    {
        s_Show(show);
        if (show)
            s_Shown = InSidePane(*s_Side, "getComputedStyle(document.getElementById('CalculationFailed')).display")
                          .toString() != QStringLiteral("none");
    };
    GetCommandManager()->ExecCommand(L"BooleanDifference", false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 30000));
    GetCommandLink().showCalculationFailedUI = s_Show;
    EXPECT_TRUE(s_Shown) << "the side pane told of the base that gave nothing";
    top->repaint();
    SaveScreen(*window, "boolean_difference_window");

    std::vector<GeomObjectBase*> shown;
    for (GeomObjectBase* object : database->GetObjects())
        if (object->GetType() == GeomObject_BRep && !object->IsHidden())
            shown.push_back(object);
    ASSERT_EQ(shown.size(), 2u) << "the cut box and the small box";
    EXPECT_NE(std::find(shown.begin(), shown.end(), inside.Get()), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), crossed.Get()), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), cutter.Get()), shown.end()) << "the cutter is used up";
    RemoveAllObjects();
}
} // namespace

namespace
{
// Sphere and Circle from the window: their options pages update the factory before the first pick, and the
// pointer over the Top viewport moves the centre before it is clicked.  The user has given no radius yet,
// so no calculation has failed and the side pane shows no note.  Two clicks on the same pixel then give a
// radius of 0: that calculation made nothing, and the note shows.
TEST_F(MainWindowTest, TheCalculationFailedNoteWaitsForTheUsersPicks)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const QPoint centre = top->rect().center();
    // The note as the side pane shows it each time the factory code tells it to show, and the picks made
    // by then.
    static UIPanel* s_Side = nullptr;
    static size_t s_PicksAtLaunch = 0;
    static std::vector<size_t> s_ShownAfterPicks;
    static void (*s_Show)(bool) = nullptr;
    s_Side = side;
    s_Show = GetCommandLink().showCalculationFailedUI;
    GetCommandLink().showCalculationFailedUI = [](bool show)
    {
        s_Show(show);
        if (show && FailedNoteShown(*s_Side))
            s_ShownAfterPicks.push_back(GetPointPickerData().points.size() - s_PicksAtLaunch);
    };
    for (const wchar_t* command : {L"Sphere", L"Circle"})
    {
        SCOPED_TRACE(QString::fromWCharArray(command).toStdString());
        errors.Errors().clear();
        s_ShownAfterPicks.clear();
        s_PicksAtLaunch = GetPointPickerData().points.size();
        bool shownAtTheFirstWait = true, shownWhileHovering = true;
        std::unique_ptr<PickClicker> user;
        WhenReady hover(
            [] { return IsPointPickerWaiting() && CommandArea() && !CommandArea()->FindElement(L"isRadius").isNull(); },
            [&]
            {
                shownAtTheFirstWait = FailedNoteShown(*side);
                QCursor::setPos(top->mapToGlobal(centre + QPoint(30, 20)));
            });
        WhenReady pick(
            [&]
            {
                const auto& factories = GetActiveFactories();
                return hover.Done() && !factories.empty() && factories.front()->GetInput(1)->HasValue();
            },
            [&]
            {
                shownWhileHovering = FailedNoteShown(*side);
                SaveScreen(*window, "calculation_failed_note_before_pick");
                user = std::make_unique<PickClicker>(top, std::vector<QPoint>{centre, centre});
            });
        LaunchFromTheWindow(command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pick.Done() && CommandEnded(); }, 15000));
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_FALSE(shownAtTheFirstWait) << "the options page bound its inputs";
        EXPECT_FALSE(shownWhileHovering) << "the centre followed the pointer";
        EXPECT_EQ(GetGeometryDatabase()->GetObjectCount(), 0u);
        ASSERT_FALSE(s_ShownAfterPicks.empty()) << "the radius of 0 made nothing";
        EXPECT_EQ(s_ShownAfterPicks.front(), 1u) << "shown once the centre was picked, for the radius point on it";
        EXPECT_FALSE(FailedNoteShown(*side)) << "the note goes with the command";
    }
    GetCommandLink().showCalculationFailedUI = s_Show;
}
} // namespace

namespace
{
// The previews the mesh export dialog has in the document.
std::vector<MeshObject*> MeshPreviews()
{
    std::vector<MeshObject*> meshes;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetMeshObjects())
        meshes.push_back(static_cast<MeshObject*>(object));
    return meshes;
}

// What the command area's page shows in the element.
std::wstring InCommandArea(const wchar_t* id)
{
    QorVariant value;
    if (CommandUIContainerInterface* area = GetCommandUIContainer())
        area->GetElementProperty(id, L"textContent", value);
    return value.ToString();
}

// The one preview's counts are what the side pane's command area shows.
bool PreviewCountsShown()
{
    const std::vector<MeshObject*> previews = MeshPreviews();
    return previews.size() == 1 &&
           InCommandArea(L"numpoints") == std::to_wstring(previews.front()->GetMesh().vertexCount) &&
           InCommandArea(L"numpolys") == std::to_wstring(previews.front()->GetMesh().polygonCount);
}

Dialog* MeshExportDialog()
{
    return GetDialogManager() ? GetDialogManager()->FindPopupWindow(L"qor://ui/MeshDialog.htm") : nullptr;
}

// Clicks the dialog's field, replaces its text by typing and leaves it with Tab.
void TypeIntoMeshDialog(const char* id, const QString& text)
{
    UIPanel* page = MeshExportDialog()->GetUIPanel();
    // Keys reach the page of the window that is active, as they reach a user's.
    QApplication::setActiveWindow(MeshExportDialog()->GetFrameWidget());
    QTest::qWaitForWindowActive(MeshExportDialog()->GetFrameWidget());
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, ElementCentre(*page, QLatin1Char('#') + QLatin1String(id)));
    // The click gives the page the keyboard as it does in a window of its own; here the dialog's frame
    // keeps it unless the page asks.
    page->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page, text);
    QTest::keyClick(page, Qt::Key_Tab);
}

// Runs the step once the condition holds, polling from the event loop that the export's dialog runs;
// when it never holds, says what was waited for and closes the dialog, so that the export ends.
void OnceMeshDialog(const char* what, std::function<bool()> condition, std::function<void()> step, int tries = 2000)
{
    QTimer::singleShot(10,
                       [=]() mutable
                       {
                           if (condition())
                               step();
                           else if (tries > 0)
                               OnceMeshDialog(what, std::move(condition), std::move(step), tries - 1);
                           else
                           {
                               ADD_FAILURE() << "never: " << what;
                               if (Dialog* dialog = MeshExportDialog())
                                   dialog->GetFrameWidget()->close();
                           }
                       });
}

// A save as OBJ in the main window: the side pane's command area shows the counts of the previews, a
// retyped angle meshes again, and memory running out in the meshing takes the previews away, shows the
// counts as 0 and the command area's memory warning, and ends the run, so that OK writes nothing.
TEST_F(MainWindowTest, TheMeshExportDialogShowsItsCountsAndTheMemoryWarningInTheCommandArea)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    CRefPtr<BRep> sphere(CreateSphere(c_WorldPlane, 3));
    GetGeometryDatabase()->AddObject(sphere.Get());
    sphere->SetSelected(true);
    MeshSettingsManager& settings = GetMeshSettingsManager();
    settings.angle = 20;
    settings.weld = false;
    const std::wstring path = m_Dir.filePath("ball.obj").toStdWString();
    {
        QFile old(QString::fromStdWString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }

    long firstPolygons = 0, finerPolygons = 0;
    QElapsedTimer okClicked;
    bool failed = false, warningHiddenAtFirst = false, warningShown = false, countsZero = false, previewsGone = false;
    OnceMeshDialog("the first previews and their counts", [] { return IsShown(MeshExportDialog()) && PreviewCountsShown(); },
         [&]
         {
             firstPolygons = long(MeshPreviews().front()->GetMesh().polygonCount);
             SaveScreenOncePainted(*window, "mesh_export_dialog");
             warningHiddenAtFirst = !GetCommandUIContainer()->IsElementDisplayed(L"Memory warning");
             MeshObject* first = MeshPreviews().front();
             TypeIntoMeshDialog("angle", QStringLiteral("5"));
             OnceMeshDialog("the previews of the finer angle", [first] { return !MeshPreviews().empty() && MeshPreviews().front() != first && PreviewCountsShown(); },
                  [&]
                  {
                      finerPolygons = long(MeshPreviews().front()->GetMesh().polygonCount);
                      // The next allocation on a meshing thread fails.
                      FailNextAllocationOnThread(QStringLiteral("MeshWorkerThread"));
                      TypeIntoMeshDialog("angle", QStringLiteral("2"));
                      OnceMeshDialog("the memory warning", [] { return GetCommandUIContainer()->IsElementDisplayed(L"Memory warning"); },
                           [&]
                           {
                               failed = StopFailingAllocations();
                               warningShown = true;
                               countsZero = InCommandArea(L"numpoints") == L"0" && InCommandArea(L"numpolys") == L"0";
                               previewsGone = MeshPreviews().empty();
                               SaveScreenOncePainted(*window, "mesh_export_memory_warning");
                               okClicked.start();
                               ClickElement(MeshExportDialog(), "DialogOK");
                           });
                  });
         });
    EXPECT_FALSE(GetGeometryDatabase()->SaveAs(path, std::wstring(), FileNameOptions()));
    StopFailingAllocations();
    EXPECT_GT(firstPolygons, 0);
    EXPECT_GT(finerPolygons, firstPolygons);
    EXPECT_TRUE(warningHiddenAtFirst);
    EXPECT_TRUE(failed) << "no allocation failed on a meshing thread";
    EXPECT_TRUE(warningShown);
    EXPECT_TRUE(countsZero);
    EXPECT_TRUE(previewsGone);
    // The run that ran out never completes; OK ended it at once and wrote nothing.
    ASSERT_TRUE(okClicked.isValid());
    EXPECT_LT(okClicked.elapsed(), 3000);
    QFile kept(QString::fromStdWString(path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old file"));
    EXPECT_TRUE(MeshPreviews().empty());
    EXPECT_FALSE(sphere->IsHidden());
    GetGeometryDatabase()->RemoveObject(sphere.Get());
}
} // namespace

namespace
{
// The Top viewport without snaps, and where its pixels lie on the world plane, as offsets from its centre.
struct TopPixels
{
    explicit TopPixels(QorMainWindow& window)
        : top(TopViewportWithoutSnaps(window)), centre(top->rect().center())
    {
    }
    BasePoint3D<double> World(int x, int y) const { return OnWorldPlane(*top, centre + QPoint(x, y)); }
    double Pixel() const { return (World(1, 0) - World(0, 0)).Length(); }
    QPoint At(int x, int y) const { return centre + QPoint(x, y); }

    Viewport* top;
    QPoint centre;
};

// Every viewport drawn again now, so that a screenshot shows the command's result in all four.
void RepaintViewports(QorMainWindow& window)
{
    auto* panel = static_cast<ViewPanel*>(window.GetViewPanel());
    for (Viewport_Type type : {Viewport_Top, Viewport_Front, Viewport_Right, Viewport_3D})
        if (Viewport* viewport = panel->GetViewport(type))
            viewport->repaint();
}

// The user's clicks for an object pick: each object clicked, then the right click for "Done" beside them.
std::vector<DueMouse::Action> ClicksThenDone(Viewport* top, std::vector<QPoint> clicks, QPoint beside)
{
    std::vector<DueMouse::Action> actions;
    for (const QPoint& click : clicks)
    {
        actions.push_back({ObjectPickerWaits, MoveTo(top, click)});
        actions.push_back({ObjectPickerWaits, ClickAt(top, click)});
    }
    actions.push_back({ObjectPickerWaits, MoveTo(top, beside)});
    actions.push_back({ObjectPickerWaits, ClickAt(top, beside, Qt::RightButton)});
    return actions;
}

// The command launched from the window, run with the user's actions to its end; the screen then saved.  The
// command runs inside the launch, its waits in event loops of their own: a watchdog cancels one still
// waiting when the user's actions do not all come due, so that the test fails instead of hanging.
void RunWithTheUser(QorMainWindow& window, const wchar_t* command, const DueMouse& user, const char* screenshot)
{
    bool cancelled = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &window,
                     [&cancelled]
                     {
                         cancelled = true;
                         FireUIEvent(L"cancel");
                     });
    watchdog.start(20000);
    GetCommandManager()->ExecCommand(command, false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && !IsACommandRunning(); }, 20000));
    watchdog.stop();
    EXPECT_FALSE(cancelled) << "the command still waited when the user was done";
    RepaintViewports(window);
    SaveScreen(window, screenshot);
}

// "Extend" from the window with two boundaries selected, one beyond each end of a line: the line clicked
// near its right end and the right click for "Done" move that end onto the right boundary and leave the
// left end where it was.
TEST_F(MainWindowTest, AnExtendFromTheWindowMovesTheEndNearerTheClickToItsBoundary)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* line = CreateLineCurve(view.World(-100, 0), view.World(0, 0));
    database->AddObject(line);
    for (int x : {-160, 80})
    {
        Curve* boundary = CreateLineCurve(view.World(x, -60), view.World(x, 60));
        database->AddObject(boundary);
        boundary->SetSelected(true);
    }
    DueMouse user(view.top, ClicksThenDone(view.top, {view.At(-20, 0)}, view.At(-60, 100)));
    RunWithTheUser(*window, L"Extend", user, "extend_window");

    EXPECT_FALSE(line->IsInDatabase()) << "the extended line replaces it";
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 3u);
    const Curve* extended = nullptr;
    for (const Curve* curve : curves)
        if (std::abs(curve->GetStartPoint().y - curve->GetEndPoint().y) < 1e-9)
            extended = curve;
    ASSERT_NE(extended, nullptr);
    EXPECT_LT((extended->GetStartPoint() - view.World(-100, 0)).Length(), 1e-9) << "the far end stays";
    EXPECT_LT((extended->GetEndPoint() - view.World(80, 0)).Length(), 0.001) << "on the right boundary";
    RemoveAllObjects();
}

// "Sweep" from the window with a line selected as the rail: the circle standing at its start clicked and
// the right click for "Done" sweep it, capped, into a solid cylinder along the rail.
TEST_F(MainWindowTest, ASweepFromTheWindowCarriesTheClickedProfileAlongTheRail)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* rail = CreateLineCurve(view.World(-100, 40), view.World(100, 40));
    database->AddObject(rail);
    rail->SetSelected(true);
    // Square to the rail: Top sees it edge on, as a line across the rail's start.
    Curve* profile =
        CreateCircleCurve(BaseParamPlane<double>(view.World(-100, 40), {0, 1, 0}, {0, 0, 1}, {1, 0, 0}), 20 * pixel, nullptr);
    database->AddObject(profile);
    GetCommandManager()->SetOption(L"SweepCapEnds", QorVariant(true));
    DueMouse user(view.top, ClicksThenDone(view.top, {view.At(-100, 25)}, view.At(-60, 120)));
    RunWithTheUser(*window, L"Sweep", user, "sweep_window");
    GetCommandManager()->SetOption(L"SweepCapEnds", QorVariant(false));

    EXPECT_TRUE(rail->IsInDatabase() && profile->IsInDatabase()) << "a sweep uses up neither";
    const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(breps[0]->IsSolid());
    BoundingBox box;
    breps[0]->GetBoundingBox(box);
    EXPECT_NEAR(box.max.x - box.min.x, 200 * pixel, 0.01 * pixel) << "along the whole rail";
    EXPECT_NEAR(box.max.z - box.min.z, 40 * pixel, 0.5 * pixel) << "the circle's diameter";
    RemoveAllObjects();
}

// "Trim" from the window with a crossing line selected as the cutter: a line clicked and "Done" cut it in
// two, then the right half clicked and "Done" delete that half; the left half and the cutter stay.
TEST_F(MainWindowTest, ATrimFromTheWindowRemovesTheClickedFragment)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* line = CreateLineCurve(view.World(-100, 0), view.World(100, 0));
    Curve* cutter = CreateLineCurve(view.World(0, -60), view.World(0, 60));
    database->AddObject(line);
    database->AddObject(cutter);
    cutter->SetSelected(true);
    std::vector<DueMouse::Action> actions = ClicksThenDone(view.top, {view.At(-60, 0)}, view.At(-60, 100));
    size_t fragments = 0;
    // The fragments are shown for picking when the second pick waits; the screen shows them so.
    actions.push_back({ObjectPickerWaits,
                       [&]
                       {
                           fragments = Shown<Curve>(GeomObject_Curve).size() - 1;
                           RepaintViewports(*window);
                           SaveScreen(*window, "trim_fragments_window");
                       }});
    for (DueMouse::Action& action : ClicksThenDone(view.top, {view.At(60, 0)}, view.At(-60, 100)))
        actions.push_back(std::move(action));
    DueMouse user(view.top, std::move(actions));
    RunWithTheUser(*window, L"Trim", user, "trim_window");

    EXPECT_EQ(fragments, 2u) << "the two halves shown for picking";
    EXPECT_FALSE(line->IsInDatabase());
    EXPECT_TRUE(cutter->IsInDatabase());
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 2u);
    const Curve* kept = curves[0] == cutter ? curves[1] : curves[0];
    EXPECT_LT((kept->GetStartPoint() - view.World(-100, 0)).Length(), 1e-9);
    EXPECT_LT((kept->GetEndPoint() - view.World(0, 0)).Length(), 1e-6) << "cut where the cutter crosses";
    RemoveAllObjects();
}

// "Trim" from the window with two crossing lines selected as the cutters: both clicked as the objects to
// trim too, then the right half of one and the lower half of the other clicked: a corner of the two kept
// halves is left, each cut where the other crosses it.
TEST_F(MainWindowTest, ATrimFromTheWindowCutsCuttersThatAreClickedAsObjectsToo)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* across = CreateLineCurve(view.World(-100, 0), view.World(100, 0));
    Curve* up = CreateLineCurve(view.World(0, 60), view.World(0, -60));
    for (Curve* line : {across, up})
    {
        database->AddObject(line);
        line->SetSelected(true);
    }
    std::vector<DueMouse::Action> actions =
        ClicksThenDone(view.top, {view.At(-60, 0), view.At(0, -40)}, view.At(-60, 100));
    for (DueMouse::Action& action : ClicksThenDone(view.top, {view.At(60, 0), view.At(0, 40)}, view.At(-60, 100)))
        actions.push_back(std::move(action));
    DueMouse user(view.top, std::move(actions));
    RunWithTheUser(*window, L"Trim", user, "trim_corner_window");

    EXPECT_FALSE(across->IsInDatabase());
    EXPECT_FALSE(up->IsInDatabase());
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 2u);
    std::vector<BasePoint3D<double>> far;
    for (const Curve* curve : curves)
    {
        const BasePoint3D<double> corner = view.World(0, 0);
        const bool startsAtCorner = (curve->GetStartPoint() - corner).Length() < 1e-6;
        EXPECT_TRUE(startsAtCorner || (curve->GetEndPoint() - corner).Length() < 1e-6) << "cut at the crossing";
        far.push_back(startsAtCorner ? curve->GetEndPoint() : curve->GetStartPoint());
    }
    const auto kept = [&](const BasePoint3D<double>& end)
    { return std::any_of(far.begin(), far.end(), [&](const BasePoint3D<double>& p) { return (p - end).Length() < 1e-9; }); };
    EXPECT_TRUE(kept(view.World(-100, 0))) << "the left half";
    EXPECT_TRUE(kept(view.World(0, -60))) << "the upper half";
    RemoveAllObjects();
}

// "Extend" from the window with nothing selected: the second of two clicked lines finishes the pick, and
// both lines are extended to where they cross.
TEST_F(MainWindowTest, AnExtendFromTheWindowOfTwoClickedLinesMeetsWhereTheyCross)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreateLineCurve(view.World(-100, 0), view.World(-20, 0)));
    database->AddObject(CreateLineCurve(view.World(40, -80), view.World(40, -20)));
    const QPoint clicks[] = {view.At(-60, 0), view.At(40, -50)};
    DueMouse user(view.top, {{ObjectPickerWaits, MoveTo(view.top, clicks[0])},
                             {ObjectPickerWaits, ClickAt(view.top, clicks[0])},
                             {ObjectPickerWaits, MoveTo(view.top, clicks[1])},
                             {ObjectPickerWaits, ClickAt(view.top, clicks[1])}});
    RunWithTheUser(*window, L"Extend", user, "extend_two_window");

    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 2u);
    const BasePoint3D<double> crossing = view.World(40, 0);
    for (const Curve* curve : curves)
        EXPECT_LT(std::min((curve->GetStartPoint() - crossing).Length(), (curve->GetEndPoint() - crossing).Length()),
                  0.001);
    RemoveAllObjects();
}
// Five control points zigzagging across the Top viewport's centre, at these pixel offsets from it.
const QPoint c_ControlPixels[] = {{-120, 40}, {-60, -40}, {0, 40}, {60, -40}, {120, 40}};

std::vector<BasePoint3D<double>> CurveControlPoints(const TopPixels& view)
{
    std::vector<BasePoint3D<double>> points;
    for (const QPoint& offset : c_ControlPixels)
        points.push_back(view.World(offset.x(), offset.y()));
    return points;
}

// A cubic of the control points in the document, its points shown and drawn.
Curve* AddCurveShowingPoints(QorMainWindow& window, const std::vector<BasePoint3D<double>>& points)
{
    Curve* curve = CreateUniformCurve(points.data(), points.size(), 3);
    GetGeometryDatabase()->AddObject(curve);
    curve->SetShowPoints(true);
    RepaintViewports(window);
    QTest::qWait(100);
    return curve;
}

// A curve whose control points are shown: one of them clicked in Top with no command running selects that
// point alone, and the side pane's Delete button then takes it out of the curve, which keeps its other
// points where they were; one undo gives the curve back.
TEST_F(MainWindowTest, ADeleteFromTheSidePaneRemovesTheClickedControlPointOfACurve)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const std::vector<BasePoint3D<double>> points = CurveControlPoints(view);
    Curve* curve = AddCurveShowingPoints(*window, points);

    ClickAt(view.top, view.At(c_ControlPixels[2].x(), c_ControlPixels[2].y()))();
    const auto selected = [curve]
    {
        std::vector<size_t> indices;
        const std::vector<EditPoint>& editPoints = curve->GetEditPoints();
        for (size_t i = 0; i < editPoints.size(); ++i)
            if (editPoints[i].flags & EditPoint::Selected)
                indices.push_back(i);
        return indices;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selected().empty(); }, 2000)) << "the click selects the point";
    EXPECT_EQ(selected(), std::vector<size_t>{2});
    EXPECT_FALSE(curve->IsSelected()) << "not the curve";
    RepaintViewports(*window);
    SaveScreen(*window, "delete_control_point_selected_window");

    const QWebElement button = side->page()->mainFrame()->findFirstElement(QStringLiteral("[command=\"Delete\"]"));
    ASSERT_FALSE(button.isNull());
    QTest::mouseClick(side, Qt::LeftButton, {}, button.geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && !curve->IsInDatabase(); }, 10000))
        << "the curve is replaced";
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<EditPoint>& left = curves[0]->GetEditPoints();
    ASSERT_EQ(left.size(), 4u);
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_LT((left[i].point - points[i < 2 ? i : i + 1]).Length(), 1e-9) << "point " << i << " in place";
    curves[0]->SetShowPoints(true);
    RepaintViewports(*window);
    SaveScreen(*window, "delete_control_point_window");

    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return curve->IsInDatabase(); }, 5000)) << "undo gives the curve back";
    EXPECT_EQ(curve->GetEditPoints().size(), 5u);
    RemoveAllObjects();
}
// The command launched from its side-pane button with nothing selected and run with the user's actions to
// its end (a watchdog cancels a wait the actions leave); the screen then saved.
void RunFromTheSidePane(QorMainWindow& window, const wchar_t* command, const DueMouse& user, const char* screenshot)
{
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    QWebElement button = side->page()->mainFrame()->findFirstElement(
        QStringLiteral("[command=\"%1\"]").arg(QString::fromWCharArray(command)));
    ASSERT_FALSE(button.isNull()) << "a side-pane button";
    button.evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
    ASSERT_FALSE(button.geometry().isEmpty()) << "the button shows";
    bool cancelled = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &window,
                     [&cancelled]
                     {
                         cancelled = true;
                         FireUIEvent(L"cancel");
                     });
    watchdog.start(20000);
    QTest::mouseClick(side, Qt::LeftButton, {}, button.geometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && CommandEnded(); }, 20000));
    watchdog.stop();
    EXPECT_FALSE(cancelled) << "the command still waited when the user was done";
    RepaintViewports(window);
    SaveScreen(window, screenshot);
}

// An action that saves the screen once the object picker waits: the command's page as the user sees it.
DueMouse::Action ScreenWhilePicking(QorMainWindow& window, const char* screenshot)
{
    return {ObjectPickerWaits, [&window, screenshot]
            {
                RepaintViewports(window);
                SaveScreen(window, screenshot);
            }};
}

// "Fillet" and "Chamfer" from their side-pane buttons with nothing selected: an edge of a box clicked twice
// in Top (the first click takes the box, the second the edge under the cursor) and the right click for the
// page's "Done" round or bevel that edge alone: a valid solid with one more face, in its box, one undo step
// that gives the box back.
TEST_F(MainWindowTest, AFilletOrChamferFromTheSidePaneTreatsTheClickedEdgeOfABox)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double size = 10 * view.Pixel();
    ASSERT_TRUE(ExecScript(QStringLiteral("qor.command.setOption('FilletRadius', %1);"
                                          "qor.command.setOption('ChamferDistA', %1);"
                                          "qor.command.setOption('ChamferDistB', %1);")
                               .arg(size, 0, 'g', 17)
                               .toStdWString()
                               .c_str(),
                           L"test.js"));
    for (const wchar_t* command : {L"Fillet", L"Chamfer"})
    {
        const std::string what = QString::fromWCharArray(command).toStdString();
        CRefPtr<BRep> box = BoxAboutTheCentre(*view.top);
        GetGeometryDatabase()->AddObject(box.Get());
        BoundingBox before;
        ASSERT_TRUE(box->GetBoundingBox(before));
        const size_t undoSteps = GetUndoManager().GetUndoCount();
        const QPoint edge = view.At(60, 0);
        std::vector<DueMouse::Action> actions = ClicksThenDone(view.top, {edge, edge}, view.At(-60, 110));
        actions.insert(actions.end() - 2, ScreenWhilePicking(*window, command == std::wstring(L"Fillet")
                                                                          ? "fillet_edge_picking_window"
                                                                          : "chamfer_edge_picking_window"));
        DueMouse user(view.top, std::move(actions));
        RunFromTheSidePane(*window, command, user,
                           command == std::wstring(L"Fillet") ? "fillet_edge_window" : "chamfer_edge_window");

        EXPECT_FALSE(box->IsInDatabase()) << what << ": the result replaces the box";
        const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
        ASSERT_EQ(breps.size(), 1u) << what;
        EXPECT_EQ(breps[0]->GetFaces().size(), 7u) << what << ": one face more";
        EXPECT_TRUE(breps[0]->IsSolid()) << what;
        BoundingBox after;
        ASSERT_TRUE(breps[0]->GetBoundingBox(after));
        EXPECT_LT((after.min - before.min).Length() + (after.max - before.max).Length(), 1e-6) << what;
        EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << what << ": one undo step";
        GetUndoManager().Undo();
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->IsInDatabase(); }, 5000)) << what << ": undo gives the box back";
        RemoveAllObjects();
    }
}

// "Fillet" and "Chamfer" from their side-pane buttons on a selected polyline with a right-angled corner: while
// its corner waits to be clicked, the radius (or both distances) typed on the page as 30 pixels, then the
// corner clicked and the right click for "Done": the corner is cut as typed, 30·(√2 − 1) pixels inside it
// for the round, 30/√2 for the bevel (the size read as the command started, 10 pixels, was used before).
TEST_F(MainWindowTest, AFilletOrChamferOfACurveCornerTakesTheSizeTypedWhileTheCornerWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    ASSERT_TRUE(ExecScript(QStringLiteral("qor.command.setOption('FilletRadius', %1);"
                                          "qor.command.setOption('ChamferDistA', %1);"
                                          "qor.command.setOption('ChamferDistB', %1);")
                               .arg(10 * pixel, 0, 'g', 17)
                               .toStdWString()
                               .c_str(),
                           L"test.js"));
    struct Case
    {
        const wchar_t* command;
        std::vector<const wchar_t*> fields;
        double inside;  // the cut curve's distance from the corner, in pixels
    };
    const Case cases[] = {{L"Fillet", {L"radius"}, 30 * (std::sqrt(2.0) - 1)},
                          {L"Chamfer", {L"distA", L"distB"}, 30 / std::sqrt(2.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        const BasePoint3D<double> points[] = {view.World(-100, 0), view.World(0, 0), view.World(0, -100)};
        CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
        GetGeometryDatabase()->AddObject(polyline.Get());
        polyline->SetSelected(true);
        QWidget* side = Pane(L"qor://ui/SidePane.htm");
        std::vector<DueMouse::Action> actions;
        for (const wchar_t* field : c.fields)
            actions.push_back({ObjectPickerWaits, [field, side, pixel]
                               {
                                   QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(field));
                                   QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                   QTest::keyClicks(side, QString::number(30 * pixel, 'g', 12));
                                   QTest::keyClick(side, Qt::Key_Tab);
                               }});
        std::vector<DueMouse::Action> clicks = ClicksThenDone(view.top, {view.At(0, 0)}, view.At(-60, 100));
        actions.insert(actions.end(), clicks.begin(), clicks.end());
        DueMouse user(view.top, std::move(actions));
        RunFromTheSidePane(*window, c.command, user, "curve_corner_typed_size_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_NE(curves[0], polyline.Get()) << "the corner was cut";
        const BasePoint3D<double> corner = points[1];
        EXPECT_NEAR((curves[0]->EvaluatePoint(curves[0]->GetClosestPoint(corner)) - corner).Length(),
                    c.inside * pixel, 0.05 * pixel);
        RemoveAllObjects();
    }
}

// "Blend" from its side-pane button with nothing selected: two lines clicked, each near the end to join, and
// the right click for "Done" give one curve from the first line's clicked end to the second's.
TEST_F(MainWindowTest, ABlendFromTheSidePaneJoinsTheClickedEndsOfTwoLines)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* first = CreateLineCurve(view.World(-120, -40), view.World(-20, -40));
    Curve* second = CreateLineCurve(view.World(20, 40), view.World(120, 40));
    database->AddObject(first);
    database->AddObject(second);
    std::vector<DueMouse::Action> actions =
        ClicksThenDone(view.top, {view.At(-35, -40), view.At(35, 40)}, view.At(-60, 110));
    actions.insert(actions.end() - 2, ScreenWhilePicking(*window, "blend_picking_window"));
    DueMouse user(view.top, std::move(actions));
    RunFromTheSidePane(*window, L"Blend", user, "blend_window");

    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 3u) << "the lines stay and the blend joins them";
    const Curve* blend = nullptr;
    for (const Curve* curve : curves)
        blend = curve != first && curve != second ? curve : blend;
    ASSERT_NE(blend, nullptr);
    const BasePoint3D<double> ends[] = {view.World(-20, -40), view.World(20, 40)};
    const double tolerance = 0.01 * view.Pixel();
    EXPECT_LT(std::min((blend->GetStartPoint() - ends[0]).Length() + (blend->GetEndPoint() - ends[1]).Length(),
                       (blend->GetStartPoint() - ends[1]).Length() + (blend->GetEndPoint() - ends[0]).Length()),
              tolerance);
    RemoveAllObjects();
}
// The number of rows of a table on the running command's page.
int CommandPageRows(const wchar_t* id)
{
    return CommandArea()->FindElement(id).evaluateJavaScript(QStringLiteral("this.rows.length")).toInt();
}

// The nearest any edge of the B-rep comes to the point.
double NearestEdgeDistance(const BRep& brep, const BasePoint3D<double>& point)
{
    double nearest = std::numeric_limits<double>::max();
    for (const CRefPtr<Curve>& curve : brep.GetEdgeCurves())
        nearest = std::min(nearest, (curve->EvaluatePoint(curve->GetClosestPoint(point)) - point).Length());
    return nearest;
}

// The radius the page lists for the point of the row.
double RadiusListed(int row)
{
    QWebElement input = CommandArea()->FindElement(QStringLiteral("radiusPointListValue%1").arg(row).toStdWString());
    return input.isNull() ? -1 : input.evaluateJavaScript(QStringLiteral("Number(this.value)")).toDouble();
}

// "Fillet" with "Variable radius" from its side-pane button: an edge of a box picked as before, then a press
// on it 15 pixels before its middle dragged 20 pixels out, and clicks 15 pixels past its middle and at its
// middle, which take the page's radius of new points (6 pixels); the page's Remove takes the third away and
// the second's radius is typed there (8 pixels).  "Done" keeps a valid solid whose round reaches, at the two
// points, as far into the top or bottom face as their radii (the contact curve found among the result's
// edges), while the base radius (10 pixels) holds at the edge's ends.
TEST_F(MainWindowTest, AFilletWithVariableRadiusTakesPointsPressedOnTheEdgeWithTheirRadii)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    GetCommandManager()->SetOption(L"FilletRadius", QorVariant(10 * pixel));
    GetCommandManager()->SetOption(L"FilletPointRadius", QorVariant(6 * pixel));
    GetCommandManager()->SetOption(L"FilletVariableRadius", QorVariant(true));
    CRefPtr<BRep> box = BoxAboutTheCentre(*view.top);
    GetGeometryDatabase()->AddObject(box.Get());
    BoundingBox before;
    ASSERT_TRUE(box->GetBoundingBox(before));

    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const QPoint edge = view.At(60, 0), first = view.At(60, -15), dragged = view.At(80, -15), second = view.At(60, 15),
                 middle = view.At(60, 0);
    const QPoint beside = view.At(-60, 110);
    const auto pressDue = [] { return PointPickerWaitsFinishingOn(false); };
    const auto dragDue = [] { return PointPickerWaitsFinishingOn(true); };
    int listed = -1;
    std::vector<DueMouse::Action> actions = ClicksThenDone(view.top, {edge, edge}, beside);
    actions.push_back({pressDue, MoveTo(view.top, first)});
    actions.push_back({pressDue, [&] { QTest::mousePress(view.top, Qt::LeftButton, {}, first); }});
    actions.push_back({dragDue, MoveTo(view.top, first + QPoint(10, 0))});
    actions.push_back({dragDue, MoveTo(view.top, dragged)});
    actions.push_back({dragDue, [&] { QTest::mouseRelease(view.top, Qt::LeftButton, {}, dragged); }});
    for (const QPoint& at : {second, middle})
    {
        actions.push_back({pressDue, MoveTo(view.top, at)});
        actions.push_back({pressDue, ClickAt(view.top, at)});
    }
    const auto rowsDue = [&](int rows) { return [&, rows] { return pressDue() && CommandPageRows(L"radiusPointList") == rows; }; };
    actions.push_back({rowsDue(3),
                       [&]
                       {
                           RepaintViewports(*window);
                           SaveScreen(*window, "fillet_radius_points_window");
                           QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(L"radiusPointListRemove2"));
                       }});
    // The second point's radius typed on the page.
    actions.push_back({rowsDue(2),
                       [&]
                       {
                           listed = CommandPageRows(L"radiusPointList");
                           QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(L"radiusPointListValue1"));
                           QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                           QTest::keyClicks(side, QString::number(8 * pixel, 'g', 12));
                           QTest::keyClick(side, Qt::Key_Tab);
                       }});
    actions.push_back({[&] { return pressDue() && std::abs(RadiusListed(1) - 8 * pixel) < 1e-9 * pixel; },
                       MoveTo(view.top, beside)});
    actions.push_back({pressDue, ClickAt(view.top, beside, Qt::RightButton)});
    DueMouse user(view.top, std::move(actions));
    RunFromTheSidePane(*window, L"Fillet", user, "fillet_variable_radius_window");
    GetCommandManager()->SetOption(L"FilletVariableRadius", QorVariant(false));
    EXPECT_EQ(listed, 2) << "the page lists the points left";
    EXPECT_TRUE(errors.Errors().empty()) << errors.Errors().front();

    const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_NE(breps[0], box.Get());
    EXPECT_TRUE(breps[0]->IsSolid());
    EXPECT_EQ(breps[0]->GetFaces().size(), 7u);
    // The picked edge runs along y at the box's largest x, on its top or its bottom: the round's contact with
    // that face lies the radius inside it.
    const double x = before.max.x;
    const struct
    {
        double y, radius;
    } stations[] = {{view.World(0, -15).y, 20 * pixel}, {view.World(0, 15).y, 8 * pixel},
                    {before.min.y, 10 * pixel}, {before.max.y, 10 * pixel}};
    double worst = std::numeric_limits<double>::max();
    for (const double z : {before.min.z, before.max.z})
    {
        double farthest = 0;
        for (const auto& station : stations)
            farthest = std::max(farthest, NearestEdgeDistance(*breps[0], {x - station.radius, station.y, z}));
        worst = std::min(worst, farthest);
    }
    EXPECT_LT(worst, 0.02 * pixel) << "the round has the asked radii at the points";
    RemoveAllObjects();
}

// The blend section at the fraction along the face's rails, its two ends.
std::pair<BasePoint3D<double>, BasePoint3D<double>> SectionEnds(const Face& face, double along)
{
    const IwSurface& surface = *face.GetIwFace()->GetSurface();
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    const double v = domain.v.min + along * domain.v.GetLength();
    IwPoint3d a, b;
    surface.EvaluatePoint({domain.u.min, v}, a);
    surface.EvaluatePoint({domain.u.max, v}, b);
    return {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
}

// How near a section of the blend comes to running from the one point to the other.
double NearestSectionBetween(const BRep& blend, const BasePoint3D<double>& p, const BasePoint3D<double>& q)
{
    double nearest = std::numeric_limits<double>::max();
    for (const CRefPtr<Face>& face : blend.GetFaces())
        for (int i = 0; i <= 20000; ++i)
        {
            const auto [start, end] = SectionEnds(*face, i / 20000.0);
            nearest = std::min({nearest, (start - p).Length() + (end - q).Length(), (start - q).Length() + (end - p).Length()});
        }
    return nearest;
}

// "Blend" from its side-pane button between the facing edges of two flat surfaces, the second raised: the
// edges clicked (twice each) and "Done", then two sync pairs clicked, each a point on the first edge and
// one on the second, and the first pair taken out with its Remove on the page; "Done" keeps a blend
// surface with a section from the one point of the second pair to the other (without it the section from
// its first point runs straight across), none through the removed pair, and no rails left.
TEST_F(MainWindowTest, ABlendSurfaceFromTheSidePaneRunsASectionThroughTheClickedSyncPair)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    GetCommandManager()->SetOption(L"BlendContinuity", QorVariant(std::wstring(L"G1")));
    const BasePoint3D<double> raised{0, 0, 40 * pixel};
    const BaseParamPlane<double> low(view.World(-120, 60), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const BaseParamPlane<double> high(view.World(40, 60) + raised, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    CRefPtr<BRep> a(CreatePlane(low, 80 * pixel, 120 * pixel)), b(CreatePlane(high, 80 * pixel, 120 * pixel));
    ASSERT_TRUE(a && b);
    GetGeometryDatabase()->AddObject(a.Get());
    GetGeometryDatabase()->AddObject(b.Get());

    // The pairs in the same order along both edges, so that neither is dropped for crossing the other.
    const std::pair<QPoint, QPoint> removed{view.At(-40, -45), view.At(40, -50)}, kept{view.At(-40, 30), view.At(40, -30)};
    const QPoint beside = view.At(0, 110);
    // The surface's picks wait with the rails shown; the second point of a pair with a line from the first.
    const auto pickWaits = [](bool second)
    {
        const PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
        return picker && picker->GetEventState() == WaitableEvent_None && picker->HaveBasePoint() == second &&
               Shown<Curve>(GeomObject_Curve).size() == 2;
    };
    const auto firstDue = [&] { return pickWaits(false); };
    const auto secondDue = [&] { return pickWaits(true); };
    const auto rowsDue = [&](int rows) { return [&, rows] { return pickWaits(false) && CommandPageRows(L"syncPointList") == rows; }; };
    // Each edge clicked twice: the first click takes its surface, the second the edge.
    std::vector<DueMouse::Action> actions =
        ClicksThenDone(view.top, {view.At(-40, 0), view.At(-40, 0), view.At(40, 0), view.At(40, 0)}, beside);
    for (const auto& [first, second] : {removed, kept})
    {
        actions.push_back({firstDue, MoveTo(view.top, first)});
        actions.push_back({firstDue, ClickAt(view.top, first)});
        actions.push_back({secondDue, MoveTo(view.top, second)});
        actions.push_back({secondDue, ClickAt(view.top, second)});
    }
    actions.push_back({rowsDue(2),
                       [&]
                       {
                           QTest::mouseMove(view.top, beside);
                           RepaintViewports(*window);
                           SaveScreen(*window, "blend_sync_pairs_window");
                           QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(L"syncPointListRemove0"));
                       }});
    actions.push_back({rowsDue(1), MoveTo(view.top, beside)});
    actions.push_back({rowsDue(1), ClickAt(view.top, beside, Qt::RightButton)});
    DueMouse user(view.top, std::move(actions));
    RunFromTheSidePane(*window, L"Blend", user, "blend_surface_window");
    EXPECT_TRUE(errors.Errors().empty()) << errors.Errors().front();

    EXPECT_TRUE(Shown<Curve>(GeomObject_Curve).empty()) << "no rails left";
    const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(breps.size(), 3u) << "the surfaces and the blend";
    const auto world = [&](const std::pair<QPoint, QPoint>& pair)
    {
        return std::pair{OnWorldPlane(*view.top, pair.first), OnWorldPlane(*view.top, pair.second) + raised};
    };
    const auto [p, q] = world(kept);
    EXPECT_LT(NearestSectionBetween(*breps.back(), p, q), 0.05 * pixel) << "a section runs through the kept pair";
    const auto [r, s] = world(removed);
    EXPECT_GT(NearestSectionBetween(*breps.back(), r, s), pixel) << "none through the removed one";
    RemoveAllObjects();
}

// "Move" from the window with nothing selected: a shown control point of a curve clicked and the right click
// for the page's "Done", then the two points of the move picked: only that control point moves, the curve's
// other points stay where they were.
TEST_F(MainWindowTest, AMoveFromTheWindowOfAClickedControlPointMovesThatPointAlone)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    std::vector<BasePoint3D<double>> points = CurveControlPoints(view);
    Curve* curve = AddCurveShowingPoints(*window, points);

    std::vector<DueMouse::Action> actions = ClicksThenDone(view.top, {view.At(-60, -40)}, view.At(-60, 110));
    const auto pointPickDue = [](size_t picksBefore)
    { return [picksBefore] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == picksBefore; }; };
    for (size_t i = 0; i < 2; ++i)
    {
        const QPoint at = view.At(150, i == 0 ? 100 : 60);
        actions.push_back({pointPickDue(i), MoveTo(view.top, at)});
        actions.push_back({pointPickDue(i), ClickAt(view.top, at)});
    }
    DueMouse user(view.top, std::move(actions));
    RunWithTheUser(*window, L"Move", user, "move_control_point_window");

    EXPECT_FALSE(curve->IsInDatabase()) << "the moved curve replaces it";
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<EditPoint>& moved = curves[0]->GetEditPoints();
    ASSERT_EQ(moved.size(), points.size());
    points[1] = view.World(-60, -80);
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_LT((moved[i].point - points[i]).Length(), 0.01 * view.Pixel()) << "point " << i;
    RemoveAllObjects();
}
} // namespace

namespace
{
// What the user met on the command's page while it waited: the page, its object-picking part with "Done".
struct TransformPage
{
    QString heading;
    bool objectPickingShown = false;
    bool doneShown = false;
    bool objectPickingHiddenForPoints = true;
    bool pointPromptWithObjects = false;
    bool pointPromptWithPoints = false;
    // The factory showed its result at the mouse before the last point was clicked.
    bool previewed = false;
};

// The page of the running command as it shows now.
void ReadTransformPage(TransformPage& page)
{
    CommandUIContainer* area = CommandArea();
    if (!area || !area->GetTopFrame())
        return;
    page.heading = area->GetTopFrame()->findFirstElement(QStringLiteral("h1")).toPlainText();
    page.objectPickingShown = area->IsElementDisplayed(L"ObjectPicking");
    page.doneShown = area->IsElementDisplayed(L"done");
    page.pointPromptWithObjects = area->IsElementDisplayed(L"PointPicking");
}

// The side pane's button of the command, scrolled into view and clicked with the mouse.
void ClickSidePaneButton(const wchar_t* command)
{
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    QWebElement button = side->page()->mainFrame()->findFirstElement(
        QStringLiteral("[command=\"%1\"]").arg(QString::fromWCharArray(command)));
    ASSERT_FALSE(button.isNull()) << "the side pane has a button for it";
    button.evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    const QStringList xy =
        button
            .evaluateJavaScript(QStringLiteral("var r = this.getBoundingClientRect(); (r.left + r.width / 2) "
                                               "+ ',' + (r.top + r.height / 2)"))
            .toString()
            .split(',');
    ASSERT_EQ(xy.size(), 2);
    QTest::mouseClick(side, Qt::LeftButton, {}, QPointF(xy[0].toDouble(), xy[1].toDouble()).toPoint());
}

// Line clicked under Curves scrolls the pane to its page at the pane's foot; once the line is drawn, the
// pane is back where the user had it, with the Line button in view.
TEST_F(MainWindowTest, TheSidePaneScrollsBackToThePalettesWhenTheCommandEnds)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    const auto scrolled = [&] { return InSidePane(*side, "document.getElementById('MiddleBody').scrollTop").toInt(); };
    const auto lineButtonTop = [&]
    {
        return InSidePane(*side, "document.querySelector('[command=Line]').getBoundingClientRect().top").toInt();
    };
    const int curves = CountObjects(GeomObject_Curve);
    const QPoint centre = top->rect().center();
    int during = -1;
    WhenReady drawing([] { return IsPointPickerWaiting() && CommandArea() && CommandArea()->GetTopFrame(); },
                      [&] { during = scrolled(); });
    PickClicker user(top, {centre + QPoint(-40, 10), centre + QPoint(40, -20)});
    // Where the click finds the pane: its button in view at the foot, as the click scrolls it.
    InSidePane(*side, "document.querySelector('[command=Line]').scrollIntoView(false)");
    const int before = scrolled();
    const int buttonTop = lineButtonTop();
    ClickSidePaneButton(L"Line");
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountObjects(GeomObject_Curve) == curves + 1 && CommandEnded(); }, 15000));
    EXPECT_GT(during, before) << "the pane scrolled down to the command's page";
    EXPECT_EQ(scrolled(), before);
    EXPECT_EQ(lineButtonTop(), buttonTop);
    SaveScreen(*window, "side_pane_back_after_line");
}

// The user of a transform: each object clicked while the object picker waits, the page read and the page's
// "Done" clicked with the mouse; then each point clicked once the picker waits for it, the page saved on the
// screen before the last one.
std::vector<DueMouse::Action> TransformUser(QorMainWindow& window, Viewport* top, std::vector<QPoint> objects,
                                            std::vector<QPoint> points, TransformPage& page,
                                            const char* pageShot)
{
    std::vector<DueMouse::Action> actions;
    for (const QPoint& click : objects)
    {
        actions.push_back({ObjectPickerWaits, MoveTo(top, click)});
        actions.push_back({ObjectPickerWaits, ClickAt(top, click)});
    }
    actions.push_back({ObjectPickerWaits, [&page, &window, pageShot]
                       {
                           ReadTransformPage(page);
                           RepaintViewports(window);
                           SaveScreenOncePainted(window, (std::string(pageShot) + "_objects").c_str());
                       }});
    actions.push_back({ObjectPickerWaits, []
                       {
                           UIPanel* side = Pane(L"qor://ui/SidePane.htm");
                           QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(L"done"));
                       }});
    const auto pointDue = [](size_t before)
    { return [before] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == before; }; };
    for (size_t i = 0; i < points.size(); ++i)
    {
        actions.push_back({pointDue(i), MoveTo(top, points[i])});
        if (i + 1 == points.size())
            actions.push_back({pointDue(i), [&page, &window, pageShot]
                               {
                                   if (CommandArea())
                                   {
                                       page.objectPickingHiddenForPoints &=
                                           !CommandArea()->IsElementDisplayed(L"ObjectPicking");
                                       page.pointPromptWithPoints =
                                           CommandArea()->IsElementDisplayed(L"PointPicking");
                                   }
                                   // A last small move, should the first have come before the picker took its
                                   // bindings for this point.
                                   const QPoint at = QCursor::pos();
                                   QCursor::setPos(at + QPoint(1, 0));
                                   QTest::qWait(100);
                                   QCursor::setPos(at);
                                   QTest::qWait(100);
                                   page.previewed =
                                       !GetActiveFactories().empty() &&
                                       !GetActiveFactories().front()->GetCreatedObjects().empty();
                                   RepaintViewports(window);
                                   SaveScreenOncePainted(window, pageShot);
                               }});
        actions.push_back({pointDue(i), ClickAt(top, points[i])});
    }
    return actions;
}

// The command launched from its side-pane button and run with the user's actions to its end; the result
// then saved on the screen.  A watchdog cancels a command still waiting when the user's actions do not all
// come due, so that the test fails instead of hanging.
void RunFromTheTransformPalette(QorMainWindow& window, const wchar_t* command, const DueMouse& user,
                                const char* screenshot)
{
    bool cancelled = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &window,
                     [&cancelled]
                     {
                         cancelled = true;
                         FireUIEvent(L"cancel");
                     });
    watchdog.start(20000);
    ClickSidePaneButton(command);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && CommandEnded(); }, 20000));

    watchdog.stop();
    EXPECT_FALSE(cancelled) << "the command still waited when the user was done";
    RepaintViewports(window);
    SaveScreenOncePainted(window, screenshot);
}

void ExpectPage(const TransformPage& page, const char* heading)
{
    EXPECT_EQ(page.heading.toStdString(), heading) << "the command's page";
    EXPECT_TRUE(page.objectPickingShown) << "the page asks for the objects";
    EXPECT_TRUE(page.doneShown) << "with its Done button";
    EXPECT_TRUE(page.objectPickingHiddenForPoints) << "not while the points are picked";
    EXPECT_FALSE(page.pointPromptWithObjects) << "the points are asked for once the objects are taken";
    EXPECT_TRUE(page.pointPromptWithPoints);
    EXPECT_TRUE(page.previewed) << "the result follows the mouse before the last click";
}

void ExpectBox(const BoundingBox& actual, const BasePoint3D<double>& min, const BasePoint3D<double>& max,
               double tolerance, const char* what)
{
    EXPECT_LT((actual.min - min).Length(), tolerance) << what << " min";
    EXPECT_LT((actual.max - max).Length(), tolerance) << what << " max";
}

// The box 120 by 60 pixels about the Top viewport's centre in the document, unselected, and its bounds.
struct BoxInTop
{
    explicit BoxInTop(const TopPixels& view) : brep(BoxAboutTheCentre(*view.top))
    {
        GetGeometryDatabase()->AddObject(brep.Get());
        brep->GetBoundingBox(box);
        id = brep->GetId();
    }
    CRefPtr<BRep> brep;
    BoundingBox box;
    QUuid id;
};

// The shown B-reps other than the given one.
std::vector<BRep*> OtherBReps(const GeomObjectBase* original)
{
    std::vector<BRep*> others;
    for (BRep* brep : Shown<BRep>(GeomObject_BRep))
        if (brep != original)
            others.push_back(brep);
    return others;
}

// One undo step for a command that made copies: it takes them away and leaves the box.
void ExpectUndoTakesTheCopyAway(const BoxInTop& original, size_t undoSteps)
{
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return OtherBReps(original.brep.Get()).empty(); }, 5000));
    EXPECT_TRUE(original.brep->IsInDatabase());
}

// The box mirrored across the upright plane through x = line: as far beyond it as the box is before it.
void ExpectMirroredAcross(const BRep& mirrored, const BoxInTop& original, double line, const TopPixels& view)
{
    EXPECT_TRUE(mirrored.IsSolid());
    BoundingBox box;
    mirrored.GetBoundingBox(box);
    ExpectBox(box, {2 * line - original.box.max.x, original.box.min.y, original.box.min.z},
              {2 * line - original.box.min.x, original.box.max.y, original.box.max.z}, 1e-5 * view.Pixel(),
              "beyond the line");
}

// "Copy" from its side-pane button with nothing selected: the box clicked on its edge and the page's Done,
// then the two points clicked: a copy moved from the first point to the second, the box itself as it was;
// one undo takes the copy away and leaves the box.
TEST_F(MainWindowTest, TheTransformPaletteCopiesTheClickedBoxFromOnePointToAnother)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    DueMouse user(view.top, TransformUser(*window, view.top, {view.At(60, 0)},
                                          {view.At(0, 100), view.At(80, 60)}, page, "copy_page_window"));
    RunFromTheTransformPalette(*window, L"Copy", user, "copy_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ExpectPage(page, "Copy");
    const BasePoint3D<double> offset = view.World(80, 60) - view.World(0, 100);
    const double close = 1e-5 * view.Pixel();
    EXPECT_TRUE(original.brep->IsInDatabase() && !original.brep->IsHidden()) << "a copy keeps its original";
    EXPECT_EQ(original.brep->GetDisplayMode(), DisplayMode_Normal);
    BoundingBox box;
    original.brep->GetBoundingBox(box);
    ExpectBox(box, original.box.min, original.box.max, close, "the original");
    const std::vector<BRep*> copies = OtherBReps(original.brep.Get());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->IsSolid());
    copies[0]->GetBoundingBox(box);
    ExpectBox(box, original.box.min + offset, original.box.max + offset, close, "the copy");
    ExpectUndoTakesTheCopyAway(original, undoSteps);
    RemoveAllObjects();
}

// "Separate" from its side-pane button with nothing selected: the box clicked on its edge and the page's Done
// split it into its six faces; one undo gives the box back.
TEST_F(MainWindowTest, TheModifyPaletteSeparatesTheClickedBoxIntoItsFaces)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    DueMouse user(view.top, TransformUser(*window, view.top, {view.At(60, 0)}, {}, page, "separate_page_window"));
    RunFromTheTransformPalette(*window, L"Separate", user, "separate_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_EQ(page.heading.toStdString(), "Separate");
    EXPECT_TRUE(page.objectPickingShown && page.doneShown) << "the page asks for the objects, with Done";
    EXPECT_FALSE(original.brep->IsInDatabase()) << "its faces replace it";
    EXPECT_EQ(OtherBReps(original.brep.Get()).size(), 6u);
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return original.brep->IsInDatabase(); }, 5000)) << "undo gives it back";
    EXPECT_TRUE(OtherBReps(original.brep.Get()).empty());
    RemoveAllObjects();
}

// Every command that works on selected objects, launched from the window with nothing selected, waits for
// the user to click them, its page saying so beside its Done; cancelled there, it leaves the document alone.
TEST_F(MainWindowTest, EveryCommandOnTheSelectionWaitsForClickedObjectsWhenNothingIsSelected)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    struct Waiting
    {
        const wchar_t* command;
        // The page part that asks for the objects, and the prompt of what comes after them, hidden meanwhile.
        const wchar_t* part = L"ObjectPicking";
        const wchar_t* next = L"PointPicking";
        // Whether the objects end with "Done" (a single object ends with its click).
        bool done = true;
    };
    const Waiting commands[] = {
        {L"AddPointSrf"}, {L"ArrayCircular"}, {L"ArrayDir"}, {L"ArrayGrid"}, {L"BoundingBox"}, {L"BoundingBoxCenter"},
        {L"Extrude"}, {L"Flip"}, {L"Intersect"}, {L"Isocurve"}, {L"Join"}, {L"Loft"}, {L"MergeEdge"}, {L"NSided"},
        {L"Network"}, {L"PlanarSrf"}, {L"RebuildCurve"}, {L"RemoveDuplicates"}, {L"Revolve"}, {L"Separate"},
        {L"ShrinkTrimmedSrf"}, {L"Silhouette"}, {L"Twist"},
        {L"BooleanDifference", L"BasePicking", L"CutterPicking"},
        {L"BooleanIntersection", L"BasePicking", L"IntersectorPicking"},
        {L"Sweep", L"RailPicking", L"ProfilePicking"},
        {L"Trim", L"CutterPicking", L"TrimPicking"},
        {L"Project", L"CurvePicking", L"TargetPicking"},
        {L"RailRevolve", L"ProfilePicking", L"PointPicking", false},
    };
    for (const Waiting& c : commands)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        errors.Errors().clear();
        bool waited = false, asked = false, doneShown = false, nextShown = true;
        WhenReady cancel(ObjectPickerWaits,
                         [&]
                         {
                             waited = true;
                             if (CommandUIContainer* area = CommandArea())
                             {
                                 asked = area->IsElementDisplayed(c.part);
                                 doneShown = area->IsElementDisplayed(L"done");
                                 nextShown = area->IsElementDisplayed(c.next);
                             }
                             FireUIEvent(L"cancel");
                         });
        LaunchFromTheWindow(c.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Done() && CommandEnded(); }, 10000));
        EXPECT_TRUE(waited) << "it waits for the objects";
        EXPECT_TRUE(asked) << "the page asks for them";
        EXPECT_EQ(doneShown, c.done);
        EXPECT_FALSE(nextShown) << "what comes after the objects is asked for once they are taken";
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_EQ(GetGeometryDatabase()->GetObjectCount(), 0u);
    }
}

// The one shown B-rep that is not the original, which has left the document: the transformed box, and
// after one undo the original back with its id in its place.
BRep* ReplacingResult(const BoxInTop& original)
{
    EXPECT_FALSE(original.brep->IsInDatabase()) << "the result replaces it";
    const std::vector<BRep*> results = OtherBReps(original.brep.Get());
    EXPECT_EQ(results.size(), 1u);
    if (results.size() != 1)
        return nullptr;
    EXPECT_TRUE(results[0]->IsSolid());
    EXPECT_TRUE(results[0]->IsSelected()) << "it takes the original's selection";
    return results[0];
}
void ExpectUndoGivesBack(const BoxInTop& original, size_t undoSteps)
{
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return original.brep->IsInDatabase(); }, 5000)) << "undo gives it back";
    EXPECT_TRUE(OtherBReps(original.brep.Get()).empty());
    EXPECT_EQ(original.brep->GetId(), original.id);
    BoundingBox box;
    original.brep->GetBoundingBox(box);
    ExpectBox(box, original.box.min, original.box.max, 1e-9, "the original after undo");
}

// "Mirror" from its side-pane button: the box clicked and the page's Done, then two points of an upright
// line to its right: a mirrored copy as far beyond the line as the box is before it; the box stays.
TEST_F(MainWindowTest, TheTransformPaletteMirrorsTheClickedBoxAcrossTwoClickedPoints)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    DueMouse user(view.top, TransformUser(*window, view.top, {view.At(60, 0)},
                                          {view.At(100, -50), view.At(100, 50)}, page, "mirror_page_window"));
    RunFromTheTransformPalette(*window, L"Mirror", user, "mirror_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ExpectPage(page, "Mirror");
    EXPECT_TRUE(original.brep->IsInDatabase() && !original.brep->IsHidden()) << "a mirror keeps its original";
    const std::vector<BRep*> mirrored = OtherBReps(original.brep.Get());
    ASSERT_EQ(mirrored.size(), 1u);
    ExpectMirroredAcross(*mirrored[0], original, view.World(100, 0).x, view);
    ExpectUndoTakesTheCopyAway(original, undoSteps);
    RemoveAllObjects();
}

// "Align" from its side-pane button: two lines clicked and the page's Done, then a point: in the page's
// first mode each line's middle comes level with the point, its x where it was.
TEST_F(MainWindowTest, TheTransformPaletteAlignsTheClickedLinesWithAClickedPoint)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    // Held here, so that the originals the commit removes are the ones that undo brings back.
    const CRefPtr<Curve> lines[] = {
        CRefPtr<Curve>(CreateLineCurve(view.World(-140, -60), view.World(-80, -20))),
        CRefPtr<Curve>(CreateLineCurve(view.World(20, 40), view.World(100, 80)))};
    for (const CRefPtr<Curve>& line : lines)
        database->AddObject(line.Get());
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    DueMouse user(view.top, TransformUser(*window, view.top, {view.At(-110, -40), view.At(60, 60)},
                                          {view.At(0, 0)}, page, "align_page_window"));
    RunFromTheTransformPalette(*window, L"Align", user, "align_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ExpectPage(page, "Align");
    const std::vector<Curve*> aligned = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(aligned.size(), 2u);
    const double level = view.World(0, 0).y, close = 1e-5 * view.Pixel();
    for (const CRefPtr<Curve>& line : lines)
        EXPECT_FALSE(line->IsInDatabase());
    for (const Curve* line : aligned)
    {
        const BasePoint3D<double> start = line->GetStartPoint(), end = line->GetEndPoint();
        EXPECT_NEAR((start.y + end.y) / 2, level, close);
        const bool left = start.x < view.World(0, 0).x;
        EXPECT_NEAR(start.x, view.World(left ? -140 : 20, 0).x, close) << "x kept";
        EXPECT_NEAR(end.y - start.y, view.World(0, left ? -20 : 80).y - view.World(0, left ? -60 : 40).y,
                    close);
    }
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines[0]->IsInDatabase() && lines[1]->IsInDatabase(); }, 5000));
    EXPECT_EQ(Shown<Curve>(GeomObject_Curve).size(), 2u);
    RemoveAllObjects();
}

// A click on an element of the running command's page, as the user makes it.
void ClickOnThePage(const wchar_t* id)
{
    QTest::mouseClick(Pane(L"qor://ui/SidePane.htm"), Qt::LeftButton, {}, CommandPageElementCentre(id));
}

// "Rotate" from its side-pane button: the box clicked and the page's Done, the centre clicked, then 90
// typed into the page's Angle while the reference point waits: the box turns a quarter at once.  The next
// run shows the angle on its page, and cancelled while its centre waits it leaves the box as it was.
TEST_F(MainWindowTest, TheTransformPaletteRotatesByTheAngleTypedOnItsPageWhileAPointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    TransformPage page;
    std::vector<DueMouse::Action> actions =
        TransformUser(*window, view.top, {view.At(60, 0)}, {view.At(0, 0)}, page, "rotate_typed_page_window");
    const auto referenceWaits = []
    { return IsPointPickerWaiting() && GetPointPickerData().points.size() == 1; };
    actions.push_back({referenceWaits, [] { ClickOnThePage(L"angle"); }});
    actions.push_back({referenceWaits, []
                       {
                           QWidget* side = Pane(L"qor://ui/SidePane.htm");
                           QTest::keyClicks(side, QStringLiteral("90"));
                           QTest::keyClick(side, Qt::Key_Return);
                       }});
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"Rotate", user, "rotate_typed_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    BRep* turned = ReplacingResult(original);
    ASSERT_NE(turned, nullptr);
    BoundingBox box;
    turned->GetBoundingBox(box);
    const double p = view.Pixel();
    const BasePoint3D<double> centre = view.World(0, 0);
    ExpectBox(box, centre + BasePoint3D<double>{-30 * p, -60 * p, 0},
              centre + BasePoint3D<double>{30 * p, 60 * p, original.box.max.z}, 1e-5 * p,
              "turned by the typed angle");

    // Again, with the turned box selected: the page shows the angle in force; a cancel leaves no trace.
    QString shown;
    WhenReady cancel(
        [] { return IsPointPickerWaiting(); },
        [&]
        {
            shown = CommandArea()
                        ->FindElement(L"angle")
                        .evaluateJavaScript(QStringLiteral("this.value"))
                        .toString();
            FireUIEvent(L"cancel");
        });
    ClickSidePaneButton(L"Rotate");
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Done() && CommandEnded(); }, 10000));
    EXPECT_EQ(shown.toStdString(), "90");
    EXPECT_TRUE(turned->IsInDatabase() && !turned->IsHidden());
    EXPECT_EQ(turned->GetDisplayMode(), DisplayMode_Normal);
    EXPECT_EQ(OtherBReps(turned).size(), 0u) << "no preview left behind";
    BoundingBox after;
    turned->GetBoundingBox(after);
    ExpectBox(after, box.min, box.max, 1e-12, "as it was");
    GetCommandManager()->SetOption(L"RotateAngle", QorVariant());
    RemoveAllObjects();
}

// "Mirror" from its side-pane button: the box clicked and the page's Done, the first point clicked, then
// the page's "Delete inputs" clicked while the second point waits: the mirrored box replaces the original.
TEST_F(MainWindowTest, TheTransformPaletteMirrorTakesDeleteInputsClickedWhileAPointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    const QPoint end = view.At(100, 50);
    std::vector<DueMouse::Action> actions = TransformUser(
        *window, view.top, {view.At(60, 0)}, {view.At(100, -50)}, page, "mirror_delete_page_window");
    const auto endWaits = [] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == 1; };
    actions.push_back({endWaits, [] { ClickOnThePage(L"deleteInputs"); }});
    actions.push_back({endWaits, MoveTo(view.top, end)});
    actions.push_back({endWaits, ClickAt(view.top, end)});
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"Mirror", user, "mirror_delete_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    if (BRep* mirrored = ReplacingResult(original))
        ExpectMirroredAcross(*mirrored, original, view.World(100, 0).x, view);
    ExpectUndoGivesBack(original, undoSteps);
    GetCommandManager()->SetOption(L"MirrorDeleteInputs", QorVariant(false));
    RemoveAllObjects();
}

// "Align" from its side-pane button with one line: the page shows the mode in force and offers no "Move
// as group", and its mode switched to "Left" while the point waits puts the line's left end on the clicked
// point's x.
TEST_F(MainWindowTest, TheTransformPaletteAlignsOneLineByTheModeChosenWhileThePointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    Curve* line = CreateLineCurve(view.World(-140, -60), view.World(-80, -20));
    GetGeometryDatabase()->AddObject(line);
    TransformPage page;
    bool groupOffered = true;
    std::wstring modeKey;
    QString shownMode;
    const QPoint target = view.At(40, 70);
    std::vector<DueMouse::Action> actions =
        TransformUser(*window, view.top, {view.At(-110, -40)}, {}, page, "align_one_page_window");
    const auto pointWaits = [] { return IsPointPickerWaiting() && GetPointPickerData().points.empty(); };
    actions.push_back(
        {pointWaits, [&groupOffered, &modeKey, &shownMode]
         {
             groupOffered = CommandArea()->IsElementDisplayed(L"groupOption");
             shownMode = CommandArea()
                             ->FindElement(L"mode")
                             .evaluateJavaScript(QStringLiteral("this.value"))
                             .toString();
             // Where the page keeps its choice: under its address and the box's id.
             const QWebFrame* frame = CommandArea()->GetTopFrame();
             modeKey =
                 (frame->url().isEmpty() ? frame->requestedUrl() : frame->url()).toString().toStdWString() +
                 L"mode";
             // From "Horizontal centre" two down the list, as the keys choose in the box.
             CommandArea()->FindElement(L"mode").evaluateJavaScript(QStringLiteral("this.focus()"));
             QWidget* side = Pane(L"qor://ui/SidePane.htm");
             QTest::keyClick(side, Qt::Key_Down);
             QTest::keyClick(side, Qt::Key_Down);
         }});
    actions.push_back({pointWaits, MoveTo(view.top, target)});
    actions.push_back({pointWaits, [window]
                       {
                           RepaintViewports(*window);
                           SaveScreenOncePainted(*window, "align_left_page_window");
                       }});
    actions.push_back({pointWaits, ClickAt(view.top, target)});
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"Align", user, "align_left_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_FALSE(groupOffered) << "one object has no group to move";
    EXPECT_EQ(shownMode.toStdString(), "HorizontalCenter") << "the page shows the mode in force";
    const std::vector<Curve*> aligned = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(aligned.size(), 1u);
    const double close = 1e-5 * view.Pixel();
    EXPECT_NEAR(aligned[0]->GetStartPoint().x, view.World(40, 0).x, close) << "the left end on the point's x";
    EXPECT_NEAR(aligned[0]->GetStartPoint().y, view.World(0, -60).y, close) << "y kept";
    EXPECT_NEAR(aligned[0]->GetEndPoint().x - aligned[0]->GetStartPoint().x, 60 * view.Pixel(), close);
    // The page keeps the choice for its next run.
    QorVariant kept;
    EXPECT_TRUE(GetCommandManager()->GetOption(modeKey, kept));
    EXPECT_EQ(kept.ToString(), L"VerticalLeft");
    GetCommandManager()->SetOption(modeKey, QorVariant(std::wstring(L"HorizontalCenter")));
    RemoveAllObjects();
}

// "Move" from its side-pane button with object snaps on: the box clicked and the page's Done, a distance
// typed into the page's "Distance from edge", then the box's corner and the end of an upright line to its
// right clicked: the corner lands that far before the line, square to it, at its own height on the screen.
TEST_F(MainWindowTest, TheTransformPaletteMovesTheBoxToTheDistanceTypedFromASnappedEdge)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.objectSnap = true;", L"test.js"));
    const BoxInTop original(view);
    GetGeometryDatabase()->AddObject(CreateLineCurve(view.World(100, -80), view.World(100, -20)));
    const double distance = 20 * view.Pixel();
    TransformPage page;
    std::vector<DueMouse::Action> actions =
        TransformUser(*window, view.top, {view.At(60, 0)}, {}, page, "move_edge_page_window");
    const auto pointDue = [](size_t before)
    { return [before] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == before; }; };
    actions.push_back({pointDue(0), [] { ClickOnThePage(L"distanceFromEdge"); }});
    actions.push_back({pointDue(0), [distance]
                       {
                           QWidget* side = Pane(L"qor://ui/SidePane.htm");
                           QTest::keyClicks(side, QString::number(distance, 'g', 15));
                           QTest::keyClick(side, Qt::Key_Return);
                       }});
    // The corner, then beside the line's lower end, which the snap takes.
    for (const auto& [before, at] : {std::pair<size_t, QPoint>{0, view.At(-60, 30)}, {1, view.At(97, -23)}})
    {
        actions.push_back({pointDue(before), MoveTo(view.top, at)});
        actions.push_back({pointDue(before), ClickAt(view.top, at)});
    }
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"Move", user, "move_edge_window");
    EXPECT_TRUE(ExecScript(L"qor.drawingAids.objectSnap = false;", L"test.js"));
    GetCommandManager()->SetOption(L"MoveDistanceFromEdge", QorVariant());

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    if (BRep* moved = ReplacingResult(original))
    {
        BoundingBox box;
        moved->GetBoundingBox(box);
        const BasePoint3D<double> offset{view.World(100, 0).x - distance - original.box.min.x, 0, 0};
        ExpectBox(box, original.box.min + offset, original.box.max + offset, 1e-5 * view.Pixel(),
                  "the corner that far before the line");
    }
    RemoveAllObjects();
}

// The selected box's frame corner dragged out with the mouse: the scaled box replaces it, selected, and one
// undo step gives the box back as it was, with its id.
TEST_F(MainWindowTest, AGripDragOfAFrameCornerReplacesTheBoxInOneUndoStep)
{
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const GripData data = SelectedFrame(*view.top, *original.brep);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    const QPoint corner = GripPixel(*view.top, data, 3);
    {
        UserInput user;
        user.Move(view.top, corner).Wait(100).Press(view.top, Qt::LeftButton, corner);
        user.Move(view.top, corner + QPoint(15, -15)).Move(view.top, corner + QPoint(30, -30)).Wait(100);
        user.Step(
            [&]
            {
                RepaintViewports(*window);
                SaveScreenOncePainted(*window, "grip_corner_drag_window");
            });
        user.Release(view.top, Qt::LeftButton, corner + QPoint(30, -30));
        ASSERT_TRUE(user.Run());
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return !GetGripManager().IsKeepingFrame(); }, 3000));
    if (BRep* scaled = ReplacingResult(original))
    {
        BoundingBox box;
        scaled->GetBoundingBox(box);
        EXPECT_GT(box.max.x - box.min.x, (original.box.max.x - original.box.min.x) * 1.2) << "larger";
        const BasePoint3D<double> middle = (original.box.min + original.box.max) * 0.5;
        EXPECT_NEAR((box.min.x + box.max.x) / 2, middle.x, 1e-5 * view.Pixel()) << "about the centre";
    }
    RepaintViewports(*window);
    SaveScreenOncePainted(*window, "grip_corner_dragged_window");
    ExpectUndoGivesBack(original, undoSteps);
    RemoveAllObjects();
}
} // namespace

namespace
{
// The transformed box that replaced the original, within a ten-thousandth of a pixel of the bounds given
// as offsets in pixels from the world point `at` (x, y along the world axes, z up from the plane): the
// view's pixel size itself is only known to about 1e-7 of it.
void ExpectReplacedBy(const BoxInTop& original, const TopPixels& view, const BasePoint3D<double>& at,
                      const BasePoint3D<double>& minPixels, const BasePoint3D<double>& maxPixels,
                      const char* what)
{
    if (BRep* result = ReplacingResult(original))
    {
        BoundingBox box;
        result->GetBoundingBox(box);
        const double p = view.Pixel();
        ExpectBox(box, at + minPixels * p, at + maxPixels * p, 1e-4 * p, what);
    }
}

// Each transform that replaces the box, run from its side-pane button: the box clicked and the page's Done,
// then the row's points clicked (pixels from the Top view's centre; the box spans x -60..60, y -30..30 and
// is 120 high). The result replaces the box, within the row's bounds (pixels from the world point under
// `at`), and one undo gives the box back.
//   Rotate: centre, a reference to its right, one above it: a quarter turn, the long side along y.
//   Scale: the lower left corner, the lower right and a point half as far again: 1.5 times, height too.
//   Orient: a corner and a point elsewhere on the plane: both frames lie alike, the box moves along.
//   RotateAxis: the near long edge as axis, a reference beyond the box and one on the axis's other side:
//   half a turn over that edge, below the plane.
//   Scale1D, Scale2D: the three points of Scale: 1.5 along x alone, or in the plane keeping the height.
//   OrientLineToLine: the near long edge onto an upright line half as long: a quarter turn, half the size.
TEST_F(MainWindowTest, TheTransformPaletteReplacesTheClickedBoxAsTheClickedPointsSay)
{
    struct Row
    {
        const wchar_t* command;
        std::vector<QPoint> points;
        const char* title;
        QPoint at;
        BasePoint3D<double> min, max;
        const char* what;
        const char* shot;
    };
    const std::vector<Row> rows = {
        {L"Rotate", {{0, 0}, {100, 0}, {0, -100}}, "Rotate", {0, 0}, {-30, -60, 0}, {30, 60, 120},
         "turned a quarter", "rotate"},
        {L"Scale", {{-60, 30}, {60, 30}, {120, 30}}, "Scale uniformly", {-60, 30}, {0, 0, 0}, {180, 90, 180},
         "half as large again", "scale"},
        {L"Orient", {{-60, 30}, {100, -50}}, "Orient", {100, -50}, {0, 0, 0}, {120, 60, 120}, "carried over",
         "orient"},
        {L"RotateAxis", {{-100, 30}, {100, 30}, {0, -50}, {0, 110}}, "Rotate about an axis", {-60, 30},
         {0, -60, -120}, {120, 0, 0}, "turned over the edge", "rotateaxis"},
        {L"Scale1D", {{-60, 30}, {60, 30}, {120, 30}}, "Scale along a direction", {-60, 30}, {0, 0, 0},
         {180, 60, 120}, "longer along x only", "scale1d"},
        {L"Scale2D", {{-60, 30}, {60, 30}, {120, 30}}, "Scale in the plane", {-60, 30}, {0, 0, 0},
         {180, 90, 120}, "larger in the plane", "scale2d"},
        // The edge runs up the target line from its start; the box's depth now lies towards -x.
        {L"OrientLineToLine", {{-60, 30}, {60, 30}, {100, -50}, {100, -110}}, "Orient line to line", {100, -50},
         {-30, 0, 0}, {0, 60, 60}, "on the target line", "orientlinetoline"},
    };
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(QString::fromWCharArray(row.command).toStdString());
        ScriptErrorLog errors;
        const BoxInTop original(view);
        const size_t undoSteps = GetUndoManager().GetUndoCount();
        std::vector<QPoint> clicks;
        for (const QPoint& point : row.points)
            clicks.push_back(view.At(point.x(), point.y()));
        TransformPage page;
        // The user's steps keep the screenshot's name until they run.
        const std::string pageShot = std::string(row.shot) + "_page_window", shot = std::string(row.shot) + "_window";
        DueMouse user(view.top,
                      TransformUser(*window, view.top, {view.At(60, 0)}, clicks, page, pageShot.c_str()));
        RunFromTheTransformPalette(*window, row.command, user, shot.c_str());

        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        ExpectPage(page, row.title);
        ExpectReplacedBy(original, view, view.World(row.at.x(), row.at.y()), row.min, row.max, row.what);
        ExpectUndoGivesBack(original, undoSteps);
        RemoveAllObjects();
    }
}

// "RotateAxis" from its side-pane button: the box clicked and the page's Done, the axis along its near long
// edge clicked, then 90 typed into the page's Angle while the reference point waits: the box turns a
// quarter about the edge at once, standing up behind it.
TEST_F(MainWindowTest, TheTransformPaletteRotatesAboutTheClickedAxisByTheAngleTypedWhileAPointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    std::vector<DueMouse::Action> actions =
        TransformUser(*window, view.top, {view.At(60, 0)}, {view.At(-100, 30), view.At(100, 30)}, page,
                      "rotateaxis_typed_page_window");
    const auto referenceWaits = []
    { return IsPointPickerWaiting() && GetPointPickerData().points.size() == 2; };
    actions.push_back({referenceWaits, [] { ClickOnThePage(L"angle"); }});
    actions.push_back({referenceWaits, []
                       {
                           QWidget* side = Pane(L"qor://ui/SidePane.htm");
                           QTest::keyClicks(side, QStringLiteral("90"));
                           QTest::keyClick(side, Qt::Key_Return);
                       }});
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"RotateAxis", user, "rotateaxis_typed_window");
    GetCommandManager()->SetOption(L"RotateAxisAngle", QorVariant());

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    // A quarter about +x: the box's height now runs towards -y from the edge, its depth up.
    ExpectReplacedBy(original, view, view.World(-60, 30), {0, -120, 0}, {120, 0, 60},
                     "turned by the typed angle");
    ExpectUndoGivesBack(original, undoSteps);
    RemoveAllObjects();
}

// "OrientLineToLine" from its side-pane button: the box clicked and the page's Done, the base line clicked,
// then "Stretch along the line" chosen with the keys and "Make copies" clicked while the target waits: a
// copy lies along the target line, shortened along it alone, and the box stays as it was; one undo takes
// the copy away.  The page keeps the choice for its next run.
TEST_F(MainWindowTest, TheTransformPaletteOrientsAStretchedCopyByTheChoicesMadeWhileTheTargetWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    TransformPage page;
    std::wstring scalingKey;
    std::vector<DueMouse::Action> actions =
        TransformUser(*window, view.top, {view.At(60, 0)}, {view.At(-60, 30), view.At(60, 30)}, page,
                      "orient_stretch_page_window");
    const auto targetWaits = [] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == 2; };
    actions.push_back(
        {targetWaits, [&scalingKey]
         {
             const QWebFrame* frame = CommandArea()->GetTopFrame();
             scalingKey =
                 (frame->url().isEmpty() ? frame->requestedUrl() : frame->url()).toString().toStdWString() +
                 L"scaling";
             CommandArea()->FindElement(L"scaling").evaluateJavaScript(QStringLiteral("this.focus()"));
             QTest::keyClick(Pane(L"qor://ui/SidePane.htm"), Qt::Key_Down);
         }});
    actions.push_back({targetWaits, [] { ClickOnThePage(L"makeCopies"); }});
    for (const QPoint& at : {view.At(100, -50), view.At(100, -110)})
    {
        const size_t before = at == view.At(100, -50) ? 2 : 3;
        const auto due = [before]
        { return IsPointPickerWaiting() && GetPointPickerData().points.size() == before; };
        actions.push_back({due, MoveTo(view.top, at)});
        actions.push_back({due, ClickAt(view.top, at)});
    }
    DueMouse user(view.top, std::move(actions));
    RunFromTheTransformPalette(*window, L"OrientLineToLine", user, "orient_stretch_window");
    GetCommandManager()->SetOption(L"OrientLineToLineMakeCopies", QorVariant(false));

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_TRUE(original.brep->IsInDatabase() && !original.brep->IsHidden()) << "a copy keeps its original";
    EXPECT_EQ(original.brep->GetDisplayMode(), DisplayMode_Normal);
    const std::vector<BRep*> copies = OtherBReps(original.brep.Get());
    ASSERT_EQ(copies.size(), 1u);
    BoundingBox box;
    copies[0]->GetBoundingBox(box);
    const double p = view.Pixel();
    const BasePoint3D<double> start = view.World(100, -50);
    ExpectBox(box, start + BasePoint3D<double>{-60, 0, 0} * p, start + BasePoint3D<double>{0, 60, 120} * p,
              1e-5 * p, "half as long, as deep and as high as before");
    QorVariant kept;
    EXPECT_TRUE(GetCommandManager()->GetOption(scalingKey, kept));
    EXPECT_EQ(kept.ToString(), L"stretch");
    GetCommandManager()->SetOption(scalingKey, QorVariant(std::wstring(L"uniform")));
    ExpectUndoTakesTheCopyAway(original, undoSteps);
    RemoveAllObjects();
}

// "ExplodeMove" from its side-pane button: the box clicked, 2 typed into the page's Factor and the page's
// Done clicked: the box is replaced by its six faces, each on its own and selected, each twice as far from
// the box's centre as before; one undo gives the box back.  With the Factor emptied the command takes its
// default of 1.5 instead of bringing every face onto the centre.
TEST_F(MainWindowTest, TheTransformPaletteExplodesTheClickedBoxByTheFactorTypedOnItsPage)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    const BasePoint3D<double> centre = (original.box.min + original.box.max) * 0.5;
    for (const auto& [typed, factor] : {std::pair<QString, double>{QStringLiteral("2"), 2}, {QString(), 1.5}})
    {
        const std::string what = "typed \"" + typed.toStdString() + "\"";
        const size_t undoSteps = GetUndoManager().GetUndoCount();
        TransformPage page;
        const QPoint edge = view.At(60, 0);
        const std::string shot = typed.isEmpty() ? "explodemove_default" : "explodemove";
        std::vector<DueMouse::Action> actions{{ObjectPickerWaits, MoveTo(view.top, edge)},
                                              {ObjectPickerWaits, ClickAt(view.top, edge)},
                                              {ObjectPickerWaits, [&page] { ReadTransformPage(page); }},
                                              {ObjectPickerWaits, [] { ClickOnThePage(L"factor"); }},
                                              {ObjectPickerWaits,
                                               [typed]
                                               {
                                                   QWidget* side = Pane(L"qor://ui/SidePane.htm");
                                                   QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                                   QTest::keyClick(side, Qt::Key_Backspace);
                                                   QTest::keyClicks(side, typed);
                                                   QTest::keyClick(side, Qt::Key_Return);
                                               }},
                                              {ObjectPickerWaits,
                                               [window, shot]
                                               {
                                                   RepaintViewports(*window);
                                                   SaveScreenOncePainted(*window, (shot + "_page_window").c_str());
                                               }},
                                              {ObjectPickerWaits, [] { ClickOnThePage(L"done"); }}};
        DueMouse user(view.top, std::move(actions));
        RunFromTheTransformPalette(*window, L"ExplodeMove", user, (shot + "_window").c_str());
        GetCommandManager()->SetOption(L"ExplodeMoveFactor", QorVariant());

        EXPECT_EQ(errors.Errors(), std::vector<std::string>()) << what;
        EXPECT_EQ(page.heading.toStdString(), "Explode");
        EXPECT_TRUE(page.objectPickingShown && page.doneShown) << "the page asks for the objects";
        EXPECT_FALSE(original.brep->IsInDatabase()) << "its faces replace it";
        const std::vector<BRep*> faces = OtherBReps(original.brep.Get());
        ASSERT_EQ(faces.size(), 6u) << what;
        std::vector<double> distances;
        for (const BRep* face : faces)
        {
            EXPECT_EQ(face->GetFaces().size(), 1u);
            EXPECT_TRUE(face->IsSelected()) << "each takes the box's selection";
            BoundingBox box;
            face->GetBoundingBox(box);
            distances.push_back(((box.min + box.max) * 0.5 - centre).Length() / view.Pixel());
        }
        std::sort(distances.begin(), distances.end());
        // The faces lie 30, 60 and 60 pixels from the centre, two of each.
        const double before[] = {30, 30, 60, 60, 60, 60};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(distances[i], factor * before[i], 1e-5) << what << " face " << i;
        ExpectUndoGivesBack(original, undoSteps);
        // Unselected again, so that the next run asks for it.
        original.brep->SetSelected(false);
    }
    RemoveAllObjects();
}

// "Star" from its side-pane button: the centre and a tip clicked, then the inner radius waits with the mouse
// nearer the centre.  Escape there leaves no star (one with the inner radius at the mouse used to be made);
// Enter, the page's Done, makes the star with its own inner radius.
TEST_F(MainWindowTest, TheStarKeepsItsOwnInnerRadiusOnEnterAndMakesNothingOnEscape)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    for (const bool enter : {false, true})
    {
        const auto due = [](size_t before)
        { return [before] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == before; }; };
        std::vector<DueMouse::Action> actions;
        const QPoint points[] = {view.At(0, 0), view.At(100, 0)};
        for (size_t i = 0; i < 2; ++i)
        {
            actions.push_back({due(i), MoveTo(view.top, points[i])});
            actions.push_back({due(i), ClickAt(view.top, points[i])});
        }
        actions.push_back({due(2), MoveTo(view.top, view.At(20, 10))});
        actions.push_back({due(2), [window, enter]
                           {
                               QTest::qWait(100);
                               if (enter)
                                   QTest::keyClick(window, Qt::Key_Return);
                               else
                                   FireUIEvent(L"cancel");
                           }});
        DueMouse user(view.top, std::move(actions));
        RunFromTheTransformPalette(*window, L"PolygonStar", user, enter ? "star_enter_window" : "star_escape_window");

        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        const std::vector<Curve*> stars = Shown<Curve>(GeomObject_Curve);
        if (!enter)
        {
            EXPECT_TRUE(stars.empty()) << "no star after Escape";
            continue;
        }
        ASSERT_EQ(stars.size(), 1u);
        IwTArray<IwPoint3d> corners;
        stars.front()->GetSegment(0)->GetCurve()->GetControlPoints(corners);
        ASSERT_GE(corners.GetSize(), 2u);
        const BasePoint3D<double> centre = view.World(0, 0);
        const double outer = view.World(100, 0).DistanceTo(centre);
        const BasePoint3D<double> inner{corners[1].x, corners[1].y, corners[1].z};
        EXPECT_NEAR(inner.DistanceTo(centre), 0.381966 * outer, 1e-4 * outer) << "the star's own inner radius";
    }
    RemoveAllObjects();
}

// "Arc tan." from its side-pane button: two parallel lines clicked and a point between them, then the side
// waits with the mouse beside the circle.  Escape there leaves no arc (one used to be made); Enter, the
// page's Done, keeps the whole circle.
TEST_F(MainWindowTest, TheTangentArcKeepsTheWholeCircleOnEnterAndMakesNothingOnEscape)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = true;"
                           L" qor.drawingAids.objectSnapOn = true;",
                           L"test.js"));
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    for (int y : {-80, 80})
        GetGeometryDatabase()->AddObject(CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-150, y)),
                                                         OnWorldPlane(*top, centre + QPoint(150, y))));
    for (const bool enter : {false, true})
    {
        const auto due = [](size_t before)
        { return [before] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == before; }; };
        std::vector<DueMouse::Action> actions;
        const QPoint points[] = {centre + QPoint(0, -80), centre + QPoint(0, 80), centre + QPoint(-80, 0)};
        for (size_t i = 0; i < 3; ++i)
        {
            actions.push_back({due(i), MoveTo(top, points[i])});
            actions.push_back({due(i), ClickAt(top, points[i])});
        }
        actions.push_back({due(3), MoveTo(top, centre + QPoint(100, 20))});
        actions.push_back({due(3), [window, enter]
                           {
                               QTest::qWait(100);
                               if (enter)
                                   QTest::keyClick(window, Qt::Key_Return);
                               else
                                   FireUIEvent(L"cancel");
                           }});
        DueMouse user(top, std::move(actions));
        RunFromTheTransformPalette(*window, L"ArcTangent", user, enter ? "arctan_enter_window" : "arctan_escape_window");

        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
        ASSERT_EQ(curves.size(), enter ? 3u : 2u) << (enter ? "the circle" : "nothing after Escape");
        if (enter)
            EXPECT_TRUE(curves.back()->IsClosed()) << "the whole circle";
    }
    RemoveAllObjects();
    ExecScript(L"qor.drawingAids.objectSnap = false;", L"test.js");
}

// "Add point" from its side-pane button, "Corner" ticked on the page while the pick waits, then the line
// clicked: the point added is a corner (the tick used to be read only when the command began, so a
// smooth point came).
TEST_F(MainWindowTest, TheModifyPaletteAddsACornerTickedWhileThePointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = true;"
                           L" qor.drawingAids.objectSnapOn = true;",
                           L"test.js"));
    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    GetGeometryDatabase()->AddObject(
        CreateLineCurve(OnWorldPlane(*top, centre + QPoint(-100, 0)), OnWorldPlane(*top, centre + QPoint(100, 0))));
    const QPoint click = centre + QPoint(40, 0);
    const auto waits = [] { return IsPointPickerWaiting(); };
    DueMouse user(top, {{waits, [] { ClickOnThePage(L"corner"); }},
                        {waits, MoveTo(top, click + QPoint(1, 0))},
                        {waits, MoveTo(top, click)},
                        {waits, ClickAt(top, click)}});
    RunFromTheTransformPalette(*window, L"AddPoint", user, "add_point_corner_window");
    GetCommandManager()->SetOption(L"AddPointCorner", QorVariant());
    ExecScript(L"qor.drawingAids.objectSnap = false;", L"test.js");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    const std::vector<Curve*> curves = Shown<Curve>(GeomObject_Curve);
    ASSERT_EQ(curves.size(), 1u);
    // Two pieces of the line meeting at the clicked point, rather than the line raised to a quadratic.
    ASSERT_EQ(curves.front()->GetSegmentCount(), 2u);
    const double pixel = OnWorldPlane(*top, centre).DistanceTo(OnWorldPlane(*top, centre + QPoint(1, 0)));
    EXPECT_LT(curves.front()->GetSegment(0)->GetEndPoint().DistanceTo(OnWorldPlane(*top, click)), 1.5 * pixel);
    RemoveAllObjects();
}

// The arrays from their side-pane buttons with nothing selected: the box clicked and the page's Done, then a
// count typed on the page while the first point waits, then the points clicked.  The copies follow the mouse
// before the last click and the command makes as many as the typed count says (the page's counts used to
// be read only when the command began, so a count typed while a point waited was shown and ignored); one
// undo takes them away.
TEST_F(MainWindowTest, TheArraysPaletteCopiesTheClickedBoxByTheCountTypedWhileAPointWaits)
{
    struct Case
    {
        const wchar_t* command;
        const wchar_t* field;
        std::vector<const wchar_t*> options;
        std::vector<QPoint> points;
        // The copies' offsets from the box in pixels of the Top viewport (x right, y up), or for a half turn
        // the centre it turns about.
        std::vector<QPoint> offsets;
        bool halfTurn = false;
    };
    const Case cases[] = {
        {L"ArrayGrid", L"numX", {L"ArrayGridNumX", L"ArrayGridNumY", L"ArrayGridNumZ"},
         {QPoint(0, 0), QPoint(100, -80)}, {QPoint(100, 0), QPoint(200, 0)}},
        {L"ArrayDir", L"numItems", {L"ArrayDirNumItems", L"ArrayDirMode"}, {QPoint(0, 0), QPoint(0, -70)},
         {QPoint(0, 70), QPoint(0, 140)}},
        // Two items over the full circle: one copy, half a turn about the centre.
        {L"ArrayCircular", L"numItems", {L"ArrayCircularNumItems", L"ArrayCircularAngle"}, {QPoint(0, 100)},
         {QPoint(0, -100)}, true},
    };
    const QString typed[] = {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2")};
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const Case& c = cases[n];
        const std::string what = QString::fromWCharArray(c.command).toStdString();
        const std::string shot = what + "_typed";
        const size_t undoSteps = GetUndoManager().GetUndoCount();
        TransformPage page;
        std::vector<DueMouse::Action> actions =
            TransformUser(*window, view.top, {view.At(60, 0)}, {}, page, shot.c_str());
        const auto firstPointWaits = []
        { return IsPointPickerWaiting() && GetPointPickerData().points.empty(); };
        const QString text = typed[n];
        actions.push_back({firstPointWaits, [field = c.field] { ClickOnThePage(field); }});
        actions.push_back({firstPointWaits, [text]
                           {
                               QWidget* side = Pane(L"qor://ui/SidePane.htm");
                               QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                               QTest::keyClicks(side, text);
                               QTest::keyClick(side, Qt::Key_Return);
                           }});
        size_t previewed = 0;
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            const auto due = [i] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == i; };
            const QPoint at = view.At(c.points[i].x(), c.points[i].y());
            actions.push_back({due, MoveTo(view.top, at + QPoint(1, 0))});
            actions.push_back({due, MoveTo(view.top, at)});
            if (i + 1 == c.points.size())
                actions.push_back({due, [&previewed]
                                   {
                                       QTest::qWait(200);
                                       previewed = GetBRepTransformProxies().size();
                                   }});
            actions.push_back({due, ClickAt(view.top, at)});
        }
        DueMouse user(view.top, std::move(actions));
        RunFromTheTransformPalette(*window, c.command, user, (what + "_typed_window").c_str());
        for (const wchar_t* option : c.options)
            GetCommandManager()->SetOption(option, QorVariant());

        EXPECT_EQ(errors.Errors(), std::vector<std::string>()) << what;
        EXPECT_TRUE(page.objectPickingShown && page.doneShown) << what << ": the page asks for the objects";
        EXPECT_EQ(previewed, c.offsets.size()) << what << ": the copies follow the mouse";
        EXPECT_TRUE(original.brep->IsInDatabase()) << what << ": the box stays";
        const std::vector<BRep*> copies = OtherBReps(original.brep.Get());
        EXPECT_EQ(copies.size(), c.offsets.size()) << what << ": as many copies as typed";
        const double p = view.Pixel();
        for (const QPoint& offset : c.offsets)
        {
            BasePoint3D<double> min = original.box.min, max = original.box.max;
            const BasePoint3D<double> shift{offset.x() * p, offset.y() * p, 0};
            if (c.halfTurn)
            {
                const BasePoint3D<double> centre = (original.box.min + original.box.max) * 0.5 + shift;
                min = {2 * centre.x - original.box.max.x, 2 * centre.y - original.box.max.y, original.box.min.z};
                max = {2 * centre.x - original.box.min.x, 2 * centre.y - original.box.min.y, original.box.max.z};
            }
            else
            {
                min = min + shift;
                max = max + shift;
            }
            const bool found = std::any_of(copies.begin(), copies.end(), [&](const BRep* copy)
            {
                BoundingBox box;
                copy->GetBoundingBox(box);
                // Within a thousandth of a pixel: the box of a turned solid carries the kernel's tolerance.
                return (box.min - min).Length() < 1e-3 * p && (box.max - max).Length() < 1e-3 * p;
            });
            EXPECT_TRUE(found) << what << ": a copy " << offset.x() << ", " << offset.y() << " pixels away";
        }
        ExpectUndoTakesTheCopyAway(original, undoSteps);
        // Unselected again, so that the next array asks for it.
        original.brep->SetSelected(false);
    }
    RemoveAllObjects();
}
} // namespace

namespace
{
// The number an option holds, or NaN when it holds none.
double NumberOption(const wchar_t* key)
{
    QorVariant value;
    if (!GetCommandManager()->GetOption(key, value) ||
        (value.GetKind() != QorVariant::KindDouble && value.GetKind() != QorVariant::KindInt32))
        return std::numeric_limits<double>::quiet_NaN();
    return value.ToDouble();
}

// Whether the option holds a number that is none (what a page that parses an emptied field sends).
bool HoldsNaN(const wchar_t* key)
{
    QorVariant value;
    return GetCommandManager()->GetOption(key, value) && value.GetKind() == QorVariant::KindDouble &&
           std::isnan(value.ToDouble());
}

// What the running command's page shows in the field.
QString CommandPageValue(const wchar_t* id)
{
    return CommandArea()->FindElement(id).evaluateJavaScript(QStringLiteral("String(this.value)")).toString();
}

// The number fields of command pages, launched from their side-pane buttons with nothing selected: the
// field emptied with the keys while the objects are picked sends nothing, so the command keeps its default
// (an emptied field used to send 0: every exploded face on the centre, a chamfer or fillet of no size; or
// no number: a curve rebuilt through no count of points came out a straight line) and
// the field shows it again; a typed 0, which these commands allow, is sent, and emptying the field then
// keeps the 0.  Fillet's page also tells its running command of each change.  (The exploded faces at the
// default after an emptied Factor: TheTransformPaletteExplodesTheClickedBoxByTheFactorTypedOnItsPage.)
TEST_F(MainWindowTest, EveryCommandThatReadsItsOptionsKeepsItsDefaultWhenANumberFieldIsEmptied)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const wchar_t* command;
        const wchar_t* field;
        const wchar_t* option;
        const char* shown;
    };
    const Case cases[] = {
        {L"ExplodeMove", L"factor", L"ExplodeMoveFactor", "1.5"},
        {L"Chamfer", L"distA", L"ChamferDistA", "1"},
        {L"Fillet", L"radius", L"FilletRadius", "1"},
        {L"RebuildCurve", L"tolerance", L"RebuildCurveTolerance", "0.01"},
        {L"RemoveDuplicates", L"tolerance", L"RemoveDuplicatesTolerance", "0.00001"},
    };
    for (const Case& c : cases)
    {
        const std::string what = QString::fromWCharArray(c.command).toStdString();
        GetCommandManager()->SetOption(c.option, QorVariant());
        const auto retype = [&c](const QString& text)
        {
            return [&c, text]
            {
                ClickOnThePage(c.field);
                QWidget* side = Pane(L"qor://ui/SidePane.htm");
                QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(side, Qt::Key_Backspace);
                QTest::keyClicks(side, text);
                QTest::keyClick(side, Qt::Key_Return);
            };
        };
        QString shownAtStart, shownEmptied, shownZeroEmptied;
        double emptied = 0, zero = -1, zeroEmptied = -1;
        bool emptiedToNaN = false;
        DueMouse user(window, {{ObjectPickerWaits, [&] { shownAtStart = CommandPageValue(c.field); }},
                               {ObjectPickerWaits, retype(QString())},
                               {ObjectPickerWaits,
                                [&]
                                {
                                    emptied = NumberOption(c.option);
                                    emptiedToNaN = HoldsNaN(c.option);
                                    shownEmptied = CommandPageValue(c.field);
                                }},
                               {ObjectPickerWaits, retype(QStringLiteral("0"))},
                               {ObjectPickerWaits, [&] { zero = NumberOption(c.option); }},
                               {ObjectPickerWaits, retype(QString())},
                               {ObjectPickerWaits,
                                [&]
                                {
                                    zeroEmptied = NumberOption(c.option);
                                    shownZeroEmptied = CommandPageValue(c.field);
                                    FireUIEvent(L"cancel");
                                }}});
        RunFromTheTransformPalette(*window, c.command, user, ("emptied_" + what + "_window").c_str());
        GetCommandManager()->SetOption(c.option, QorVariant());

        EXPECT_EQ(errors.Errors(), std::vector<std::string>()) << what;
        EXPECT_EQ(shownAtStart.toStdString(), c.shown) << what << ": the default shown";
        EXPECT_TRUE(std::isnan(emptied) && !emptiedToNaN) << what << ": nothing sent, not " << emptied;
        EXPECT_EQ(shownEmptied.toStdString(), c.shown) << what << ": the default shown again";
        EXPECT_EQ(zero, 0) << what << ": a typed 0 sent";
        EXPECT_EQ(zeroEmptied, 0) << what << ": the 0 kept";
        EXPECT_EQ(shownZeroEmptied.toStdString(), "0") << what;
    }
}
} // namespace

namespace
{
QString CommandBarText()
{
    UIPanel* bar = Pane(L"qor://ui/CommandBar.htm");
    return bar ? bar->page()->mainFrame()->findFirstElement(QStringLiteral("#CommandBarText")).toPlainText()
               : QString();
}

// Whether the screen shows the command bar's text as the bar's page now renders it.  The bar's own render
// follows its page at once; the screen only once the window repaints the bar.  The two draw the same text a
// shade apart here and there (a few levels of 255), where another text is far off.
bool CommandBarTextOnTheScreen()
{
    UIPanel* bar = Pane(L"qor://ui/CommandBar.htm");
    const QRect text = bar->page()->mainFrame()->findFirstElement(QStringLiteral("#CommandBarText")).geometry();
    if (text.isEmpty())
        return false;
    const QPoint origin = bar->mapToGlobal(text.topLeft());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), text.width(), text.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage own = bar->grab(text).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != own.size())
        return false;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
        {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = own.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))}) > 16)
                return false;
        }
    return true;
}

void SaveCommandBar(const char* name)
{
    UIPanel* bar = Pane(L"qor://ui/CommandBar.htm");
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
    {
        const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), bar->width(), bar->height())
            .save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
}

// "ExplodeMove" from its side-pane button with a box and a construction line selected: the box is pushed
// away, the line, which has no transformed form, stays, and the command bar on the screen says so.  The
// next command launched from the side pane takes the note away as it starts; a run with the box alone
// transforms everything and leaves the bar at "Ready".
TEST_F(MainWindowTest, TheTransformPaletteSaysInTheCommandBarHowManyObjectsItCouldNotTransform)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    CRefPtr<GeomObjectBase> box(CreateBox({}, 2, 3, 4));
    CRefPtr<GeomObjectBase> line(CreateConstructionLine({{5, 0, 0}, {6, 1, 0}}, false));
    database->AddObject(box.Get());
    database->AddObject(line.Get());
    box->SetSelected(true);
    line->SetSelected(true);
    ASSERT_TRUE(QTest::qWaitFor(CommandBarTextOnTheScreen, 2000)) << "the bar is painted before the command";
    const QImage ready = Pane(L"qor://ui/CommandBar.htm")->grab().toImage();
    const DueMouse none(window, {});
    RunFromTheTransformPalette(*window, L"ExplodeMove", none, "not_transformed_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_FALSE(box->IsInDatabase()) << "the box's result replaces it";
    EXPECT_TRUE(line->IsInDatabase() && !line->IsHidden()) << "the line stays";
    EXPECT_EQ(CommandBarText().toStdString(), "1 object could not be transformed");
    EXPECT_TRUE(Pane(L"qor://ui/CommandBar.htm")->grab().toImage() != ready) << "the note is drawn";
    EXPECT_TRUE(QTest::qWaitFor(CommandBarTextOnTheScreen, 2000)) << "and reaches the screen";
    SaveCommandBar("not_transformed_bar");

    // "Move" waits for its points with the pieces and the line still selected; the note has gone.
    QString whileMoveWaits;
    bool readyOnTheScreen = false;
    QImage barWhileMoveWaits;
    const DueMouse mover(window, {{[] { return IsPointPickerWaiting(); },
                                   [&]
                                   {
                                       whileMoveWaits = CommandBarText();
                                       readyOnTheScreen = QTest::qWaitFor(CommandBarTextOnTheScreen, 2000);
                                       barWhileMoveWaits = Pane(L"qor://ui/CommandBar.htm")->grab().toImage();
                                       SaveCommandBar("next_command_bar");
                                       FireUIEvent(L"cancel");
                                   }}});
    RunFromTheTransformPalette(*window, L"Move", mover, "next_command_window");
    EXPECT_EQ(whileMoveWaits.toStdString(), "Ready");
    EXPECT_TRUE(readyOnTheScreen);
    EXPECT_TRUE(barWhileMoveWaits == ready) << "the bar drawn as before the note";

    line->SetSelected(false);
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        object->SetSelected(object.Get() != line.Get());
    RunFromTheTransformPalette(*window, L"ExplodeMove", none, "all_transformed_window");
    EXPECT_EQ(CommandBarText().toStdString(), "Ready");
    EXPECT_TRUE(QTest::qWaitFor(CommandBarTextOnTheScreen, 2000));
    RemoveAllObjects();
}
} // namespace

namespace
{
// "Inset" from its side-pane button with a border of 0 and a height of 30 pixels on its page: the top face
// of a box 120 pixels high clicked twice in Top and the right click for "Done" push the whole face in,
// leaving a box 90 pixels high, in one undo step (a border of 0 used to end the command without a word).
TEST_F(MainWindowTest, AnInsetWithoutABorderPushesTheWholeClickedFaceIn)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    CRefPtr<BRep> box = BoxAboutTheCentre(*view.top);
    GetGeometryDatabase()->AddObject(box.Get());
    GetCommandManager()->SetOption(L"InsetThickness", QorVariant(0.0));
    GetCommandManager()->SetOption(L"InsetHeight", QorVariant(30 * pixel));
    GetCommandManager()->SetOption(L"InsetDirection", QorVariant(std::wstring(L"Inwards")));
    GetCommandManager()->SetOption(L"InsetGrooved", QorVariant(false));
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    // The first click takes the box, the second the face under the cursor.
    const DueMouse user(view.top, ClicksThenDone(view.top, {view.At(30, 0), view.At(30, 0)}, view.At(-60, 100)));
    RunFromTheSidePane(*window, L"Inset", user, "inset_no_border_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_FALSE(box->IsInDatabase()) << "the pushed box replaces it";
    const std::vector<BRep*> breps = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(breps.size(), 1u);
    EXPECT_TRUE(breps[0]->IsSolid());
    BoundingBox pushed;
    ASSERT_TRUE(breps[0]->GetBoundingBox(pushed));
    EXPECT_NEAR(pushed.max.z - pushed.min.z, 90 * pixel, 1e-6);
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->IsInDatabase(); }, 5000)) << "undo gives the box back";
    GetCommandManager()->SetOption(L"InsetThickness", QorVariant(1.0));
    RemoveAllObjects();
}
} // namespace

namespace
{
// Commands from the window that end on a failed calculation: the side pane's note goes with the command,
// and the command bar keeps saying that the calculation failed until the next command starts.
// - "Shell" from its side-pane button on a selected box 4 wide, with a wall of 3 (no hollow is left), of 0
//   (no wall; it used to end without a word) and of 1 (a hollow box): it ends at once, with nothing made and
//   the box as it was, or with the box replaced.
// - The same "Shell" with "Repeat" ticked ends its repeating on the failure (below).
// - "Sphere" with its radius point clicked on its centre makes nothing; the same radius hovered over and
//   then cancelled with Escape tells nothing, since the user ended it.
TEST_F(MainWindowTest, ACommandThatEndsOnAFailedCalculationSaysSoInTheCommandBar)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    ASSERT_NE(side, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    const DueMouse none(window, {});
    for (const double wall : {3.0, 0.0, 1.0})
    {
        SCOPED_TRACE(wall);
        CRefPtr<BRep> box(CreateBox({}, 4, 4, 4));
        database->AddObject(box.Get());
        box->SetSelected(true);
        GetCommandManager()->SetOption(L"ShellThickness", QorVariant(wall));
        const bool failed = wall != 1;
        RunFromTheSidePane(*window, L"Shell", none, failed ? "shell_failed_window" : "shell_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_FALSE(FailedNoteShown(*side));
        EXPECT_EQ(CommandBarText().toStdString(), failed ? "The calculation failed." : "Ready");
        EXPECT_EQ(box->IsInDatabase(), failed) << "the box stays only when nothing replaced it";
        EXPECT_EQ(Shown<BRep>(GeomObject_BRep).size(), 1u);
        if (failed)
        {
            EXPECT_TRUE(QTest::qWaitFor(CommandBarTextOnTheScreen, 2000)) << "the note reaches the screen";
            SaveCommandBar("calculation_failed_bar");
        }
        RemoveAllObjects();
    }

    // With nothing selected "Shell" waits for a click on the box; "Repeat" ticked meanwhile would run it
    // again on the box, still selected, as soon as it ended, and fail again, on and on: the failure ends the
    // repeating, and the note stays.
    {
        const TopPixels view(*window);
        CRefPtr<BRep> box = BoxAboutTheCentre(*view.top);
        database->AddObject(box.Get());
        GetCommandManager()->SetOption(L"ShellThickness", QorVariant(1000.0));
        std::vector<DueMouse::Action> actions{{ObjectPickerWaits, [side]
                                               {
                                                   const QWebElement repeat = side->page()->mainFrame()->findFirstElement(
                                                       QStringLiteral("#RepeatCheckbox"));
                                                   QTest::mouseClick(side, Qt::LeftButton, {}, repeat.geometry().center());
                                               }}};
        for (DueMouse::Action& action : ClicksThenDone(view.top, {view.At(60, 0)}, view.At(-60, 100)))
            actions.push_back(std::move(action));
        const DueMouse user(view.top, std::move(actions));
        RunFromTheSidePane(*window, L"Shell", user, "shell_repeat_failed_window");
        EXPECT_FALSE(GetCommandManager()->GetRepeatCheckboxValue()) << "the repeating ended";
        EXPECT_EQ(CommandBarText().toStdString(), "The calculation failed.");
        EXPECT_TRUE(box->IsInDatabase());
        RemoveAllObjects();
    }

    Viewport* top = ActiveTopViewport(*window);
    const QPoint centre = top->rect().center();
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "Escape" : "clicked");
        // The options page is bound and the centre follows the pointer before the user clicks; the command
        // starts with no picked points.
        std::unique_ptr<PickClicker> user;
        const WhenReady hover(
            [] { return IsPointPickerWaiting() && CommandArea() && !CommandArea()->FindElement(L"isRadius").isNull(); },
            [&] { QCursor::setPos(top->mapToGlobal(centre + QPoint(30, 20))); });
        const WhenReady pick(
            [&]
            {
                const auto& factories = GetActiveFactories();
                return hover.Done() && !factories.empty() && factories.front()->GetInput(1)->HasValue();
            },
            [&]
            {
                user = std::make_unique<PickClicker>(top, escape ? std::vector<QPoint>{centre}
                                                                 : std::vector<QPoint>{centre, centre});
            });
        // Once the centre is picked, the pointer goes off it and back: a radius of 0 shows the side pane's
        // note, and Escape cancels the command meanwhile.
        const auto centrePicked = [] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == 1; };
        const DueMouse escapeOnTheFailure(
            window, escape ? std::vector<DueMouse::Action>{{centrePicked, MoveTo(top, centre + QPoint(6, 0))},
                                                           {centrePicked, MoveTo(top, centre)},
                                                           {[side] { return FailedNoteShown(*side); },
                                                            [window] { QTest::keyClick(window, Qt::Key_Escape); }}}
                           : std::vector<DueMouse::Action>{});
        // Pending from here on, until the command that its page starts has ended.
        GetCommandManager()->ExecCommand(L"Sphere", false, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pick.Done() && CommandEnded(); }, 15000));
        EXPECT_TRUE(escapeOnTheFailure.Finished());
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_EQ(database->GetObjectCount(), 0u);
        EXPECT_EQ(CommandBarText().toStdString(), escape ? "Ready" : "The calculation failed.");
    }
}
} // namespace

namespace
{
// The pixel of a model point in the viewport, moved `beside` pixels to the right.
QPoint PixelOf(Viewport& viewport, const BasePoint3D<double>& point, int beside)
{
    int x = 0, y = 0;
    viewport.GetView().ProjectPointToScreen(point, x, y);
    return QPoint(x + beside, y);
}

// Heights clicked in the 3D viewport, beside the point 3 above where they are measured from (away from the
// vertical snap there), on a selected square in the world plane: "Extrude" from its side-pane button, and
// "ArrayGrid" with two layers, its cell's corners clicked on the world plane.  The pick keeps to the line
// the height is measured along, so the click gives a height of about 3: the extrusion's top, the second
// layer's copy.  (The point on the construction plane under the cursor would be level with the square and
// give none.)
TEST_F(MainWindowTest, AHeightClickedInThe3DViewportIsTakenAlongTheLineItIsMeasuredOn)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = false;", L"test.js"));
    Viewport* perspective = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_3D);
    ASSERT_NE(perspective, nullptr);
    const auto pixel = [perspective](const BasePoint3D<double>& point, int beside = 0)
    { return PixelOf(*perspective, point, beside); };
    GetCommandManager()->SetOption(L"ExtrudeDistance", QorVariant(0.0));
    GetCommandManager()->SetOption(L"ArrayGridNumZ", QorVariant(2));
    struct Case
    {
        const wchar_t* command;
        std::vector<QPoint> clicks;
    };
    const Case cases[] = {{L"Extrude", {pixel({0, 0, 3}, 60)}},
                          {L"ArrayGrid", {pixel({-1, -1, 0}), pixel({1, 1, 0}), pixel({1, 1, 3}, 60)}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        for (const QPoint& click : c.clicks)
            ASSERT_TRUE(perspective->rect().contains(click)) << "the point shows in the viewport";
        const BasePoint3D<double> corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
        CRefPtr<Curve> square(CreatePolylineCurve(corners, 5));
        GetGeometryDatabase()->AddObject(square.Get());
        square->SetSelected(true);
        // The pointer comes to each point from beside it: the picker finds its point as the pointer moves.
        QCursor::setPos(perspective->mapToGlobal(c.clicks.front() + QPoint(20, 20)));
        const PickClicker user(perspective, c.clicks);
        const DueMouse none(window, {});
        RunFromTheSidePane(*window, c.command, none, "height_in_3d_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        BoundingBox made;
        for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
            if (object != square.Get() && !object->IsHidden())
                EXPECT_TRUE(object->GetBoundingBox(made));
        ASSERT_TRUE(made.valid) << "the clicks made something";
        EXPECT_NEAR(made.max.z, 3, 0.25) << "about as high as the line shows beside the click";
        EXPECT_NEAR(made.max.x - made.min.x, 2, 1e-6);
        RemoveAllObjects();
    }
}
} // namespace

namespace
{
// "Extrude" from its side-pane button on a selected square, its page's distance typed as 2 while the
// distance's point waits: the typed distance is taken at once, as the page offers, and gives a solid 2 high
// (it used to be read only as the command started, and the pick went on waiting).
TEST_F(MainWindowTest, AnExtrusionTakesTheDistanceTypedOnItsPageWhileItsPointWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const BasePoint3D<double> corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
    CRefPtr<Curve> square(CreatePolylineCurve(corners, 5));
    GetGeometryDatabase()->AddObject(square.Get());
    square->SetSelected(true);
    GetCommandManager()->SetOption(L"ExtrudeDistance", QorVariant(0.0));
    const DueMouse user(window, {{[] { return IsPointPickerWaiting() && CommandArea(); },
                                  []
                                  {
                                      ClickOnThePage(L"distance");
                                      QWidget* side = Pane(L"qor://ui/SidePane.htm");
                                      QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                      QTest::keyClicks(side, QStringLiteral("2"));
                                      QTest::keyClick(side, Qt::Key_Return);
                                  }}});
    RunFromTheSidePane(*window, L"Extrude", user, "extrude_typed_distance_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    const std::vector<BRep*> solids = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(solids.size(), 1u) << "the typed distance made the extrusion";
    BoundingBox box;
    ASSERT_TRUE(solids.front()->GetBoundingBox(box));
    EXPECT_NEAR(box.max.z - box.min.z, 2, 1e-9);
    RemoveAllObjects();
}
} // namespace

namespace
{
// "Extrude" from its side-pane button on a selected circle standing upright at the left end of a line in Top
// (Top sees it edge on, across the line's start), its page's choices made while the distance's point waits:
// - "Along a curve" chosen in its Direction box, then the line clicked: a solid along the whole line, as
//   thick as the circle;
// - "To a point" chosen, then a point clicked on the line halfway: a cone, its tip at the point;
// - a draft angle of -20 typed, then a distance of 100 pixels: a solid that widens by tan 20° of the
//   distance on each side.
// (The page offered none of these: the factory's path, apex and draft were out of the user's reach.)
TEST_F(MainWindowTest, AnExtrusionFollowsTheWayChosenOnItsPageWhileItsDistanceWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const double pixel = view.Pixel();
    struct Case
    {
        const char* name;
        int downs;  // from "Straight" down the Direction box
        const char* draft;
        QPoint click;  // with the prompt `prompt` shown
        const wchar_t* prompt;
        double length, thickness, tipX;  // in pixels; the tip's x from the centre, or none
    };
    const double noTip = 1e9;
    const double widened = 2 * (20 + 100 * std::tan(20 * M_PI / 180));
    const Case cases[] = {
        {"along the line", 1, nullptr, view.At(20, 40), L"PathPrompt", 200, 40, noTip},
        {"to the point", 2, nullptr, view.At(0, 40), L"ApexPrompt", 100, 40, 0},
        {"drafted", 0, "-20", {}, nullptr, 100, widened, noTip},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetCommandManager()->SetOption(L"ExtrudeDistance", QorVariant(0.0));
        GetCommandManager()->SetOption(L"ExtrudeDraftAngle", QorVariant(0.0));
        GetCommandManager()->SetOption(L"ExtrudeWay", QorVariant(std::wstring(L"distance")));
        GetCommandManager()->SetOption(L"ExtrudeCapEnds", QorVariant(true));
        GeometryDatabase* database = GetGeometryDatabase();
        database->AddObject(CreateLineCurve(view.World(-100, 40), view.World(100, 40)));
        Curve* profile = CreateCircleCurve(
            BaseParamPlane<double>(view.World(-100, 40), {0, 1, 0}, {0, 0, 1}, {1, 0, 0}), 20 * pixel, nullptr);
        database->AddObject(profile);
        profile->SetSelected(true);
        const auto distanceWaits = [] { return IsPointPickerWaiting() && CommandArea(); };
        QWidget* side = Pane(L"qor://ui/SidePane.htm");
        std::vector<DueMouse::Action> actions;
        actions.push_back({distanceWaits, [&c, side]
                           {
                               CommandArea()->FindElement(L"way").evaluateJavaScript(QStringLiteral("this.focus()"));
                               for (int i = 0; i < c.downs; ++i)
                                   QTest::keyClick(side, Qt::Key_Down);
                           }});
        if (c.prompt)
        {
            const auto promptShown = [&c] { return CommandArea() && CommandArea()->IsElementDisplayed(c.prompt); };
            actions.push_back({promptShown, MoveTo(view.top, c.click + QPoint(10, 10))});
            actions.push_back({promptShown, MoveTo(view.top, c.click)});
            actions.push_back({promptShown, ClickAt(view.top, c.click)});
        }
        else
        {
            actions.push_back({distanceWaits, [&c, side, pixel]
                               {
                                   ClickOnThePage(L"draft");
                                   QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                   QTest::keyClicks(side, QString::fromLatin1(c.draft));
                                   QTest::keyClick(side, Qt::Key_Tab);
                                   ClickOnThePage(L"distance");
                                   QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                   QTest::keyClicks(side, QString::number(100 * pixel, 'g', 12));
                                   QTest::keyClick(side, Qt::Key_Return);
                               }});
        }
        const DueMouse user(window, std::move(actions));
        RunFromTheSidePane(*window, L"Extrude", user, "extrude_way_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        const std::vector<BRep*> solids = Shown<BRep>(GeomObject_BRep);
        ASSERT_EQ(solids.size(), 1u) << "the page's way made the extrusion";
        EXPECT_TRUE(solids.front()->IsSolid());
        BoundingBox box;
        ASSERT_TRUE(solids.front()->GetBoundingBox(box));
        EXPECT_NEAR(box.max.x - box.min.x, c.length * pixel, 0.5 * pixel);
        EXPECT_NEAR(box.max.z - box.min.z, c.thickness * pixel, 0.5 * pixel);
        if (c.tipX != noTip)
        {
            EXPECT_NEAR(box.max.x, view.World(int(c.tipX), 0).x, 0.5 * pixel) << "the tip at the clicked point";
        }
        RemoveAllObjects();
    }
    GetCommandManager()->SetOption(L"ExtrudeWay", QorVariant(std::wstring(L"distance")));
    GetCommandManager()->SetOption(L"ExtrudeDraftAngle", QorVariant(0.0));
}
} // namespace

namespace
{
// "ArrayGrid" from its side-pane button on a selected square, with "Copies along Z" typed as 2 on its page
// while the cell's first corner waits: the count is taken, so the layers' height is asked for too, and the
// square's copy goes on the second layer, about 3 up (the count read as the command started made one layer
// and nothing at all).
TEST_F(MainWindowTest, TheGridArrayTakesTheLayersTypedOnItsPageWhileItsCornerWaits)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = false; qor.drawingAids.objectSnap = false;", L"test.js"));
    Viewport* perspective = static_cast<ViewPanel*>(window->GetViewPanel())->GetViewport(Viewport_3D);
    ASSERT_NE(perspective, nullptr);
    const auto pixel = [perspective](const BasePoint3D<double>& point, int beside = 0)
    { return PixelOf(*perspective, point, beside); };
    const BasePoint3D<double> corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
    CRefPtr<Curve> square(CreatePolylineCurve(corners, 5));
    GetGeometryDatabase()->AddObject(square.Get());
    square->SetSelected(true);
    GetCommandManager()->SetOption(L"ArrayGridNumZ", QorVariant(1));
    std::unique_ptr<PickClicker> clicks;
    const DueMouse user(window, {{[] { return IsPointPickerWaiting() && CommandArea(); },
                                  [&]
                                  {
                                      ClickOnThePage(L"numZ");
                                      QWidget* side = Pane(L"qor://ui/SidePane.htm");
                                      QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                      QTest::keyClicks(side, QStringLiteral("2"));
                                      QTest::keyClick(side, Qt::Key_Tab);
                                      QCursor::setPos(perspective->mapToGlobal(pixel({0, 0, 0}, 20)));
                                      clicks = std::make_unique<PickClicker>(
                                          perspective, std::vector<QPoint>{pixel({-1, -1, 0}), pixel({1, 1, 0}),
                                                                           pixel({1, 1, 3}, 60)});
                                  }}});
    RunFromTheSidePane(*window, L"ArrayGrid", user, "grid_array_layers_window");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_EQ(NumberOption(L"ArrayGridNumZ"), 2);
    BoundingBox made;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object != square.Get() && !object->IsHidden())
            EXPECT_TRUE(object->GetBoundingBox(made));
    ASSERT_TRUE(made.valid) << "a copy was made";
    EXPECT_NEAR(made.min.z, 3, 0.25) << "on the second layer";
    RemoveAllObjects();
}
} // namespace

namespace
{
// "ArrayCircular" and "ArrayDir" from their side-pane buttons on a selected square, with "Items" typed as 3
// on their pages while their first point waits: the count is taken, and the points clicked in Top then
// give the square two copies (it used to be read only as the command started, and gave one).
TEST_F(MainWindowTest, TheArraysTakeTheCountsTypedOnTheirPagesWhileTheirPointsWait)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    struct Case
    {
        const wchar_t* command;
        const wchar_t* option;
        std::vector<QPoint> clicks;
    };
    const Case cases[] = {{L"ArrayCircular", L"ArrayCircularNumItems", {view.At(0, 0)}},
                          {L"ArrayDir", L"ArrayDirNumItems", {view.At(0, 0), view.At(60, 0)}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        const BasePoint3D<double> a = view.World(40, -10), b = view.World(60, 10);
        const BasePoint3D<double> corners[] = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}, a};
        CRefPtr<Curve> square(CreatePolylineCurve(corners, 5));
        GetGeometryDatabase()->AddObject(square.Get());
        square->SetSelected(true);
        GetCommandManager()->SetOption(c.option, QorVariant(2));
        std::unique_ptr<PickClicker> clicks;
        const DueMouse user(window, {{[] { return IsPointPickerWaiting() && CommandArea(); },
                                      [&]
                                      {
                                          ClickOnThePage(L"numItems");
                                          QWidget* side = Pane(L"qor://ui/SidePane.htm");
                                          QTest::keyClick(side, Qt::Key_A, Qt::ControlModifier);
                                          QTest::keyClicks(side, QStringLiteral("3"));
                                          QTest::keyClick(side, Qt::Key_Tab);
                                          QCursor::setPos(view.top->mapToGlobal(view.At(-30, 30)));
                                          clicks = std::make_unique<PickClicker>(view.top, c.clicks);
                                      }}});
        RunFromTheSidePane(*window, c.command, user, "array_typed_count_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_EQ(NumberOption(c.option), 3);
        EXPECT_EQ(Shown<Curve>(GeomObject_Curve).size(), 3u) << "the square and two copies";
        RemoveAllObjects();
    }
}
} // namespace

namespace
{
// "Export" from its side-pane button with nothing selected: the page asks for the objects first; the box
// clicked in Top and the right click for "Done" select it, and then the file is asked for with the box to
// be written (the dialog is cancelled here, which writes nothing).  Escape while the page asks ends the
// command without asking for a file.
TEST_F(MainWindowTest, AnExportWithNothingSelectedAsksForTheObjectsBeforeTheFile)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    CRefPtr<BRep> box = BoxAboutTheCentre(*view.top);
    GetGeometryDatabase()->AddObject(box.Get());
    std::vector<bool> boxSelectedAtTheDialog;
    DocumentFileServices& services = GetDocumentFileServices();
    const auto platformDialog = services.saveFileDialog;
    services.saveFileDialog = [&](std::wstring&, const FileFilterInfo*, unsigned, unsigned&, const std::wstring&)
    {
        boxSelectedAtTheDialog.push_back(box->IsSelected());
        return false;
    };
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "Escape" : "clicked");
        boxSelectedAtTheDialog.clear();
        bool asked = false;
        std::vector<DueMouse::Action> actions{
            {ObjectPickerWaits, [&] { asked = CommandArea() && CommandArea()->IsElementDisplayed(L"ObjectPicking"); }}};
        if (escape)
            actions.push_back({ObjectPickerWaits, [window] { QTest::keyClick(window, Qt::Key_Escape); }});
        else
            for (DueMouse::Action& action : ClicksThenDone(view.top, {view.At(60, 0)}, view.At(-60, 100)))
                actions.push_back(std::move(action));
        const DueMouse user(view.top, std::move(actions));
        RunFromTheSidePane(*window, L"Export", user, escape ? "export_escaped_window" : "export_picked_window");
        EXPECT_EQ(errors.Errors(), std::vector<std::string>());
        EXPECT_TRUE(asked) << "the page asks for the objects";
        EXPECT_EQ(boxSelectedAtTheDialog, escape ? std::vector<bool>{} : std::vector<bool>{true});
        box->SetSelected(false);
    }
    services.saveFileDialog = platformDialog;
    RemoveAllObjects();
}
} // namespace

namespace
{
// The running command's page button clicked with the mouse in the side pane.
std::function<void()> ClickPageButton(const wchar_t* id)
{
    return [id]
    {
        UIPanel* side = Pane(L"qor://ui/SidePane.htm");
        QTest::mouseClick(side, Qt::LeftButton, {}, CommandPageElementCentre(id));
    };
}

// A point pick waits while the command's page shows the element (a stage's prompt).
std::function<bool()> PickWaitsWithPrompt(const wchar_t* id)
{
    return [id] { return IsPointPickerWaiting() && CommandArea() && CommandArea()->IsElementDisplayed(id); };
}

std::function<void()> PressKeys(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return [widget, key, modifiers] { QTest::keyClick(widget, key, modifiers); };
}

// The side pane's own element (outside the command's page) clicked with the mouse.
void ClickSidePaneElement(const char* id)
{
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    QWebElement element = side->page()->mainFrame()->findFirstElement(QLatin1Char('#') + QLatin1String(id));
    element.evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    const QStringList xy = element
                               .evaluateJavaScript(QStringLiteral("var r = this.getBoundingClientRect(); (r.left + "
                                                                  "r.width / 2) + ',' + (r.top + r.height / 2)"))
                               .toString()
                               .split(',');
    ASSERT_EQ(xy.size(), 2);
    QTest::mouseClick(side, Qt::LeftButton, {}, QPointF(xy[0].toDouble(), xy[1].toDouble()).toPoint());
}

// The construction-plane command typed as script text: the origin clicked in Top, then, once the page asks
// for the axes, the mouse over the x axis, which is named as the view labels the world's x, and the page's
// Done: the plane lies at the clicked point with the world's axes, and so does the Top viewport's grid.
TEST_F(MainWindowTest, TheConstructionPlaneCommandPutsThePlaneAtTheClickedOrigin)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    RunScript(L"qor.view.axisLabels = '-y,x,z';");
    const QPoint origin = view.At(-80, 50);
    const auto picker = [] { return AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject()); };
    const auto axisNamed = [picker] { return picker() && picker()->snapFuncPointSet; };
    std::wstring xAxisName;
    const DueMouse user(view.top,
                        {{PickWaitsWithPrompt(L"FirstPrompt"), MoveTo(view.top, origin)},
                         {PickWaitsWithPrompt(L"FirstPrompt"), ClickAt(view.top, origin)},
                         {PickWaitsWithPrompt(L"SecondPrompt"), MoveTo(view.top, origin + QPoint(100, 0))},
                         {axisNamed, [&] { xAxisName = picker()->snapFuncLabel; }},
                         {PickWaitsWithPrompt(L"SecondPrompt"), ClickPageButton(L"done")}});
    RunWithTheUser(*window, L"script:qor.view.setCPlaneInteractive();", user, "cplane_window");
    RunScript(L"qor.view.axisLabels = 'x,y,z';");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_TRUE(user.Finished()) << "the command waited for the origin and then for the axes";
    EXPECT_EQ(QString::fromStdWString(xAxisName).toStdString(), "-y");
    const BaseParamPlane<double> plane = GetGlobalCPlane();
    const double close = 1.5 * view.Pixel();
    EXPECT_LT((plane.origin - view.World(-80, 50)).Length(), close);
    EXPECT_LT((plane.zaxis - BasePoint3D<double>{0, 0, 1}).Length(), 1e-9);
    EXPECT_LT((view.top->GetCPlane().origin - plane.origin).Length(), 1e-9) << "the Top grid moved there";
    ResetCPlane();
}

// The View palette's zoom buttons clicked with the mouse: "Zoom extents" brings two lines far apart and out
// of sight into the Top view, "Zoom selected" fills it with the selected one and leaves the other outside.
TEST_F(MainWindowTest, TheViewPaletteZoomsTheViewsToAllOrTheSelectedObjects)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    Viewport* top = ActiveTopViewport(*window);
    RemoveAllObjects();
    GeometryDatabase* database = GetGeometryDatabase();
    Curve* east = CreateLineCurve({1000, 1000, 0}, {1010, 1000, 0});
    Curve* west = CreateLineCurve({-1000, -1000, 0}, {-990, -1000, 0});
    database->AddObject(east);
    database->AddObject(west);
    const auto pixelOf = [top](const BasePoint3D<double>& p)
    {
        BasePoint2D<double> s;
        top->GetView().ProjectPointToScreen(p, s);
        return QPointF(s.x, s.y);
    };
    const auto inView = [&](const BasePoint3D<double>& p) { return QRectF(top->rect()).contains(pixelOf(p)); };
    ASSERT_FALSE(inView({1000, 1000, 0}) || inView({-1000, -1000, 0})) << "both lines start out of sight";

    ClickSidePaneButton(L"ZoomExtents");
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && inView({1010, 1000, 0}); }, 5000));
    EXPECT_TRUE(inView({1000, 1000, 0}) && inView({-1000, -1000, 0}) && inView({-990, -1000, 0}));

    east->SetSelected(true);
    ClickSidePaneButton(L"ZoomSelected");
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && !inView({-1000, -1000, 0}); }, 5000));
    EXPECT_TRUE(inView({1000, 1000, 0}) && inView({1010, 1000, 0}));
    EXPECT_GT(pixelOf({1010, 1000, 0}).x() - pixelOf({1000, 1000, 0}).x(), top->width() / 2)
        << "the selected line fills the view";
    SaveScreen(*window, "view_palette_zoom_selected");
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    RemoveAllObjects();
}

// "Points" in the Visibility palette shows the selected curve's control points, so that they can be dragged,
// and hides them at the next click.
TEST_F(MainWindowTest, ThePointsButtonShowsAndHidesTheSelectedCurvesControlPoints)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const BasePoint3D<double> points[] = {{-6, 0, 0}, {-2, 4, 0}, {2, -4, 0}, {6, 0, 0}};
    const CRefPtr<Curve> curve(CreateUniformCurve(points, 4, 3));
    GetGeometryDatabase()->AddObject(curve);
    curve->SetSelected(true);
    ClickSidePaneButton(L"ShowPoints");
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && curve->HasFlag(ObjectFlags::ShowPoints); }, 5000));
    SaveScreenOncePainted(*window, "points_shown_window");
    ClickSidePaneButton(L"ShowPoints");
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && !curve->HasFlag(ObjectFlags::ShowPoints); }, 5000));
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    RemoveAllObjects();
}

// "Construction plane" in the View palette clicked with the mouse starts the plane's command with its page,
// whose Reset, clicked while the command waits for the origin, puts the plane back on the world's.
TEST_F(MainWindowTest, TheViewPaletteStartsTheConstructionPlaneCommand)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    ActiveTopViewport(*window);
    BaseParamPlane<double> raised;
    raised.origin = {3, 4, 5};
    raised.xaxis = {1, 0, 0};
    raised.yaxis = {0, 1, 0};
    raised.zaxis = {0, 0, 1};
    ASSERT_TRUE(SetCPlane(raised, true, true));
    bool prompted = false;
    WhenReady reset(PickWaitsWithPrompt(L"FirstPrompt"),
                    [&]
                    {
                        prompted = true;
                        SaveScreen(*window, "view_palette_cplane_page");
                        ClickPageButton(L"Reset")();
                    });
    ClickSidePaneButton(L"CPlane");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reset.Done() && CommandEnded(); }, 10000));
    if (!CommandEnded())
        FireUIEvent(L"cancel");
    EXPECT_TRUE(prompted) << "the command's page asked for the origin";
    EXPECT_LT(GetGlobalCPlane().origin.Length(), 1e-12);
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ResetCPlane();
}

// Waits until the user has done everything and the command has ended.  A command left waiting would wait
// inside this wait, so a watchdog gives up on it: Repeat unticked and the wait cancelled, and the wait
// fails.
void WaitForTheUser(QObject* context, const DueMouse& user)
{
    bool gaveUp = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, context,
                     [&gaveUp]
                     {
                         gaveUp = true;
                         GetCommandManager()->SetRepeatCheckboxValue(false);
                         FireUIEvent(L"cancel");
                     });
    watchdog.start(15000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && CommandEnded(); }, 20000));
    watchdog.stop();
    EXPECT_FALSE(gaveUp) << "the command still waited when the user was done";
}

// The box selected, Ctrl+Shift+C and its corner clicked as the origin, then Ctrl+Shift+V: the pasted copy
// lands with that corner on the point clicked once the page's Done is pressed, the box itself as it was,
// and one undo takes the copy away.  A part paste ended with Escape leaves nothing new, and so does one
// whose Done comes before any pick, which also unticks Repeat, so that the paste does not start again.
TEST_F(MainWindowTest, APartPastePlacesTheCopyWhereClickedAndUndoTakesItAway)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const BoxInTop original(view);
    original.brep->SetSelected(true);
    // The user starts with Repeat as a fresh window shows it.
    GetCommandManager()->SetRepeatCheckboxValue(false);
    const QPoint corner = view.At(-60, 30), target = view.At(90, -60);
    const auto copied = [] { return CommandEnded() && !GetPasteboard()->mimeData()->formats().isEmpty(); };
    GetPasteboard()->clear();
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const DueMouse user(view.top, {{CommandEnded, PressKeys(view.top, Qt::Key_C, ctrlShift)},
                                   {IsPointPickerWaiting, MoveTo(view.top, corner)},
                                   {IsPointPickerWaiting, ClickAt(view.top, corner)},
                                   {copied, PressKeys(view.top, Qt::Key_V, ctrlShift)},
                                   {PickWaitsWithPrompt(L"FirstPrompt"), MoveTo(view.top, target)},
                                   {PickWaitsWithPrompt(L"FirstPrompt"), ClickAt(view.top, target)},
                                   {PickWaitsWithPrompt(L"SecondPrompt"), ClickPageButton(L"done")}});
    WaitForTheUser(window, user);
    RepaintViewports(*window);
    SaveScreenOncePainted(*window, "part_paste_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    BoundingBox box;
    original.brep->GetBoundingBox(box);
    ExpectBox(box, original.box.min, original.box.max, 1e-9, "the box");
    const std::vector<BRep*> placed = OtherBReps(original.brep.Get());
    ASSERT_EQ(placed.size(), 1u) << "the placed copy, and neither the pasted objects nor a preview";
    placed[0]->GetBoundingBox(box);
    const BasePoint3D<double> offset = view.World(90, -60) - view.World(-60, 30);
    ExpectBox(box, original.box.min + offset, original.box.max + offset, 1.5 * view.Pixel(), "the placed copy");
    ExpectUndoTakesTheCopyAway(original, undoSteps);

    const DueMouse escaping(view.top, {{CommandEnded, PressKeys(view.top, Qt::Key_V, ctrlShift)},
                                       {PickWaitsWithPrompt(L"FirstPrompt"), PressKeys(view.top, Qt::Key_Escape, {})}});
    WaitForTheUser(window, escaping);
    EXPECT_TRUE(OtherBReps(original.brep.Get()).empty()) << "a cancelled placement pastes nothing";

    const auto repeatTicked = [] { return GetCommandManager()->GetRepeatCheckboxValue(); };
    const DueMouse doneAtOnce(view.top, {{CommandEnded, PressKeys(view.top, Qt::Key_V, ctrlShift)},
                                         {PickWaitsWithPrompt(L"FirstPrompt"), [] { ClickSidePaneElement("RepeatCheckbox"); }},
                                         {repeatTicked, ClickPageButton(L"done")}});
    // Were Repeat still ticked, the paste would start again and wait.
    WaitForTheUser(window, doneAtOnce);
    EXPECT_TRUE(OtherBReps(original.brep.Get()).empty()) << "Done before a pick pastes nothing";
    RemoveAllObjects();
}

// Text typed into the command bar's coordinate field as the user types it: a click into the field, the
// keys, then Enter.
std::function<void()> TypeIntoTheCommandLine(const QString& text)
{
    return [text]
    {
        UIPanel* bar = Pane(L"qor://ui/CommandBar.htm");
        QTest::mouseClick(bar, Qt::LeftButton, {}, ElementCentre(*bar, QStringLiteral("#CoordinateInput")));
        QTest::keyClicks(bar, text);
        QTest::keyClick(bar, Qt::Key_Return);
    };
}

// "Line" with "@3,4" typed before its first point, when there is no point yet to be relative to: the start
// lands 3 right and 4 up of the first click, and the end on the second click, which the typed offset no
// longer shifts.
TEST_F(MainWindowTest, ARelativePointTypedBeforeAnyPointShiftsTheFirstClickOfALine)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    const QPoint first = view.At(-120, 80), second = view.At(60, -70);
    const auto waitsForPoint = [](size_t picked)
    { return [picked] { return IsPointPickerWaiting() && GetPointPickerData().points.size() == picked; }; };
    const DueMouse user(view.top, {{waitsForPoint(0), TypeIntoTheCommandLine(QStringLiteral("@3,4"))},
                                   {waitsForPoint(0), MoveTo(view.top, first)},
                                   {waitsForPoint(0), ClickAt(view.top, first)},
                                   {waitsForPoint(1), MoveTo(view.top, second)},
                                   {waitsForPoint(1), ClickAt(view.top, second)}});
    RunWithTheUser(*window, L"Line", user, "relative_offset_line_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    ASSERT_EQ(CountObjects(GeomObject_Curve), 1);
    const BoundingBox box = BoxOfThe(GeomObject_Curve);
    const BasePoint3D<double> start = view.World(-120, 80) + BasePoint3D<double>{3, 4, 0}, end = view.World(60, -70);
    ASSERT_LT(start.x, end.x);
    ASSERT_LT(start.y, end.y);
    const double close = 1.5 * view.Pixel();
    EXPECT_LT((box.min - start).Length(), close) << "the start is the first click shifted by the typed vector";
    EXPECT_LT((box.max - end).Length(), close) << "the end is where the second click was";
    RemoveAllObjects();
}

// A document in feet shown as feet and inches: the point under the mouse of a pick, on the grid at (2, 1, 0),
// reads in the command bar in feet and inches, not as decimals.
TEST_F(MainWindowTest, TheCommandBarShowsThePointUnderTheMouseInFeetAndInches)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    ASSERT_TRUE(ExecScript(L"qor.drawingAids.gridSnap = true;", L"test.js"));
    GetGeometryDatabase()->SetUnitSystem(UnitSystem_Feet, DistanceDisplay_FeetAndInches);
    int x = 0, y = 0;
    view.top->GetView().ProjectPointToScreen({2.1, 0.9, 0}, x, y);
    const auto onTheGridPoint = []
    {
        const PointPicker* picker = GetWaitingPicker();
        return picker && picker->pt.DistanceTo({2, 1, 0}) < 1e-9;
    };
    std::wstring shown;
    const DueMouse user(view.top, {{IsPointPickerWaiting, MoveTo(view.top, QPoint(x, y))},
                                   {onTheGridPoint,
                                    [&]
                                    {
                                        shown = GetXYZInput()->GetText();
                                        SaveCommandBar("feet_and_inches_command_bar");
                                    }},
                                   {IsPointPickerWaiting, PressKeys(view.top, Qt::Key_Escape, {})}});
    RunWithTheUser(*window, L"Line", user, "feet_and_inches_window");
    ExecScript(L"qor.drawingAids.gridSnap = false;", L"test.js");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    const std::string text = QString::fromStdWString(shown).toStdString();
    EXPECT_EQ(text.rfind("2' 0\"", 0), 0u) << text;
    EXPECT_NE(text.find("1' 0\""), std::string::npos) << text;
}

// "RebuildCurve" on a curve, then one undo: the curve comes back as it was before the command, unselected
// when it was clicked during the command, selected when it was selected before it.
TEST_F(MainWindowTest, UndoingARebuildGivesTheCurveBackSelectedOnlyIfItWasBeforeTheCommand)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    // A wave through the middle of the view.
    const std::vector<BasePoint3D<double>> points = {view.World(-90, 0), view.World(-30, 40), view.World(30, -40),
                                                     view.World(90, 0)};
    for (bool selectedBefore : {false, true})
    {
        SCOPED_TRACE(selectedBefore ? "selected before" : "clicked during the command");
        RemoveAllObjects();
        const CRefPtr<Curve> curve(CreateUniformCurve(points.data(), points.size(), 3));
        GetGeometryDatabase()->AddObject(curve);
        curve->SetSelected(selectedBefore);
        RepaintViewports(*window);
        const DueMouse user(view.top, selectedBefore ? std::vector<DueMouse::Action>()
                                                     : ClicksThenDone(view.top, {view.At(0, 0)}, view.At(-60, 100)));
        RunWithTheUser(*window, L"RebuildCurve", user, "rebuilt_curve_window");
        // With the curve selected the command needs no pick and may not have started when the user is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !curve->IsInDatabase() && CommandEnded(); }, 10000))
            << "the rebuilt curve replaces it";
        GetUndoManager().Undo();
        EXPECT_TRUE(QTest::qWaitFor([&] { return curve->IsInDatabase(); }, 5000)) << "undo gives it back";
        EXPECT_EQ(curve->IsSelected(), selectedBefore);
    }
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    RemoveAllObjects();
}
} // namespace

namespace
{
// The save question over the window, once its page has loaded.
Dialog* SaveQuestion()
{
    DialogManager* dialogs = GetDialogManager();
    Dialog* last = dialogs ? dialogs->GetLast() : nullptr;
    return last && last->GetName() == L"qor://ui/PromptSaveChanges.htm" && IsShown(last) ? last : nullptr;
}

// The user's answer to the save question: a click on one of its buttons, or a key pressed in it.
std::function<void()> ClickInTheQuestion(const char* button)
{
    return [button] { ClickElement(SaveQuestion(), button); };
}
std::function<void()> KeyInTheQuestion(Qt::Key key)
{
    return [key]
    {
        ActivateAsPressed(SaveQuestion()->GetUIPanel());
        if (QWidget* target = KeyboardTarget())
            QTest::keyClick(target, key);
    };
}

// The document's model, saved with one point and changed since, is asked about as the user leaves it: by
// closing the window, or by New from the side pane.  Cancel, and Escape, keep the window, the changes and
// the file; "Don't Save" drops the changes and leaves the file as it was; Enter, and the Save button, write
// the changes into the file before the new document starts.  The page asks, never the toolkit's box, and it
// names the model's file.
TEST_F(MainWindowTest, TheSaveQuestionKeepsDropsOrSavesTheChangesAsAnswered)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    const std::wstring model = m_Dir.filePath("model.3dm").toStdWString();
    database->AddObject(CreatePointObject({1, 2, 3}));
    ASSERT_TRUE(database->SaveAs(model, L"", {}));
    DocumentFileServices& files = GetDocumentFileServices();
    const DocumentFileServices saved = files;
    int askedByTheToolkit = 0;
    files.askSaveChanges = [&] { ++askedByTheToolkit; return -1; };
    const auto objectsInTheFile = [&]
    {
        EXPECT_TRUE(database->Open(model, OpenBehavior_Normal, true, {}));
        return database->GetObjects().size();
    };

    struct Case
    {
        const char* what;
        bool byClosingTheWindow;
        std::function<void()> answer;
        bool changesKept;
        size_t objectsInTheFileAfter;
    };
    const Case cases[] = {
        {"Cancel clicked as the window closes", true, ClickInTheQuestion("DialogCancel"), true, 1},
        {"Escape on New", false, KeyInTheQuestion(Qt::Key_Escape), true, 1},
        {"Don't Save clicked on New", false, ClickInTheQuestion("DialogDontSave"), false, 1},
        {"Enter on New", false, KeyInTheQuestion(Qt::Key_Return), false, 2},
        {"Save clicked on New", false, ClickInTheQuestion("DialogOK"), false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t before = objectsInTheFile();
        database->AddObject(CreatePointObject({double(before), 0, 0}));
        ASSERT_TRUE(database->IsDirty());
        QString question;
        const DueMouse user(window, {{[] { return SaveQuestion() != nullptr; },
                                      [&] { question = SaveQuestion()->GetFrame()->toPlainText(); }},
                                     {[] { return SaveQuestion() != nullptr; }, c.answer}});
        if (c.byClosingTheWindow)
        {
            window->close();
            EXPECT_TRUE(user.Finished());
            EXPECT_TRUE(window->isVisible());
            EXPECT_FALSE(g_AppExitCalled);
        }
        else
            RunFromTheSidePane(*window, L"New", user, "save_question_window");
        EXPECT_EQ(askedByTheToolkit, 0);
        EXPECT_TRUE(question.contains(QStringLiteral("model.3dm"))) << question.toStdString();
        EXPECT_EQ(database->GetObjects().size(), c.changesKept ? before + 1 : 0u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified() == c.changesKept; }, 2000));
        EXPECT_EQ(objectsInTheFile(), c.objectsInTheFileAfter);
    }
    files = saved;
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    RemoveAllObjects();
}

// "Import Part" from the side pane: the file named in its open dialog, titled so, comes in as a box whose
// origin lands on the point clicked in Top once the page's Done is pressed, in one undo step.  Escape while
// the point waits imports nothing.
TEST_F(MainWindowTest, AnImportedPartLandsWhereClickedAndEscapeImportsNothing)
{
    ScriptErrorLog errors;
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    const TopPixels view(*window);
    GeometryDatabase* database = GetGeometryDatabase();
    BRep* part = CreateBox({}, 2, 3, 4);
    BoundingBox partBox;
    part->GetBoundingBox(partBox);
    database->AddObject(part);
    const std::wstring partFile = m_Dir.filePath("part.3dm").toStdWString();
    ASSERT_TRUE(database->SaveAs(partFile, L"", {}));
    ASSERT_TRUE(database->FileNew(true));

    DocumentFileServices& files = GetDocumentFileServices();
    const auto platformDialog = files.openFileDialog;
    std::vector<std::wstring> titles;
    files.openFileDialog = [&](std::wstring& path, const FileFilterInfo*, unsigned, unsigned&, const std::wstring& title,
                               bool*)
    {
        titles.push_back(title);
        path = partFile;
        return true;
    };
    const QPoint target = view.At(70, -40);
    const size_t undoSteps = GetUndoManager().GetUndoCount();
    const DueMouse user(view.top, {{PickWaitsWithPrompt(L"FirstPrompt"), MoveTo(view.top, target)},
                                   {PickWaitsWithPrompt(L"FirstPrompt"), ClickAt(view.top, target)},
                                   {PickWaitsWithPrompt(L"SecondPrompt"), ClickPageButton(L"done")}});
    RunFromTheSidePane(*window, L"ImportPart", user, "import_part_window");

    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    EXPECT_EQ(titles, std::vector<std::wstring>{L"Import Part"});
    const std::vector<BRep*> placed = Shown<BRep>(GeomObject_BRep);
    ASSERT_EQ(placed.size(), 1u) << "the placed part, and neither the imported objects nor a preview";
    BoundingBox box;
    placed[0]->GetBoundingBox(box);
    const BasePoint3D<double> offset = view.World(70, -40);
    ExpectBox(box, partBox.min + offset, partBox.max + offset, 1.5 * view.Pixel(), "the placed part");
    EXPECT_EQ(GetUndoManager().GetUndoCount(), undoSteps + 1) << "one step";
    GetUndoManager().Undo();
    EXPECT_TRUE(QTest::qWaitFor([] { return Shown<BRep>(GeomObject_BRep).empty(); }, 5000));

    const DueMouse escaping(view.top, {{PickWaitsWithPrompt(L"FirstPrompt"), PressKeys(view.top, Qt::Key_Escape, {})}});
    RunFromTheSidePane(*window, L"ImportPart", escaping, "import_part_escaped_window");
    EXPECT_TRUE(Shown<BRep>(GeomObject_BRep).empty()) << "a cancelled placement imports nothing";
    files.openFileDialog = platformDialog;
    RemoveAllObjects();
}

// The strip shown over a menu button of the window, if any: a window of its own, of no class that the
// toolkit's casts know.
MenuLauncher* ShownMenuStrip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* strip = dynamic_cast<MenuLauncher*>(widget); strip && strip->isVisible())
            return strip;
    return nullptr;
}

// The Open button's menu, opened from the strip that shows while the pointer rests on the button: the real
// pointer moves, as the strip follows where the window system has it, from below the button onto it.
Flyout* OpenTheRecentFilesMenu()
{
    // A click on the strip soon after the menu closed is taken for the click that closed it: the user's
    // next click comes later.
    QTest::qWait(600);
    UIPanel* side = Pane(L"qor://ui/SidePane.htm");
    QWebElement button = side->page()->mainFrame()->findFirstElement(QStringLiteral("[command=\"Open\"]"));
    button.evaluateJavaScript(QStringLiteral("this.scrollIntoView()"));
    // The page hears of the pointer's moves a little later, and two moves close together may reach it as
    // one: the pointer leaves and comes back, as a user's would, until the strip shows.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt)
    {
        QCursor::setPos(side->mapToGlobal(button.geometry().center() + QPoint(0, 30)));
        QTest::qWait(300);
        QCursor::setPos(side->mapToGlobal(button.geometry().center()));
        shown = QTest::qWaitFor([] { return ShownMenuStrip() != nullptr; }, 1000);
    }
    EXPECT_TRUE(shown) << "the strip shows over the Open button";
    MenuLauncher* strip = ShownMenuStrip();
    if (!strip)
        return nullptr;
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
    Flyout* menu = GetFlyoutManager()->GetTopFlyout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsShown(menu); }, 10000)) << "the menu opens";
    return menu;
}

// The texts of the menu's items, top to bottom.
QStringList MenuItemTexts(Flyout* menu)
{
    QStringList texts;
    for (const QWebElement& item : menu->GetFrame()->findAllElements(QStringLiteral(".RecentFile")))
        texts << item.toPlainText();
    return texts;
}

void ClickMenuItem(Flyout* menu, int index)
{
    const QWebElement item = menu->GetFrame()->findAllElements(QStringLiteral(".RecentFile")).at(index);
    ActivateAsPressed(menu->GetUIPanel());
    QTest::mouseClick(menu->GetUIPanel(), Qt::LeftButton, {}, item.geometry().center());
}

// The Open button's strip lists the files saved and opened last, newest first, a read-only one marked so;
// a click on one opens it again as it was opened, asking first about the changes of the document.  With
// no file to list, the menu says so.
TEST_F(MainWindowTest, TheOpenButtonsMenuReopensARecentFileAsItWasOpened)
{
    ScriptErrorLog errors;
    const std::wstring first = m_Dir.filePath("first.3dm").toStdWString();
    const std::wstring second = m_Dir.filePath("second.3dm").toStdWString();
    {
        // A run before this one saved the two files and opened the first read-only; the list is kept in the
        // settings from one run to the next.
        ASSERT_NE(StartDocument(), nullptr);
        GeometryDatabase* database = GetGeometryDatabase();
        database->AddObject(CreatePointObject({1, 2, 3}));
        ASSERT_TRUE(database->SaveAs(first, L"", {}));
        ASSERT_TRUE(database->SaveAs(second, L"", {}));
        ASSERT_TRUE(database->Open(first, OpenBehavior_ReadOnly, true, {}));
        EndDocument();
    }
    QorMainWindow* window = StartDocument();
    ASSERT_NE(window, nullptr);
    GeometryDatabase* database = GetGeometryDatabase();
    database->AddObject(CreatePointObject({4, 5, 6}));

    Flyout* menu = OpenTheRecentFilesMenu();
    ASSERT_NE(menu, nullptr);
    SaveScreen(*window, "recent_files_window");
    // The paths are short enough to be shown whole.
    EXPECT_EQ(MenuItemTexts(menu), (QStringList{QString::fromStdWString(first) + " (read-only)",
                                                QString::fromStdWString(second)}));
    const DueMouse user(window, {{[] { return SaveQuestion() != nullptr; }, ClickInTheQuestion("DialogDontSave")}});
    ClickMenuItem(menu, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return user.Finished() && CommandEnded() && database->GetCurrentFileName() == second; },
                                10000));
    EXPECT_FALSE(database->IsReadOnly());
    EXPECT_EQ(database->GetObjects().size(), 1u);

    menu = OpenTheRecentFilesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItemTexts(menu), (QStringList{QString::fromStdWString(second),
                                                QString::fromStdWString(first) + " (read-only)"}));
    ClickMenuItem(menu, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandEnded() && database->GetCurrentFileName() == first; }, 10000));
    EXPECT_TRUE(database->IsReadOnly());

    RunScript(L"qor.ui.maxNumRecentFiles = 0;");
    menu = OpenTheRecentFilesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuItemTexts(menu).isEmpty());
    EXPECT_TRUE(menu->GetFrame()->toPlainText().contains(QStringLiteral("No recent files")));
    GetFlyoutManager()->CloseAll();
    EXPECT_EQ(errors.Errors(), std::vector<std::string>());
    RemoveAllObjects();
}
} // namespace
