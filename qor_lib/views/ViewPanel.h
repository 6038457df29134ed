#pragma once

// The widget of a main window that holds its four viewports (3D, Top, Front and Right) and lays them out:
// all four split, or one alone.  Every panel is in the document's list, through which the whole system
// reaches every viewport.  The panel chooses which viewport shows the view-controls overlay and keeps the
// view-tab buttons of its page in step with reversed views.  Main thread only.

#include "script/RefCounted.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QorScriptable;
class Viewport;
class ViewPanelOM;

class ViewPanel : public QWidget
{
    Q_OBJECT

public:
    enum ViewMode : int32_t
    {
        ViewMode_None = 0,
        ViewMode_Split = 1,
        ViewMode_3D = 2,
        ViewMode_Top = 3,
        ViewMode_Front = 4,
        ViewMode_Right = 5,
    };

    // window is the window's script object; the panel's script object is given to it.
    static ViewPanel* Create(QorScriptable* window);
    explicit ViewPanel(QorScriptable* window);
    ~ViewPanel() override;

    // Names compare without regard to case; 0 for no match.
    static ViewMode ParseViewMode(const std::wstring& name);
    // The first name of the mode ("top" for 3); null for 0 or an unknown mode.
    static const wchar_t* UnparseViewMode(ViewMode mode);

    ViewMode GetViewMode() const { return m_Mode; }
    void SetViewMode(ViewMode mode);
    void ArrangeViewports(bool windowUpdatesAllowed);
    bool IsSingleViewMode() const { return m_Mode >= ViewMode_3D && m_Mode <= ViewMode_Right; }
    Viewport* GetSingleViewViewport() const;

    // The viewports in the order 3D, Top, Front, Right.
    const std::array<Viewport*, 4>& GetViewports() const { return m_Viewports; }
    Viewport* Get3DViewport() const { return m_Viewports[0]; }
    Viewport* GetTopViewport() const { return m_Viewports[1]; }
    Viewport* GetFrontViewport() const { return m_Viewports[2]; }
    Viewport* GetRightViewport() const { return m_Viewports[3]; }
    // By Viewport_Type.
    Viewport* GetViewport(int type) const;

    ViewPanelOM* GetScriptObject() const { return m_ScriptObject.Get(); }

    // The view-controls overlay shows on the one viewport given (none: on no viewport).
    void SetViewControls(Viewport* viewport);
    void HideViewControlsWindow();
    bool GetHideViewControls() const { return m_HideViewControls; }
    // Suppresses the overlay on every viewport; false when the flag did not change.
    bool SetHideViewControls(bool hide);

    // The view-tab buttons of the window's page, by Viewport_Type (Top 0, Front 1, Right 2); null until
    // they register themselves.
    QorScriptable* GetViewTabElement(int which) const;
    void SetViewTabElement(int which, QorScriptable* element);

    // The fractions of the width and height where the split layout divides.
    float GetSplitX() const { return m_SplitX; }
    float GetSplitY() const { return m_SplitY; }

    // Schedules a repaint of every viewport.
    void InvalidateViewports();
    // Repaints at once every viewport but the one given.
    void RedrawViewports(Viewport* except);
    // Resets the four viewports together: the ortho views centre one point and, when the view setting asks
    // for it, share one scale.  A fit waits until the viewports the panel shows have their screen sizes.
    void ResetViewports(int mode);
    // A viewport had its first screen size: a reset that waited for it runs now.
    void ViewportSized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool ShownViewportsSized() const;

    ViewMode m_Mode = ViewMode_Split;
    bool m_HideViewControls = false;
    std::array<Viewport*, 4> m_Viewports{};
    std::array<CRefPtr<QorScriptable>, 3> m_ViewTabElements;
    float m_SplitX = 0.5f;
    float m_SplitY = 0.5f;
    CRefPtr<ViewPanelOM> m_ScriptObject;
    std::optional<int> m_PendingResetMode;
};

// The document's view panels, in creation order.
const std::vector<ViewPanel*>& GetViewPanels();
// The panel of a window object, or null.
ViewPanel* GetWindowViewPanel(QorScriptable* window);
ViewPanel* GetMainWindowViewPanel();
// Sets the main window panel's mode when there is one, and remembers the mode in any case.
void SetMainViewMode(ViewPanel::ViewMode mode);
// The main window panel's mode; split when there is no panel.
ViewPanel::ViewMode GetMainViewMode();
ViewPanel::ViewMode GetLastSetMainViewMode();
void ClearLastSetMainViewMode();

// Brings one view-tab button in step with a reversed state.
void SetViewTabText(QorScriptable* element, bool reversed);
// For every panel: its Top (0), Front (1) or Right (2) tab shows the reversed state.
void SetViewTabButtonReversed(int which);

// The common scale of the three ortho viewports after a reset: the largest among those whose fit was not
// degenerate, or among all three when every fit was; 0 leaves the scales as they are.
double CommonOrthoResetScale(const double scales[3], const bool degenerate[3]);
