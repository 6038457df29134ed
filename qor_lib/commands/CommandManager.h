#pragma once

// The command manager: finds commands (a script Name.js with an optional page Name.htm in the commands
// folders) by the text they are asked for, launches one at a time in a fixed protocol, cancels and repeats
// them, and tears every command down in one place so that undo, factories, selection, the static display
// buffers and the command page stay consistent.
//
// A launch always passes through the pending state: the command's page loads first, and the script runs
// only once the page has loaded and only after an event at the outermost level (ProcessCommandActions), so
// that a script never starts inside another script's nested event loop.  Main thread only.

#include "commands/CommandInfo.h"
#include "commands/CommandLink.h"
#include "commands/CommandSets.h"
#include "script/Variant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class CommandManager
{
public:
    // Creates the per-user commands folder and the settings key of additional folders when missing.
    CommandManager();
    ~CommandManager();
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // The record of a command text, never null; found scripts are read once per run.
    CommandInfo* GetCommandInfo(const std::wstring& text);
    void ParseCommandOptions(CommandInfo& info);

    // Runs a command, a script of the "scripts" folders, or script text.  False only when quiet is set
    // and the text looks like a command name that is none.
    bool ExecCommand(const std::wstring& text, bool fromShortcutKey, bool quiet);
    // Runs the script named on the command line: a file the user named at any path runs from there (running
    // it is what was asked), anything else is taken as a command text.
    void ExecCommandLineScript(const std::wstring& script);

    void BeginLaunchCommand(CommandInfo* info, bool fromShortcutKey);
    void ProcessCommandActions();
    bool IsCommandUIFullyLoaded() const;
    void LoadCommandUI(const CommandInfo& info);
    void SwapInUI();
    void LaunchCommand();
    void OnCommandStart();
    void OnCommandEnd();
    void BeginCancelCommand(CancelReason_Type reason);
    void RepeatLastCommand();

    void SetRepeatCheckboxValue(bool ticked);
    bool GetRepeatCheckboxValue() const;
    void SetRepeatCheckboxVisibility();
    void ShowCalculatingUI();
    void HideCalculatingUI();
    void ShowCalculationFailedUI();
    void HideCalculationFailedUI();
    bool IsCalculatingShown() const { return m_CalculatingShown; }
    bool IsCalculationFailedShown() const { return m_CalculationFailedShown; }

    // The options store of this run; GetOption leaves the value unchanged when the key is absent.
    bool GetOption(const std::wstring& key, QorVariant& value) const;
    void SetOption(const std::wstring& key, const QorVariant& value);

    void ClearCommandStates();
    void Shutdown();

    // Command sets.  A set is read once per run from its file in the built-in commands folder.
    CommandSetInfo* GetCommandSetInfo(const std::wstring& name);
    // Launches the set's last used (else first) command, or only opens its palette when that command does
    // not launch by itself or has no page.
    void ExecCommandSet(const std::wstring& name);
    void LoadCommandSetUI(CommandSetInfo* set);
    // Removes both palettes and forgets the loading set.
    void ClearCommandSetUI();
    // The buttons of the command (pending, else running) and of its set, or of the loading set.
    std::vector<QWebElement> GetActiveCommandButtons() const;
    CommandSetInfo* GetLoadingCommandSet() const { return m_LoadingCommandSet; }

    CommandInfo* GetRunningCommand() const { return m_Running; }
    CommandInfo* GetPendingCommand() const { return m_Pending; }
    CommandInfo* GetLastCommand() const { return m_Last; }
    bool IsCancelling() const { return m_Cancelling; }
    bool IsLaunchDisabled() const { return m_LaunchDisabled; }
    void SetLaunchDisabled(bool disabled) { m_LaunchDisabled = disabled; }
    uint64_t GetLastCommandRevisionStart() const { return m_LastRevisionStart; }
    uint64_t GetLastCommandRevisionEnd() const { return m_LastRevisionEnd; }
    void SetLastCommandRevisions(uint64_t start, uint64_t end);
    uint32_t GetSelectionCounterAtStart() const { return m_SelectionCounterAtStart; }
    // The count towards the next move into the static display buffers starts again (everything was moved).
    void ResetCommandsWithNewObjects() { m_CommandsWithNewObjects = 0; }
    // The parameter queue of the running command, consumed from the front by the command page.
    std::deque<std::pair<std::wstring, std::wstring>>& GetParameterQueue() { return m_ParameterQueue; }

private:
    CommandInfo* CacheMiss(std::unique_ptr<CommandInfo> info);
    bool ExecScriptFile(const std::wstring& text);
    // Runs the script file at the path with errors displayed, its file name as the source.
    static void RunScriptAt(const std::wstring& path);
    bool IsNonRepeating(const CommandInfo& info, bool fromShortcutKey) const;
    // Tells in the command bar, in the words of the side pane's note, that the calculation failed.
    void NoteCalculationFailed();

    bool m_Cancelling = false;
    bool m_LaunchDisabled = false;
    CommandInfo* m_Pending = nullptr;
    bool m_PendingFromShortcutKey = false;
    CommandInfo* m_Running = nullptr;
    bool m_RunningFromShortcutKey = false;
    std::deque<std::pair<std::wstring, std::wstring>> m_ParameterQueue;
    CommandInfo* m_Last = nullptr;
    uint64_t m_LastRevisionStart = 0;
    uint64_t m_LastRevisionEnd = 0;
    uint64_t m_RevisionAtStart = 0;
    uint32_t m_CommandsWithNewObjects = 0;
    uint32_t m_SelectionCounterAtStart = 0;
    bool m_CalculatingShown = false;
    bool m_CalculationFailedShown = false;
    // Texts that found a command (or a page), kept for the run.
    std::unordered_map<std::wstring, std::unique_ptr<CommandInfo>> m_CommandCache;
    // Texts that found nothing (typed coordinates, script text), kept for the last few only.
    std::unordered_map<std::wstring, std::unique_ptr<CommandInfo>> m_MissCache;
    std::deque<std::wstring> m_MissOrder;
    std::unordered_map<std::wstring, QorVariant> m_Options;
    std::unordered_map<std::wstring, std::unique_ptr<CommandSetInfo>> m_CommandSetCache;
    CommandSetInfo* m_LoadingCommandSet = nullptr;
};

// Null before the document made it and after it was freed.
CommandManager* GetCommandManager();
// Made and freed by the document; installs the links of the waits, factories and selection and the launch
// of built-in commands.
void CreateCommandManager();
void DestroyCommandManager();

bool IsACommandRunning();
bool IsACommandPending();

// Saves the launch-disabled flag and sets it; the destructor restores it.
class CDisableLaunchingCommands
{
public:
    CDisableLaunchingCommands();
    ~CDisableLaunchingCommands();
    CDisableLaunchingCommands(const CDisableLaunchingCommands&) = delete;
    CDisableLaunchingCommands& operator=(const CDisableLaunchingCommands&) = delete;

private:
    bool m_Saved = false;
};

// The settings "NonRepeatingCommands" (default "delete undo redo") and "DoNotRepeatShortcutKeys" of
// section "Commands".
bool IsNonRepeatingCommandName(const std::wstring& name);
bool DoNotRepeatShortcutKeys();
