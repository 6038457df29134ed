// How a panel's page and its panel window agree on the panel's size.

#include "ui/UIPanel.h"

#include "runtime/SystemServices.h"
#include "ui/UIPanelLinks.h"

#include <QTimer>
#include <QWebFrame>

namespace
{

// The window's layouts that the panels' pages ask for are at least this far apart.
constexpr uint64_t c_ParentLayoutMilliseconds = 200;

void BringLayoutUpToDate(QWebFrame* frame)
{
    // Reading a layout value lays the document out.
    frame->evaluateJavaScript(QStringLiteral("document.documentElement && document.documentElement.offsetHeight"));
}

void BringLayoutUpToDateRecursively(QWebFrame* frame)
{
    BringLayoutUpToDate(frame);
    for (QWebFrame* child : frame->childFrames())
        BringLayoutUpToDateRecursively(child);
}

} // namespace

void UIPanel::SetDockSide(DockSide_t side)
{
    if (side == m_DockSide)
        return;
    m_DockSide = side;
    if (m_Loaded && GetPanelWindowParent())
        ParentLayoutNeeded();
}

void UIPanel::UpdateLayout()
{
    BringLayoutUpToDate(page()->mainFrame());
}

void UIPanel::PrepareForUpdate()
{
    m_PreparingForUpdate = true;
    BringLayoutUpToDateRecursively(page()->mainFrame());
    // A layout just done is checked now, while the window can still paint its result.
    if (m_LayoutUpdatePending)
        OnLayoutUpdated();
    m_PreparingForUpdate = false;
}

void UIPanel::ParentLayoutNeeded()
{
    QWidget* panelWindow = GetPanelWindowParent();
    if (!panelWindow)
        return;
    if (m_PreparingForUpdate && GetUIPanelLinks().setRepaintAfterLayout)
        GetUIPanelLinks().setRepaintAfterLayout(panelWindow);
    DoParentLayout();
}

void UIPanel::DoParentLayout()
{
    QWidget* panelWindow = GetPanelWindowParent();
    if (!panelWindow)
        return;
    const UIPanelLinks& links = GetUIPanelLinks();
    const uint64_t last = links.lastPanelWindowLayout ? links.lastPanelWindowLayout(panelWindow) : 0;
    if (QorGetTickCount() - last > c_ParentLayoutMilliseconds)
    {
        // The toolkit posts the window a layout request.
        updateGeometry();
        for (UIPanel* panel : GetUIPanels(panelWindow))
            panel->m_ParentLayoutTimer->stop();
    }
    else if (!m_ParentLayoutTimer->isActive())
    {
        m_ParentLayoutTimer->start();
    }
}

void UIPanel::StopParentLayoutTimer()
{
    m_ParentLayoutTimer->stop();
}

void UIPanel::ScheduleLayoutUpdated()
{
    // The panel's own measurements lay the page out at other sizes.
    if (m_LayoutUpdatePending || m_MeasuringDepth > 0)
        return;
    m_LayoutUpdatePending = true;
    QTimer::singleShot(0, this,
                       [this]
                       {
                           if (m_LayoutUpdatePending)
                               OnLayoutUpdated();
                       });
}

void UIPanel::OnLayoutUpdated()
{
    m_LayoutUpdatePending = false;
    static bool s_Updating = false;
    if (s_Updating || !m_Loaded || m_MeasuringDepth > 0)
        return;
    s_Updating = true;
    QWidget* panelWindow = GetPanelWindowParent();
    const UIPanelLinks& links = GetUIPanelLinks();
    if (panelWindow && !(links.isPanelWindowLayingOut && links.isPanelWindowLayingOut(panelWindow)) &&
        NeedsParentLayout())
        ParentLayoutNeeded();
    const std::vector<PanelCallback> callbacks = m_LayoutChanged;
    for (const PanelCallback& callback : callbacks)
        if (callback)
            callback(this);
    if (!m_OwnerManagesScrollbars)
        UpdateScrollbars();
    s_Updating = false;
}

// Whether the size the panel needs, or its scroll-bar need, changed since
// the window last measured it.
bool UIPanel::NeedsParentLayout()
{
    bool horizontal = false;
    bool vertical = false;
    switch (m_DockSide)
    {
    case DockTop:
    case DockBottom:
        if (m_Resizable)
            return BodyDisplayed() != (height() > 0);
        if (m_DockedHeightMeasured &&
            CalculateSize(false, true, m_DockedAvailable.width(), m_DockedAvailable.height()).height() !=
                m_DockedHeight)
            return true;
        GetNeedsScrollbars(horizontal, vertical);
        return horizontal != HasHorizontalScrollbar();
    case DockLeft:
    case DockRight:
        if (m_Resizable)
            return BodyDisplayed() != (width() > 0);
        if (m_DockedWidthMeasured &&
            CalculateSize(true, false, m_DockedAvailable.width(), m_DockedAvailable.height()).width() !=
                m_DockedWidth)
            return true;
        GetNeedsScrollbars(horizontal, vertical);
        return vertical != HasVerticalScrollbar();
    case DockFill:
        return m_SizeHintMeasured && CalculateSize(true, true, 0, 0) != m_SizeHint;
    case DockNone:
        break;
    }
    return false;
}
