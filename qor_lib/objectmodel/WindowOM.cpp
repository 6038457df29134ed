#include "objectmodel/WindowOM.h"

#include "runtime/Document.h"
#include "runtime/DocumentComponents.h"
#include "runtime/EventLoop.h"
#include "runtime/WindowPlacement.h"
#include "script/Dictionary.h"
#include "script/MethodArgs.h"
#include "ui/Dialog.h"
#include "ui/Flyout.h"
#include "ui/MouseState.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"

#include <list>
#include <vector>

namespace
{

const wchar_t* StateProperty(WindowOM::WindowState_t state)
{
    switch (state)
    {
    case WindowOM::WindowState_Maximized:
        return L"isMaximized";
    case WindowOM::WindowState_Minimized:
        return L"isMinimized";
    case WindowOM::WindowState_Restored:
        return L"isRestored";
    case WindowOM::WindowState_Closed:
        return L"isClosed";
    default:
        return nullptr;
    }
}

QorVariant Pair(const wchar_t* first, int firstValue, const wchar_t* second, int secondValue)
{
    auto* bag = new DictionaryObject();
    bag->AddProperty(first, QorVariant(int32_t(firstValue)));
    bag->AddProperty(second, QorVariant(int32_t(secondValue)));
    return QorVariant(static_cast<QorScriptable*>(bag));
}

bool IsNumber(const QorVariant& value)
{
    return value.GetKind() == QorVariant::KindInt32 || value.GetKind() == QorVariant::KindDouble;
}

// Both named properties of the object, as integers.
bool ReadPair(QorScriptable& object, const wchar_t* first, const wchar_t* second, int32_t& a, int32_t& b)
{
    QorVariant x, y;
    if (!object.GetProperty(first, x) || !object.GetProperty(second, y) || x.IsUndefined() || y.IsUndefined())
        return false;
    a = x.ToInt32();
    b = y.ToInt32();
    return true;
}

// The two integers of "move" and "resize"; false when they do not read, with the error for a missing
// first argument (unusable ones are ignored without one).
bool ReadXYArgs(MethodArgs& args, bool wantSize, int32_t& x, int32_t& y, QorVariant& error)
{
    QorVariant first;
    if (!args.GetArg(0, first))
    {
        error = ThrowRequiredArgMissing(0, first);
        return false;
    }
    const QorVariant* second = args.GetCount() > 1 ? &args.GetArgs()[1] : nullptr;
    return GetXYValues(first, second, wantSize, x, y);
}

std::shared_ptr<void> MakeWindowObject(QorWidget* widget)
{
    auto* object = new WindowOM(widget);
    object->AddRef();
    return std::shared_ptr<void>(static_cast<IPopupWindowObject*>(object),
                                 [object](void*) { object->Release(); });
}

[[maybe_unused]] const bool s_Installed = []
{
    SetWindowObjectFactory(&MakeWindowObject);
    ViewLinks& links = GetViewLinks();
    links.setWindowViewPanel = [](QorScriptable* window, QorScriptable* viewPanel)
    {
        if (auto* object = dynamic_cast<WindowOM*>(window))
            object->SetViewPanelObject(viewPanel);
    };
    links.getWindowViewPanel = [](QorScriptable* window) -> QorScriptable*
    {
        auto* object = dynamic_cast<WindowOM*>(window);
        return object ? object->GetViewPanelObject() : nullptr;
    };
    return true;
}();

} // namespace

QOR_SCRIPTABLE_MEMBERS(WindowOM, QorScriptableBase)
{
    using W = WindowOM;
    table.Getter(L"isMaximized", &W::get_isMaximized);
    table.Getter(L"isMinimized", &W::get_isMinimized);
    table.Getter(L"isRestored", &W::get_isRestored);
    table.Getter(L"isClosed", &W::get_isClosed);
    table.Method(L"maximize", &W::maximize);
    table.Method(L"minimize", &W::minimize);
    table.Method(L"restore", &W::restore);
    table.Method(L"close", &W::close);
    table.Method(L"endDialog", &W::endDialog);
    table.Getter(L"dialogReturnValue", &W::get_dialogReturnValue);
    table.Method(L"doModal", &W::doModal);
    table.Method(L"contentChanged", &W::contentChanged);
    table.Method(L"canChangeMaximizedSize", &W::canChangeMaximizedSize);
    table.Getter(L"viewPanel", &W::get_viewPanel);
    table.Method(L"getPosition", &W::getPosition);
    table.Method(L"getSize", &W::getSize);
    table.Method(L"getFrameSize", &W::getFrameSize);
    table.Method(L"move", &W::move);
    table.Method(L"resize", &W::resize);
}

bool GetXYValues(const QorVariant& first, const QorVariant* second, bool wantSize, int32_t& x, int32_t& y)
{
    if (IsNumber(first))
    {
        if (!second || !IsNumber(*second))
            return false;
        x = first.ToInt32();
        y = second->ToInt32();
        return true;
    }
    QorScriptable* object = first.IsObject() ? first.ToObject() : nullptr;
    if (!object)
        return false;
    return (wantSize && ReadPair(*object, L"width", L"height", x, y)) || ReadPair(*object, L"x", L"y", x, y);
}

WindowOM::WindowOM(QWidget* window) : m_Window(window) {}

WindowOM::~WindowOM() = default;

ViewPanel* WindowOM::GetViewPanel() const
{
    return GetWindowViewPanel(const_cast<WindowOM*>(this));
}

QorVariant WindowOM::DoModal()
{
    if (!m_Window || m_Ended)
        return m_ReturnValue;
    if (m_ModalRunning)
        return QorVariant(int32_t(-1));
    CRefPtr<WindowOM> keep(this);
    m_ModalRunning = true;
    QWidget* window = m_Window;
    const bool flyout = IsFlyout(window);
    std::vector<QPointer<QWidget>> hidden;
    if (window->isVisible())
    {
        window->activateWindow();
        if (!flyout && window->parentWidget())
            window->parentWidget()->setEnabled(false);
    }
    else if (!flyout)
    {
        // Other top-level dialogs step aside while this one runs; its owner stays.
        window->setWindowModality(Qt::WindowModal);
        std::list<Dialog*> dialogs;
        GetDialogs(dialogs);
        for (Dialog* dialog : dialogs)
        {
            QWidget* frame = dialog->GetFrameWidget();
            if (!frame || frame == window || frame == window->parentWidget() || !frame->isVisible())
                continue;
            if (QWidget* parent = frame->parentWidget(); parent && parent->parentWidget())
                continue;
            frame->hide();
            hidden.emplace_back(frame);
        }
    }
    QorEventLoop loop;
    m_Loop = &loop;
    if (!m_Ended)
        loop.ExecEventLoop();
    m_Loop = nullptr;
    for (const QPointer<QWidget>& frame : hidden)
        if (frame)
            frame->show();
    m_ModalRunning = false;
    return m_ReturnValue;
}

void WindowOM::End(const QorVariant& value, bool closeWindow)
{
    if (m_Ended)
        return;
    m_Ended = true;
    m_ReturnValue = value;
    if (QWidget* window = m_Window.data())
    {
        if (QWidget* parent = window->parentWidget())
        {
            parent->setEnabled(true);
            parent->window()->activateWindow();
        }
        if (closeWindow)
            window->close();
    }
    if (m_Loop)
        m_Loop->ExitEventLoop();
}

void WindowOM::EndDialog(const QorVariant& value)
{
    CRefPtr<WindowOM> keep(this);
    End(value, true);
}

void WindowOM::FireChangedOnWindowState(WindowState_t state)
{
    if (const wchar_t* name = StateProperty(state))
        GetPropertyChangeEventSource().NotifyChanged(name);
}

void WindowOM::SetWindowState(WindowState_t state)
{
    if (state == m_WindowState)
        return;
    const WindowState_t old = m_WindowState;
    m_WindowState = state;
    FireChangedOnWindowState(old);
    FireChangedOnWindowState(state);
}

void WindowOM::OnWindowClosed()
{
    CRefPtr<WindowOM> keep(this);
    if (m_ModalRunning && !m_Ended)
        End(QorVariant(int32_t(-1)), false);
    const WindowState_t old = m_WindowState;
    m_WindowState = WindowState_Closed;
    if (old != WindowState_Closed)
        FireChangedOnWindowState(old);
    FireChangedOnWindowState(WindowState_Closed);
    m_Window = nullptr;
}

void WindowOM::OnWindowPositionChanged()
{
    if (!m_Window)
        return SetWindowState(WindowState_Closed);
    // A maximized window keeps that flag while minimized (to come back maximized): minimized comes first.
    const Qt::WindowStates states = m_Window->windowState();
    SetWindowState((states & Qt::WindowMinimized)   ? WindowState_Minimized
                   : (states & Qt::WindowMaximized) ? WindowState_Maximized
                                                    : WindowState_Restored);
}

QorVariant WindowOM::get_isMaximized()
{
    return false;
}

QorVariant WindowOM::get_isMinimized()
{
    return m_WindowState == WindowState_Minimized;
}

QorVariant WindowOM::get_isRestored()
{
    return m_WindowState == WindowState_Restored;
}

QorVariant WindowOM::get_isClosed()
{
    return m_WindowState == WindowState_Closed;
}

QorVariant WindowOM::maximize(MethodArgs&)
{
    if (m_Window)
    {
        m_Window->showMaximized();
        ClearHovered();
    }
    return QorVariant();
}

QorVariant WindowOM::minimize(MethodArgs&)
{
    if (m_Window)
        m_Window->showMinimized();
    return QorVariant();
}

QorVariant WindowOM::restore(MethodArgs&)
{
    if (m_Window)
    {
        m_Window->showNormal();
        ClearHovered();
    }
    return QorVariant();
}

QorVariant WindowOM::close(MethodArgs&)
{
    if (m_Window)
        m_Window->close();
    return QorVariant();
}

QorVariant WindowOM::endDialog(MethodArgs& args)
{
    QorVariant value;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    EndDialog(value);
    return QorVariant();
}

QorVariant WindowOM::get_dialogReturnValue()
{
    return m_ReturnValue;
}

QorVariant WindowOM::doModal(MethodArgs&)
{
    return DoModal();
}

QorVariant WindowOM::contentChanged(MethodArgs&)
{
    return QorVariant();
}

QorVariant WindowOM::canChangeMaximizedSize(MethodArgs&)
{
    return false;
}

QorVariant WindowOM::get_viewPanel()
{
    return QorVariant(m_ViewPanel.Get());
}

QorVariant WindowOM::getPosition(MethodArgs&)
{
    const QPoint corner = m_Window ? m_Window->frameGeometry().topLeft() : QPoint();
    return Pair(L"x", corner.x(), L"y", corner.y());
}

QorVariant WindowOM::getSize(MethodArgs&)
{
    const QSize size = m_Window ? m_Window->geometry().size() : QSize(0, 0);
    return Pair(L"width", size.width(), L"height", size.height());
}

QorVariant WindowOM::getFrameSize(MethodArgs&)
{
    const QSize size = m_Window ? m_Window->frameGeometry().size() : QSize(0, 0);
    return Pair(L"width", size.width(), L"height", size.height());
}

QorVariant WindowOM::move(MethodArgs& args)
{
    int32_t x = 0, y = 0;
    QorVariant error;
    if (!ReadXYArgs(args, false, x, y, error))
        return error;
    if (m_Window && IsWindowCornerVisibleOnScreen(QPoint(x, y)))
        m_Window->move(x, y);
    return QorVariant();
}

QorVariant WindowOM::resize(MethodArgs& args)
{
    int32_t width = 0, height = 0;
    QorVariant error;
    if (!ReadXYArgs(args, true, width, height, error) || !m_Window)
        return error;
    const QSize least =
        m_Window->minimumSize().expandedTo(m_Window->minimumSizeHint()).expandedTo(QSize(1, 1));
    m_Window->resize(QSize(width, height).expandedTo(least));
    return QorVariant();
}
