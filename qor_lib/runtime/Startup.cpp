#include "runtime/Startup.h"

#include "runtime/AppFolders.h"
#include "runtime/Application.h"
#include "runtime/ChildProcess.h"
#include "runtime/CommandLine.h"
#include "runtime/CrashDialog.h"
#include "runtime/CrashHandler.h"
#include "runtime/Document.h"
#include "runtime/FileUtils.h"
#include "runtime/InstanceMessages.h"
#include "runtime/Log.h"
#include "runtime/QuitSignals.h"
#include "runtime/Settings.h"
#include "runtime/StartupNotice.h"
#include "runtime/SystemServices.h"
#include "runtime/Thread.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

bool g_Initialized = false;
bool g_ShuttingDown = false;
bool g_AttachedToCommandProcessor = false;
std::vector<std::wstring> g_CommandLineArgs;

namespace
{
std::wstring s_IniPathToEdit;

// Made on first use: the interface installs its hooks from its own static initialiser, which may run
// before this file's while the library loads, and a plain global would then be emptied again.
StartupHooks& Hooks()
{
    static StartupHooks hooks;
    return hooks;
}

// The interface's default font size in points.
constexpr int c_DefaultFontSize = 12;

void RunHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// Every ".ttf" directly inside the UI folder's "fonts"; a missing folder registers nothing.
void RegisterApplicationFonts()
{
    if (GetUIDir().empty())
        return;
    const QDir fonts(QString::fromStdWString(GetUIDir()) + QStringLiteral("fonts"));
    for (const QFileInfo& entry : fonts.entryInfoList(QDir::Files))
        if (entry.filePath().endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive))
            QFontDatabase::addApplicationFont(entry.filePath());
}

// Without XDG_RUNTIME_DIR the toolkit warns at every look-up of the runtime folder, where the instance
// sockets live. One look-up settles the folder (the toolkit's default, made private to the user); the
// variable then names it for this process and the processes it starts.
void SettleRuntimeFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

// Whether windows can be seen at all: not on the offscreen or minimal platforms that run without a display.
bool HasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

// A crash of the last run is told now: its handler could only write a report.
void ReportPreviousCrash()
{
    const std::wstring report = TakeNewCrashReport();
    if (report.empty())
        return;
    TellUser(L"the last run crashed; its crash report is \"" + report + L"\"");
    // Without a display nobody could see or close the dialog.
    if (!HasScreen())
        return;
    ShowCrashDialog(report);
    QorShellExecute(QFileInfo(QString::fromStdWString(report)).absolutePath().toStdWString(), std::wstring());
}

void FlushDeferredDeletions()
{
    // Deleting an object may queue further deletions.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The viewports are native OpenGL child windows with a floating overlay, and the program moves the cursor,
// grabs the mouse and reads the screen: all of that needs X11, so a Wayland session runs it through XWayland
// unless the user chose a platform.
void PreferX11OnWayland()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
} // namespace

void SetStartupHooks(StartupHooks hooks)
{
    Hooks() = std::move(hooks);
}

void SetEditQorIniAtExit(const std::wstring& path)
{
    s_IniPathToEdit = path;
}

bool OpenInTextEditor(const std::wstring& path)
{
    // The desktop's own opener, given the file as a URL: no shell sees the path.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(path))))
        return true;
    QOR_LOG("Could not open " << FileNameW2A(path) << " in a text editor");
    return false;
}

void InitQtPluginsPath()
{
    const QString plugins = QString::fromStdWString(GetQorLibDir()) + QStringLiteral("qt");
    if (QDir(plugins).exists())
        QCoreApplication::setLibraryPaths({plugins});
}

int QorMain(int argc, char** argv)
{
    QOR_LOG("Qor starting up");
    InitCrashHandler();
    InitRand();
    InitQtPluginsPath();
    SettleRuntimeFolder();
    PreferX11OnWayland();

    auto app = std::make_unique<QQorApplication>(argc, argv);
    // Ctrl-C and the system's requests to end take the same way out as any other quit: the loop returns,
    // the settings are written and the instance socket goes with the application object.
    auto quitSignals = std::make_unique<QuitOnSignals>([](int) { QCoreApplication::exit(0); });
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
    RegisterApplicationFonts();
    QApplication::setFont(QFont(QStringLiteral("Open Sans"), c_DefaultFontSize));

    // The settings are read before any component exists: every constructor reads its keys with defaults.
    GetCommandLineArgs(g_CommandLineArgs, argc, argv);
    const CommandLineRequest request = ReadCommandLine(g_CommandLineArgs);
    for (const std::wstring& settingsFile : request.settingsFiles)
        Settings.SetIniFile(settingsFile);
    if (request.settingsFiles.empty())
        Settings.SetDefaultIniFile();

    // Until the main window exists, standard error is where the user sees what start-up made of the
    // command line and what is missing.
    for (const std::wstring& line : DescribeCommandLine(request, Settings, MainWindowIsBuilt()))
        TellUser(line);
    const std::wstring missingFolders = DescribeMissingFolders();
    if (!missingFolders.empty())
        TellUser(missingFolders);
    ReportPreviousCrash();

    InitMainThread();
    RunHook(Hooks().initWebEngine);
    if (!MacInitDistributedNotifications())
        QOR_LOG("Not listening for messages from other windows");

    int exitCode = -1;
    bool loopRan = false;
    if (QorDocument::Init(request.fileToOpen, request.startupScript, request.showWindow))
    {
        g_Initialized = true;
        // A signal that came while start-up ran its own loops (a dialog) ends the run before the loop.
        exitCode = quitSignals->ReceivedSignal() != 0 ? 0 : QApplication::exec();
        loopRan = true;
        g_ShuttingDown = true;
    }

    QorDocument::Destroy();
    RunHook(Hooks().cleanupWebEngine);
    CleanupMainThread();
    FlushDeferredDeletions();

    // After a failed start nothing may overwrite the user's settings.
    if (loopRan)
    {
        const bool changed = Settings.IsChanged();
        const bool written = Settings.WriteIniFile();
        const std::wstring end =
            DescribeEnd(quitSignals->ReceivedSignal(), changed, written, Settings);
        if (!end.empty())
            TellUser(end);
        if (!s_IniPathToEdit.empty())
            OpenInTextEditor(s_IniPathToEdit);
    }
    quitSignals.reset();
    app.reset();
    return exitCode;
}

int QorMainMac(int argc, char** argv)
{
    return QorMain(argc, argv);
}

bool QorInitCommandProcessor()
{
    g_AttachedToCommandProcessor = true;
    return true;
}
