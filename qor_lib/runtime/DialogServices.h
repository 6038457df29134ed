#pragma once

// What native dialogs need of the HTML interface framework: its translated texts and the dialog sizes it
// remembers in the settings. The framework installs the services; until it does, texts are the English key
// phrases themselves and no sizes are remembered.

#include <functional>
#include <string>

struct DialogServices
{
    std::function<std::wstring(const std::wstring& key)> getText;
    std::function<bool(const std::wstring& name, int& width, int& height)> getDialogSize;
    std::function<void(const std::wstring& name, int width, int height)> setDialogSize;
};

// Empty members fall back to the defaults above.
void SetDialogServices(DialogServices services);

std::wstring GetDialogText(const std::wstring& key);
bool GetRememberedDialogSize(const std::wstring& name, int& width, int& height);
void RememberDialogSize(const std::wstring& name, int width, int height);
