#pragma once

// A top-level window whose area is shared by docked HTML panels and, in the rest, one view panel with the
// viewports.  Its layout file names the panels; the window shows once every panel's page has loaded (or a
// page took too long), lays the panels out from their content or their remembered sizes, keeps its
// modeless dialogs out of sight while minimized, remembers its position and the user's panel sizes when
// it closes, and offers drag sizers on the inner edges of resizable panels.  Main thread only.

#include "runtime/Document.h"
#include "ui/UIPanel.h"

#include <QPointer>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

class QDomDocument;
class QTimer;
class QorScriptable;
class Viewport;

class PanelWindow : public QorWidget
{
    Q_OBJECT
public:
    PanelWindow();
    ~PanelWindow() override;

    // Reads the UI folder's file; a file that cannot be read, or that names no panel, gives the fallback
    // layout text when there is one (with a message in the log), else no panels and an immediate show.
    void LoadLayoutFromXml(const std::wstring& fileName, const wchar_t* fallbackLayout = nullptr);
    void LoadLayout(const QDomDocument& document);
    UIPanel* LoadUIPanel(const std::wstring& src, DockSide_t dockSide, bool resizable, const QSize& size);
    void InitViewPanel();

    const std::vector<UIPanel*>& GetPanels() const { return m_Panels; }
    QWidget* GetViewPanel() const { return m_ViewPanel; }
    // The window's script object (not referenced), or null.
    QorScriptable* GetScriptObject() const;

    void DoLayout(bool fromResize);
    bool IsInLayout() const { return m_InLayout; }
    uint64_t GetLastLayoutTick() const { return m_LastLayoutTick; }
    void SetRepaintAfterLayout() { m_RepaintAfterLayout = true; }
    bool IsFirstLayoutPending() const { return m_FirstLayoutPending; }

    // The event of a child panel or viewport, offered first to the window; true when consumed.
    bool InterceptChildPanelEvent(QEvent* event, Viewport* viewport, UIPanel* panel);

    // How long the window waits for its pages before it shows anyway.
    static constexpr int c_ShowTimeoutMilliseconds = 15000;

protected:
    virtual std::wstring GetPersistKey() const = 0;
    virtual bool ShouldShowWindow() { return true; }
    virtual void OnBeforeInitialShowWindow() {}
    virtual void OnAfterInitialShowWindow() {}
    virtual void OnFirstLayoutComplete() {}
    // Empty: the window's position is not stored.
    virtual std::wstring GetSavePositionSectionName() const { return std::wstring(); }

    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The close handling of the panel window: position and panel sizes remembered.
    void SavePositionAndPanelSizes();

private:
    void OnUIPanelFinishedLoading(UIPanel* panel);
    void FinishedLoading();
    int PlaceDockedPanel(UIPanel* panel, const QRect& rect, QRect& remaining, bool sendResize);
    void PlacePanel(UIPanel* panel, QRect& remaining, int& minWidth, int& minHeight, bool fromResize);
    // Fits the side pane's palettes and command area to the height it was placed in, after a resize.
    void FitSidePane(UIPanel* panel, const QRect& rect, QRect& next, int& wanted);
    void HideDialogsOnMinimize(bool minimized);

    std::vector<UIPanel*> m_Panels;
    QPointer<QWidget> m_ViewPanel;
    bool m_RepaintAfterLayout = false;
    uint64_t m_LastLayoutTick = 0;
    bool m_InLayout = false;
    bool m_FirstLayoutPending = true;
    bool m_FinishedLoading = false;
    bool m_WasMinimized = false;
    QTimer* m_ShowTimeout = nullptr;
};

// The panel window of a widget's top-level window, or null.
PanelWindow* GetPanelWindow(QWidget* widget);
