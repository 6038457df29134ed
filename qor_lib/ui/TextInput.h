#pragma once

// "qor:TextInput": a plain text field of the interface's pages.  It opens no
// entry flyout, takes every character for type-to-focus, never treats Space
// as Enter, fires "enter" on Return or Enter and, on commit, the command-UI
// event, "valuechange" and "change".  Its script members are those of the
// text field it holds ("value", "selectionStart", ...).  Main thread only.

#include "ui/TextInputBase.h"

class TextInput : public TextInputBase
{
public:
    TextInput();

    bool IsTextEntryCharacter(wchar_t) override { return true; }
    bool NoSpaceAsEnter() override { return true; }
    void ActivateInline(const std::wstring& text) override;
    void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) override;
    void Commit() override;

protected:
    void OnEdited() override;

private:
    std::wstring m_LastText;
};
