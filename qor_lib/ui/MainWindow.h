#pragma once

// The application's one main window: a panel window laid out from "MainWindowLayout.xml" with the side
// pane, the scene-browser pane, the command bar and the four-viewport view panel.  It keeps its title in
// step with the document's file, moves the side and browser panes between the left and right edges,
// opens the command-line file and runs the command-line script at its first show, runs the start-up
// scripts after its first layout, asks to save changes before it closes or the session ends, opens or
// merges files dropped on it, and drives the active viewport from a 3D mouse.  Main thread only.

#include "ui/PanelWindow.h"

#include <QPointer>

#include <string>
#include <vector>

class QSessionManager;

class QorMainWindow : public PanelWindow
{
    Q_OBJECT
public:
    // The custom events of the 3D mouse: the newest device state of each kind, handled once.
    static constexpr int c_SpaceMouseAxisEvent = 1053;
    static constexpr int c_SpaceMouseButtonEvent = 1054;

    QorMainWindow();
    ~QorMainWindow() override;

    // Set by the document before Initialize.
    void SetStartInfo(const std::wstring& fileToOpen, const std::wstring& startupScript, bool showWindowFirst);
    void Initialize();
    // The file named when the program started ("" for none), kept for scripts after it was opened.
    const std::wstring& GetInitialFileToLoad() const { return m_FileToOpen; }

    // The file-name part of the path, " - ", then the product title ("Qor" or the installation's own).
    void SetWindowTitle(const std::wstring& filePath);
    void SetSidePanePosition(bool left);
    void SetBrowserPanePosition();
    void SetBrowserPanePosition(bool left);
    void SetPanePosition(const std::wstring& panelName, bool left);

    // Closes the window through the save question unless skipped; a window not shown yet never shows.
    void Exit(bool skipPrompt);
    // True to go on closing; false when the user cancelled the save question.
    bool ShutdownPromptSaveChanges();
    void OnQueryEndSession(QSessionManager& manager);

    bool IsInitialShowStarted() const { return m_InitialShowStarted; }
    bool IsExitRequested() const { return m_ExitRequested; }

    // 3D mouse: button 31 resets the active viewport; motion rotates, pans and zooms it.
    void On3DXButtonPressEvent(int button);
    void On3DXMotionEvent(double tx, double ty, double tz, double rx, double ry, double rz);

protected:
    std::wstring GetPersistKey() const override { return L"MainWindow"; }
    bool ShouldShowWindow() override { return !m_ExitRequested; }
    void OnBeforeInitialShowWindow() override;
    void OnAfterInitialShowWindow() override;
    void OnFirstLayoutComplete() override;
    std::wstring GetSavePositionSectionName() const override { return L"Main Window"; }

    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RunCommandLineScript();

    bool m_InitialShowStarted = false;
    std::wstring m_FileToOpen;
    std::wstring m_StartupScript;
    bool m_ShowWindowFirst = false;
    bool m_ExitRequested = false;
};

// The document's main window, or null.
QorMainWindow* GetMainWindow();

// Shared with the document: the window accepted to close, the save question is not to be asked again,
// the command-line script runs, the window has been shown for the first time.
extern bool g_AppExitCalled;
extern bool g_NoQuerySaveOnExit;
extern bool g_MainWindowInitialized;

// The files of the last drop, in drop order.
const std::vector<std::wstring>& GetDroppedFiles();
// The drop command's work: opens or merges the dropped files of openable types.
void ExecDrop();

// Every "*.js" of the "startup" folders beside the program and then in the application data (which is
// created when missing), in name order ignoring case; each run is logged.  The setting
// "DisableStartupScripts" of section "UI" turns them off; files the user does not own are skipped.
void RunStartupScripts();
// The scripts RunStartupScripts would run from one folder, in order, and the files it skips.
std::vector<std::wstring> ListStartupScripts(const std::wstring& folder, std::vector<std::wstring>* skipped = nullptr);
