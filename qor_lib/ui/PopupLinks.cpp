// What the popups give the parts built before them: the document's dialog and
// flyout managers, the keyboard handling's popup steps, the panels' flyout
// counter and edit menu, undo's and the wheel routing's questions about open
// popups, and the dialog services of native dialogs.

#include "ui/PopupLinks.h"

#include "commands/CommandUILink.h"
#include "commands/ScriptKeyEvent.h"
#include "commands/WaitableObjectManager.h"
#include "database/UndoManager.h"
#include "runtime/Application.h"
#include "runtime/DialogServices.h"
#include "runtime/DocumentComponents.h"
#include "ui/CalculatingDialog.h"
#include "ui/Dialog.h"
#include "ui/ElementProperties.h"
#include "ui/Flyout.h"
#include "ui/MessageBox.h"
#include "ui/PageFocus.h"
#include "ui/PopupWindowObject.h"
#include "ui/SelectElement.h"
#include "ui/TextLinks.h"
#include "ui/UIPanel.h"
#include "ui/UIPanelLinks.h"
#include "ui/WebKitControl.h"
#include "views/ViewLinks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace
{

bool IsModalDialogRunning()
{
    return GetModalDialog() != nullptr;
}

// A dialog takes Enter when it shows, takes input, is the toolkit's modal
// window when there is one, and runs its modal loop or asked for Enter.
bool ClickDialogDefaultButton(bool editing)
{
    std::list<Dialog*> dialogs;
    GetDialogs(dialogs);
    QWidget* modal = QApplication::activeModalWidget();
    for (Dialog* dialog : dialogs)
    {
        PopupWindowFrame* frame = dialog->GetFrameWidget();
        if (!frame || !frame->isVisible() || !frame->isEnabled() || (modal && modal != frame))
            continue;
        IPopupWindowObject* object = dialog->GetWindowObject();
        const bool modalRun = object && object->IsModalLoopRunning();
        // With editing set, only a dialog in its modal loop takes Enter; m_bEnterPressesOK counts
        // only outside editing.
        if (!modalRun && !(dialog->m_bEnterPressesOK && !editing))
            continue;
        // DialogClose is the fallback when DialogOK is absent or has no click property. A dialog
        // with neither is passed over and the next in the list is tried.
        for (const wchar_t* id : {L"DialogOK", L"DialogClose"})
        {
            const QWebElement button = dialog->FindElement(id);
            if (button.isNull())
                continue;
            // A custom button shows its pressed look first; a plain element is clicked at once.
            if (HasProperty(button, L"click"))
            {
                QWebElement target = button;
                target.evaluateJavaScript(QStringLiteral("this.click()"));
                return true;
            }
        }
    }
    return false;
}

bool CallPopupKeyScript(QKeyEvent* event)
{
    PopupWindow* popup = GetFocusedPopupWindow();
    if (!popup)
        return false;
    const wchar_t* name = event->type() == QEvent::KeyRelease ? L"OnKeyUpEvent" : L"OnKeyDownEvent";
    // Without a handler in the page the key is reported as not handled, so the caller can go on
    // with it.
    if (!popup->HasScriptGlobal(name))
        return false;
    // The script may close its own popup, so a reference holds it until the call is over.
    CRefPtr<PopupWindow> keep(popup);
    CRefPtr<ScriptKeyEvent> key(new ScriptKeyEvent(event));
    popup->CallScriptFunction(name, QorVariant(key.Get()));
    // The script answers by marking the event object, not by its return value.
    return key->IsHandled();
}

// The select box must sit in the modal dialog's own window; one that has the focus in another
// window does not count.
bool IsFocusedSelectBoxInModalDialog()
{
    QorSelect* select = QorSelect::GetFocused();
    Dialog* dialog = GetModalDialog();
    return select && dialog && select->GetTopLevelWindow() == dialog->GetFrameWidget() &&
           HasEnabledFocusDecorations(select->GetFrame());
}

// Finds the popup that Escape is meant for and takes the first case that fits: calculation, modal
// loop, waiting script, plain popup. The result is false only when there is no popup with a frame;
// otherwise the key is used up.
bool EscapePopupWindow()
{
    PopupWindow* popup = nullptr;
    // The top flyout goes before the active window, so Escape over a menu opened from a dialog
    // closes the menu and leaves the dialog.
    if (FlyoutManager* flyouts = GetFlyoutManager())
        popup = flyouts->GetTopFlyout();
    if (!popup)
        popup = FindPopupWindow(QApplication::activeWindow());
    if (!popup || !popup->GetFrameWidget())
        return false;
    // Cancelling or ending the popup can release its last other reference while it is still used
    // here.
    CRefPtr<PopupWindow> keep(popup);
    // Escape in the calculating dialog stops the calculation, not the dialog.
    if (InCalculatingDialog() && QApplication::activeModalWidget() == popup->GetFrameWidget())
    {
        // The key is used up even when no object is active, so Escape never reaches the closing
        // steps below for this dialog.
        if (WaitableObject* active = GetWaitableObjectManager().GetActiveWaitableObject())
            active->Cancel(CancelReason_Escape);
        return true;
    }
    IPopupWindowObject* object = popup->GetWindowObject();
    if (object && object->IsModalLoopRunning())
    {
        // Only the loop is told to end, with -1 as its result; hiding and closing the frame is not
        // done here.
        object->EndDialog(QorVariant(int32_t(-1)));
        return true;
    }
    if (popup->IsWaiting())
    {
        popup->Cancel(CancelReason_Escape);
        return true;
    }
    PopupWindowFrame* frame = popup->GetFrameWidget();
    QWidget* parent = frame->parentWidget() ? frame->parentWidget()->window() : nullptr;
    // A hidden parent cannot take the activation, so the main window stands in for it.
    if (!parent || parent->isHidden())
        parent = GetMainWindowWidget();
    // Activated before the popup is hidden, so that the next active window is chosen here and not
    // by the window system.
    if (parent)
        parent->activateWindow();
    frame->hide();
    // Posted rather than sent, so the close is handled after the current key event has unwound. Qt
    // owns the posted event and drops it if the frame is destroyed first.
    QCoreApplication::postEvent(frame, new QEvent(QEvent::Close));
    return true;
}

void MinimizeActiveWindow()
{
    // Flyouts are closed before the active window is looked up, so that none stays open over a
    // minimized window.
    if (FlyoutManager* flyouts = GetFlyoutManager())
        flyouts->CloseAll();
    if (QWidget* window = QApplication::activeWindow())
        window->showMinimized();
}

int FlyoutCounter()
{
    return Flyout::s_Counter;
}

void SetFlyoutClickedInside(QWidget* window)
{
    if (Flyout* flyout = GetFlyout(window))
        flyout->SetClickedInside();
}

// Runs the edit menu modally at the cursor and returns the chosen command's text. The result is
// false, with nothing to carry out, when the menu cannot be made or gives no text.
bool RunTextEditMenu(QWidget* window, const QPoint& cursor, const EditCommandStates& states, std::wstring& command)
{
    FlyoutManager* flyouts = GetFlyoutManager();
    if (!flyouts)
        return false;
    CRefPtr<Flyout> menu;
    if (!flyouts->CreateFlyout(window, L"TextEditContextMenu.htm", QRect(cursor, QSize(0, 0)), FlyoutAutomatic, menu))
        return false;
    // The page reads these globals to enable its items, so they are set before the modal loop
    // starts; a state named Paste becomes g_CanPaste.
    for (const auto& [name, enabled] : states)
        menu->SetScriptGlobal(L"g_Can" + name, QorVariant(enabled));
    QorVariant chosen;
    // A result that is not text is no command, such as the number -1 that EscapePopupWindow ends a
    // modal loop with.
    if (!menu->DoModal(chosen) || chosen.GetKind() != QorVariant::KindString)
        return false;
    command = chosen.GetText();
    return !command.empty();
}

// Returns while the flyout is still open; onClose runs later, when it closes. When the result is
// false, onClose is not called at all. The shape must be the number of a FlyoutShape value.
bool CreateTagFlyout(QWidget* window, const std::wstring& page, const QRect& rect, int shape,
                     std::function<void()> onClose)
{
    FlyoutManager* flyouts = GetFlyoutManager();
    if (!flyouts)
        return false;
    CRefPtr<Flyout> flyout;
    if (!flyouts->CreateFlyout(window, page, rect, static_cast<FlyoutShape>(shape), flyout))
        return false;
    flyout->AddClosedCallback([onClose = std::move(onClose)](Flyout*) { onClose(); });
    return true;
}

QWidget* GetElementDialogWindow(WebKitControl& element)
{
    QWidget* window = element.GetTopLevelWindow();
    return IsDialog(window) ? window : nullptr;
}

int MessageBoxButton(const std::wstring& titleKey, const std::wstring& message, int flags)
{
    MessageBoxParams params;
    params.titleId = titleKey;
    params.msg = message;
    params.flags = flags;
    QorVariant value;
    // A box that fails counts as Cancel, while one that succeeds without giving a value counts as
    // OK.
    if (!QorMessageBox(params, &value))
        return c_MessageBoxCancel;
    return value.IsUndefined() ? c_MessageBoxOK : value.ToInt32();
}

// Runs during static initialization and only stores functions; the managers themselves are made
// later, in the document's build step. Code that uses the links must therefore allow for a manager
// that is still null.
[[maybe_unused]] const bool s_Installed = []
{
    SetDocumentBuildStep(DocumentBuildStep::DialogAndFlyoutManagers,
                         [](const QorDocumentStartInfo&)
                         {
                             CreatePopupManagers();
                             return true;
                         });
    SetDocumentTeardownStep(DocumentTeardownStep::Dialogs,
                            []
                            {
                                // The dialogs close while their manager can still be looked up.
                                // The pointer is cleared after the delete so that later lookups
                                // find null and not freed memory; the flyouts follow the same
                                // order.
                                if (DialogManager* manager = GetDialogManager())
                                    manager->CloseAll();
                                delete GetDialogManager();
                                SetDialogManager(nullptr);
                            });
    SetDocumentTeardownStep(DocumentTeardownStep::Flyouts,
                            []
                            {
                                if (FlyoutManager* manager = GetFlyoutManager())
                                    manager->CloseAll();
                                delete GetFlyoutManager();
                                SetFlyoutManager(nullptr);
                            });
    CommandUILink& link = GetCommandUILink();
    link.isModalDialogRunning = &IsModalDialogRunning;
    link.clickDialogDefaultButton = &ClickDialogDefaultButton;
    link.callPopupKeyScript = &CallPopupKeyScript;
    link.isFocusedSelectBoxInModalDialog = &IsFocusedSelectBoxInModalDialog;
    link.escapePopupWindow = &EscapePopupWindow;
    link.minimizeActiveWindow = &MinimizeActiveWindow;
    UIPanelLinks& panels = GetUIPanelLinks();
    panels.flyoutCounter = &FlyoutCounter;
    panels.setFlyoutClickedInside = &SetFlyoutClickedInside;
    panels.runTextEditMenu = &RunTextEditMenu;
    GetTextLinks().getDialogWindow = &GetElementDialogWindow;
    GetUndoLinks().isModalDialogShown = &IsModalDialogRunning;
    GetViewLinks().isFlyoutOpen = []
    {
        // Before the build step and after teardown there is no manager, which reads as no flyout
        // open.
        FlyoutManager* flyouts = GetFlyoutManager();
        return flyouts && flyouts->IsFlyoutOpen();
    };
    GetViewLinks().createFlyout = &CreateTagFlyout;
    return true;
}();

} // namespace

// Can be called again: managers that exist are kept, and only the missing ones are made.
void CreatePopupManagers()
{
    if (!GetDialogManager())
        SetDialogManager(new DialogManager);
    if (!GetFlyoutManager())
        SetFlyoutManager(new FlyoutManager);
    // The hooks are replaced as a whole, so the current set is copied and one entry changed;
    // starting from an empty set would drop the others.
    EventProcessingHooks hooks = GetEventProcessingHooks();
    hooks.isQtModalDialogActive = &IsQtModalDialogActive;
    SetEventProcessingHooks(std::move(hooks));
}

void AddPopupDialogServices(DialogServices& services)
{
    services.messageBox = &MessageBoxButton;
    services.getDialogSize = [](const std::wstring& name, int& width, int& height)
    {
        size_t w = 0;
        size_t h = 0;
        DialogManager* manager = GetDialogManager();
        // On failure the caller's width and height stay as they were.
        if (!manager || !manager->GetDialogSize(name, w, h))
            return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    };
    services.setDialogSize = [](const std::wstring& name, int width, int height)
    {
        // The sizes are tested before the casts because a negative int would turn into a huge
        // size_t: -1 becomes the largest value the type holds.
        if (DialogManager* manager = GetDialogManager(); manager && width > 0 && height > 0)
            manager->SetDialogSize(name, static_cast<size_t>(width), static_cast<size_t>(height));
    };
    services.getModalDialogWindow = []() -> QWidget*
    {
        Dialog* dialog = GetModalDialog();
        return dialog ? dialog->GetFrameWidget() : nullptr;
    };
}
