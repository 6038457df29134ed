#pragma once

// What file loading needs of the main window and the command area: the
// progress page "qor://ui/FileLoad.htm", the blocking of command launches and
// the window's state flags. The interface framework and the command framework
// install it; without it, files load without a page and without a nested loop.

#include <string>

class FileLoadPage
{
public:
    virtual ~FileLoadPage() = default;

    // The main window has finished its first showing.
    virtual bool IsMainWindowInitialized() const = 0;
    // The main window accepted to close.
    virtual bool IsAppExitCalled() const = 0;

    virtual void DisableLaunchingCommands(bool disable) = 0;

    // Pushes the page into the command area; returns once it has loaded.
    virtual void PushUI(const std::wstring& url) = 0;
    virtual void PopUI() = 0;

    // Sets the text and the "title" attribute of the page element "filename",
    // when the page has one.
    virtual void SetFileNameElement(const std::wstring& text, const std::wstring& title) = 0;
    virtual void SetCommandUIElementProperty(const std::wstring& id, const std::wstring& property,
                                             int value) = 0;
    // Show and hide changes of page elements, applied together at EndUIUpdate.
    virtual void BeginUIUpdate() = 0;
    virtual void ShowUI(const std::wstring& id) = 0;
    virtual void HideUI(const std::wstring& id) = 0;
    virtual void EndUIUpdate() = 0;
};

// Main thread. Null removes it; the caller keeps ownership.
void SetFileLoadPage(FileLoadPage* page);
FileLoadPage* GetFileLoadPage();
