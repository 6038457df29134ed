#pragma once

// One view window of a view panel: the Top, Front, Right or 3D viewport of a main window.  It owns the
// camera, its own construction plane, its grid lines, its renderer record (window frame buffer), its script
// object and the view-controls overlay, a small floating HTML panel with navigation buttons.  It paints on
// its native window through the renderer, never through a toolkit painter.  Main thread only.

#include "runtime/Line.h"
#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"
#include "views/ViewSelectionViewport.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QorScriptable;
class ViewPanel;
class ViewportOM;
struct ViewportRenderRecord;

enum Viewport_Type : int32_t
{
    Viewport_Top = 0,
    Viewport_Front = 1,
    Viewport_Right = 2,
    Viewport_3D = 3,
};

// How a viewport's camera is reset.
enum ResetMode_Type : int32_t
{
    // The selection when fitting it changes the view, else everything.
    ResetMode_Fit = 0,
    ResetMode_Selected = 1,
    ResetMode_All = 2,
    ResetMode_Default = 3,
    ResetMode_HardDefault = 4,
};

extern const wchar_t* const TopLabel;
extern const wchar_t* const BottomLabel;
extern const wchar_t* const FrontLabel;
extern const wchar_t* const BackLabel;
extern const wchar_t* const RightLabel;
extern const wchar_t* const LeftLabel;
extern const wchar_t* const ThreeDLabel;

class Viewport : public QWidget, public ViewSelectionViewport
{
    Q_OBJECT

public:
    // window is the window's script object (may be null).
    Viewport(ViewPanel* panel, QorScriptable* window, Viewport_Type type);
    ~Viewport() override;

    Viewport_Type GetType() const { return m_Type; }
    bool IsOrthoViewport() const { return m_Type != Viewport_3D; }
    // Null once the panel is gone.
    ViewPanel* GetPanel() const;
    ViewportOM* GetScriptObject() const { return m_ScriptObject.Get(); }

    const BaseParamPlane<double>& GetCPlane() const { return m_CPlane; }
    // The viewport's own construction plane; the grid follows it on the next frame.
    void SetCPlane(const BaseParamPlane<double>& plane);
    const BasePoint3D<double>& GetRotationPivot() const { return m_RotationPivot; }
    void SetRotationPivot(const BasePoint3D<double>& pivot) { m_RotationPivot = pivot; }

    void SetToDefaultView(bool hard, bool resetProjection);
    // Resets the camera by the mode and returns the mode applied: a fit to the selection or to everything
    // (the pivot, when given, stays the centre), or the default view (the hard default also turns a reversed
    // view back).  An empty document falls back to the default view.  degenerate tells whether a fit came
    // down to a single point.
    int Reset(int mode, const BasePoint3D<double>* pivot, bool* degenerate);
    // The title: the translated text of the name's "ViewLabel" key.
    std::wstring GetDisplayLabel() const;
    bool IsReversed() const;
    void SetReversed(bool reversed);
    bool IsPlanOrthoView() const;
    bool Is3DView() const;

    // Rebuilds the grid lines from the grid settings and the construction plane.
    void CreateGrid();
    // Empties the grid lines so that the next frame rebuilds them, and schedules a repaint.
    void GridChanged();
    const std::vector<BaseLine3D<double>>& GetGridLines() const { return m_GridLines; }
    const std::vector<BaseLine3D<double>>& GetAccentedGridLines() const { return m_AccentedGridLines; }
    std::vector<BaseLine3D<float>>& GetGridLinesFloat() { return m_GridLinesFloat; }
    std::vector<BaseLine3D<float>>& GetAccentedGridLinesFloat() { return m_AccentedGridLinesFloat; }
    uint64_t* GetGridPassState() { return m_GridPassState; }

    // Schedules a repaint when the database moved past the revision last painted.
    void InvalidateIfGeometryChanged();
    uint64_t GetPaintedRevision() const { return m_PaintedRevision; }
    uint8_t GetViewId() const { return m_ViewId; }
    // Milliseconds the last frame took to draw; 0 before the first.
    int32_t GetLastFrameTime() const { return m_LastFrameTime; }
    void SetLastFrameTime(int32_t milliseconds) { m_LastFrameTime = milliseconds; }
    ViewportRenderRecord* GetRenderRecord() const { return m_RenderRecord; }
    // Frees the renderer record (the renderer is stopping); the next paint makes a new one.
    void ReleaseRenderRecord();

    // The view-controls overlay.
    QWidget* GetViewControlsPanel() const { return m_ViewControlsPanel; }
    bool IsViewControlsEnabled() const { return m_ViewControlsEnabled; }
    void SetViewControlsEnabled(bool enabled) { m_ViewControlsEnabled = enabled; }
    const QRect& GetViewControlsRect() const { return m_ViewControlsRect; }
    // Until the next size change the overlay's visibility is no longer updated.
    void ClearViewControlsRect() { m_ViewControlsRect = QRect(); }
    void OnUIPanelFinishedLoading(QWidget* panel);
    void UpdateViewControlsVisibility();
    void ClearViewControlsIfMouseOutsideViewPanel();
    void SetViewControlPanelCommandButtonState(const wchar_t* id, bool active);
    void HideViewControlsPanel();

    // The rubber-band rectangle, drawn by the frame.
    bool IsDragRectVisible() const { return m_DragRectVisible; }
    const QRect& GetDragRect() const { return m_DragRect; }
    int32_t GetDragRectStyle() const { return m_DragRectStyle; }

    // Selection's view of the viewport.  The mouse waits arrive with the viewport's mouse input; until
    // then a wait ends at once as cancelled.
    DragOrUp_Type WaitForDragOrUp(const QPoint& start, unsigned threshold) override;
    bool DragScreenRect(QPoint& start, QPoint& end, RectCallback callback, void* data) override;
    void SetRubberBandStyle(RubberBand_Type style) override { m_DragRectStyle = style; }
    bool GetCursorInside(QPoint& position) const override;
    void RedrawNow() override;

protected:
    QPaintEngine* paintEngine() const override { return nullptr; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The rest of the mouse input arrives with navigation; a left press already makes this the last
    // clicked viewport.
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int FitToGeometry(int mode, const BasePoint3D<double>* pivot, bool* degenerate);
    void CreateViewControlsPanel(QorScriptable* window);
    void SetupWindowFrameBuffer();
    void DoSize();

    Viewport_Type m_Type;
    BaseParamPlane<double> m_CPlane;
    std::vector<BaseLine3D<double>> m_GridLines;
    std::vector<BaseLine3D<double>> m_AccentedGridLines;
    std::vector<BaseLine3D<float>> m_GridLinesFloat;
    std::vector<BaseLine3D<float>> m_AccentedGridLinesFloat;
    uint64_t m_GridPassState[3] = {};
    QPointer<ViewPanel> m_Panel;
    QPointer<QWidget> m_ViewControlsPanel;
    bool m_ViewControlsEnabled = false;
    int32_t m_ViewControlsOpacity = -1;
    QRect m_ViewControlsRect;
    bool m_DragRectVisible = false;
    QRect m_DragRect{0, 0, 0, 0};
    int32_t m_DragRectStyle = RubberBand_Solid;
    BasePoint3D<double> m_RotationPivot{0, 0, 0};
    uint64_t m_PaintedRevision = 0;
    CRefPtr<ViewportOM> m_ScriptObject;
    uint8_t m_ViewId = 0;
    int32_t m_LastFrameTime = 0;
    ViewportRenderRecord* m_RenderRecord = nullptr;
};

// The viewport's name: Top or Bottom, Front or Back, Right or Left, 3D.
std::wstring GetName(const Viewport* viewport);
