#include "ui/PanelWindow.h"

#include "runtime/AppFolders.h"
#include "runtime/DialogServices.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/NativeWindow.h"
#include "runtime/Settings.h"
#include "runtime/SystemServices.h"
#include "runtime/WindowPlacement.h"
#include "ui/Dialog.h"
#include "ui/PanelLayoutFile.h"
#include "ui/PopupWindowObject.h"
#include "ui/SidePaneFitting.h"
#include "ui/SizerWidget.h"
#include "ui/XmlDocument.h"
#include "views/ViewPanel.h"
#include "views/WheelRouting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <list>

namespace
{
// The name under which a resizable panel remembers its size.
std::wstring PanelSizeName(const std::wstring& persistKey, const UIPanel* panel)
{
    return persistKey + L"::" + panel->GetName();
}

bool IsSideDock(DockSide_t side)
{
    return side == DockLeft || side == DockRight;
}

const wchar_t* const c_SidePane = L"qor://ui/SidePane.htm";

// The side pane's height at its last fitting, whichever window showed it.
int s_LastSidePaneHeight = -1;
} // namespace

PanelWindow::PanelWindow() : QorWidget(nullptr, Qt::Window)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QorDocument* document = GetQorDocument())
        document->SetCursor(this);
}

PanelWindow::~PanelWindow()
{
    DismissSizerOf(this);
}

QorScriptable* PanelWindow::GetScriptObject() const
{
    IPopupWindowObject* object = GetWindowObject<IPopupWindowObject>();
    return object ? object->GetScriptable() : nullptr;
}

void PanelWindow::LoadLayoutFromXml(const std::wstring& fileName, const wchar_t* fallbackLayout)
{
    const std::wstring path = GetUIDir() + fileName;
    QDomDocument document = LoadXML(path);
    bool usable = !document.isNull();
    if (usable)
    {
        const std::vector<PanelLayoutEntry> entries = ReadPanelLayout(document);
        usable = std::any_of(entries.begin(), entries.end(),
                             [](const PanelLayoutEntry& entry) { return entry.kind == PanelLayoutEntry::Panel; });
    }
    if (!usable && fallbackLayout)
    {
        QOR_LOG("The layout file " << FileNameW2A(path) << " is missing or names no panel; using the built-in layout");
        qWarning().noquote() << "The layout file" << QString::fromStdWString(path)
                             << "is missing or names no panel; the built-in layout is used";
        document = ParseXML(fallbackLayout);
    }
    LoadLayout(document);
}

void PanelWindow::LoadLayout(const QDomDocument& document)
{
    for (const PanelLayoutEntry& entry : ReadPanelLayout(document))
    {
        if (entry.kind == PanelLayoutEntry::Panel)
            LoadUIPanel(entry.src, entry.dock, entry.resizable, entry.size);
        else
            InitViewPanel();
    }
    if (m_Panels.empty())
    {
        FinishedLoading();
        return;
    }
    // A page that never finishes loading must not keep the window hidden for ever.
    m_ShowTimeout = new QTimer(this);
    m_ShowTimeout->setSingleShot(true);
    connect(m_ShowTimeout, &QTimer::timeout, this,
            [this]
            {
                for (UIPanel* panel : m_Panels)
                    if (!panel->IsLoaded())
                        qWarning().noquote() << "The page" << QString::fromStdWString(panel->GetName())
                                             << "has not loaded; the window shows without it";
                FinishedLoading();
            });
    m_ShowTimeout->start(c_ShowTimeoutMilliseconds);
}

UIPanel* PanelWindow::LoadUIPanel(const std::wstring& src, DockSide_t dockSide, bool resizable, const QSize& size)
{
    UIPanel* panel = UIPanel::Create(GetScriptObject(), dockSide, resizable, size);
    panel->setParent(this);
    m_Panels.push_back(panel);
    panel->AddFinishedLoadingCallback([this](UIPanel* loaded) { OnUIPanelFinishedLoading(loaded); });
    panel->SetOwnerManagesScrollbars(!resizable);
    panel->load(src);
    return panel;
}

void PanelWindow::InitViewPanel()
{
    // The last view panel of the file is the window's.
    delete m_ViewPanel.data();
    ViewPanel* viewPanel = ViewPanel::Create(GetScriptObject());
    viewPanel->setParent(this);
    viewPanel->show();
    m_ViewPanel = viewPanel;
}

void PanelWindow::OnUIPanelFinishedLoading(UIPanel*)
{
    if (std::all_of(m_Panels.begin(), m_Panels.end(), [](const UIPanel* panel) { return panel->IsLoaded(); }))
        FinishedLoading();
}

void PanelWindow::FinishedLoading()
{
    if (m_FinishedLoading)
        return;
    m_FinishedLoading = true;
    if (m_ShowTimeout)
        m_ShowTimeout->stop();
    for (UIPanel* panel : m_Panels)
    {
        int width = 0;
        int height = 0;
        if (panel->IsResizable() && GetRememberedDialogSize(PanelSizeName(GetPersistKey(), panel), width, height))
            panel->SetStoredSize(QSize(std::max(width, 20), std::max(height, 20)));
    }
    bool restored = false;
    const std::wstring section = GetSavePositionSectionName();
    std::wstring position;
    if (!section.empty() && Settings.GetString(section, L"PositionData", position))
        restored = RestoreWindowPosition(this, position);
    OnBeforeInitialShowWindow();
    if (!ShouldShowWindow())
        return;
    show();
    if (!restored)
        CenterWindow(this);
    OnAfterInitialShowWindow();
}

int PanelWindow::PlaceDockedPanel(UIPanel* panel, const QRect& rect, QRect& remaining, bool sendResize)
{
    remaining = rect;
    const DockSide_t side = panel->GetDockSide();
    int wanted = 0;
    QRect geometry;
    if (IsSideDock(side))
    {
        wanted = panel->GetDockedWidth(rect.width(), rect.height());
        const int size = std::clamp(wanted, 0, std::max(rect.width(), 0));
        if (side == DockLeft)
        {
            geometry = QRect(rect.left(), rect.top(), size, rect.height());
            remaining.setLeft(rect.left() + size);
        }
        else
        {
            geometry = QRect(rect.right() - size + 1, rect.top(), size, rect.height());
            remaining.setRight(rect.right() - size);
        }
    }
    else if (side == DockTop || side == DockBottom)
    {
        wanted = panel->GetDockedHeight(rect.width(), 5);
        const int size = std::clamp(wanted, 0, std::max(rect.height(), 0));
        if (side == DockTop)
        {
            geometry = QRect(rect.left(), rect.top(), rect.width(), size);
            remaining.setTop(rect.top() + size);
        }
        else
        {
            geometry = QRect(rect.left(), rect.bottom() - size + 1, rect.width(), size);
            remaining.setBottom(rect.bottom() - size);
        }
    }
    else
    {
        return 0;
    }
    panel->setGeometry(geometry);
    if (sendResize)
    {
        QResizeEvent resize(geometry.size(), geometry.size());
        QCoreApplication::sendEvent(panel, &resize);
    }
    return wanted;
}

void PanelWindow::PlacePanel(UIPanel* panel, QRect& remaining, int& minWidth, int& minHeight, bool fromResize)
{
    const DockSide_t side = panel->GetDockSide();
    if (side == DockFill)
    {
        panel->setGeometry(remaining);
        remaining = QRect(0, 0, 0, 0);
        return;
    }
    if (side == DockNone)
        return;
    QRect next;
    int wanted = PlaceDockedPanel(panel, remaining, next, m_FirstLayoutPending);
    if (!panel->IsResizable())
    {
        // A panel that sizes itself: its scroll bar across the docking direction may come or go with the
        // new size, which changes the size it needs.
        const bool across = IsSideDock(side);
        const bool had = across ? panel->HasVerticalScrollbar() : panel->HasHorizontalScrollbar();
        panel->UpdateScrollbars();
        const bool has = across ? panel->HasVerticalScrollbar() : panel->HasHorizontalScrollbar();
        if (had != has)
            wanted = PlaceDockedPanel(panel, remaining, next, m_FirstLayoutPending);
    }
    if (fromResize && IsSideDock(side) && panel->GetName() == c_SidePane)
        FitSidePane(panel, remaining, next, wanted);
    (IsSideDock(side) ? minWidth : minHeight) += wanted;
    remaining = next;
}

void PanelWindow::DoLayout(bool fromResize)
{
    if (m_InLayout)
        return;
    m_InLayout = true;
    MacDisableWindowUpdate holdUpdates;
    if (!fromResize)
        holdUpdates.Start(this);
    QRect remaining = rect();
    int minWidth = 0;
    int minHeight = 0;
    for (UIPanel* panel : m_Panels)
        PlacePanel(panel, remaining, minWidth, minHeight, fromResize);
    if (m_ViewPanel && !remaining.isEmpty())
        m_ViewPanel->setGeometry(remaining);
    if (minimumWidth() < 1 || minimumHeight() < 1)
        setMinimumSize(minWidth, minHeight);
    for (UIPanel* panel : m_Panels)
        panel->StopParentLayoutTimer();
    m_LastLayoutTick = QorGetTickCount();
    const bool first = m_FirstLayoutPending;
    m_FirstLayoutPending = false;
    m_InLayout = false;
    if (first)
        OnFirstLayoutComplete();
}

bool PanelWindow::event(QEvent* event)
{
    switch (event->type())
    {
    case QEvent::UpdateRequest:
        for (UIPanel* panel : m_Panels)
            panel->PrepareForUpdate();
        // A layout request follows, after which the window repaints.
        if (m_RepaintAfterLayout)
            return true;
        break;
    case QEvent::LayoutRequest:
        event->accept();
        DoLayout(false);
        if (m_RepaintAfterLayout)
        {
            m_RepaintAfterLayout = false;
            repaint();
        }
        return true;
    default:
        break;
    }
    return QorWidget::event(event);
}

void PanelWindow::wheelEvent(QWheelEvent* event)
{
    DispatchMouseWheel(this, event);
}

void PanelWindow::keyPressEvent(QKeyEvent* event)
{
    // Control+Meta+F, and F11 as desktops here expect, toggle full screen.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F && modifiers == (Qt::ControlModifier | Qt::MetaModifier)) ||
        (event->key() == Qt::Key_F11 && modifiers == Qt::NoModifier))
    {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
        event->accept();
    }
}

void PanelWindow::resizeEvent(QResizeEvent*)
{
    DoLayout(true);
}

void PanelWindow::SavePositionAndPanelSizes()
{
    if (IPopupWindowObject* object = GetWindowObject<IPopupWindowObject>())
        object->OnWindowClosed();
    const std::wstring section = GetSavePositionSectionName();
    if (!section.empty())
    {
        const std::wstring position = SaveWindowPosition(this);
        if (!position.empty())
            Settings.SetString(section, L"PositionData", position);
    }
    for (UIPanel* panel : m_Panels)
    {
        if (!panel->IsResizable())
            continue;
        const QSize stored = panel->GetStoredSize();
        const bool side = IsSideDock(panel->GetDockSide());
        RememberDialogSize(PanelSizeName(GetPersistKey(), panel), side ? stored.width() : panel->width(),
                           side ? panel->height() : stored.height());
    }
}

void PanelWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    SavePositionAndPanelSizes();
}

void PanelWindow::changeEvent(QEvent* event)
{
    QorWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (IPopupWindowObject* object = GetWindowObject<IPopupWindowObject>())
        object->OnWindowPositionChanged();
    EnsureWindowMapped(this);
    HideDialogsOnMinimize(isMinimized());
}

void PanelWindow::HideDialogsOnMinimize(bool minimized)
{
    const bool entering = minimized && !m_WasMinimized;
    const bool leaving = !minimized && m_WasMinimized;
    m_WasMinimized = minimized;
    // Restoring while a modal dialog runs leaves the dialogs hidden until the next restore.
    if (!entering && !(leaving && !GetModalDialog()))
        return;
    std::list<Dialog*> dialogs;
    GetDialogs(dialogs);
    for (Dialog* dialog : dialogs)
    {
        QWidget* frame = dialog->GetFrameWidget();
        IPopupWindowObject* object = dialog->GetWindowObject();
        if (!frame || (object && object->IsModalLoopRunning()) || frame->windowModality() == Qt::WindowModal ||
            frame->parentWidget() != this)
            continue;
        if (entering && frame->isVisible())
        {
            frame->hide();
            dialog->m_bHiddenByMinimize = true;
        }
        else if (leaving && !frame->isVisible() && dialog->m_bHiddenByMinimize)
        {
            dialog->m_bHiddenByMinimize = false;
            frame->show();
        }
    }
}

bool PanelWindow::InterceptChildPanelEvent(QEvent* event, Viewport* viewport, UIPanel*)
{
    return InterceptForSizer(this, event, viewport);
}

PanelWindow* GetPanelWindow(QWidget* widget)
{
    return widget ? qobject_cast<PanelWindow*>(widget->window()) : nullptr;
}

void PanelWindow::FitSidePane(UIPanel* panel, const QRect& rect, QRect& next, int& wanted)
{
    // A height seen before the page is there would never reach it.
    if (!panel->IsLoaded())
        return;
    const bool had = SidePaneHasScrollBar(panel);
    bool compact = had;
    if (rect.height() != s_LastSidePaneHeight)
    {
        s_LastSidePaneHeight = rect.height();
        compact = SetSidePaneContextAreaMinHeight(panel, rect.height()) && (had || SidePaneHasScrollBar(panel));
    }
    if (!compact)
        return;
    CompactCommandPalettes();
    if (!SidePaneHasScrollBar(panel))
        wanted = PlaceDockedPanel(panel, rect, next, m_FirstLayoutPending);
}
