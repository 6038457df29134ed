#include "views/ViewPanel.h"

#include "runtime/Application.h"
#include "runtime/Document.h"
#include "runtime/NativeWindow.h"
#include "views/ViewLinks.h"
#include "views/ViewPanelOM.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QString>

#include <algorithm>

namespace
{
struct ViewModeName
{
    const wchar_t* name;
    ViewPanel::ViewMode mode;
};

constexpr ViewModeName s_ViewModeData[] = {
    {L"split", ViewPanel::ViewMode_Split}, {L"3d", ViewPanel::ViewMode_3D},
    {L"top", ViewPanel::ViewMode_Top},     {L"front", ViewPanel::ViewMode_Front},
    {L"right", ViewPanel::ViewMode_Right}, {L"bottom", ViewPanel::ViewMode_Top},
    {L"back", ViewPanel::ViewMode_Front},  {L"left", ViewPanel::ViewMode_Right},
};

ViewPanel::ViewMode s_LastSetMainViewMode = ViewPanel::ViewMode_None;

const std::vector<ViewPanel*> s_NoPanels;
} // namespace

ViewPanel* ViewPanel::Create(QorScriptable* window)
{
    return new ViewPanel(window);
}

ViewPanel::ViewPanel(QorScriptable* window) : QWidget(nullptr)
{
    // From the first panel on, the viewports repaint after every event that moved the database.
    static const bool s_HookInstalled = []
    {
        EventProcessingHooks hooks = GetEventProcessingHooks();
        hooks.invalidateViewportsIfGeometryChanged = &InvalidateViewportsIfGeometryChanged;
        SetEventProcessingHooks(std::move(hooks));
        return true;
    }();
    (void)s_HookInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Created in the order 3D, Top, Front, Right, which is also the order of every walk over them.
    m_Viewports = {new Viewport(this, window, Viewport_3D), new Viewport(this, window, Viewport_Top),
                   new Viewport(this, window, Viewport_Front), new Viewport(this, window, Viewport_Right)};
    m_ScriptObject = new ViewPanelOM(this);
    if (window && GetViewLinks().setWindowViewPanel)
        GetViewLinks().setWindowViewPanel(window, m_ScriptObject.Get());
    if (QorDocument* document = GetQorDocument())
        document->GetViewPanels().push_back(this);
}

ViewPanel::~ViewPanel()
{
    if (QorDocument* document = QorDocument::Current())
    {
        std::vector<ViewPanel*>& panels = document->GetViewPanels();
        panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    }
    m_ScriptObject.Reset();
    for (CRefPtr<QorScriptable>& element : m_ViewTabElements)
        element.Reset();
}

ViewPanel::ViewMode ViewPanel::ParseViewMode(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    for (const ViewModeName& row : s_ViewModeData)
        if (text.compare(QString::fromWCharArray(row.name), Qt::CaseInsensitive) == 0)
            return row.mode;
    return ViewMode_None;
}

const wchar_t* ViewPanel::UnparseViewMode(ViewMode mode)
{
    for (const ViewModeName& row : s_ViewModeData)
        if (row.mode == mode)
            return row.name;
    return nullptr;
}

void ViewPanel::SetViewMode(ViewMode mode)
{
    if (mode == m_Mode)
        return;
    m_Mode = mode;
    HideViewControlsWindow();
    ArrangeViewports(false);
    RemoveAllTags();
    m_ScriptObject->GetPropertyChangeEventSource().NotifyChanged(L"mode");
}

void ViewPanel::ArrangeViewports(bool windowUpdatesAllowed)
{
    if (m_Mode == ViewMode_None)
        return;
    MacDisableWindowUpdate updates;
    if (!windowUpdatesAllowed)
        updates.Start(this);
    const int W = width(), H = height();
    if (Viewport* alone = GetSingleViewViewport())
    {
        for (Viewport* viewport : m_Viewports)
            if (viewport != alone)
                viewport->hide();
        alone->setGeometry(0, 0, W, H);
        alone->show();
        return;
    }
    const int w = int(W * m_SplitX), h = int(H * m_SplitY);
    GetTopViewport()->setGeometry(0, 0, w, h);
    GetFrontViewport()->setGeometry(0, h, w, H - h);
    Get3DViewport()->setGeometry(w, 0, W - w, h);
    GetRightViewport()->setGeometry(w, h, W - w, H - h);
    for (Viewport* viewport : m_Viewports)
        viewport->show();
}

Viewport* ViewPanel::GetSingleViewViewport() const
{
    switch (m_Mode)
    {
    case ViewMode_3D:
        return Get3DViewport();
    case ViewMode_Top:
        return GetTopViewport();
    case ViewMode_Front:
        return GetFrontViewport();
    case ViewMode_Right:
        return GetRightViewport();
    default:
        return nullptr;
    }
}

Viewport* ViewPanel::GetViewport(int type) const
{
    for (Viewport* viewport : m_Viewports)
        if (viewport->GetType() == type)
            return viewport;
    return nullptr;
}

void ViewPanel::SetViewControls(Viewport* viewport)
{
    Viewport* target = m_HideViewControls ? nullptr : viewport;
    for (Viewport* each : m_Viewports)
    {
        if (each == target)
        {
            each->SetViewControlsEnabled(true);
            each->UpdateViewControlsVisibility();
        }
        else if (each->IsViewControlsEnabled())
        {
            each->HideViewControlsPanel();
            each->SetViewControlsEnabled(false);
        }
    }
}

void ViewPanel::HideViewControlsWindow()
{
    for (Viewport* viewport : m_Viewports)
        viewport->HideViewControlsPanel();
}

bool ViewPanel::SetHideViewControls(bool hide)
{
    if (hide == m_HideViewControls)
        return false;
    m_HideViewControls = hide;
    m_ScriptObject->GetPropertyChangeEventSource().NotifyChanged(L"hideViewControls");
    ::InvalidateViewports();
    if (hide)
        SetViewControls(nullptr);
    return true;
}

QorScriptable* ViewPanel::GetViewTabElement(int which) const
{
    return which >= 0 && which < 3 ? m_ViewTabElements[which].Get() : nullptr;
}

void ViewPanel::SetViewTabElement(int which, QorScriptable* element)
{
    if (which >= 0 && which < 3)
        m_ViewTabElements[which] = element;
}

void ViewPanel::InvalidateViewports()
{
    for (Viewport* viewport : m_Viewports)
        viewport->update();
}

void ViewPanel::RedrawViewports(Viewport* except)
{
    for (Viewport* viewport : m_Viewports)
        if (viewport != except)
            viewport->repaint();
}

bool ViewPanel::ShownViewportsSized() const
{
    if (const Viewport* alone = GetSingleViewViewport())
        return alone->HasScreenSize();
    return std::all_of(m_Viewports.begin(), m_Viewports.end(),
                       [](const Viewport* viewport) { return viewport->HasScreenSize(); });
}

void ViewPanel::ViewportSized()
{
    if (m_PendingResetMode && ShownViewportsSized())
        ResetViewports(*m_PendingResetMode);
}

void ViewPanel::ResetViewports(int mode)
{
    m_PendingResetMode.reset();
    // The ortho views fit together, so they wait together; a viewport the panel does not show waits on
    // its own (Viewport::Reset).
    if (mode != ResetMode_Default && mode != ResetMode_HardDefault && !ShownViewportsSized())
    {
        m_PendingResetMode = mode;
        return;
    }
    const int applied = Get3DViewport()->Reset(mode, nullptr, nullptr);
    Viewport* const ortho[3] = {GetTopViewport(), GetFrontViewport(), GetRightViewport()};
    bool degenerate[3] = {};
    ortho[0]->Reset(applied, nullptr, &degenerate[0]);
    const BasePoint3D<double> pivot = ortho[0]->GetRotationPivot();
    ortho[1]->Reset(applied, &pivot, &degenerate[1]);
    ortho[2]->Reset(applied, &pivot, &degenerate[2]);
    if (GetViewSettings().resetAllSyncOrthoZoom)
    {
        // A view whose fit still waits has no scale of its own yet to share.
        const auto fitted = [](const Viewport* viewport)
        { return viewport->HasScreenSize() ? viewport->GetView().Scale : 0.0; };
        const double scales[3] = {fitted(ortho[0]), fitted(ortho[1]), fitted(ortho[2])};
        const double scale = CommonOrthoResetScale(scales, degenerate);
        if (scale != 0)
            for (Viewport* viewport : ortho)
                viewport->GetView().SetScale(scale);
    }
    for (Viewport* viewport : ortho)
        viewport->update();
}

void ViewPanel::resizeEvent(QResizeEvent*)
{
    ArrangeViewports(true);
    HideViewControlsWindow();
}

void ViewPanel::moveEvent(QMoveEvent*)
{
    HideViewControlsWindow();
}

const std::vector<ViewPanel*>& GetViewPanels()
{
    QorDocument* document = QorDocument::Current();
    return document ? document->GetViewPanels() : s_NoPanels;
}

ViewPanel* GetWindowViewPanel(QorScriptable* window)
{
    const ViewLinks& links = GetViewLinks();
    if (!window || !links.getWindowViewPanel)
        return nullptr;
    auto* object = dynamic_cast<ViewPanelOM*>(links.getWindowViewPanel(window));
    return object ? object->GetViewPanel() : nullptr;
}

ViewPanel* GetMainWindowViewPanel()
{
    const ViewLinks& links = GetViewLinks();
    return links.mainWindowObject ? GetWindowViewPanel(links.mainWindowObject()) : nullptr;
}

void SetMainViewMode(ViewPanel::ViewMode mode)
{
    if (ViewPanel* panel = GetMainWindowViewPanel())
        panel->SetViewMode(mode);
    s_LastSetMainViewMode = mode;
}

ViewPanel::ViewMode GetMainViewMode()
{
    const ViewPanel* panel = GetMainWindowViewPanel();
    return panel ? panel->GetViewMode() : ViewPanel::ViewMode_Split;
}

ViewPanel::ViewMode GetLastSetMainViewMode()
{
    return s_LastSetMainViewMode;
}

void ClearLastSetMainViewMode()
{
    s_LastSetMainViewMode = ViewPanel::ViewMode_None;
}

void SetViewTabText(QorScriptable* element, bool reversed)
{
    if (element && GetViewLinks().setViewTabText)
        GetViewLinks().setViewTabText(element, reversed);
}

void SetViewTabButtonReversed(int which)
{
    if (which < 0 || which > 2)
        return;
    for (ViewPanel* panel : GetViewPanels())
        SetViewTabText(panel->GetViewTabElement(which), true);
}

double CommonOrthoResetScale(const double scales[3], const bool degenerate[3])
{
    const bool allDegenerate = degenerate[0] && degenerate[1] && degenerate[2];
    double scale = 0;
    for (int i = 0; i < 3; ++i)
        if (allDegenerate || !degenerate[i])
            scale = std::max(scale, scales[i]);
    return scale;
}
