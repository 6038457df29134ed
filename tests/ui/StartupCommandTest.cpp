// The program started the way a user starts it, with a script that launches a command: named on the
// command line (run before or after the window first shows) or left in the application data's "startup"
// folder.  The command must run as if its side-pane button had been clicked: its options page in the
// command area, its first pick waiting, and clicks in a viewport making its object.

#include "commands/CommandManager.h"
#include "commands/CommandUIContainer.h"
#include "database/GeometryDatabase.h"
#include "objects/GeomObjectBase.h"
#include "runtime/BoundingBox.h"
#include "runtime/DocumentComponents.h"
#include "runtime/Startup.h"
#include "ui/MainWindow.h"
#include "ui/PickerLinks.h"
#include "views/ActiveViewport.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebElement>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum class ScriptPlace
{
    CommandLine,
    CommandLineAfterShow,
    StartupFolder,
};

struct StartupCase
{
    const char* name;
    ScriptPlace place;
};

// What the window showed once the command waited for its first pick, what the clicks made, and how the
// keys answered afterwards.
struct Observed
{
    std::wstring runningCommand;
    bool optionsPageShown = false;
    bool windowShown = false;
    size_t objects = 0;
    double width = 0;
    double clickedDiameter = 0;
    bool enterRepeatedIt = false;
    bool escapeEndedIt = false;
    bool timedOut = false;
};

Viewport* TopViewport()
{
    QorMainWindow* window = GetMainWindow();
    auto* panel = window ? static_cast<ViewPanel*>(window->GetViewPanel()) : nullptr;
    return panel ? panel->GetViewport(Viewport_Top) : nullptr;
}

double WorldX(const Viewport& top, const QPoint& pixel)
{
    BasePoint3D<double> origin, direction;
    top.CreateScreenRay(pixel.x(), pixel.y(), origin, direction);
    return origin.x;
}

bool CommandWaitsForAPoint()
{
    return IsACommandRunning() && IsPointPickerWaiting();
}

bool CommandEnded()
{
    return !IsACommandRunning() && !IsACommandPending();
}

// Watches the running program from its own loop, one step every 50 ms: once the command waits it reads
// the window back and clicks the sphere's centre and a point on it into the Top viewport; then Enter
// runs the command again and Escape ends it; then it closes the window, which ends the program's loop.
class UserAtTheWindow
{
public:
    explicit UserAtTheWindow(Observed& observed) : m_Observed(observed)
    {
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [this] { Step(); });
        timer->start(50);
        m_Deadline.start();
    }

private:
    enum class Stage
    {
        Clicking,
        Repeating,
        Escaping,
        Closing,
    };

    void Step()
    {
        if (m_Stage == Stage::Closing)
            return;
        if (m_Deadline.hasExpired(30000))
        {
            m_Observed.timedOut = true;
            Close();
            return;
        }
        Viewport* top = TopViewport();
        if (!GetCommandManager() || !top || !g_MainWindowInitialized || m_Pressing)
            return;
        const QPoint centre = top->rect().center();
        const std::vector<QPoint> clicks = {centre, centre + QPoint(60, 0)};
        switch (m_Stage)
        {
        case Stage::Clicking:
            if (m_Clicked < clicks.size())
            {
                if (!CommandWaitsForAPoint())
                    return;
                if (m_Clicked == 0 && !m_Read)
                    ReadTheWindow();
                Click(top, clicks[m_Clicked]);
                return;
            }
            if (!CommandEnded())
                return;
            ReadTheSphere(*top, clicks);
            QTest::keyClick(top, Qt::Key_Return);
            m_Stage = Stage::Repeating;
            return;
        case Stage::Repeating:
            if (!CommandWaitsForAPoint())
                return;
            m_Observed.enterRepeatedIt = true;
            QTest::keyClick(top, Qt::Key_Escape);
            m_Stage = Stage::Escaping;
            return;
        case Stage::Escaping:
            if (!CommandEnded())
                return;
            m_Observed.escapeEndedIt = true;
            Close();
            return;
        case Stage::Closing:
            return;
        }
    }

    void ReadTheSphere(const Viewport& top, const std::vector<QPoint>& clicks)
    {
        m_Observed.objects = GetGeometryDatabase()->GetObjectCount();
        BoundingBox box;
        for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
            object->GetBoundingBox(box);
        m_Observed.width = box.max.x - box.min.x;
        m_Observed.clickedDiameter = 2 * std::abs(WorldX(top, clicks[1]) - WorldX(top, clicks[0]));
    }

    void ReadTheWindow()
    {
        m_Read = true;
        if (const CommandInfo* running = GetCommandManager()->GetRunningCommand())
            m_Observed.runningCommand = running->name;
        const auto* area = dynamic_cast<const CommandUIContainer*>(GetCommandUIContainer());
        m_Observed.optionsPageShown = area && !area->FindElement(L"isRadius").isNull();
        m_Observed.windowShown = GetMainWindow()->isVisible();
        // Without a window manager nobody activates the window the user is about to click into.
        GetMainWindow()->activateWindow();
    }

    // The pointer goes there first, so that the viewport under it is the active one; the press waits in
    // the viewport for its release, which comes from a timer of its own.
    void Click(Viewport* top, const QPoint& at)
    {
        if (!m_Moved)
        {
            QCursor::setPos(top->mapToGlobal(at));
            m_Moved = true;
            return;
        }
        if (GetActiveViewport() != top)
            return;
        m_Moved = false;
        m_Pressing = true;
        ++m_Clicked;
        QTimer::singleShot(80, top, [top, at] { QTest::mouseRelease(top, Qt::LeftButton, {}, at); });
        QTest::mousePress(top, Qt::LeftButton, {}, at);
        m_Pressing = false;
    }

    void Close()
    {
        m_Stage = Stage::Closing;
        if (IsACommandRunning())
            GetCommandManager()->BeginCancelCommand(CancelReason_Escape);
        QTimer::singleShot(200,
                           []
                           {
                               if (QorMainWindow* window = GetMainWindow())
                                   window->Exit(true);
                               else
                                   QCoreApplication::exit(1);
                           });
    }

    Observed& m_Observed;
    QElapsedTimer m_Deadline;
    Stage m_Stage = Stage::Clicking;
    size_t m_Clicked = 0;
    bool m_Read = false;
    bool m_Moved = false;
    bool m_Pressing = false;
};

class StartupCommandTest : public ::testing::TestWithParam<StartupCase>
{
protected:
    void SetUp() override
    {
        // The program makes the application object itself, so it runs only in a process that has none yet
        // (ctest runs each case in a process of its own); the clicks need a display of their own.
        if (QCoreApplication::instance())
            GTEST_SKIP() << "this process already has an application object";
        if (qEnvironmentVariableIsEmpty("QOR_WINDOW_TESTS") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
            GTEST_SKIP() << "shows the main window: run alone by ui.StartupCommandOnTheDisplay";
        ASSERT_TRUE(m_Dir.isValid());
        // The application data (settings, start-up folder, crash reports) stays inside the test's folder.
        qputenv("XDG_CONFIG_HOME", m_Dir.path().toLocal8Bit());
        m_Ini = m_Dir.filePath("qor.ini").toStdString();
    }

    void TearDown() override { SetDocumentBuildStep(DocumentBuildStep::Renderer, m_Renderer); }

    static void WriteScript(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("qor.command.execCommand(\"Sphere\");\n");
    }

    // Runs the program with the arguments; the user starts watching once the document is built.
    int RunProgram(std::vector<std::string> arguments, Observed& observed)
    {
        m_Renderer = GetDocumentBuildStep(DocumentBuildStep::Renderer);
        std::unique_ptr<UserAtTheWindow> user;
        SetDocumentBuildStep(DocumentBuildStep::Renderer,
                             [this, &user, &observed](const QorDocumentStartInfo& info)
                             {
                                 const bool built = !m_Renderer || m_Renderer(info);
                                 user = std::make_unique<UserAtTheWindow>(observed);
                                 return built;
                             });
        arguments.insert(arguments.begin(), {"qor", m_Ini});
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return QorMain(int(arguments.size()), argv.data());
    }

    QTemporaryDir m_Dir;
    std::string m_Ini;
    DocumentBuildFunction m_Renderer;
};

TEST_P(StartupCommandTest, AScriptThatLaunchesACommandStartsItAsItsButtonWould)
{
    std::vector<std::string> arguments;
    const QString named = m_Dir.filePath("scripts/sphere.js");
    switch (GetParam().place)
    {
    case ScriptPlace::CommandLine:
        WriteScript(named);
        arguments = {named.toStdString()};
        break;
    case ScriptPlace::CommandLineAfterShow:
        WriteScript(named);
        arguments = {named.toStdString(), "-showwindow"};
        break;
    case ScriptPlace::StartupFolder:
        WriteScript(m_Dir.filePath("qor/startup/sphere.js"));
        break;
    }
    Observed observed;
    EXPECT_EQ(0, RunProgram(arguments, observed));
    EXPECT_FALSE(observed.timedOut) << "the command took its picks and answered the keys";
    EXPECT_EQ(observed.runningCommand, L"Sphere");
    EXPECT_TRUE(observed.optionsPageShown) << "its options page in the command area";
    EXPECT_TRUE(observed.windowShown);
    EXPECT_EQ(observed.objects, 1u) << "the sphere of the two clicks";
    EXPECT_NEAR(observed.width, observed.clickedDiameter, 0.05 * observed.clickedDiameter);
    EXPECT_TRUE(observed.enterRepeatedIt) << "Enter with no command running repeats the last one";
    EXPECT_TRUE(observed.escapeEndedIt);
}

INSTANTIATE_TEST_SUITE_P(, StartupCommandTest,
                         ::testing::Values(StartupCase{"CommandLine", ScriptPlace::CommandLine},
                                           StartupCase{"CommandLineAfterShow", ScriptPlace::CommandLineAfterShow},
                                           StartupCase{"StartupFolder", ScriptPlace::StartupFolder}),
                         [](const ::testing::TestParamInfo<StartupCase>& info) { return info.param.name; });
} // namespace
