/*
 * Joins the select box inside the page to the application's keyboard handling and events.
 * OnContentReady runs the wrapping script, whose listeners turn focus, blur and change into
 * attributes; OnAttributeChanged reads those and calls OnFocusChanged or OnChanged. Focus makes
 * the element the keyboard input handler, after which OnKeyPressEvent sees the keys and opens or
 * closes the list with synthetic mouse and key events. s_Focused is a plain pointer to the focused
 * object, so losing the focus, removal and destruction each clear it.
 */
#include "ui/SelectElement.h"

#include "ui/ElementRegistry.h"
#include "ui/Flyout.h"
#include "ui/PageFocus.h"
#include "ui/StringTables.h"
#include "ui/UIPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace
{

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:Select", &RegisterElementHelper<QorSelect>::Construct), true);

QorSelect* s_Focused = nullptr;

// Moves the element's content into a select box of its own and passes the
// box's properties and methods through; focus, blur and change show as
// attributes of the element, which native code hears of.
const char* const c_WrapScript = R"JS(
(function (host) {
    if (host.__qorSelect) return;
    var box = document.createElement('select');
    box.className = 'QorSelectBox';
    if (host.hasAttribute('disabled')) box.disabled = true;
    while (host.firstChild) {
        var child = host.firstChild;
        if (child.nodeType === 1 && child.tagName === 'QOR:OPTION') {
            var option = document.createElement('option');
            for (var i = 0; i < child.attributes.length; ++i)
                option.setAttribute(child.attributes[i].name, child.attributes[i].value);
            option.textContent = child.textContent;
            host.removeChild(child);
            child = option;
        }
        box.appendChild(child);
    }
    host.appendChild(box);
    Object.defineProperty(host, '__qorSelect', {value: box});
    ['value', 'selectedIndex', 'options', 'length', 'selectedOptions', 'type', 'multiple', 'size', 'name']
        .forEach(function (name) {
            Object.defineProperty(host, name, {configurable: true,
                get: function () { return box[name]; }, set: function (v) { box[name] = v; }});
        });
    ['add', 'remove', 'item', 'namedItem', 'focus', 'blur'].forEach(function (name) {
        Object.defineProperty(host, name, {configurable: true,
            value: function () { return box[name].apply(box, arguments); }});
    });
    var changes = 0;
    box.addEventListener('focus', function () { host.setAttribute('qor-focused', ''); });
    box.addEventListener('blur', function () { host.removeAttribute('qor-focused'); });
    box.addEventListener('change', function () { host.setAttribute('qor-changes', String(++changes)); });
})(this)
)JS";

} // namespace

QorSelect::~QorSelect()
{
    if (s_Focused == this)
        s_Focused = nullptr;
    ClearKeyboardInputHandler(this);
}

QorSelect* QorSelect::GetFocused()
{
    return s_Focused;
}

void QorSelect::OnContentReady()
{
    QWebElement element = GetWebElement();
    if (element.isNull())
        return;
    // A second run finds the host's __qorSelect property and stops, so the options are not wrapped
    // twice. Attributes are copied to the new options, which is how "textid" gets to where SetText
    // looks for it. The change listener writes a growing count, so that each change gives the
    // attribute a new value.
    element.evaluateJavaScript(QString::fromLatin1(c_WrapScript));
    TableTextElement::OnContentReady();
}

void QorSelect::SetText()
{
    QWebElement element = GetWebElement();
    if (element.isNull())
        return;
    for (QWebElement option : element.findAll(QStringLiteral("option[textid]")))
    {
        const std::wstring key = option.attribute(QStringLiteral("textid")).toStdWString();
        if (!key.empty())
            option.setPlainText(QString::fromStdWString(GetText(key)));
    }
}

void QorSelect::OnRemovedFromDocument()
{
    TableTextElement::OnRemovedFromDocument();
    // A removed element counts as blurred, whether or not the page sent a blur event.
    OnFocusChanged(false);
}

void QorSelect::OnAttributeChanged(const std::wstring& name)
{
    if (name == L"qor-focused")
    {
        std::wstring ignored;
        // The script sets the attribute with an empty value, so its presence is the answer and the
        // text is ignored.
        OnFocusChanged(GetAttribute(L"qor-focused", ignored));
    }
    else if (name == L"qor-changes")
        OnChanged();
}

void QorSelect::OnFocusChanged(bool focused)
{
    m_Focused = focused;
    if (focused)
    {
        s_Focused = this;
        SetKeyboardInputHandler(this);
        return;
    }
    // Another box may have taken the focus already; its entry must stay.
    if (s_Focused == this)
        s_Focused = nullptr;
    // The open list holds the focus for a moment; the box still takes its keys.
    if (!IsPopupShown())
        ClearKeyboardInputHandler(this);
}

void QorSelect::OnChanged()
{
    // Keeps the object alive through both calls, should a listener drop the last other reference.
    CRefPtr<WebKitControl> keep(this);
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    FireCommandUIEvent();
}

bool QorSelect::IsPopupShown() const
{
    // The box's list is the toolkit's popup window while the box has the focus;
    // a flyout is a popup of another kind.
    QWidget* popup = QApplication::activePopupWidget();
    // m_Focused goes false when the popup takes the focus, so being the current keyboard handler
    // counts as well. OnFocusChanged relies on this, as it clears the flag before asking.
    return popup && !IsFlyout(popup) &&
           (m_Focused || IsCurrentKeyboardInputHandler(const_cast<QorSelect*>(this)));
}

void QorSelect::SendEnterToClosePopup()
{
    CRefPtr<WebKitControl> keep(this);
    QWidget* target = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget())
        target = popup->focusWidget() ? popup->focusWidget() : popup;
    if (!target)
        return;
    // sendEvent delivers before it returns, so the event can live on the stack and callers can ask
    // at once whether the list has closed.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
}

void QorSelect::OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (IsPopupShown())
    {
        stop = true;
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
            m_KeyboardUsed = true;
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        {
            SendEnterToClosePopup();
            // Posted, so the panel gets the Tab after this key press has been dealt with; the
            // queue owns the event and deletes it.
            if (UIPanel* panel = GetUIPanel())
                QApplication::postEvent(panel, new QKeyEvent(QEvent::KeyPress, key, event->modifiers()));
            EnableFocusDecorations(GetFrame());
            handled = true;
        }
        else if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt)
        {
            SendEnterToClosePopup();
            handled = true;
        }
        // The list is asked about again because the calls above may have closed it.
        if (m_KeyboardUsed && !IsPopupShown())
            EnableFocusDecorations(GetFrame());
        return;
    }
    // For these keys stop is set but handled stays false, unless Alt with an arrow opens the list
    // below.
    if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
        key == Qt::Key_Up || key == Qt::Key_Down)
        stop = true;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt)
    {
        OpenPopup();
        handled = true;
    }
}

void QorSelect::OpenPopup()
{
    // The engine opens the list when the box is pressed.
    UIPanel* panel = GetUIPanel();
    const QRect box = GetScreenRect();
    if (!panel || box.isNull())
        return;
    // The box's centre is in screen coordinates; the mouse events carry it both that way and
    // relative to the panel.
    const QPoint at = panel->mapFromGlobal(box.center());
    QMouseEvent press(QEvent::MouseButtonPress, at, box.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box.center(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &release);
}
