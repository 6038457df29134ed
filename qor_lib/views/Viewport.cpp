/*
 * Keeps one view window's camera, grid, renderer frame and floating controls in step with its size
 * and construction plane. A resize enters DoSize, which gives the view its pixel size, runs a fit
 * that Reset had to postpone and places the overlay. Painting notes the database revision,
 * prepares the renderer record and passes it to the render link, whose functions may be unset and
 * are tested before use. Reversal is not stored: it is worked out from the camera direction and
 * the plane, so a change to either can change the viewport's name and label.
 */
#include "views/Viewport.h"

#include "database/GeometryDatabase.h"
#include "runtime/InputState.h"
#include "runtime/NativeWindow.h"
#include "runtime/WindowPlacement.h"
#include "views/ActiveViewport.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/ViewportOM.h"
#include "views/ViewportOperations.h"
#include "views/ViewportRenderLink.h"
#include "views/WheelRouting.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

const wchar_t* const TopLabel = L"Top";
const wchar_t* const BottomLabel = L"Bottom";
const wchar_t* const FrontLabel = L"Front";
const wchar_t* const BackLabel = L"Back";
const wchar_t* const RightLabel = L"Right";
const wchar_t* const LeftLabel = L"Left";
const wchar_t* const ThreeDLabel = L"3D";

namespace
{
using P3 = BasePoint3D<double>;
} // namespace

Viewport::Viewport(ViewPanel* panel, QorScriptable* window, Viewport_Type type)
    : QWidget(panel), m_Type(type), m_Panel(panel)
{
    setAttribute(Qt::WA_NativeWindow);
    // The panel itself stays a plain widget: only the viewports need windows of their own.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Together with the null paintEngine this keeps Qt's own painting off the window, which the
    // renderer draws to directly.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true);
    const ViewportRenderLink& render = GetViewportRenderLink();
    m_ViewId = render.uniqueViewId ? render.uniqueViewId() : 0;
    SetToDefaultView(true, true);
    SetViewportCPlane(this);
    m_ScriptObject = new ViewportOM(this);
    CreateViewControlsPanel(window);
}

Viewport::~Viewport()
{
    ReleaseRenderRecord();
    m_ScriptObject.Reset();
}

ViewPanel* Viewport::GetPanel() const
{
    return m_Panel.data();
}

void Viewport::CreateViewControlsPanel(QorScriptable* window)
{
    const ViewLinks& links = GetViewLinks();
    QWidget* overlay = links.createViewControlsPanel ? links.createViewControlsPanel(window, this) : nullptr;
    if (!overlay)
        return;
    // Held through a QPointer, because the overlay is given to the top-level window as its parent
    // below and can be deleted before this viewport.
    m_ViewControlsPanel = overlay;
    // A floating tool window over the viewport's window that never takes the focus from it.
    overlay->setParent(this->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                           Qt::NoDropShadowWindowHint);
    overlay->setAttribute(Qt::WA_ShowWithoutActivating);
    overlay->setWindowTitle(QStringLiteral("View controls panel"));
    overlay->hide();
}

void Viewport::ReleaseRenderRecord()
{
    if (m_RenderRecord)
    {
        if (const auto destroy = GetViewportRenderLink().destroyRecord)
            destroy(m_RenderRecord);
        m_RenderRecord = nullptr;
    }
}

void Viewport::SetCPlane(const BaseParamPlane<double>& plane)
{
    m_CPlane = plane;
}

void Viewport::SetToDefaultView(bool hard, bool resetProjection)
{
    int viewType = View_3D;
    bool resetScale = true;
    switch (m_Type)
    {
    case Viewport_Top:
        // A soft reset keeps the side being looked at, so a Top viewport showing Bottom stays on
        // Bottom; a hard one returns to Top.
        viewType = !hard && IsReversed() ? View_Bottom : View_Top;
        break;
    case Viewport_Front:
        viewType = !hard && IsReversed() ? View_Back : View_Front;
        break;
    case Viewport_Right:
        viewType = !hard && IsReversed() ? View_Left : View_Right;
        break;
    case Viewport_3D:
        // The 3D view keeps its scale on a soft reset, whereas the ortho views reset theirs every
        // time.
        resetScale = hard;
        break;
    default:
        m_RotationPivot = {0, 0, 0};
        return;
    }
    GetView().SetToDefaultView(GetGlobalCPlaneForViewport(this), viewType, resetScale, resetProjection);
    m_RotationPivot = {0, 0, 0};
}

int Viewport::Reset(int mode, const BasePoint3D<double>* pivot, bool* degenerate)
{
    if (degenerate)
        *degenerate = false;
    int applied = mode;
    // Any new reset supersedes a waiting fit, even when it is itself about to be postponed.
    m_PendingFit.reset();
    const bool fit = mode != ResetMode_Default && mode != ResetMode_HardDefault;
    if (fit && !HasScreenSize())
    {
        // Without a screen there is no aspect to fit to: the fit runs when the viewport is first sized.
        m_PendingFit = PendingFit{mode, pivot ? std::optional<BasePoint3D<double>>(*pivot) : std::nullopt};
        return mode;
    }
    if (!fit)
    {
        // Turned back before the camera is reset, because SetReversed also corrects the tab text,
        // which SetToDefaultView does not touch.
        if (mode == ResetMode_HardDefault)
            SetReversed(false);
        SetToDefaultView(mode == ResetMode_HardDefault, false);
    }
    else
        applied = FitToGeometry(mode, pivot, degenerate);
    update();
    // Tests the mode applied, not the one asked for: a fit that found nothing and fell back to the
    // default view is announced too.
    if (applied == ResetMode_Default || applied == ResetMode_HardDefault)
    {
        AnnounceAngles();
        if (applied == ResetMode_HardDefault && m_ScriptObject)
            m_ScriptObject->GetPropertyChangeEventSource().NotifyChanged(L"fieldOfViewAngle");
    }
    return applied;
}

bool Viewport::HasScreenSize() const
{
    return GetView().ScreenSizeSet;
}

int Viewport::FitToGeometry(int mode, const BasePoint3D<double>* pivot, bool* degenerate)
{
    View& view = GetView();
    // The depth of the pivot along the view axis: the eye distance a fit to a single point keeps.
    const double distance = CalculateProjectedCameraTargetDistance();
    // Kept to find out afterwards whether fitting the selection moved anything.
    const BasePoint3D<double> camera = view.Camera;
    const double scale = view.Scale;
    if (pivot)
        m_RotationPivot = *pivot;
    const bool keepTarget = pivot != nullptr;
    if (mode == ResetMode_Fit || mode == ResetMode_Selected)
    {
        const bool fitted = view.FitToGeometry(true, keepTarget, false, m_RotationPivot, distance, nullptr, nullptr,
                                               degenerate);
        const bool changed =
            fitted && ((view.Camera - camera).Length() > 1e-10 || std::abs(view.Scale - scale) > 1e-10);
        // In Fit mode a selection that already fills the view counts as no change, so control goes
        // on to fit everything; asking for Fit twice thus goes from the selection to the whole
        // model. In Selected mode a successful fit is enough, moved or not.
        if (mode == ResetMode_Fit ? changed : fitted)
            return ResetMode_Selected;
    }
    else if (mode != ResetMode_All)
        return ResetMode_Fit;
    if (view.FitToGeometry(false, keepTarget, false, m_RotationPivot, distance, nullptr, nullptr, degenerate))
        return ResetMode_All;
    // Reached when there was nothing to fit at all. The soft default keeps a reversed view
    // reversed.
    SetToDefaultView(false, false);
    return ResetMode_Default;
}

std::wstring Viewport::GetDisplayLabel() const
{
    // The key is built from the current name, so a reversed Top viewport asks for
    // "BottomViewLabel", with " CPlane" added when the ortho views follow a global plane other
    // than the world's. Without a translator the key itself is returned.
    std::wstring key = GetName(this) + L"ViewLabel";
    if (m_Type != Viewport_3D && !IsWorldCPlane() && GetApplyGlobalCPlaneToAllViews() &&
        GetCPlaneOrientOrthoViews())
        key += L" CPlane";
    const auto getText = GetViewLinks().getText;
    return getText ? getText(key) : key;
}

bool Viewport::IsReversed() const
{
    // The 3D viewport is never reversed, and before the first sizing neither is an ortho one.
    if (m_Type > Viewport_Right || !GetView().ScreenSizeSet)
        return false;
    const double d = GetView().DirectionAxis.Dot(m_CPlane.zaxis);
    // The axis must be nearly parallel to the plane's normal; a view that has been orbited away
    // counts as not reversed, whichever side it is on.
    return std::abs(d) > c_CosOneDegree && d > 0;
}

void Viewport::SetReversed(bool reversed)
{
    if (m_Type > Viewport_Right || reversed == IsReversed())
        return;
    int viewType;
    switch (m_Type)
    {
    case Viewport_Top:
        viewType = reversed ? View_Bottom : View_Top;
        break;
    case Viewport_Front:
        viewType = reversed ? View_Back : View_Front;
        break;
    default:
        viewType = reversed ? View_Left : View_Right;
        break;
    }
    if (m_Panel)
        SetViewTabText(m_Panel->GetViewTabElement(m_Type), reversed);
    View& view = GetView();
    const P3 oldCamera = view.Camera;
    view.SetToDefaultView(GetGlobalCPlaneForViewport(this), viewType, false, false);
    // The old eye moved along the new direction onto the new eye plane: the same place, seen from the other
    // side at the same scale.
    const P3 n = view.DirectionAxis;
    // With n = (0, 0, 1) and the new camera at height 50, offset is -50. An old camera at (3, 4,
    // -20) gives -20 - 50 = -70, and taking away n times -70 puts it at (3, 4, 50): sideways
    // position kept, depth taken from the new view.
    const double offset = -n.Dot(view.Camera);
    view.SetCamera(oldCamera - n * (n.Dot(oldCamera) + offset), false);
    update();
}

bool Viewport::IsPlanOrthoView() const
{
    // Looking along the normal from either side counts. The camera decides and not the viewport's
    // type, so a 3D viewport in parallel projection looking straight down is a plan view too.
    return !GetView().Perspective && std::abs(GetView().DirectionAxis.Dot(m_CPlane.zaxis)) > c_CosOneDegree;
}

bool Viewport::Is3DView() const
{
    // The exact opposite of IsPlanOrthoView; change the two together.
    return GetView().Perspective || !(std::abs(GetView().DirectionAxis.Dot(m_CPlane.zaxis)) > c_CosOneDegree);
}

void Viewport::CreateGrid()
{
    const GridSettings& settings = GetGridSettings();
    // Only the upper end is limited. With a count of 0 just the two centre lines are made, and
    // with a negative one the loops do not run.
    const int n = std::min(settings.numSections, GridSettings::c_MaxNumSections);
    const double s = settings.gridSize;
    const int k = settings.accentedFrequency;
    m_GridLines.clear();
    m_AccentedGridLines.clear();
    const double c = n * s;
    auto at = [&](double x, double y) { return m_CPlane.origin + m_CPlane.xaxis * x + m_CPlane.yaxis * y; };
    auto add = [&](int i, const P3& start, const P3& end)
    {
        // The test on k comes first because a remainder by 0 is undefined. With the defaults of
        // 150 sections and every 5th accented, each direction has 301 lines, 61 of them accented,
        // the centre line included; that makes 480 plain and 122 accented lines in all.
        const bool accented = k != 0 && i % k == 0;
        (accented ? m_AccentedGridLines : m_GridLines).push_back(BaseLine3D<double>{start, end});
    };
    for (int i = -n; i <= n; ++i)
        add(i, at(-c, i * s), at(c, i * s));
    for (int i = -n; i <= n; ++i)
        add(i, at(i * s, -c), at(i * s, c));
    // The float lists are only sized to match here, not filled from the new lines. They and the
    // first two pass states are reset so that nothing from the previous grid is carried over.
    m_GridLinesFloat.assign(m_GridLines.size(), BaseLine3D<float>());
    m_AccentedGridLinesFloat.assign(m_AccentedGridLines.size(), BaseLine3D<float>());
    m_GridPassState[0] = m_GridPassState[1] = 0;
}

void Viewport::GridChanged()
{
    m_GridLines.clear();
    m_AccentedGridLines.clear();
    update();
}

void Viewport::InvalidateIfGeometryChanged()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (database && m_PaintedRevision < database->GetRevision())
        update();
}

void Viewport::paintEvent(QPaintEvent*)
{
    // One frame at a time over all viewports.  A paint that arrives while another viewport paints (its
    // frame ran the event loop) is asked for again, so that the viewport does not keep a stale picture.
    static bool s_InPaint = false;
    if (s_InPaint)
    {
        update();
        return;
    }
    // Shared by all viewports, so every way out of the code below must clear it again; otherwise
    // each later paint would only ask for another one.
    s_InPaint = true;
    // Noted before drawing, so that a change made to the database during the frame still counts as
    // newer and InvalidateIfGeometryChanged asks for another paint.
    if (const GeometryDatabase* database = GetGeometryDatabase())
        m_PaintedRevision = database->GetRevision();
    const ViewportRenderLink& render = GetViewportRenderLink();
    if (render.isInitialized && render.isInitialized())
    {
        SetupWindowFrameBuffer();
        if (m_RenderRecord && render.render)
            render.render(*this, *m_RenderRecord);
    }
    s_InPaint = false;
}

bool Viewport::FindHitTestObjects(int x, int y, int radius, std::vector<HitTestObjectEntry>& entries)
{
    const auto find = GetViewportRenderLink().findHitTestObjects;
    // A hidden viewport, a link without this function and a lookup that returns false all end in
    // the base class's search.
    if (isVisible() && find && find(*this, x, y, radius, entries))
        return true;
    return ViewSelectionViewport::FindHitTestObjects(x, y, radius, entries);
}

QImage Viewport::RenderToImage(int width, int height)
{
    const auto render = GetViewportRenderLink().renderToImage;
    return render ? render(*this, width, height) : QImage();
}

void Viewport::SetupWindowFrameBuffer()
{
    const ViewportRenderLink& render = GetViewportRenderLink();
    // Made on the first paint and again after ReleaseRenderRecord, while the frame buffer setup
    // runs on each paint that has a record.
    if (!m_RenderRecord && render.createRecord)
        m_RenderRecord = render.createRecord();
    if (m_RenderRecord && render.setupWindowFrameBuffer)
        render.setupWindowFrameBuffer(*this, *m_RenderRecord);
}

void Viewport::resizeEvent(QResizeEvent*)
{
    DoSize();
}

void Viewport::DoSize()
{
    const int W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    View& view = GetView();
    // Must be read before SetScreenSize is called, or the first sizing could not be told from
    // later ones.
    const bool firstSize = !view.ScreenSizeSet;
    if (firstSize || view.ScreenWidth != W || view.ScreenHeight != H)
        view.SetScreenSize(W, H);
    if (firstSize)
    {
        if (m_PendingFit)
        {
            // Copied because Reset clears m_PendingFit at once, which would leave the pivot
            // pointer aimed at a destroyed value.
            const PendingFit pending = *m_PendingFit;
            Reset(pending.mode, pending.pivot ? &*pending.pivot : nullptr, nullptr);
        }
        if (m_Panel)
            m_Panel->ViewportSized();
    }
    const ViewLinks& links = GetViewLinks();
    if (m_ViewControlsPanel && links.isPanelFinishedLoading && links.isPanelFinishedLoading(m_ViewControlsPanel) &&
        links.calculatePanelSize)
    {
        const QSize size = links.calculatePanelSize(m_ViewControlsPanel);
        const int bw = std::clamp(size.width(), 0, W), bh = std::clamp(size.height(), 0, H);
        // For a 200 by 40 panel in an 800 by 600 viewport, left is 601 / 2 = 300 and the rectangle
        // runs from (300, 556) to (499, 595), both corners included. The clamps keep a larger
        // panel from exceeding the viewport's size.
        const int left = (W + 1 - bw) / 2;
        // Centred, its lower edge four pixel rows above the bottom of the viewport.
        m_ViewControlsRect = QRect(QPoint(left, H - 4 - bh), QPoint(left + bw - 1, H - 5));
    }
    // The overlay gets its screen position only when it is shown, so after a move or resize it is
    // hidden and placed afresh by the next visibility update.
    HideViewControlsPanel();
}

void Viewport::moveEvent(QMoveEvent*)
{
    HideViewControlsPanel();
}

void Viewport::HideViewControlsPanel()
{
    if (m_ViewControlsPanel && m_ViewControlsPanel->isVisible())
        m_ViewControlsPanel->hide();
}

void Viewport::OnUIPanelFinishedLoading(QWidget* panel)
{
    if (panel != m_ViewControlsPanel)
        return;
    panel->installEventFilter(this);
    panel->hide();
    // DoSize skips the overlay's rectangle until the panel has loaded, so it is run again now that
    // the size can be asked for.
    DoSize();
}

void Viewport::UpdateViewControlsVisibility()
{
    if (!isVisible())
    {
        HideViewControlsPanel();
        return;
    }
    const ViewLinks& links = GetViewLinks();
    // While the mouse is captured the overlay stays as it is, shown or hidden, so a drag does not
    // make it flicker.
    if (IsMouseCaptured() || !m_ViewControlsPanel || !links.isPanelFinishedLoading ||
        !links.isPanelFinishedLoading(m_ViewControlsPanel) || m_ViewControlsRect.isEmpty())
        return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (!rect().contains(cursor) || !GetViewSettings().showViewControls || !m_ViewControlsEnabled)
    {
        HideViewControlsPanel();
        return;
    }
    // -1 means not asked yet. An answer outside 0 to 255 is replaced by 64, about a quarter
    // opaque, so the panel is asked only once.
    if (m_ViewControlsOpacity == -1)
    {
        const int opacity = links.panelBodyOpacity ? links.panelBodyOpacity(m_ViewControlsPanel) : -1;
        m_ViewControlsOpacity = opacity >= 0 && opacity <= 255 ? opacity : 64;
    }
    // Opaque under the cursor, else at its resting opacity.
    const double opacity = m_ViewControlsRect.contains(cursor) ? 1.0 : m_ViewControlsOpacity / 255.0;
    if (m_ViewControlsPanel->windowOpacity() != opacity)
        m_ViewControlsPanel->setWindowOpacity(opacity);
    // Once shown, only the opacity follows the cursor.
    if (m_ViewControlsPanel->isVisible())
        return;
    m_ViewControlsPanel->setGeometry(MapFromWidgetToScreen(this, m_ViewControlsRect));
    if (IsOnActiveSpace(this))
        m_ViewControlsPanel->show();
    CocoaAddBottomChildWindow(window(), m_ViewControlsPanel);
}

void Viewport::ClearViewControlsIfMouseOutsideViewPanel()
{
    if (!m_Panel)
        return;
    // Compares in global coordinates with the whole view panel: moving to a neighbouring viewport
    // only updates this one's overlay, while leaving the panel clears its view controls.
    if (QRect(m_Panel->mapToGlobal(QPoint(0, 0)), m_Panel->size()).contains(QCursor::pos()))
        UpdateViewControlsVisibility();
    else
        m_Panel->SetViewControls(nullptr);
}

void Viewport::SetViewControlPanelCommandButtonState(const wchar_t* id, bool active)
{
    const auto setState = GetViewLinks().setPanelButtonState;
    if (m_ViewControlsPanel && setState)
        setState(m_ViewControlsPanel, id, active);
}

bool Viewport::GetCursorInside(QPoint& position) const
{
    QPoint cursor;
    // IsMouseInside writes its position even when the cursor is outside, so a local takes it and
    // the caller's value changes only on success.
    if (!IsMouseInside(&cursor))
        return false;
    position = cursor;
    return true;
}

void Viewport::RedrawNow()
{
    RedrawViewports(this);
}

std::wstring GetName(const Viewport* viewport)
{
    // A null viewport gives an empty name, as does a type outside the four known ones.
    if (!viewport)
        return {};
    const bool reversed = viewport->IsReversed();
    switch (viewport->GetType())
    {
    case Viewport_Top:
        return reversed ? BottomLabel : TopLabel;
    case Viewport_Front:
        return reversed ? BackLabel : FrontLabel;
    case Viewport_Right:
        return reversed ? LeftLabel : RightLabel;
    case Viewport_3D:
        return ThreeDLabel;
    default:
        return {};
    }
}
