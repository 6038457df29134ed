#pragma once

// HTML dialogs: popup windows that take their options from their creator,
// size themselves to their page or to a size remembered by name from one run
// to the next ("Dialog Sizes" in the settings), take their title from the
// page or the URL, and centre themselves or go back to where they were last
// closed.  The dialog manager makes them and lists them.  Main thread only.

#include "ui/PopupWindow.h"

#include <QPoint>
#include <QSize>

#include <map>

struct DialogOptions
{
    bool resizable = false;
    bool fixedWidth = false;
    bool fixedHeight = false;
    bool noCloseButton = false;
    size_t defaultWidth = 650;
    size_t defaultHeight = 500;
};

// Items split at ",", names in any letter case: "resizeable" (or
// "resizable"), "fixedWidth", "fixedHeight", "noCloseButton",
// "defaultWidth:<size>" and "defaultHeight:<size>" (pixels or ems, at most 7/8
// of the desktop); anything else is ignored.  Both fixed sides make the dialog
// follow its content, and only a resizable dialog keeps a fixed side.
DialogOptions ParseDialogOptions(const std::wstring& options, const QSize& desktop);
Qt::WindowFlags GetDialogWindowFlags(const DialogOptions& options);

class Dialog : public PopupWindow
{
public:
    Dialog(QWidget* parent, const std::wstring& url, const std::wstring& options);
    ~Dialog() override;

    // Sizes the window to its page, for the dialogs that follow their content
    // in one direction or both.
    void SizeToContent();

    // The URL as the creator gave it, cut before the first "?": the key of the
    // remembered size and position.
    const std::wstring& GetName() const { return m_Name; }
    const DialogOptions& GetOptions() const { return m_Options; }
    bool IsFreelyResizable() const { return m_Options.resizable && !m_Options.fixedWidth && !m_Options.fixedHeight; }

    // Enter clicks the page's "DialogOK" (else "DialogClose") even without a modal loop.
    bool m_bEnterPressesOK = false;
    // The creator placed the window: it is not centred.
    bool m_bPositionSet = false;
    // Set by the panel window that hid the dialog when it was minimized.
    bool m_bHiddenByMinimize = false;

protected:
    void OnBeforeInitialShowWindow() override;
    void OnInitialShowWindow() override;
    void OnAfterInitialShowWindow() override;
    void OnWindowClosed() override;
    void OnLayoutChanged() override;
    void OnFrameResized(const QSize& size) override;

private:
    std::wstring m_Name;
    DialogOptions m_Options;
};

class DialogManager : public PopupWindowManager<Dialog>
{
public:
    DialogManager();
    // Writes the remembered sizes.
    ~DialogManager() override;

    void CreateDialogWindow(QWidget* parent, const std::wstring& url, const std::wstring& options,
                            CRefPtr<Dialog>& out);
    using PopupWindowManager<Dialog>::FindPopupWindow;
    // The first dialog whose URL is the expanded url, ignoring letter case.
    Dialog* FindPopupWindow(const std::wstring& url) const;

    // False for an empty name or none remembered.
    bool GetDialogSize(const std::wstring& name, size_t& width, size_t& height);
    // Kept only when both lie in 1..5000.
    void SetDialogSize(const std::wstring& name, size_t width, size_t height);
    bool GetDialogPosition(const std::wstring& name, QPoint& position) const;
    void SetDialogPosition(const std::wstring& name, const QPoint& position);
    // The section is read once, before the first size is read or kept, so
    // that saving never drops entries not yet read.
    void LoadDialogSizes();
    // Replaces the section when at least one size is remembered.
    void SaveDialogSizes();

private:
    std::map<std::wstring, QPoint> m_Positions;
    std::map<std::wstring, QSize> m_Sizes;
    bool m_Loaded = false;
};

// The document's dialog manager; null outside the document's life (tests make their own).
DialogManager* GetDialogManager();
void SetDialogManager(DialogManager* manager);

void GetDialogs(std::list<Dialog*>& out);
bool IsDialog(QWidget* widget);
Dialog* GetDialog(QWidget* widget);
// The dialog whose frame is the focus widget's window.
Dialog* GetDialogWithFocus();
// The first dialog running its modal loop whose frame exists and is enabled,
// and which is the application's modal widget or there is none.
Dialog* GetModalDialog();
// A toolkit modal window other than the HTML dialogs is up.
bool IsQtModalDialogActive();
Dialog* GetObjectPropertiesDialog();
