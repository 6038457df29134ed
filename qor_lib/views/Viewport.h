#pragma once

// One view window of a view panel: the Top, Front, Right or 3D viewport of a main window.  It owns the
// camera, its own construction plane, its grid lines, its renderer record (window frame buffer), its script
// object and the view-controls overlay, a small floating HTML panel with navigation buttons.  It paints on
// its native window through the renderer, never through a toolkit painter.  Main thread only.

#include "runtime/Line.h"
#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"
#include "views/MenuLauncherTag.h"
#include "views/MouseWaits.h"
#include "views/ViewSelectionViewport.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QMouseEvent;
class QNativeGestureEvent;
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

// "selected", "all", "default", "harddefault" in any letter case; anything else is ResetMode_Fit.
ResetMode_Type ParseResetMode(const std::wstring& name);

// The interactive navigations that the view-controls overlay asks for.
enum ViewportCommand_Type : int32_t
{
    ViewportCommand_Zoom = 0,
    ViewportCommand_ZoomArea = 1,
    ViewportCommand_Pan = 2,
    ViewportCommand_Rotate = 3,
};

// Mouse moves of the next 200 ms are ignored: the 3D mouse is driving the view.
void TempDisableViewportMouseMove();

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
    // The snapped point of the last zoom area; while the pivot still equals it, zooming near the screen
    // centre keeps it in place.  All coordinates the largest double until then.
    const BasePoint3D<double>& GetZoomAreaTarget() const { return m_ZoomAreaTarget; }

    void SetToDefaultView(bool hard, bool resetProjection);
    // Resets the camera by the mode and returns the mode applied: a fit to the selection or to everything
    // (the pivot, when given, stays the centre), or the default view (the hard default also turns a reversed
    // view back).  An empty document falls back to the default view.  degenerate tells whether a fit came
    // down to a single point.  A reset to the default view announces the angles to the script object.
    // A fit needs the screen's size: before the viewport first has one (a file opened before the window
    // shows), the fit waits for it.
    int Reset(int mode, const BasePoint3D<double>* pivot, bool* degenerate);
    bool HasScreenSize() const;
    // A camera set from outside replaces a fit still waiting for the screen's size.
    void CancelPendingFit() { m_PendingFit.reset(); }

    // Camera navigation; angles in radians.  Orbits the pivot (or, in the first-person style, turns the
    // eye) by leftRight about the world Z axis and upDown towards the screen's up, then tilts.
    void RotateView(double leftRight, double upDown, double tilt, bool ignoreStyle);
    // Moves camera and pivot; a step of 10 moves by the smaller screen dimension.
    void PanView(double dx, double dy, double dz);
    // Zooms by factor (below 1 zooms in) keeping the world point under point fixed; with slide a
    // perspective eye close to the pivot slides forward past it.
    void ZoomView(double factor, const QPoint* point, bool slide);
    // One wheel notch: delta > 0 zooms in, fine zooms less; speed in 0 … 1 softens the step.
    void MouseWheelZoom(int delta, bool fine, double speed);
    void DoMouseWheel(QWheelEvent* event);
    void SetAngles(double leftRight, double upDown, double tilt);
    void GetAngles(double* leftRight, double* upDown, double* tilt) const;
    // The lens angle in perspective, else 0.
    double GetPerspectiveFOV() const;
    // Only in perspective and for a finite angle in 1e-12 … π − 1e-12.
    void SetPerspectiveFOV(double angle);
    // The depth of the pivot along the view axis, never negative.
    double CalculateProjectedCameraTargetDistance() const;
    BasePoint3D<double> GetProjectedRotationPivot() const;
    bool CalculateScreenRayPlaneIntersection(double x, double y, const BaseParamPlane<double>& plane,
                                             BasePoint3D<double>& out) const;
    // The pixel on the construction plane, grid-snapped once the point picker snaps to the grid.
    bool CalculateSimpleMousePoint(double x, double y, BasePoint3D<double>& out) const;
    // The point of the infinite line through line.start and line.end that shows under the pixel.
    bool CalculateScreenRayLineClosestPoint(double x, double y, const BaseLine3D<double>& line,
                                            BasePoint3D<double>& out, double* param) const;

    // Interactive navigation, each run to a button release or a cancel inside nested mouse waits; p is the
    // press position in viewport pixels.
    void Zoom2(const QPoint& p);
    void Pan2(const QPoint& p);
    void Rotate2(const QPoint& p);
    void Pan2Wrapper(const QPoint& p);
    void Rotate2Wrapper(const QPoint& p);
    // The joysticks of the view-controls overlay.
    void Zoom();
    void Pan();
    void Rotate();
    void ZoomArea();

    // Trackpad gestures.
    bool OnNativeGestureEvent(QNativeGestureEvent* event);
    bool OnScrollGestureEvent(QWheelEvent* event, int fingers);
    void TouchZoom(double factor, const QPoint* point);
    void TouchPan(double x, double y);
    void TouchOrbit(double x, double y);
    void TouchRotate2D(double degrees);
    // Turns the view by degrees about the screen axis through the pixel.
    void Spin(const QPoint& point, double degrees);

    // Menu-launcher tags.
    std::vector<MenuLauncherTag>& GetTags() { return m_Tags; }
    MenuLauncherTag* HitTestTags(int x, int y);
    bool HasActiveTag() const;
    // Every tag, or every tag whose menu is not open; repaints when one went.
    void RemoveTags(bool all);
    void OnTagFlyoutClose();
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
    // One frame drawn off screen into a picture of width × height pixels (1 up to the renderer's largest
    // texture side), rows top first; the camera, its revision included, is left exactly as it was.  A null
    // picture without a renderer.
    QImage RenderToImage(int width, int height);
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

    // The mouse handlers; navigation drags and tag presses run nested waits inside the press handlers.
    void OnLButtonDown(QMouseEvent* event);
    void OnMButtonDown(QMouseEvent* event);
    void OnRButtonDown(QMouseEvent* event);
    void OnLButtonUp(QMouseEvent* event);
    // Hides the panel's overlays (hideWindow) or lets them follow the cursor, clears the pre-selection
    // highlight and tells the waiting object.
    void DoMouseLeave(bool hideWindow);

    // The rubber-band rectangle, drawn by the frame.
    bool IsDragRectVisible() const { return m_DragRectVisible; }
    const QRect& GetDragRect() const { return m_DragRect; }
    int32_t GetDragRectStyle() const { return m_DragRectStyle; }

    // Mouse waits: each runs a nested event loop until the mouse does something (MouseWait_Type);
    // pos receives the event's position in viewport coordinates.  The caller holds the grab.
    MouseWait_Type WaitForMouseEvent(QPoint* pos, int timerId, std::unique_ptr<QMouseEvent>* eventCopy);
    // Grabs the mouse until the cursor moves farther than threshold pixels (0: 15) from start, a
    // button goes up, or the wait is cancelled; moves within minTimeMs of the start do not count.  With
    // repostUp the release is posted again to the viewport.
    DragOrUp_Type WaitForDragOrUp(const QPoint& start, unsigned threshold, unsigned minTimeMs, bool repostUp);
    // A rubber band from start (or from the next left press without haveStart), centred on start when
    // centred; true when a left release finished it, with end the moving corner.
    bool DragScreenRect(bool haveStart, bool centred, QPoint& start, QPoint& end, RectCallback callback,
                        void* data);
    void SetCapture();
    void ReleaseCapture();
    // Whether the cursor lies in the widget; pos (when given) receives it in viewport coordinates anyway.
    bool IsMouseInside(QPoint* pos) const;

    // Selection's view of the viewport.  A shown viewport answers from its hit-test map.
    bool FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries) override;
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
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double click has arrived as a press already.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int FitToGeometry(int mode, const BasePoint3D<double>* pivot, bool* degenerate);
    // Where the pixel's ray meets the plane facing the eye at depth along the view axis.
    bool DepthPlaneHit(const QPoint& pos, double depth, BasePoint3D<double>& hit) const;
    // After a zoom: camera and pivot shift so that hit0, seen under pos before, is under it again.
    void KeepPointUnderPixel(const QPoint& pos, const BasePoint3D<double>& hit0);
    void AnnounceAngles();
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
    // The fit asked for before the screen had a size, with its pivot.
    struct PendingFit
    {
        int mode;
        std::optional<BasePoint3D<double>> pivot;
    };
    std::optional<PendingFit> m_PendingFit;
    BasePoint3D<double> m_ZoomAreaTarget{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                                         std::numeric_limits<double>::max()};
    std::vector<MenuLauncherTag> m_Tags;
    uint64_t m_PaintedRevision = 0;
    CRefPtr<ViewportOM> m_ScriptObject;
    uint8_t m_ViewId = 0;
    int32_t m_LastFrameTime = 0;
    ViewportRenderRecord* m_RenderRecord = nullptr;
};

// The viewport's name: Top or Bottom, Front or Back, Right or Left, 3D.
std::wstring GetName(const Viewport* viewport);
