#include "commands/KeyboardInput.h"

#include "commands/CommandManager.h"
#include "commands/CommandUILink.h"
#include "commands/ShortcutKeys.h"
#include "commands/WaitableObject.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionCommands.h"
#include "database/SelectionFilterEdits.h"
#include "database/SelectionServices.h"
#include "runtime/Application.h"
#include "runtime/InputState.h"

#include <QKeyEvent>
#include <QtGui/private/qkeymapper_p.h>

#include <cwctype>

namespace
{
IKeyboardInputEvents* s_pHandler = nullptr;
bool s_TextEditHasFocus = false;

bool UISetting(bool (*setting)())
{
    return setting && setting();
}

bool IsEditingKey(int32_t key)
{
    switch (key)
    {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

bool IsSelectBoxKey(int32_t key)
{
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Escape with nothing else to cancel: deselect, else unlock the selection, else hide every object's
// points.
void EscapeClearsSelectionState()
{
    if (DeselectAll() || ClearSelectionLock())
        return;
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    bool any = false;
    for (const auto& object : database->GetObjects())
    {
        if (object->IsShowingPoints())
        {
            object->SetShowPoints(false);
            any = true;
        }
    }
    if (any)
    {
        IncrementGeometryDatabaseRevision();
        SelectionService::InvalidateViewports();
    }
}

void ProcessEscape()
{
    const CommandUILink& link = GetCommandUILink();
    WaitableObjectManager& waits = GetWaitableObjectManager();
    if (link.escapePopupWindow && link.escapePopupWindow())
        return;
    if (AnySelectionFilter())
    {
        ClearSelectionFilters();
        return;
    }
    CommandManager* manager = GetCommandManager();
    WaitableObject* active = waits.GetActiveWaitableObject();
    if (IsACommandRunning() && (!active || !waits.AllowNestedCancel()))
    {
        manager->BeginCancelCommand(CancelReason_Escape);
        return;
    }
    if (active)
    {
        waits.WaitableObjectCancel(CancelReason_Escape);
        return;
    }
    EscapeClearsSelectionState();
}

void ProcessTypingDoneRepeat(int32_t key, wchar_t ch, bool& handled)
{
    const CommandUILink& link = GetCommandUILink();
    if (link.activateTextInput && link.activateTextInput(ch, false))
    {
        handled = true;
        return;
    }
    if (IsEnterKey(key))
    {
        if (WaitableObjectPushDoneButton())
            handled = true;
        else if (!IsACommandRunning())
        {
            if (CommandManager* manager = GetCommandManager())
                manager->RepeatLastCommand();
            handled = true;
        }
        return;
    }
    if (ch != 0 && !std::iswspace(ch) && UISetting(link.commandLineTypeTextEntry) && link.activateCoordinateInput &&
        link.activateCoordinateInput(ch))
        handled = true;
}
} // namespace

IKeyboardInputEvents::~IKeyboardInputEvents()
{
    ClearKeyboardInputHandler(this);
}

void ProcessKeyboardEvent(QKeyEvent* event, bool& handled)
{
    const CommandUILink& link = GetCommandUILink();
    const bool press = event->type() == QEvent::KeyPress;
    static bool s_InScriptCall = false;

    if (!s_InScriptCall && link.callPopupKeyScript)
    {
        s_InScriptCall = true;
        const bool scriptHandled = link.callPopupKeyScript(event);
        s_InScriptCall = false;
        if (scriptHandled)
        {
            handled = true;
            return;
        }
    }

    if (WaitableObject* active = GetWaitableObjectManager().GetActiveWaitableObject())
        active->OnKeyboardMessage(event);

    if (s_pHandler)
    {
        bool stop = false;
        if (press)
            s_pHandler->OnKeyPressEvent(event, handled, stop);
        else
            s_pHandler->OnKeyReleaseEvent(event, handled, stop);
        if (handled || stop)
            return;
    }
    if (!press)
        return;

    const int32_t key = event->key();
    const wchar_t ch = event->text().isEmpty() ? 0 : static_cast<wchar_t>(event->text().at(0).unicode());
    bool wantsEnter = false;
    bool editing = s_TextEditHasFocus;
    if (!editing && link.isWebTextEditingActive)
        editing = link.isWebTextEditingActive(wantsEnter);
    if (!editing && s_pHandler)
        editing = s_pHandler->TreatAsTextEdit();

    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && !handled && !(wantsEnter && editing) && link.clickDialogDefaultButton &&
        link.clickDialogDefaultButton(editing))
        handled = true;

    // Tab starts text entry in the first input that takes it; without one it may still be a shortcut.
    if (key == Qt::Key_Tab && !handled && !editing && link.activateTextInput && link.activateTextInput(0, true))
        handled = true;
    if (key == Qt::Key_Escape && !handled)
    {
        ProcessEscape();
        handled = true;
        return;
    }

    const ShortcutModifiers modifiers = GetCurrentShortcutModifiers();
    if (!handled)
    {
        bool toShortcuts = true;
        if (!modifiers.alt && editing)
            toShortcuts = (modifiers.ctrl || modifiers.cmd) && !IsEditingKey(key);
        const bool modal = link.isModalDialogRunning && link.isModalDialogRunning();
        if (toShortcuts && IsSelectBoxKey(key) && modal && link.isFocusedSelectBoxInModalDialog &&
            link.isFocusedSelectBoxInModalDialog())
            toShortcuts = false;
        if (toShortcuts)
        {
            int32_t base = GetBaseKey(event);
            if ((event->modifiers() & Qt::KeypadModifier) && base >= '*' && base <= '9')
                base += c_KeypadKeyFlag;
            ProcessShortcut(base, modifiers, handled);
        }
    }

    const bool modal = link.isModalDialogRunning && link.isModalDialogRunning();
    if (!handled && !editing && !modal)
        ProcessTypingDoneRepeat(key, ch, handled);
}

void SetKeyboardInputHandler(IKeyboardInputEvents* handler)
{
    s_pHandler = handler;
}

IKeyboardInputEvents* GetKeyboardInputHandler()
{
    return s_pHandler;
}

void ClearKeyboardInputHandler(IKeyboardInputEvents* handler)
{
    if (s_pHandler == handler)
        s_pHandler = nullptr;
}

void ClearKeyboardInputHandler()
{
    s_pHandler = nullptr;
}

bool IsCurrentKeyboardInputHandler(IKeyboardInputEvents* handler)
{
    return handler && s_pHandler == handler;
}

void SetTextEditHasFocus(bool focus)
{
    s_TextEditHasFocus = focus;
}

bool TextEditHasFocus()
{
    return s_TextEditHasFocus;
}

bool IsEnterKey(int32_t key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter ||
           (key == Qt::Key_Space && UISetting(GetCommandUILink().treatSpaceAsEnter));
}

bool IsPasteKey(int32_t key)
{
    const ShortcutModifiers m = GetCurrentShortcutModifiers();
    return (key == Qt::Key_Insert && m.shift) || (key == Qt::Key_V && (m.ctrl || m.cmd));
}

int32_t GetBaseKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt)
        return key;
    if (!event->text().isEmpty())
    {
        const QList<int> possible = QKeyMapper::possibleKeys(event);
        if (!possible.isEmpty())
        {
            const int base = possible.first() & 0x1FFFFFF;
            if (base != 0)
                return base;
        }
    }
    return key;
}

void InstallCommandEventHooks()
{
    EventProcessingHooks hooks = GetEventProcessingHooks();
    // Keys reach the command machinery only while a document has it; before that they go to their widgets.
    hooks.processKeyboardEvent = [](QKeyEvent* event, bool& handled)
    {
        if (GetCommandManager())
            ProcessKeyboardEvent(event, handled);
    };
    hooks.processCommandActions = []
    {
        if (CommandManager* manager = GetCommandManager())
            manager->ProcessCommandActions();
    };
    SetEventProcessingHooks(std::move(hooks));
}
