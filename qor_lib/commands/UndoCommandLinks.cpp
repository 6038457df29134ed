// Undo and the command side meet here.  Every command the manager runs is one undo step, opened at its
// start and closed under its text at its end; objects a factory declares to replace are recorded so that
// undo brings them back.  Command-specific undo hands "undo" and "redo" to the waiting script, and undo
// during an active factory cancels the command.
#include "commands/CommandLink.h"
#include "commands/CommandUILink.h"
#include "commands/HistoryLinks.h"
#include "commands/WaitableObjectManager.h"
#include "database/UndoManager.h"

namespace
{
const bool s_Installed = []
{
    UndoLinks& links = GetUndoLinks();
    links.sendCommandUIEvent = [](const wchar_t* name) { GetWaitableObjectManager().WaitableObjectUIEvent(name); };
    links.cancelCommand = [] { CommandLinkCall::BeginCancelCommand(CancelReason_Other); };

    CommandUILink& command = GetCommandUILink();
    command.undoOnCommandStart = [] { GetUndoManager().OnCommandStart(); };
    command.undoOnCommandEnd = [](const std::wstring& description) { GetUndoManager().OnCommandEnd(description); };

    GetHistoryLinks().relateGeometry = [](const std::vector<GeomObjectBase*>& inputs,
                                          const std::vector<GeomObjectBase*>& outputs)
    { GetUndoManager().RelateGeometry(inputs, outputs); };
    return true;
}();
} // namespace
