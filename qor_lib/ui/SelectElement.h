#pragma once

// "qor:Select": the page's select box with keyboard handling, property
// binding, persistent command options and command-UI events.  On this engine
// the element holds a real select box, to which its options move and to which
// its script properties ("value", "selectedIndex", "options", ...) and
// methods pass through; its change events bubble up to it.  Its "qor:Option"
// children become options whose label is the text of their "textid", shown
// again in a new language.  While it has the
// focus it takes the keys before the shortcuts: with its list open, every key
// goes to the list, and Tab closes the list (taking its choice) and moves the
// focus on.  Main thread only.

#include "commands/KeyboardInput.h"
#include "ui/TextElements.h"

class QorSelect : public TableTextElement, public IKeyboardInputEvents
{
public:
    ~QorSelect() override;

    // The options' labels from their text keys.
    void SetText() override;
    int GetRefreshGroup() const override { return 2; }

    void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) override;
    // Whether the box's list of choices shows.
    bool IsPopupShown() const;
    // A Return to the focus widget closes the open list and takes its current choice.
    void SendEnterToClosePopup();
    void OpenPopup();
    bool HasFocus() const { return m_Focused; }

    // The focused select box of a page, when one has the focus.
    static QorSelect* GetFocused();

protected:
    void OnContentReady() override;
    void OnRemovedFromDocument() override;
    void OnAttributeChanged(const std::wstring& name) override;

private:
    void OnFocusChanged(bool focused);
    void OnChanged();

    bool m_Focused = false;
    bool m_KeyboardUsed = false;
};
