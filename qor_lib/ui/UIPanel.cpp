#include "ui/UIPanel.h"

#include "runtime/AppFolders.h"
#include "runtime/TextFile.h"
#include "runtime/WindowPlacement.h"
#include "script/PageLayoutWatch.h"
#include "script/PageObjectTable.h"
#include "script/PageScript.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"
#include "ui/EditCommands.h"
#include "ui/ElementProperties.h"
#include "ui/ElementHost.h"
#include "ui/MouseState.h"
#include "ui/PageConsole.h"
#include "ui/QorNetworkAccessManager.h"
#include "ui/TrackpadGestures.h"
#include "ui/UIPanelLinks.h"
#include "views/WheelRouting.h"

#include "platform/webkit/ContentHeight.h"
#include "platform/webkit/PageScriptChannel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLayout>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebSettings>
#include <QtDebug>

#include <algorithm>

namespace
{

std::vector<UIPanel*> s_Panels;

// The editing commands of a text field's edit menu, in the menu's order.
const wchar_t* const c_EditMenuCommands[] = {L"Cut", L"Copy", L"Paste", L"Delete", L"SelectAll"};

int FlyoutCount()
{
    return GetUIPanelLinks().flyoutCounter ? GetUIPanelLinks().flyoutCounter() : 0;
}

const char* const c_BodyRightEdgeScript = R"JS(
(function () {
    if (!document.body) return 0;
    var style = getComputedStyle(document.body);
    return Math.ceil((parseFloat(style.marginRight) || 0) + (parseFloat(style.paddingRight) || 0) +
                     (parseFloat(style.borderRightWidth) || 0));
})()
)JS";

QUrl StyleSheetUrl()
{
    const std::wstring css = LoadTextFileCached(GetUIDir() + L"qor.css", false);
    return QUrl(QStringLiteral("data:text/css;charset=utf-8;base64,") +
                QString::fromLatin1(QString::fromStdWString(css).toUtf8().toBase64()));
}

} // namespace

UIPanelLinks& GetUIPanelLinks()
{
    static UIPanelLinks links;
    return links;
}

DockSide_t ParseDock(const std::wstring& text)
{
    static const std::pair<const char*, DockSide_t> c_Docks[] = {
        {"left", DockLeft}, {"top", DockTop}, {"right", DockRight}, {"bottom", DockBottom}, {"fill", DockFill}};
    const QString name = QString::fromStdWString(text);
    for (const auto& [known, side] : c_Docks)
    {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return side;
    }
    return DockNone;
}

UIPanel* UIPanel::Create(QorScriptable* windowObject, DockSide_t dockSide, bool resizable, const QSize& size)
{
    auto* panel = new UIPanel(windowObject, dockSide, resizable, size);
    panel->Initialize();
    return panel;
}

UIPanel::UIPanel(QorScriptable* windowObject, DockSide_t dockSide, bool resizable, const QSize& size)
    : m_WindowObject(windowObject), m_DockSide(dockSide), m_Resizable(resizable), m_StoredSize(size),
      m_ParentLayoutTimer(new QTimer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ParentLayoutTimer->setInterval(225);
    connect(m_ParentLayoutTimer, &QTimer::timeout, this, &UIPanel::DoParentLayout);
    s_Panels.push_back(this);
}

UIPanel::~UIPanel()
{
    // The view deletes its page after this destructor, and a page still
    // loading then finishes with a failure: nothing of this panel may hear it.
    disconnect(this, nullptr, this, nullptr);
    if (QWebPage* webPage = page())
        webPage->disconnect(this);
    s_Panels.erase(std::remove(s_Panels.begin(), s_Panels.end(), this), s_Panels.end());
    // The frames' channels outlive the panel by a moment while the page goes.
    for (const std::weak_ptr<PageScriptChannel>& watched : m_Channels)
        if (std::shared_ptr<PageScriptChannel> channel = watched.lock())
            channel->SetInstalledCallback(nullptr);
}

void UIPanel::Initialize()
{
    QWebPage* webPage = page();
    webPage->setNetworkAccessManager(CreateQorNetworkAccessManager(nullptr, this));
    webPage->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    webPage->settings()->setUserStyleSheetUrl(StyleSheetUrl());
    connect(webPage, &QWebPage::frameCreated, this, &UIPanel::WatchFrame);
    connect(webPage, &QWebPage::linkClicked, this, &UIPanel::OnLinkClicked);
    connect(webPage, &QWebPage::consoleMessageReceived, this,
            [this](QWebPage::MessageSource, QWebPage::MessageLevel level, const QString& message, int line,
                   const QString& source) { OnConsoleMessage(level, message, line, source); });
    connect(this, &QWebView::loadFinished, this, &UIPanel::OnLoadFinished);
    connect(webPage->mainFrame(), &QWebFrame::contentsSizeChanged, this, &UIPanel::ScheduleLayoutUpdated);
    WatchFrame(webPage->mainFrame());
}

void UIPanel::WatchFrame(QWebFrame* frame)
{
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    if (!channel)
        return;
    m_Channels.push_back(channel);
    channel->SetInstalledCallback(
        [this, frame]
        {
            if (!IsOwnPage(frame))
                return;
            SetGlobal(frame, L"qor", QorVariant(GetRootObjectModel()));
            if (m_WindowObject)
                SetGlobal(frame, L"qorWindow", QorVariant(m_WindowObject.Get()));
            ElementHost::InstallInPage(frame);
            // A change in any frame may change the size the panel needs.
            InstallPageLayoutWatch(frame,
                                   [panel = QPointer<UIPanel>(this)]
                                   {
                                       if (panel)
                                           panel->ScheduleLayoutUpdated();
                                   });
            if (frame != page()->mainFrame())
                return;
            for (const auto& [name, value] : m_PageGlobals)
                SetGlobal(frame, name, value);
        });
}

bool UIPanel::IsOwnPage(QWebFrame* frame) const
{
    // The document's own address: the toolkit leaves the URL of child frames empty.
    const QUrl url(frame->evaluateJavaScript(QStringLiteral("document.URL")).toString());
    if (url.scheme() == QLatin1String("qor"))
        return true;
    return m_DirectHtml && frame == page()->mainFrame() &&
           (url.isEmpty() || url == QUrl(QStringLiteral("about:blank")));
}

void UIPanel::SetPageGlobal(const std::wstring& name, const QorVariant& value)
{
    const auto known = std::find_if(m_PageGlobals.begin(), m_PageGlobals.end(),
                                    [&name](const auto& global) { return global.first == name; });
    if (known != m_PageGlobals.end())
        known->second = value;
    else
        m_PageGlobals.emplace_back(name, value);
    SetGlobal(page()->mainFrame(), name, value);
}

void UIPanel::load(const std::wstring& text)
{
    m_Name = text;
    if (text.compare(0, 6, L"<html>") == 0)
    {
        QTimer::singleShot(0, this,
                           [this, html = QString::fromStdWString(text)]
                           {
                               m_DirectHtml = true;
                               setHtml(html, QUrl());
                           });
        return;
    }
    m_DirectHtml = false;
    QWebView::load(QUrl(QString::fromStdWString(text)));
}

void UIPanel::OnLoadFinished(bool ok)
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    if (!ok)
    {
        // The panel still shows what came, and its window still lays it out.
        m_LoadFailed = true;
        qWarning().noquote() << "The page" << QString::fromStdWString(m_Name).left(200) << "did not load";
    }
    m_HorizontalScrollbar = false;
    m_VerticalScrollbar = false;
    ApplyScrollbars();
    const std::vector<PanelCallback> callbacks = m_FinishedLoading;
    for (const PanelCallback& callback : callbacks)
        if (callback)
            callback(this);
}

void UIPanel::OnConsoleMessage(QWebPage::MessageLevel level, const QString& message, int line,
                               const QString& source)
{
    m_Console.Report(level == QWebPage::ErrorMessageLevel, message, line, source);
}

void UIPanel::OnLinkClicked(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
    else
        qWarning().noquote() << "A link to" << url.toString().left(200) << "was not opened";
}

QSize UIPanel::CalculateSize(bool wantWidth, bool wantHeight, int availableWidth, int availableHeight)
{
    QWebFrame* frame = page()->mainFrame();
    if (!frame)
        return QSize();
    ++m_MeasuringDepth;
    // Repaints are held off while the page is laid out at other sizes.  Afterwards only this hold is lifted:
    // one that the panel merely inherits from its window (which holds its repaints while it lays its panels
    // out) is the window's to lift, and the toolkit passes the window's lifting on only to children that hold
    // none of their own, so restoring an inherited "off" as the panel's own would keep it unpainted for good.
    const bool heldAlready = testAttribute(Qt::WA_ForceUpdatesDisabled);
    setUpdatesEnabled(false);
    availableWidth = std::max(availableWidth, 5);
    availableHeight = std::max(availableHeight, 5);
    const QSize viewport = page()->viewportSize();
    int width = 0;
    int height = 0;
    if (wantWidth)
    {
        // Laid out as narrow as can be, the content is as wide as its widest
        // unbreakable part; the body's right margin lies beyond that overflow.
        page()->setViewportSize(QSize(5, availableHeight));
        width = frame->contentsSize().width() +
                frame->evaluateJavaScript(QString::fromLatin1(c_BodyRightEdgeScript)).toInt() +
                GetVerticalScrollbarWidth();
    }
    if (wantHeight)
    {
        page()->setViewportSize(QSize(wantWidth && width != availableWidth ? width : availableWidth,
                                      availableHeight));
        height = frame->evaluateJavaScript(QString::fromLatin1(c_ContentHeightScript)).toInt() +
                 GetHorizontalScrollbarHeight();
    }
    page()->setViewportSize(viewport);
    // Laid out at its own size again before the measurement ends, so that the
    // return to it counts as part of the measurement.
    UpdateLayout();
    m_MeasuringDepth = std::max(m_MeasuringDepth - 1, 0);
    if (!heldAlready)
        setUpdatesEnabled(true);
    return QSize(width, height);
}

bool UIPanel::BodyDisplayed()
{
    return page()->mainFrame()->evaluateJavaScript(
                                   QStringLiteral("!document.body || document.body.getClientRects().length > 0"))
        .toBool();
}

int UIPanel::GetDockedWidth(int availableWidth, int availableHeight)
{
    if (m_Resizable)
        return BodyDisplayed() ? m_StoredSize.width() : 0;
    m_DockedWidth = CalculateSize(true, false, availableWidth, availableHeight).width();
    m_DockedAvailable = QSize(availableWidth, availableHeight);
    m_DockedWidthMeasured = true;
    return m_DockedWidth;
}

int UIPanel::GetDockedHeight(int availableWidth, int availableHeight)
{
    if (m_Resizable)
        return BodyDisplayed() ? m_StoredSize.height() : 0;
    m_DockedHeight = CalculateSize(false, true, availableWidth, availableHeight).height();
    m_DockedAvailable = QSize(availableWidth, availableHeight);
    m_DockedHeightMeasured = true;
    return m_DockedHeight;
}

QSize UIPanel::sizeHint() const
{
    m_SizeHint = const_cast<UIPanel*>(this)->CalculateSize(true, true, 0, 0);
    m_SizeHintMeasured = true;
    return m_SizeHint;
}

void UIPanel::GetNeedsScrollbars(bool& horizontal, bool& vertical)
{
    UpdateLayout();
    QWebFrame* frame = page()->mainFrame();
    const QSize visible = page()->viewportSize();
    const QSize contents = frame->contentsSize();
    const bool empty = visible.width() == 0 || visible.height() == 0;
    horizontal = !empty && visible.width() < contents.width();
    vertical = !empty && visible.height() < contents.height();
}

bool UIPanel::HasHorizontalScrollbar() const
{
    return m_HorizontalScrollbar;
}

bool UIPanel::HasVerticalScrollbar() const
{
    return m_VerticalScrollbar;
}

void UIPanel::SetHorizontalScrollbar(bool on)
{
    if (on == m_HorizontalScrollbar)
        return;
    m_HorizontalScrollbar = on;
    ApplyScrollbars();
}

void UIPanel::SetVerticalScrollbar(bool on)
{
    if (on == m_VerticalScrollbar)
        return;
    m_VerticalScrollbar = on;
    ApplyScrollbars();
}

void UIPanel::ApplyScrollbars()
{
    // The frame's own scroll-bar policy cannot be switched back on once it was
    // off, so the page's root element decides through its overflow.
    page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("if (document.documentElement) { var s = document.documentElement.style;"
                       " s.overflowX = '%1'; s.overflowY = '%2'; }")
            .arg(QLatin1String(m_HorizontalScrollbar ? "scroll" : "hidden"),
                 QLatin1String(m_VerticalScrollbar ? "scroll" : "hidden")));
}

int UIPanel::GetHorizontalScrollbarHeight() const
{
    return page()->mainFrame()->scrollBarGeometry(Qt::Horizontal).height();
}

int UIPanel::GetVerticalScrollbarWidth() const
{
    return page()->mainFrame()->scrollBarGeometry(Qt::Vertical).width();
}

void UIPanel::UpdateScrollbars()
{
    static bool s_Updating = false;
    if (s_Updating || m_MeasuringDepth > 0)
        return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 5;
    if (m_Resizable && (width() < extent || height() < extent))
        return;
    s_Updating = true;
    bool horizontal = false;
    bool vertical = false;
    GetNeedsScrollbars(horizontal, vertical);
    if (horizontal != HasHorizontalScrollbar() || vertical != HasVerticalScrollbar())
    {
        SetHorizontalScrollbar(horizontal);
        SetVerticalScrollbar(vertical);
    }
    s_Updating = false;
}

bool UIPanel::event(QEvent* event)
{
    const UIPanelLinks& links = GetUIPanelLinks();
    if (QWidget* panelWindow = GetPanelWindowParent())
    {
        if (links.interceptChildPanelEvent && links.interceptChildPanelEvent(panelWindow, event, this))
            return true;
    }
    else if (event->type() == QEvent::MouseMove && links.dismissSizer)
    {
        links.dismissSizer();
    }
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        if (links.setFlyoutClickedInside)
            links.setFlyoutClickedInside(window());
        const int flyouts = FlyoutCount();
        const QWidget* popup = QApplication::activePopupWidget();
        const bool handled = QWebView::event(event);
        // The popup takes the release and the moves the page waits for.
        if (FlyoutCount() != flyouts || QApplication::activePopupWidget() != popup)
            ClearMouseState(this, true);
        return handled;
    }
    case QEvent::NativeGesture:
        OnNativeGestureEvent(this, static_cast<QNativeGestureEvent*>(event));
        return true;
    default:
        return QWebView::event(event);
    }
}

void UIPanel::mouseMoveEvent(QMouseEvent* event)
{
    EnsureWindowMapped(this);
    QWebView::mouseMoveEvent(event);
}

void UIPanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const QWebHitTestResult hit =
        page()->mainFrame()->hitTestContent(event->pos() - QPoint(margins.left(), margins.top()));
    // Text fields and text areas count as editable content.
    QWebFrame* frame = hit.frame();
    if (!hit.isContentEditable() || !frame || !GetUIPanelLinks().runTextEditMenu)
        return;
    EditCommandStates states;
    for (const wchar_t* command : c_EditMenuCommands)
        states.emplace_back(command, IsEditCommandEnabled(frame, command));
    std::wstring chosen;
    QPointer<QWebFrame> guarded(frame);
    if (GetUIPanelLinks().runTextEditMenu(window(), event->globalPos(), states, chosen) && guarded)
        ExecEditCommand(guarded, chosen);
}

void UIPanel::UpdateWindow()
{
    ::UpdateWindow(this);
}

QWidget* UIPanel::GetPanelWindowParent()
{
    return GetUIPanelLinks().getPanelWindow ? GetUIPanelLinks().getPanelWindow(this) : nullptr;
}

// A trackpad scroll goes to the page first; what it does not cancel, and any
// wheel turn, goes where the wheel routing sends it, else scrolls the page.
void UIPanel::wheelEvent(QWheelEvent* event)
{
    // The routing may hand the event back to a panel to scroll its page.
    static bool s_Routing = false;
    if (!s_Routing)
    {
        if (ProcessScrollGestureEvent(this, event))
            return;
        s_Routing = true;
        const bool routed = DispatchMouseWheel(this, event);
        s_Routing = false;
        if (routed)
            return;
    }
    QWebView::wheelEvent(event);
}

void UIPanel::resizeEvent(QResizeEvent* event)
{
    ++m_MeasuringDepth;
    QWebView::resizeEvent(event);
    --m_MeasuringDepth;
    if (!m_OwnerManagesScrollbars)
        UpdateScrollbars();
}

QWebElement UIPanel::FindElement(const std::wstring& id) const
{
    if (id.empty())
        return QWebElement();
    return ElementFromScript(page()->mainFrame(), QStringLiteral("document.getElementById(%1)")
                                                      .arg(QuoteForPageScript(QString::fromStdWString(id))));
}

void UIPanel::RemoveHTMLContent()
{
    page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("while (document.firstChild) document.removeChild(document.firstChild)"));
}

void UIPanel::SetCursor(const std::wstring& cursor)
{
    QWebElement body = page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    if (!body.isNull())
        body.setStyleProperty(QStringLiteral("cursor"), QString::fromStdWString(cursor));
}

const std::vector<UIPanel*>& GetUIPanels()
{
    return s_Panels;
}

std::vector<UIPanel*> GetUIPanels(QWidget* window)
{
    std::vector<UIPanel*> panels;
    if (!window)
        return panels;
    for (UIPanel* panel : s_Panels)
        if (panel->window() == window)
            panels.push_back(panel);
    return panels;
}

QWebElement FindElement(const std::wstring& id)
{
    if (id.empty())
        return QWebElement();
    for (UIPanel* panel : s_Panels)
    {
        QWebElement element = panel->FindElement(id);
        if (!element.isNull())
            return element;
    }
    return QWebElement();
}

void UpdateUIPanels()
{
    for (UIPanel* panel : s_Panels)
        panel->UpdateWindow();
}

UIPanel* FindUIPanel(const std::wstring& name)
{
    const QString wanted = QString::fromStdWString(name);
    for (UIPanel* panel : s_Panels)
    {
        if (QString::fromStdWString(panel->GetName()).compare(wanted, Qt::CaseInsensitive) == 0)
            return panel;
    }
    return nullptr;
}

UIPanel* IsUIPanel(QWidget* widget)
{
    return qobject_cast<UIPanel*>(widget);
}
