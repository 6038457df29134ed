// Builds the main window at its place in the document's order, lays it out, and installs what the lower
// subsystems ask of panel windows and of the main window: the panels' window, sizers and layout timing,
// the viewports' window and event interception, the main window for dialogs, its title and modified mark,
// and the file-load page in the command area.

#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/CommandUIContainer.h"
#include "commands/CommandUILink.h"
#include "database/DatabaseServices.h"
#include "database/DocumentFileServices.h"
#include "runtime/DocumentComponents.h"
#include "runtime/FileLoadPage.h"
#include "ui/MainWindow.h"
#include "ui/SizerWidget.h"
#include "ui/SpaceMouse.h"
#include "ui/UIPanelLinks.h"
#include "ui/UIUpdateBatch.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"

#include <QWebElement>

namespace
{
// The command area's file-load page, shown while a file loads on worker threads.
class MainWindowFileLoadPage : public FileLoadPage
{
public:
    bool IsMainWindowInitialized() const override { return g_MainWindowInitialized; }
    bool IsAppExitCalled() const override { return g_AppExitCalled; }
    void DisableLaunchingCommands(bool disable) override
    {
        if (CommandManager* manager = GetCommandManager())
            manager->SetLaunchDisabled(disable);
    }
    void PushUI(const std::wstring& url) override { ::PushUI(url); }
    void PopUI() override { ::PopUI(); }
    void SetFileNameElement(const std::wstring& text, const std::wstring& title) override
    {
        auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
        if (!container)
            return;
        QWebElement element = container->FindElement(L"filename");
        if (element.isNull())
            return;
        element.setPlainText(QString::fromStdWString(text));
        element.setAttribute(QStringLiteral("title"), QString::fromStdWString(title));
    }
    void SetCommandUIElementProperty(const std::wstring& id, const std::wstring& property, int value) override
    {
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->SetElementProperty(id, property, QorVariant(int32_t(value)));
    }
    void BeginUIUpdate() override { ::BeginUIUpdate(); }
    void ShowUI(const std::wstring& id) override { ::ShowUI(id); }
    void HideUI(const std::wstring& id) override { ::HideUI(id); }
    void EndUIUpdate() override { ::EndUIUpdate(); }
};

MainWindowFileLoadPage s_FileLoadPage;
QorMainWindow* s_pWindow = nullptr;

PanelWindow* PanelWindowOfPanel(UIPanel* panel)
{
    return GetPanelWindow(panel);
}

void InstallLinks()
{
    UIPanelLinks& panels = GetUIPanelLinks();
    panels.getPanelWindow = [](UIPanel* panel) -> QWidget* { return PanelWindowOfPanel(panel); };
    panels.interceptChildPanelEvent = [](QWidget* window, QEvent* event, UIPanel* panel)
    {
        auto* panelWindow = qobject_cast<PanelWindow*>(window);
        return panelWindow && panelWindow->InterceptChildPanelEvent(event, nullptr, panel);
    };
    panels.dismissSizer = &DismissSizer;
    panels.isPanelWindowLayingOut = [](QWidget* window)
    {
        auto* panelWindow = qobject_cast<PanelWindow*>(window);
        return panelWindow && panelWindow->IsInLayout();
    };
    panels.lastPanelWindowLayout = [](QWidget* window) -> uint64_t
    {
        auto* panelWindow = qobject_cast<PanelWindow*>(window);
        return panelWindow ? panelWindow->GetLastLayoutTick() : 0;
    };
    panels.setRepaintAfterLayout = [](QWidget* window)
    {
        if (auto* panelWindow = qobject_cast<PanelWindow*>(window))
            panelWindow->SetRepaintAfterLayout();
    };

    ViewLinks& views = GetViewLinks();
    views.mainWindowObject = []() -> QorScriptable* { return s_pWindow ? s_pWindow->GetScriptObject() : nullptr; };
    views.mainWindow = []() -> QWidget* { return s_pWindow; };
    views.layOutPanelWindow = [](QWidget* widget)
    {
        auto* panelWindow = qobject_cast<PanelWindow*>(widget);
        if (!panelWindow)
            return false;
        panelWindow->DoLayout(false);
        return true;
    };
    views.interceptChildPanelEvent = [](QEvent* event, Viewport* viewport)
    {
        PanelWindow* window = GetPanelWindow(viewport);
        return window && window->InterceptChildPanelEvent(event, viewport, nullptr);
    };

    GetDocumentFileServices().setWindowTitle = [](const std::wstring& path)
    {
        if (s_pWindow)
            s_pWindow->SetWindowTitle(path);
    };
    // The window keeps the document's modified state. The title shows the file name only, with no "[*]"
    // placeholder, so on this platform the toolkit's setWindowModified would change nothing visible and
    // warn on every first change after a save: the state is set as the window attribute it reads back.
    GetDatabaseServices().setWindowModified = [](bool modified)
    {
        if (s_pWindow)
            s_pWindow->setAttribute(Qt::WA_WindowModified, modified);
    };
}

bool BuildMainWindow(const QorDocumentStartInfo& info)
{
    InstallLinks();
    s_pWindow = new QorMainWindow();
    s_pWindow->SetStartInfo(info.fileToOpen, info.startupScript, info.showWindow);
    SetFileLoadPage(&s_FileLoadPage);
    return true;
}

bool LayOutMainWindow(const QorDocumentStartInfo&)
{
    if (!s_pWindow)
        return false;
    s_pWindow->Initialize();
    InitializeSpaceMouse();
    return true;
}

void TearDownPanelContents()
{
    if (s_pWindow)
        for (UIPanel* panel : s_pWindow->GetPanels())
            panel->RemoveHTMLContent();
}

void TearDownMainWindow()
{
    SetFileLoadPage(nullptr);
    delete s_pWindow;
    s_pWindow = nullptr;
}

[[maybe_unused]] const bool s_Installed = []
{
    SetDocumentBuildStep(DocumentBuildStep::MainWindow, &BuildMainWindow);
    SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, &LayOutMainWindow);
    SetDocumentTeardownStep(DocumentTeardownStep::PanelContents, &TearDownPanelContents);
    SetDocumentTeardownStep(DocumentTeardownStep::MainWindow, &TearDownMainWindow);
    // A wait still running once the window has accepted its close ends as cancelled by the shutdown.
    GetCommandLink().isAppExitRequested = [] { return g_AppExitCalled; };
    return true;
}();
} // namespace
