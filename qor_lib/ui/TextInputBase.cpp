#include "ui/TextInputBase.h"

#include "commands/CommandUILink.h"
#include "runtime/DialogServices.h"
#include "runtime/NumberText.h"
#include "script/MethodArgs.h"
#include "ui/CoordinateInputs.h"
#include "ui/Dialog.h"
#include "ui/PageFocus.h"
#include "ui/PickerLinks.h"
#include "ui/UIPanel.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWebFrame>

#include <algorithm>
#include <vector>

namespace
{

// How long a reformatted value shows before the command goes on.
constexpr int c_PauseMilliseconds = 300;

bool (*s_DisableFlyout)() = nullptr;

std::vector<TextInputBase*>& RegisteredInputs()
{
    static std::vector<TextInputBase*> inputs;
    return inputs;
}

// The element's text field, with its attributes; the input properties its
// class does not give itself pass through to the field; focus, blur and the
// user's edits show as attributes of the element, which native code hears of.
// The field's own change event stays inside: the element fires its own.
const char* const c_WrapScript = R"JS(
(function (host) {
    if (host.__qorInput) return;
    var input = document.createElement('input');
    input.type = 'text';
    input.className = 'QorTextField';
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('autocomplete', 'off');
    ['value', 'size', 'maxlength', 'placeholder', 'readonly', 'name', 'wants_enter', 'title'].forEach(function (name) {
        if (host.hasAttribute(name)) input.setAttribute(name, host.getAttribute(name));
    });
    input.disabled = host.hasAttribute('disabled');
    host.textContent = '';
    host.appendChild(input);
    Object.defineProperty(host, '__qorInput', {value: input});
    ['value', 'selectionStart', 'selectionEnd', 'selectionDirection', 'defaultValue', 'readOnly', 'size',
     'maxLength', 'placeholder', 'type', 'form'].forEach(function (name) {
        if (!host.hasOwnProperty(name))
            Object.defineProperty(host, name, {configurable: true,
                get: function () { return input[name]; }, set: function (v) { input[name] = v; }});
    });
    ['focus', 'blur', 'select', 'setSelectionRange'].forEach(function (name) {
        if (!host.hasOwnProperty(name))
            Object.defineProperty(host, name, {configurable: true,
                value: function () { return input[name].apply(input, arguments); }});
    });
    var edits = 0;
    input.addEventListener('focus', function () { host.setAttribute('qor-focused', ''); });
    input.addEventListener('blur', function () { host.removeAttribute('qor-focused'); });
    input.addEventListener('input', function () { host.setAttribute('qor-edits', String(++edits)); });
    input.addEventListener('change', function (event) { event.stopPropagation(); });
    new MutationObserver(function () { input.disabled = host.hasAttribute('disabled'); })
        .observe(host, {attributes: true, attributeFilter: ['disabled']});
})(this)
)JS";

bool IsReturnOrEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(TextInputBase, WebKitControl)
{
    table.Method(L"onInput", &TextInputBase::onInput);
    table.Method(L"activateFlyout", &TextInputBase::activateFlyout);
    table.Method(L"activateInline", &TextInputBase::activateInline);
    table.Method(L"clear", &TextInputBase::clear);
    table.Getter(L"decimalPoint", &TextInputBase::get_decimalPoint);
}

TextInputBase::~TextInputBase()
{
    Unregister();
    if (m_Flyout && m_FlyoutCallback)
        m_Flyout->RemoveClosedCallback(m_FlyoutCallback);
}

QVariant TextInputBase::Evaluate(const QString& body)
{
    QWebElement element = GetWebElement();
    if (element.isNull())
        return QVariant();
    return element.evaluateJavaScript(QStringLiteral("(function (input) { %1 }).call(this, this.__qorInput)").arg(body));
}

void TextInputBase::OnContentReady()
{
    QWebElement element = GetWebElement();
    if (!element.isNull())
        element.evaluateJavaScript(QString::fromLatin1(c_WrapScript));
    OnInsertedIntoDocument();
}

std::wstring TextInputBase::GetText()
{
    return Evaluate(QStringLiteral("return input ? input.value : '';")).toString().toStdWString();
}

void TextInputBase::SetText(const std::wstring& text, bool force)
{
    if (!force && (HasFocus() || m_FlyoutActive))
        return;
    QWebElement element = GetWebElement();
    if (element.isNull())
        return;
    // The text goes in as a page value, never as page script.
    QWebElement input = element.findFirst(QStringLiteral("input.QorTextField"));
    if (!input.isNull())
        input.evaluateJavaScript(QStringLiteral("this.value = %1;").arg(QuoteForPageScript(QString::fromStdWString(text))));
}

bool TextInputBase::HasFocus()
{
    return Evaluate(QStringLiteral("return document.activeElement === input && document.hasFocus();")).toBool();
}

bool TextInputBase::IsTextEntryCharacter(wchar_t ch)
{
    return ch == L'-' || ch == L'.' || (ch >= L'0' && ch <= L'9');
}

bool TextInputBase::IsActiveInputHandler()
{
    return IsCurrentKeyboardInputHandler(this);
}

void TextInputBase::Register()
{
    if (m_Registered)
        return;
    m_Registered = true;
    RegisterTextInput(this);
}

void TextInputBase::Unregister()
{
    if (!m_Registered)
        return;
    m_Registered = false;
    UnregisterTextInput(this);
}

void TextInputBase::OnInsertedIntoDocument()
{
    bool autofocus = false;
    if (GetStyleBooleanProperty(L"autofocus", autofocus))
        m_NotRegistered = !autofocus;
    if (!m_NotRegistered)
        Register();
}

void TextInputBase::OnRemovedFromDocument()
{
    Unregister();
    ClearKeyboardInputHandler(this);
    CloseFlyoutWindow();
}

void TextInputBase::OnAttributeChanged(const std::wstring& name)
{
    if (name == L"qor-focused")
    {
        std::wstring ignored;
        OnFocusChanged(GetAttribute(L"qor-focused", ignored));
    }
    else if (name == L"qor-edits")
    {
        if (m_Focused)
            OnEdited();
    }
}

void TextInputBase::OnEdited()
{
    m_Edited = true;
}

void TextInputBase::OnFocusChanged(bool focused)
{
    if (focused == m_Focused)
        return;
    m_Focused = focused;
    if (focused)
    {
        SetKeyboardInputHandler(this);
        m_Edited = false;
        return;
    }
    if (m_FlyoutActive)
        return;
    ClearKeyboardInputHandler(this);
    CommitIfTyped();
}

bool TextInputBase::CommitIfTyped()
{
    if (!m_Edited && !m_Typed)
        return false;
    m_Edited = m_Typed = false;
    CRefPtr<WebKitControl> keep(this);
    Commit();
    return true;
}

void TextInputBase::OnMouseUp(const ElementMouseEvent& event)
{
    if (!IsLeftButtonEvent(event) || !GotMousePress() || m_FlyoutActive || m_FlyoutPage.empty() ||
        (s_DisableFlyout && s_DisableFlyout()))
        return;
    ActivateFlyout(false);
}

void TextInputBase::ActivateFlyout(bool selectAll)
{
    CRefPtr<WebKitControl> keep(this);
    m_CommitOnClose = false;
    if (selectAll || !IsSelectionInsideElement() ||
        Evaluate(QStringLiteral("return input.selectionStart === input.selectionEnd;")).toBool())
        Evaluate(QStringLiteral("input.focus(); input.select();"));
    bool disabled = false;
    GetStyleBooleanProperty(L"disableInputPanel", disabled);
    if (!disabled && !m_FlyoutPage.empty())
    {
        if (FlyoutManager* flyouts = GetFlyoutManager())
        {
            m_FlyoutActive = true;
            Flyout* flyout = flyouts->CreateFlyout(GetTopLevelWindow(), L"qor://ui/" + m_FlyoutPage, GetScreenRect(),
                                                   m_FlyoutShape, m_Flyout);
            if (flyout)
                m_FlyoutCallback = flyout->AddClosedCallback([this](Flyout*) { OnFlyoutClosed(); });
            else
                m_FlyoutActive = false;
        }
    }
    if (!IsActiveInputHandler())
        SetKeyboardInputHandler(this);
    if (const auto setTypedEntry = GetPickerLinks().setTypedEntry; setTypedEntry && IsPointPickerWaiting())
        setTypedEntry(true);
    InitializeFlyout();
}

void TextInputBase::InitializeFlyout()
{
    SetGlobalOnFlyout(L"TextInput", QorVariant(static_cast<QorScriptable*>(this)));
}

void TextInputBase::SetGlobalOnFlyout(const std::wstring& name, const QorVariant& value)
{
    if (m_Flyout)
        m_Flyout->SetScriptGlobal(name, value);
}

void TextInputBase::OnFlyoutClosed()
{
    CRefPtr<WebKitControl> keep(this);
    ClearKeyboardInputHandler(this);
    m_FlyoutActive = false;
    m_Flyout = nullptr;
    m_FlyoutCallback = 0;
    if (const auto setTypedEntry = GetPickerLinks().setTypedEntry; setTypedEntry && IsPointPickerWaiting())
        setTypedEntry(false);
    ClearSelectionIfInsideElement();
    if (m_CommitOnClose)
    {
        m_Edited = m_Typed = false;
        // The text takes effect once the flyout has gone.  Run from the popup's close, a command it starts
        // would wait for picks while the closing popup still held the mouse, and a message it showed would
        // hang the program: the toolkit closes the active popup before it shows a dialog, and closing this
        // one, which is closing already, never ends.
        // Then the field lets go of the keys, as after Enter, unless a Tab moves them on: typing next starts
        // a new entry instead of adding to the committed one.
        QTimer::singleShot(0, [this, keep, letGo = !m_TabbingOut]
                           {
                               Commit();
                               if (letGo && !GetModalDialog())
                                   RemoveFocus();
                           });
    }
}

void TextInputBase::CloseFlyoutWindow()
{
    if (m_Flyout && m_Flyout->GetFrameWidget())
        m_Flyout->GetFrameWidget()->close();
}

void TextInputBase::ActivateInline(const std::wstring& text)
{
    CRefPtr<WebKitControl> keep(this);
    CloseFlyoutWindow();
    if (!text.empty())
    {
        const std::wstring value = text == L"\b" ? std::wstring() : text;
        QWebElement element = GetWebElement();
        QWebElement input = element.isNull() ? QWebElement() : element.findFirst(QStringLiteral("input.QorTextField"));
        if (!input.isNull())
            input.evaluateJavaScript(
                QStringLiteral("this.value = %1; this.focus(); this.setSelectionRange(this.value.length, this.value.length);")
                    .arg(QuoteForPageScript(QString::fromStdWString(value))));
    }
    else
        Evaluate(QStringLiteral("input.focus(); input.select();"));
    QWebElement element = GetWebElement();
    FocusWindow(element);
    if (!text.empty())
        m_Typed = true;
}

void TextInputBase::ActivateInline(wchar_t ch)
{
    ActivateInline(std::wstring(1, ch));
}

void TextInputBase::RemoveFocus()
{
    m_Edited = m_Typed = false;
    Evaluate(QStringLiteral("input.blur();"));
    if (QWidget* main = GetMainWindowWidget())
        main->setFocus(Qt::OtherFocusReason);
    ClearSelectionIfInsideElement();
}

bool TextInputBase::IsSelectionInsideElement()
{
    return Evaluate(QStringLiteral("return !!input && document.activeElement === input;")).toBool();
}

void TextInputBase::ClearSelectionIfInsideElement()
{
    Evaluate(QStringLiteral("if (document.activeElement === input) { var e = input.selectionEnd; "
                            "input.setSelectionRange(e, e); }"));
}

bool TextInputBase::OnInput(const std::wstring& text)
{
    if (text.empty())
        return false;
    m_CommitOnClose = true;
    // The selection's ends as the field holds them; out of range leaves the value as it is.
    const QString script = QStringLiteral(R"JS(
        if (document.activeElement !== input) return;
        var s = input.selectionStart, e = input.selectionEnd, v = input.value, t = %1;
        if (!(0 <= s && s <= e && e <= v.length)) return;
        if (t === '\b') {
            if (s === e) { if (s === 0) return; --s; }
            t = '';
        }
        input.value = v.slice(0, s) + t + v.slice(e);
        input.setSelectionRange(s + t.length, s + t.length);
    )JS");
    Evaluate(script.arg(QuoteForPageScript(QString::fromStdWString(text))));
    return true;
}

void TextInputBase::PasteIntoSelection()
{
    if (IsSelectionInsideElement())
        if (QWebFrame* frame = GetFrame())
            frame->page()->triggerAction(QWebPage::Paste);
    m_CommitOnClose = true;
}

void TextInputBase::UpdateAndPause(std::function<void()> then)
{
    ClearSelectionIfInsideElement();
    UpdateWindow();
    // A pause without a blocked loop: the interface stays responsive while the value shows.
    CRefPtr<WebKitControl> keep(this);
    QTimer::singleShot(c_PauseMilliseconds, [keep, then = std::move(then)]
                       {
                           if (then && keep->GetHost())
                               then();
                       });
}

void TextInputBase::FireOnValueChange()
{
    FireEvent(L"valuechange", false, false);
    FireEvent(L"change", false, false);
}

void TextInputBase::OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop)
{
    (void)stop;
    if (handled)
        return;
    CRefPtr<WebKitControl> keep(this);
    const int key = event->key();
    const bool enter = IsReturnOrEnter(key) || (!NoSpaceAsEnter() && IsEnterKey(key));
    if (m_FlyoutActive)
    {
        if (enter)
        {
            CloseFlyoutWindow();
            handled = true;
        }
        else if (key == Qt::Key_Escape)
        {
            m_CommitOnClose = false;
            CloseFlyoutWindow();
            handled = true;
            ActivateInline(std::wstring());
        }
        else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        {
            m_TabbingOut = true;
            CloseFlyoutWindow();
            m_TabbingOut = false;
            handled = true;
            if (UIPanel* panel = GetUIPanel())
            {
                panel->activateWindow();
                QApplication::postEvent(panel, new QKeyEvent(QEvent::KeyPress, key, event->modifiers()));
            }
        }
        else if (IsPasteKey(key))
        {
            PasteIntoSelection();
            handled = true;
        }
        else if (key == Qt::Key_Backspace)
        {
            OnInput(L"\b");
            handled = true;
        }
        else if (!event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier))
            handled = OnInput(event->text().toStdWString());
        return;
    }
    if (!HasFocus())
    {
        if (IsActiveInputHandler())
            ClearKeyboardInputHandler(this);
        return;
    }
    if (enter)
    {
        ++m_EnterCount;
        const bool wasEdited = m_Edited || m_Typed;
        m_Edited = m_Typed = false;
        Commit();
        UIPanel* panel = GetUIPanel();
        Flyout* inFlyout = panel ? GetFlyout(panel->window()) : nullptr;
        if (!wasEdited && m_EnterCount >= 2 && inFlyout)
        {
            if (inFlyout->GetFrameWidget())
                inFlyout->GetFrameWidget()->close();
            return;
        }
        if (GetModalDialog() || (inFlyout && !GetDismissFlyoutFlag()))
            return;
        RemoveFocus();
        handled = true;
    }
    else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        CommitIfTyped();
    else if (key == Qt::Key_Escape && !GetModalDialog())
    {
        RemoveFocus();
        handled = true;
    }
}

QorVariant TextInputBase::onInput(MethodArgs& args)
{
    std::wstring text;
    if (m_FlyoutActive && args.GetArg(0, text) && !text.empty())
        OnInput(text);
    return QorVariant();
}

QorVariant TextInputBase::activateFlyout(MethodArgs&)
{
    ActivateFlyout(true);
    return QorVariant();
}

QorVariant TextInputBase::activateInline(MethodArgs&)
{
    m_CommitOnClose = false;
    if (QWidget* window = GetTopLevelWindow())
        window->activateWindow();
    ActivateInline(std::wstring());
    return QorVariant();
}

QorVariant TextInputBase::clear(MethodArgs&)
{
    SetText(std::wstring(), false);
    return QorVariant();
}

QorVariant TextInputBase::get_decimalPoint()
{
    return QorVariant(std::wstring(1, g_DecimalPoint));
}

void SetDisableNumericInputFlyoutSource(bool (*disable)())
{
    s_DisableFlyout = disable;
}

void RegisterTextInput(TextInputBase* input)
{
    RegisteredInputs().push_back(input);
}

void UnregisterTextInput(TextInputBase* input)
{
    auto& inputs = RegisteredInputs();
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
}

namespace
{

// Type-to-focus: the first registered field of the active window that shows and takes the character.
bool ActivateTextInput(wchar_t ch, bool any)
{
    QWidget* active = QApplication::activeWindow();
    const std::vector<TextInputBase*> inputs = RegisteredInputs();
    for (TextInputBase* input : inputs)
    {
        if (!active || input->GetTopLevelWindow() != active || input->IsDisplayControl() || !input->IsDisplayed())
            continue;
        if (!any && !input->IsTextEntryCharacter(ch))
            continue;
        CRefPtr<WebKitControl> keep(input);
        input->ActivateInline(any ? std::wstring() : std::wstring(1, ch));
        return true;
    }
    CoordinateXYZInput* commandLine = GetXYZInput();
    if (any || !commandLine || !commandLine->IsTextEntryCharacter(ch))
        return false;
    CRefPtr<WebKitControl> keep(commandLine);
    commandLine->ActivateInline(ch);
    return true;
}

[[maybe_unused]] const bool s_Installed = []
{
    GetCommandUILink().activateTextInput = &ActivateTextInput;
    return true;
}();

} // namespace
