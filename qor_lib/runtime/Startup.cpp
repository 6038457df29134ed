#include "runtime/Startup.h"

#include "runtime/AppFolders.h"
#include "runtime/Application.h"
#include "runtime/CommandLine.h"
#include "runtime/CrashDialog.h"
#include "runtime/CrashHandler.h"
#include "runtime/Document.h"
#include "runtime/FileUtils.h"
#include "runtime/InstanceMessages.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "runtime/SystemServices.h"
#include "runtime/Thread.h"

#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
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
StartupHooks s_Hooks;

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

void FlushDeferredDeletions()
{
    // Deleting an object may queue further deletions.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

void SetStartupHooks(StartupHooks hooks)
{
    s_Hooks = std::move(hooks);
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

    auto app = std::make_unique<QQorApplication>(argc, argv);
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

    InitMainThread();
    RunHook(s_Hooks.initWebEngine);
    if (!MacInitDistributedNotifications())
        QOR_LOG("Not listening for messages from other windows");

    int exitCode = -1;
    bool loopRan = false;
    if (QorDocument::Init(request.fileToOpen, request.startupScript, request.showWindow))
    {
        g_Initialized = true;
        // A crash of an earlier run is reported once the window's components exist.
        ShowPreviousCrashReport();
        exitCode = QApplication::exec();
        loopRan = true;
        g_ShuttingDown = true;
    }

    QorDocument::Destroy();
    RunHook(s_Hooks.cleanupWebEngine);
    CleanupMainThread();
    FlushDeferredDeletions();

    // After a failed start nothing may overwrite the user's settings.
    if (loopRan)
    {
        Settings.WriteIniFile();
        if (!s_IniPathToEdit.empty())
            OpenInTextEditor(s_IniPathToEdit);
    }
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
