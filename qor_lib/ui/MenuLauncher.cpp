#include "ui/MenuLauncher.h"

#include "ui/CssClassRules.h"
#include "ui/InterfaceSizes.h"
#include "ui/UIPanel.h"
#include "ui/WebKitControl.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

QColor Opaque(uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

MenuLauncher::MenuLauncher(QWidget* parent, IMenuLauncherNotify* notify, bool hoverLaunch)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_HoverLaunch(hoverLaunch), m_Notify(notify)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

MenuLauncher::~MenuLauncher()
{
    StopTimer();
}

int MenuLauncher::GetStripHeight(double fontSizeInPoints)
{
    return static_cast<int>(std::lround(GetDPI() * 1.4 * fontSizeInPoints / 72.0));
}

void MenuLauncher::Show(WebKitControl& element)
{
    m_State = Normal;
    const UIPanel* panel = element.GetUIPanel();
    m_Side = panel && panel->GetDockSide() == DockTop ? 0 : 1;
    if (QWebFrame* frame = element.GetFrame())
    {
        unsigned color = 0;
        if (GetCSSClassColorProperty(frame, L"MenuLauncher", L"background-color", color))
            m_Background = color;
        if (GetCSSClassColorProperty(frame, L"MenuLauncherHovered", L"background-color", color))
            m_HoveredBackground = color;
        if (GetCSSClassColorProperty(frame, L"MenuLauncher", L"border-color", color))
            m_Border = color;
        if (GetCSSClassColorProperty(frame, L"MenuLauncher", L"arrow-color", color))
            m_Arrow = color;
    }
    m_ButtonRect = element.GetScreenRect();
    const int height = GetStripHeight(GetUIFontSizeInPoints());
    const int top = m_Side == 1 ? m_ButtonRect.top() + 1 - height : m_ButtonRect.bottom() - 2;
    setGeometry(QRect(QPoint(m_ButtonRect.left(), top), QPoint(m_ButtonRect.right(), top + height)));
    show();
    raise();
    StartTimer();
}

void MenuLauncher::SetState(State_t state)
{
    if (state == m_State)
        return;
    m_State = state;
    if (state == MenuOpen)
        ReleaseGrab();
    update();
}

void MenuLauncher::Close()
{
    if (m_Closing)
        return;
    m_Closing = true;
    ReleaseGrab();
    StopTimer();
    IMenuLauncherNotify* notify = m_Notify;
    close();
    if (notify)
        notify->OnLauncherDismissed();
}

bool MenuLauncher::IsMouseOverWindow() const
{
    QRect area = geometry();
    if (m_Side == 1)
        area.setBottom(area.bottom() + 2);
    else
        area.setTop(area.top() - 2);
    return area.contains(QCursor::pos());
}

bool MenuLauncher::IsMouseOverWindow(const QMouseEvent& event) const
{
    return geometry().contains(event.globalPos());
}

void MenuLauncher::GrabMouseOnce()
{
    if (m_MouseGrabbed)
        return;
    grabMouse();
    m_MouseGrabbed = true;
}

void MenuLauncher::ReleaseGrab()
{
    if (!m_MouseGrabbed)
        return;
    releaseMouse();
    m_MouseGrabbed = false;
}

void MenuLauncher::OnTimer()
{
    if (m_State == MenuOpen || isHidden() || IsMouseOverWindow())
        return;
    if (!m_ButtonRect.contains(QCursor::pos()))
        Close();
}

void MenuLauncher::mouseMoveEvent(QMouseEvent* event)
{
    if (m_State == MenuOpen)
        return;
    if (IsMouseOverWindow(*event))
    {
        GrabMouseOnce();
        if (!m_HoverLaunch)
            SetState(Hovered);
        return;
    }
    ReleaseGrab();
    if (m_ButtonRect.contains(event->globalPos()))
        SetState(Normal);
    else
        Close();
}

void MenuLauncher::mousePressEvent(QMouseEvent* event)
{
    if (!IsMouseOverWindow(*event))
    {
        Close();
        return;
    }
    QPointer<MenuLauncher> self(this);
    if (m_Notify)
        m_Notify->OnLauncherClicked();
    if (self && m_State != MenuOpen)
        GrabMouseOnce();
}

void MenuLauncher::paintEvent(QPaintEvent*)
{
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Beyond the strip's own rectangle the page shows; the strip paints it as its background.
    painter.fillRect(rect(), Opaque(m_Background));
    painter.setBrush(Opaque(m_State == Hovered ? m_HoveredBackground : m_Background));
    painter.setPen(QPen(Opaque(m_Border), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QRectF box(0.5, 0.5, w - 1, h - 1);
    // Open towards the button for hover-launch buttons, towards the menu while it is open.
    if ((m_State == MenuOpen && m_Side == 1) || (m_HoverLaunch && m_Side == 0))
        box.adjust(0, -3, 0, 0);
    if ((m_State == MenuOpen && m_Side == 0) || (m_HoverLaunch && m_Side == 1))
        box.adjust(0, 0, 0, 3);
    painter.drawRect(box);

    const qreal t = m_Side == 1 ? -1 : 1;
    QPainterPath arrow;
    arrow.moveTo(w / 2, h / 2 + 0.11 * t * h);
    arrow.lineTo(w / 2 - 0.22 * h, h / 2 - 0.11 * t * h);
    arrow.lineTo(w / 2 + 0.22 * h, h / 2 - 0.11 * t * h);
    arrow.closeSubpath();
    painter.setPen(Opaque(m_Arrow));
    painter.setBrush(Opaque(m_Arrow));
    painter.drawPath(arrow);
}
