#include "ui/MainWindow.h"

#include "commands/CommandManager.h"
#include "commands/GeometryFactory.h"
#include "database/DatabaseScriptLinks.h"
#include "database/GeometryDatabase.h"
#include "runtime/Assert.h"
#include "runtime/FileUtils.h"
#include "runtime/OEMConfig.h"
#include "runtime/Startup.h"
#include "ui/MainWindowLinks.h"
#include "ui/PanelLayoutFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>

#include <cmath>

bool g_AppExitCalled = false;
bool g_NoQuerySaveOnExit = false;
bool g_MainWindowInitialized = false;

namespace
{
QorMainWindow* g_pMainWindow = nullptr;

const wchar_t* const c_SidePaneName = L"qor://ui/SidePane.htm";
const wchar_t* const c_BrowserPaneName = L"qor://ui/BrowserPane.htm";

bool SidePaneOnLeft()
{
    const auto link = GetMainWindowLinks().sidePaneOnLeft;
    return link && link();
}

bool SceneBrowserOpposite()
{
    const auto link = GetMainWindowLinks().sceneBrowserOpposite;
    return link && link();
}

// Scripts ask the document which file the program was started with.
const bool s_Installed = []
{
    GetDatabaseScriptLinks().initialFileToLoad = []
    { return g_pMainWindow ? g_pMainWindow->GetInitialFileToLoad() : std::wstring(); };
    return true;
}();
} // namespace

MainWindowLinks& GetMainWindowLinks()
{
    static MainWindowLinks links;
    return links;
}

QorMainWindow* GetMainWindow()
{
    return g_pMainWindow;
}

QorMainWindow::QorMainWindow()
{
    setAcceptDrops(true);
    g_pMainWindow = this;
}

QorMainWindow::~QorMainWindow()
{
    if (g_pMainWindow == this)
        g_pMainWindow = nullptr;
}

void QorMainWindow::SetStartInfo(const std::wstring& fileToOpen, const std::wstring& startupScript,
                                 bool showWindowFirst)
{
    m_FileToOpen = fileToOpen;
    m_StartupScript = startupScript;
    m_ShowWindowFirst = showWindowFirst;
}

void QorMainWindow::Initialize()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &QorMainWindow::OnQueryEndSession,
                Qt::DirectConnection);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    {
        const QRect area = screen->availableGeometry();
        resize(static_cast<int>(std::lround(area.width() * 0.85)), static_cast<int>(std::lround(area.height() * 0.85)));
    }
    SetWindowTitle(std::wstring());
    LoadLayoutFromXml(L"MainWindowLayout.xml", BuiltInMainWindowLayout());
    if (SidePaneOnLeft())
        SetSidePanePosition(true);
    if (SceneBrowserOpposite())
        SetBrowserPanePosition();
}

void QorMainWindow::SetWindowTitle(const std::wstring& filePath)
{
    std::wstring title = GetFileFileName(filePath);
    if (!title.empty())
        title += L" - ";
    std::wstring product = L"Qor";
    OEMMainWindowTitleText(product);
    setWindowTitle(QString::fromStdWString(title + product));
    setWindowFilePath(QString::fromStdWString(filePath));
}

void QorMainWindow::SetPanePosition(const std::wstring& panelName, bool left)
{
    const QString name = QString::fromStdWString(panelName);
    for (UIPanel* panel : GetPanels())
        if (QString::fromStdWString(panel->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            panel->SetDockSide(left ? DockLeft : DockRight);
}

void QorMainWindow::SetSidePanePosition(bool left)
{
    SetPanePosition(c_SidePaneName, left);
    SetBrowserPanePosition(left != SceneBrowserOpposite());
}

void QorMainWindow::SetBrowserPanePosition()
{
    SetBrowserPanePosition(SidePaneOnLeft() != SceneBrowserOpposite());
}

void QorMainWindow::SetBrowserPanePosition(bool left)
{
    SetPanePosition(c_BrowserPaneName, left);
}

void QorMainWindow::OnBeforeInitialShowWindow()
{
    m_InitialShowStarted = true;
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        if (!m_FileToOpen.empty())
            database->Open(m_FileToOpen, OpenBehavior_Normal, false, FileNameOptions());
        else
            database->FileNew(true);
    }
    if (const auto update = GetMainWindowLinks().updateSceneBrowser)
        update();
    if (!m_ShowWindowFirst)
        RunCommandLineScript();
}

void QorMainWindow::OnAfterInitialShowWindow()
{
    if (m_ShowWindowFirst)
        RunCommandLineScript();
    g_MainWindowInitialized = true;
}

void QorMainWindow::RunCommandLineScript()
{
    if (m_StartupScript.empty())
        return;
    const std::wstring script = m_StartupScript;
    m_StartupScript.clear();
    if (CommandManager* manager = GetCommandManager())
    {
        g_RunningCommandLineStartupScript = true;
        manager->ExecCommandLineScript(script);
        g_RunningCommandLineStartupScript = false;
    }
}

void QorMainWindow::OnFirstLayoutComplete()
{
    RunStartupScripts();
}

void QorMainWindow::Exit(bool skipPrompt)
{
    if (skipPrompt)
        g_NoQuerySaveOnExit = true;
    QCoreApplication::postEvent(this, new QCloseEvent());
    m_ExitRequested = true;
}

bool QorMainWindow::ShutdownPromptSaveChanges()
{
    if (g_AppExitCalled || g_ShuttingDown)
        return true;
    FlushActiveFactories();
    if (g_NoQuerySaveOnExit)
        return true;
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database || database->PromptSaveChanges())
        return true;
    // Only a running command is cancelled: with none, the cancel would wait in the queue and end the next
    // pick of whatever command the user starts after keeping the window.
    CommandManager* manager = GetCommandManager();
    if (manager && manager->GetRunningCommand())
        manager->BeginCancelCommand(CancelReason_Other);
    SetEditQorIniAtExit(std::wstring());
    return false;
}

void QorMainWindow::closeEvent(QCloseEvent* event)
{
    if (g_AppExitCalled)
        return;
    if (!ShutdownPromptSaveChanges())
    {
        event->ignore();
        return;
    }
    PanelWindow::closeEvent(event);
    QCoreApplication::exit(0);
    g_AppExitCalled = true;
}

void QorMainWindow::OnQueryEndSession(QSessionManager& manager)
{
    if (g_AppExitCalled || g_ShuttingDown || !manager.allowsInteraction())
        return;
    if (!ShutdownPromptSaveChanges())
    {
        manager.cancel();
        return;
    }
    manager.release();
    g_NoQuerySaveOnExit = true;
    close();
}

void QorMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}
