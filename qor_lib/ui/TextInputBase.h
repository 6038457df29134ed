#pragma once

// The base of the value fields of option pages and of the command line.  The
// element holds a real text field (`<input>`), to which the input properties
// the field's class does not give itself pass through ("selectionStart",
// "select", "focus", ...).  A value is typed inline, into the field itself
// (started by a click, a script, or a character typed while no field has the
// focus), or through a small entry flyout page that sends the keys typed there
// back to the field.  Typed text is committed on Enter, Tab, loss of focus or
// when the flyout closes; the subclasses turn it into a value.  While the
// field has the focus or its flyout is open it is the keyboard input handler,
// and takes its keys before the shortcuts.  Main thread only.

#include "commands/KeyboardInput.h"
#include "ui/Flyout.h"
#include "ui/WebKitControl.h"

#include <functional>
#include <string>

class TextInputBase : public WebKitControl, public IKeyboardInputEvents
{
    QOR_SCRIPTABLE_CLASS(TextInputBase)
public:
    ~TextInputBase() override;

    std::wstring GetText();
    // Unless forced, nothing changes while the user types in the field or its flyout is open.
    void SetText(const std::wstring& text, bool force);
    // The field has the focus of its page, and the page has the focus.
    bool HasFocus();

    void ActivateFlyout(bool selectAll);
    // Starts inline typing: a non-empty text replaces the value (one backspace
    // character empties it), an empty one selects all; the field takes the focus.
    virtual void ActivateInline(const std::wstring& text);
    void ActivateInline(wchar_t ch);
    void RemoveFocus();
    // Text from the entry flyout goes into the field's selection; false for an empty text.
    bool OnInput(const std::wstring& text);
    void PasteIntoSelection();
    bool IsSelectionInsideElement();
    void ClearSelectionIfInsideElement();
    // Shows a reformatted value at once, then runs `then` a moment later from
    // the event loop, so that the user sees the value before the command goes on.
    void UpdateAndPause(std::function<void()> then);
    void SetGlobalOnFlyout(const std::wstring& name, const QorVariant& value);
    // "valuechange", then "change"; neither bubbles.
    void FireOnValueChange();
    bool IsActiveInputHandler();
    bool IsFlyoutActive() const { return m_FlyoutActive; }

    virtual bool IsTextEntryCharacter(wchar_t ch);
    virtual bool NoSpaceAsEnter() { return false; }
    virtual bool IsDisplayControl() { return false; }
    void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) override;
    bool TreatAsTextEdit() override { return true; }
    virtual void Commit() {}
    virtual void InitializeFlyout();

    QorVariant onInput(MethodArgs& args);
    QorVariant activateFlyout(MethodArgs& args);
    QorVariant activateInline(MethodArgs& args);
    QorVariant clear(MethodArgs& args);
    QorVariant get_decimalPoint();

protected:
    TextInputBase() = default;

    void SetNotRegistered(bool notRegistered) { m_NotRegistered = notRegistered; }
    void SetFlyoutShape(FlyoutShape shape) { m_FlyoutShape = shape; }
    void SetFlyoutPage(const std::wstring& page) { m_FlyoutPage = page; }
    Flyout* GetOpenFlyout() const { return m_Flyout.Get(); }
    // The user changed the text while the field had the focus.
    virtual void OnEdited();

    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;
    void OnMouseUp(const ElementMouseEvent& event) override;
    void OnAttributeChanged(const std::wstring& name) override;

private:
    void OnFocusChanged(bool focused) override;
    void OnFlyoutClosed();
    void CloseFlyoutWindow();
    void Register();
    void Unregister();
    // Runs page script with `this` the element and `input` its text field.
    QVariant Evaluate(const QString& body);
    // Commits what was typed when anything was; true when it was.
    bool CommitIfTyped();

    bool m_NotRegistered = false;
    bool m_Registered = false;
    bool m_Edited = false;
    bool m_Typed = false;
    bool m_Focused = false;
    uint32_t m_EnterCount = 0;
    FlyoutShape m_FlyoutShape = FlyoutBelowLeft;
    std::wstring m_FlyoutPage = L"NumericTextEntry.htm";
    CRefPtr<Flyout> m_Flyout;
    unsigned m_FlyoutCallback = 0;
    bool m_FlyoutActive = false;
    bool m_CommitOnClose = false;
    // A Tab is closing the flyout to move the keys on to the next field.
    bool m_TabbingOut = false;
};

// The fields for type-to-focus, in the order they came: a character typed while
// no text field has the focus goes to the first one in the active window that
// is displayed and takes it, else to the command line's coordinate field.
void RegisterTextInput(TextInputBase* input);
void UnregisterTextInput(TextInputBase* input);

// The ui setting "DisableNumericInputFlyout": clicks open no entry flyout.  The
// qor.ui object installs it; off until then.
void SetDisableNumericInputFlyoutSource(bool (*disable)());
