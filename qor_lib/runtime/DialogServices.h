#pragma once

// What native dialogs need of the HTML interface framework: its translated texts, the dialog sizes it
// remembers in the settings, its message box and the windows that dialogs belong to. The framework installs
// the services; until it does, texts are the English key phrases themselves, no sizes are remembered,
// messages go to a native message box and dialogs have no parent.

#include <functional>
#include <string>

class QWidget;

struct DialogServices
{
    std::function<std::wstring(const std::wstring& key)> getText;
    std::function<bool(const std::wstring& name, int& width, int& height)> getDialogSize;
    std::function<void(const std::wstring& name, int width, int height)> setDialogSize;
    // The HTML message box, shown modally; returns the button pressed.
    std::function<int(const std::wstring& titleKey, const std::wstring& message, int flags)> messageBox;
    // The window of the topmost open modal HTML dialog; null when there is none.
    std::function<QWidget*()> getModalDialogWindow;
    std::function<QWidget*()> getMainWindow;
    // Clears the hover and pressed states of every HTML panel before a native dialog takes the mouse.
    std::function<void()> clearActiveAndHovered;
};

// Message box flags.
constexpr int c_MessageBoxOK = 1;
constexpr int c_MessageBoxRetry = 2;
constexpr int c_MessageBoxCancel = 4;
constexpr int c_MessageBoxWarning = 8;

// Empty members fall back to the defaults above.
void SetDialogServices(DialogServices services);

std::wstring GetDialogText(const std::wstring& key);
bool GetRememberedDialogSize(const std::wstring& name, int& width, int& height);
void RememberDialogSize(const std::wstring& name, int width, int height);

// The message box titled with the text of `titleKey`; the button pressed (OK for the native fallback).
int ShowMessageBox(const std::wstring& titleKey, const std::wstring& message, int flags);
// The window a native dialog belongs to: the open modal HTML dialog's, else the main window; may be null.
QWidget* GetDialogParentWindow();
QWidget* GetMainWindowWidget();
void ClearActiveAndHovered();
