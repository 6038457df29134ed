#include "ui/PopupWindow.h"

#include "commands/WaitableObjectManager.h"
#include "script/PageScript.h"
#include "ui/CalculatingDialog.h"
#include "ui/Dialog.h"
#include "ui/ElementProperties.h"
#include "ui/Flyout.h"
#include "ui/PopupWindowObject.h"
#include "ui/UIPanel.h"
#include "views/WheelRouting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWebFrame>

namespace
{

// -1 as the page gives it: the integer, or a double that converts to it.
bool IsCancelValue(const QorVariant& value)
{
    return (value.GetKind() == QorVariant::KindInt32 || value.GetKind() == QorVariant::KindDouble) &&
           value.ToInt32() == -1;
}

} // namespace

IPopupWindowObject* GetPopupWindowObject(QWidget* widget)
{
    auto* top = dynamic_cast<QorWidget*>(widget);
    return top ? top->GetWindowObject<IPopupWindowObject>() : nullptr;
}

PopupWindowFrame::PopupWindowFrame(PopupWindow* owner, QWidget* parent, Qt::WindowFlags flags)
    : QorWidget(parent, flags), m_Owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (QorDocument* document = QorDocument::Current())
        document->SetCursor(this);
}

void PopupWindowFrame::wheelEvent(QWheelEvent* event)
{
    DispatchMouseWheel(this, event);
}

void PopupWindowFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && InCalculatingDialog() && QApplication::activeModalWidget() == window())
        if (WaitableObject* active = GetWaitableObjectManager().GetActiveWaitableObject())
        {
            active->Cancel(CancelReason_Escape);
            event->accept();
            return;
        }
    QorWidget::keyPressEvent(event);
}

void PopupWindowFrame::paintEvent(QPaintEvent* event)
{
    if (m_Owner)
        m_Owner->OnFramePaint(event);
}

void PopupWindowFrame::resizeEvent(QResizeEvent* event)
{
    QorWidget::resizeEvent(event);
    if (m_Owner)
        m_Owner->OnFrameResized(size());
}

void PopupWindowFrame::closeEvent(QCloseEvent* event)
{
    if (!m_Owner)
    {
        event->accept();
        return;
    }
    m_Owner->FrameClosing(event);
}

void PopupWindowFrame::changeEvent(QEvent* event)
{
    QorWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_Owner)
        if (IPopupWindowObject* object = m_Owner->GetWindowObject())
            object->OnWindowPositionChanged();
}

QOR_SCRIPTABLE_MEMBERS(PopupWindow, WaitableObject)
{
    table.Getter(L"window", &PopupWindow::get_window);
    table.Getter(L"htmlWindow", &PopupWindow::get_htmlWindow);
    table.Getter(L"htmlDocument", &PopupWindow::get_htmlDocument);
}

PopupWindow::~PopupWindow()
{
    // A popup that goes while its window is open (its manager went first)
    // closes the window; the close handling that needs the popup runs here,
    // as the popup can no longer be held while it closes.
    m_Subscribed = false;
    if (m_Frame)
    {
        m_Frame->DetachOwner();
        if (m_WindowObject)
            m_WindowObject->OnWindowClosed();
        m_Frame->close();
    }
}

void PopupWindow::ExpandPartialUrl(const std::wstring& url, std::wstring& expanded)
{
    if (url.compare(0, 6, L"qor://") == 0 || url.compare(0, 6, L"<html>") == 0)
        expanded = url;
    else
        expanded = L"qor://ui/" + url;
}

void PopupWindow::Initialize(QWidget* parent, Qt::WindowFlags flags, const std::wstring& url)
{
    m_Frame = new PopupWindowFrame(this, parent, flags);
    m_WindowObject = GetPopupWindowObject(m_Frame);
    m_WindowObjectRef = m_WindowObject ? m_WindowObject->GetScriptable() : nullptr;
    UIPanel* panel = UIPanel::Create(m_WindowObjectRef.Get(), DockFill, false, QSize(-1, -1));
    panel->setParent(m_Frame);
    m_Panel = panel;
    m_Subscribed = true;
    // The callbacks reach the popup only while its frame still names it as owner.
    QPointer<PopupWindowFrame> frame(m_Frame);
    panel->AddFinishedLoadingCallback(
        [this, frame](UIPanel*)
        {
            if (frame && frame->GetOwner() == this && m_Subscribed)
                OnUIPanelFinishedLoading();
        });
    panel->AddLayoutChangedCallback(
        [this, frame](UIPanel*)
        {
            if (frame && frame->GetOwner() == this && m_Subscribed)
                OnLayoutChanged();
        });
    std::wstring expanded;
    ExpandPartialUrl(url, expanded);
    panel->load(expanded);
}

void PopupWindow::OnUIPanelFinishedLoading()
{
    if (!m_Frame)
        return;
    CRefPtr<PopupWindow> keep(this);
    if (IsWaiting())
        SetUIEvent(L"display");
    OnBeforeInitialShowWindow();
    if (!m_Frame)
        return;
    m_Frame->setAttribute(Qt::WA_DontShowOnScreen, true);
    m_Frame->show();
    OnInitialShowWindow();
    if (!m_Frame)
        return;
    m_Frame->hide();
    m_Frame->setAttribute(Qt::WA_DontShowOnScreen, false);
    m_Frame->show();
    OnAfterInitialShowWindow();
}

void PopupWindow::FrameClosing(QCloseEvent* event)
{
    if (IsWaiting())
    {
        event->ignore();
        ExitWait();
        return;
    }
    CRefPtr<PopupWindow> keep(this);
    m_Subscribed = false;
    // A popup leaves the toolkit's open popups before anyone hears of its close: a modal box that a close
    // handler shows (a command typed into a field's entry flyout that fails) first closes every open popup,
    // and would ask this one, already inside its close, again and again.
    if (m_Frame && m_Frame->windowType() == Qt::Popup)
        m_Frame->hide();
    if (m_WindowObject)
        m_WindowObject->OnWindowClosed();
    OnWindowClosed();
    if (m_Frame)
        m_Frame->DetachOwner();
    event->accept();
}

QWebFrame* PopupWindow::GetFrame() const
{
    return m_Panel ? m_Panel->page()->mainFrame() : nullptr;
}

QWebElement PopupWindow::GetDocument() const
{
    QWebFrame* frame = GetFrame();
    return frame ? frame->documentElement() : QWebElement();
}

QWebElement PopupWindow::GetBody() const
{
    QWebFrame* frame = GetFrame();
    return frame ? frame->findFirstElement(QStringLiteral("body")) : QWebElement();
}

std::wstring PopupWindow::GetUrl() const
{
    return m_Panel ? m_Panel->GetName() : std::wstring();
}

QWebElement PopupWindow::FindElement(const std::wstring& id) const
{
    return m_Panel ? m_Panel->FindElement(id) : QWebElement();
}

bool PopupWindow::GetElementProperty(const std::wstring& id, const std::wstring& name, std::wstring& value) const
{
    return ::GetElementProperty(FindElement(id), name, value);
}

bool PopupWindow::GetElementProperty(const std::wstring& id, const std::wstring& name, bool& value) const
{
    return ::GetElementProperty(FindElement(id), name, value);
}

bool PopupWindow::GetElementProperty(const std::wstring& id, const std::wstring& name, double& value) const
{
    return ::GetElementProperty(FindElement(id), name, value);
}

void PopupWindow::SetScriptGlobal(const std::wstring& name, const QorVariant& value)
{
    if (m_Panel)
        m_Panel->SetPageGlobal(name, value);
}

void PopupWindow::GetScriptGlobal(const std::wstring& name, QorVariant& value) const
{
    GetGlobal(GetFrame(), name, value);
}

bool PopupWindow::GetScriptGlobal(const std::wstring& name, std::wstring& value) const
{
    return HasScriptGlobal(name) && GetGlobal(GetFrame(), name, value);
}

bool PopupWindow::GetScriptGlobal(const std::wstring& name, unsigned& value) const
{
    return HasScriptGlobal(name) && GetGlobal(GetFrame(), name, value);
}

bool PopupWindow::GetScriptGlobal(const std::wstring& name, double& value) const
{
    return HasScriptGlobal(name) && GetGlobal(GetFrame(), name, value);
}

bool PopupWindow::GetScriptGlobal(const std::wstring& name, bool& value) const
{
    return HasScriptGlobal(name) && GetGlobal(GetFrame(), name, value);
}

bool PopupWindow::HasScriptGlobal(const std::wstring& name) const
{
    return HasGlobal(GetFrame(), name);
}

QorVariant PopupWindow::CallScriptFunction(const std::wstring& name)
{
    return CallScriptFunctionVar(GetFrame(), name);
}

QorVariant PopupWindow::CallScriptFunction(const std::wstring& name, const QorVariant& arg)
{
    return CallScriptFunctionVar(GetFrame(), name, arg);
}

QorVariant PopupWindow::CallScriptFunction(const std::wstring& name, const QorVariant* args, size_t count)
{
    return CallScriptFunctionVar(GetFrame(), name, args, count);
}

bool PopupWindow::DoModal(QorVariant& result)
{
    if (!m_WindowObject)
        return false;
    // The window object outlives the frame; this popup may lose its last other holder meanwhile.
    CRefPtr<PopupWindow> keep(this);
    CRefPtr<QorScriptable> object(m_WindowObjectRef);
    result = m_WindowObject->DoModal();
    return !IsCancelValue(result);
}

bool PopupWindow::DoModal()
{
    QorVariant ignored;
    return DoModal(ignored);
}

void PopupWindow::ExitWait()
{
    if (!IsWaiting())
        return;
    CRefPtr<PopupWindow> keep(this);
    QorVariant value = m_WindowObject ? m_WindowObject->GetDialogReturnValue() : QorVariant();
    if (value.IsUndefined() || value.ToInt32() == -1)
        Cancel(CancelReason_Other);
    else
        SetFinished();
    GetWaitableObjectManager().CancelNestedAfter(this);
}

QorVariant PopupWindow::get_window()
{
    return QorVariant(m_WindowObjectRef.Get());
}

QorVariant PopupWindow::get_htmlWindow()
{
    if (GetDocument().isNull())
        return QorVariant();
    return QorVariant(CreateQorScriptableWrapper(GetFrame()));
}

QorVariant PopupWindow::get_htmlDocument()
{
    if (GetDocument().isNull())
        return QorVariant();
    CRefPtr<QorScriptable> window(CreateQorScriptableWrapper(GetFrame()));
    QorVariant document;
    if (window)
        window->GetProperty(L"document", document);
    return document;
}

PopupWindow* FindPopupWindow(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (Dialog* dialog = GetDialog(widget))
        return dialog;
    return GetFlyout(widget);
}

PopupWindow* GetFocusedPopupWindow()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? FindPopupWindow(focus->window()) : nullptr;
}
