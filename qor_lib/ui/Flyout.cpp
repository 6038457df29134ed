/*
 * Shows a popup window with an outlined shape next to an anchor rectangle. CreateFlyout sets
 * anchor and shape, and before the first show the content is measured, the shape chosen, the
 * margins laid out and the window placed. Later layout changes only measure and place again,
 * keeping that shape. Closing runs the registered callbacks and then hands the flyout to the
 * manager, a single pointer shared by the functions here.
 */
#include "ui/Flyout.h"

#include "runtime/DialogServices.h"
#include "runtime/WindowPlacement.h"
#include "ui/RendererStyle.h"
#include "ui/UIPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebFrame>
#include <qpa/qplatformnativeinterface.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace
{

// A plain pointer that is not owned here. OnWindowClosed and GetFlyout use it whenever it is set,
// so it has to be reset before the manager goes away.
FlyoutManager* s_Manager = nullptr;
bool (*s_KeepInside)() = nullptr;

// Translucent windows need a compositing manager on X11; without one the
// frame stays opaque and paints the same outline on the page's colour.
bool HasCompositor()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* display = static_cast<Display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration(QByteArrayLiteral("display")));
    if (!display)
        return false;
    // A compositing manager owns a selection named after its screen, such as "_NET_WM_CM_S0" for
    // screen 0; no owner means no compositing.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

QColor ArgbColor(unsigned argb)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking the same number would
    // ignore.
    return QColor::fromRgba(argb);
}

} // namespace

int Flyout::s_Counter = 0;

Flyout::Flyout(QWidget* parent, const std::wstring& url, const std::wstring&)
{
    ++s_Counter;
    Initialize(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint, url);
    // The frame exists only after Initialize, so its attributes are set here. OnFramePaint later
    // tests the translucent one to decide whether it must fill the whole frame.
    if (PopupWindowFrame* frame = GetFrameWidget())
    {
        if (HasCompositor())
            frame->setAttribute(Qt::WA_TranslucentBackground);
        else
            frame->setAttribute(Qt::WA_OpaquePaintEvent);
    }
}

unsigned Flyout::AddClosedCallback(ClosedCallback callback)
{
    m_Closed.emplace_back(m_NextCallbackId, std::move(callback));
    return m_NextCallbackId++;
}

void Flyout::RemoveClosedCallback(unsigned id)
{
    m_Closed.erase(std::remove_if(m_Closed.begin(), m_Closed.end(), [id](const auto& entry) { return entry.first == id; }),
                   m_Closed.end());
}

void Flyout::CalculateShape(const QSize& content)
{
    // An automatic shape is left as it is; only a definite one is checked against the space around
    // the anchor.
    if (m_Shape == FlyoutAutomatic)
        return;
    const QScreen* screen = ScreenFromRect(m_Anchor);
    if (!screen)
        return;
    QRect allowed = screen->geometry();
    if (s_KeepInside && s_KeepInside())
        if (QWidget* main = GetMainWindowWidget())
        {
            // With a screen of 1920 x 1080 at 0,0 and a main window of 800 x 600 at 1500,100, the
            // allowed area is 420 x 600 at 1500,100. A main window wholly on another screen gives
            // an empty area, and the full screen stays allowed.
            const QRect inside = allowed.intersected(main->frameGeometry());
            if (!inside.isEmpty())
                allowed = inside;
        }
    unsigned background = 0;
    unsigned border = 0;
    int radius = 0;
    GetBorderProperties(GetUIPanel(), background, border, radius);
    m_Shape = ChooseFlyoutShape(m_Anchor, m_Shape, content, radius, allowed);
}

void Flyout::SetPosition(const QSize& content)
{
    PopupWindowFrame* frame = GetFrameWidget();
    UIPanel* panel = GetUIPanel();
    if (!frame || !panel)
        return;
    const QScreen* screen = ScreenFromRect(m_Anchor);
    // Both tests rely on the order of the FlyoutShape values: the shapes beside the anchor must
    // stay in one run, and those above or below it in another.
    const bool side = m_Shape >= FlyoutRightBottom && m_Shape <= FlyoutLeftTop;
    const bool vertical = m_Shape >= FlyoutBelowLeft && m_Shape <= FlyoutAboveRight;
    const FlyoutMargins m = GetMargins(panel, m_Shape);
    QSize maximum(INT_MAX, INT_MAX);
    // On an available area of 1920 x 1080 the window may take at most 1824 x 1026. Without a
    // screen there is no limit.
    if (screen)
        maximum = QSize(screen->availableSize().width() * 95 / 100, screen->availableSize().height() * 95 / 100);
    bool lowered = false;
    auto fit = [&](const QSize& c, bool& widthLowered, bool& heightLowered)
    {
        int w = m.left + c.width() + m.right;
        int h = m.top + c.height() + m.bottom;
        // A flyout above or below is at least as wide as its anchor, and one at the side at least
        // as high. This comes before the limit, so that a huge anchor cannot push the window past
        // it.
        if (vertical)
            w = std::max(w, m_Anchor.width());
        if (side)
            h = std::max(h, m_Anchor.height());
        widthLowered = w > maximum.width();
        heightLowered = h > maximum.height();
        return QSize(std::min(w, maximum.width()), std::min(h, maximum.height()));
    };
    bool widthLowered = false;
    bool heightLowered = false;
    QSize size = fit(content, widthLowered, heightLowered);
    // A side that had to be cut gets a scroll bar. The bar takes room from the other side, so the
    // content is measured and fitted once more, under the same limits.
    if (widthLowered && !panel->HasHorizontalScrollbar())
    {
        panel->SetHorizontalScrollbar(true);
        lowered = true;
    }
    if (heightLowered && !panel->HasVerticalScrollbar())
    {
        panel->SetVerticalScrollbar(true);
        lowered = true;
    }
    if (lowered)
    {
        // Laid out again first, so that the measure counts the scroll bars just switched on.
        panel->UpdateLayout();
        size = fit(panel->CalculateSize(true, true, 0, 0), widthLowered, heightLowered);
    }
    const QRect screenRect = screen ? screen->geometry() : QRect();
    const QPoint position = GetFlyoutWindowPosition(m_Anchor, m_Shape, m_RequestedShape, size, screenRect);
    frame->setGeometry(QRect(position, size));
}

void Flyout::OnBeforeInitialShowWindow()
{
    PopupWindowFrame* frame = GetFrameWidget();
    UIPanel* panel = GetUIPanel();
    if (!frame || !panel)
        return;
    const QSize content = panel->CalculateSize(true, true, 0, 0);
    // The order matters: the shape depends on the content size, the margins on the shape, and
    // SetPosition on both. The layout keeps these margins, which is why the shape must not change
    // later.
    CalculateShape(content);
    const FlyoutMargins m = GetMargins(panel, m_Shape);
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(m.left, m.top, m.right, m.bottom);
    layout->addWidget(panel);
    SetPosition(content);
}

void Flyout::OnWindowClosed()
{
    // DestroyPopupWindow or a callback may drop the last other reference, and the flyout is still
    // in use until this method ends.
    CRefPtr<Flyout> keep(this);
    // Callbacks may add or remove entries, so the loop runs over a copy; one removed meanwhile is
    // still called this time.
    const auto callbacks = m_Closed;
    for (const auto& [id, callback] : callbacks)
        if (callback)
            callback(this);
    if (s_Manager)
        s_Manager->DestroyPopupWindow(this);
}

void Flyout::OnLayoutChanged()
{
    if (UIPanel* panel = GetUIPanel())
        SetPosition(panel->CalculateSize(true, true, 0, 0));
}

void Flyout::OnFramePaint(QPaintEvent*)
{
    PopupWindowFrame* frame = GetFrameWidget();
    if (!frame)
        return;
    unsigned background = 0;
    unsigned border = 0;
    int radius = 0;
    GetBorderProperties(GetUIPanel(), background, border, radius);
    QPainter painter(frame);
    painter.setRenderHint(QPainter::Antialiasing);
    // With WA_OpaquePaintEvent Qt does not clear the frame, so every pixel has to be painted here.
    // The corners outside the outline get the background colour with its alpha forced to full.
    if (!frame->testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(frame->rect(), ArgbColor(background | 0xFF000000u));
    const QPainterPath path = GetFlyoutOutline(m_Shape, frame->size(), m_Anchor, radius);
    painter.fillPath(path, ArgbColor(background));
    QPen pen(ArgbColor(border), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.strokePath(path, pen);
}

Flyout* FlyoutManager::CreateFlyout(QWidget* parent, const std::wstring& url, const QRect& anchor, FlyoutShape shape,
                                    CRefPtr<Flyout>& out)
{
    CreatePopupWindow(parent, url, std::wstring(), out);
    // Without a window there is nothing to place, and the caller gets null.
    if (!out)
        return nullptr;
    out->SetAnchor(anchor);
    out->SetShape(shape);
    return out.Get();
}

bool FlyoutManager::IsFlyoutOpen() const
{
    // A popup in the list may have no frame or a hidden one; neither counts as open.
    return std::any_of(m_Popups.begin(), m_Popups.end(),
                       [](const CRefPtr<Flyout>& flyout)
                       { return flyout->GetFrameWidget() && flyout->GetFrameWidget()->isVisible(); });
}

FlyoutManager* GetFlyoutManager()
{
    return s_Manager;
}

void SetFlyoutManager(FlyoutManager* manager)
{
    s_Manager = manager;
}

bool IsFlyout(QWidget* widget)
{
    return GetFlyout(widget) != nullptr;
}

Flyout* GetFlyout(QWidget* widget)
{
    return s_Manager ? s_Manager->FindPopupWindow(widget) : nullptr;
}

QRect GetCursorAnchorRect()
{
    // The empty size makes the anchor a point, so it never widens the flyout in SetPosition.
    return QRect(QCursor::pos(), QSize(0, 0));
}

void GetBorderProperties(UIPanel* panel, unsigned& background, unsigned& border, int& radius)
{
    // These values stand when there is no panel or body. Once a body is found the radius 6 no
    // longer applies: it becomes the body's own, at least 1, or 1 if none can be read.
    background = 0xFFFFFFFFu;
    border = 0xFF878787u;
    radius = 6;
    if (!panel)
        return;
    const QWebElement body = panel->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    if (body.isNull())
        return;
    GetRendererBackgroundColor(body, background);
    GetRendererBorderColor(body, border);
    int bodyRadius = 0;
    radius = GetRendererBorderRadius(body, bodyRadius) ? std::max(bodyRadius, 1) : 1;
}

FlyoutMargins GetMargins(UIPanel* panel, FlyoutShape shape)
{
    unsigned background = 0;
    unsigned border = 0;
    int radius = 0;
    GetBorderProperties(panel, background, border, radius);
    return GetFlyoutMargins(radius, shape);
}

void SetKeepFlyoutsInsideWindowSource(bool (*keepInside)())
{
    s_KeepInside = keepInside;
}
