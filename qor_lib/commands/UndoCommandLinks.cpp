// Undo reaches the running command through the waits and the command link: command-specific undo hands
// "undo" and "redo" to the waiting script, and undo during an active factory cancels the command.
#include "commands/CommandLink.h"
#include "commands/WaitableObjectManager.h"
#include "database/UndoManager.h"

namespace
{
const bool s_Installed = []
{
    UndoLinks& links = GetUndoLinks();
    links.sendCommandUIEvent = [](const wchar_t* name) { GetWaitableObjectManager().WaitableObjectUIEvent(name); };
    links.cancelCommand = [] { CommandLinkCall::BeginCancelCommand(CancelReason_Other); };
    return true;
}();
} // namespace
