#include "commands/CommandManager.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/BuiltInCommands.h"
#include "commands/CommandFiles.h"
#include "commands/CommandUILink.h"
#include "commands/GeometryFactory.h"
#include "commands/ShortcutKeys.h"
#include "commands/WaitableObjectManager.h"
#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/VisibilityCommands.h"
#include "objects/ObjectServices.h"
#include "runtime/AppFolders.h"
#include "runtime/DialogServices.h"
#include "runtime/Document.h"
#include "runtime/FileUtils.h"
#include "runtime/Settings.h"
#include "runtime/StringUtils.h"
#include "runtime/TextFile.h"
#include "script/Engine.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"

#include <QDir>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cwctype>
#include <limits>

namespace
{
CommandManager* s_pManager = nullptr;

// Texts that found nothing are kept for the last few only: every typed coordinate is such a text.
constexpr size_t c_MissCacheSize = 256;

const wchar_t* const c_RepeatCheckbox = L"RepeatCheckbox";
const wchar_t* const c_Calculating = L"Calculating";
const wchar_t* const c_CalculationFailed = L"CalculationFailed";

uint64_t DatabaseRevision()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    return database ? database->GetRevision() : 0;
}

void SetSidePaneDisplay(const wchar_t* id, const wchar_t* display)
{
    if (const auto set = GetCommandUILink().setSidePaneElementDisplay)
        set(id, display);
}

void CallPaletteScript(const wchar_t* name)
{
    if (const auto call = GetCommandUILink().callPaletteScriptFunction)
        call(name);
}

void ShowPropertiesPanel(bool show)
{
    if (const auto panel = GetCommandUILink().showPropertiesPanel)
        panel(show);
}

void ResetPickedPointHistory()
{
    if (const auto reset = GetCommandUILink().resetPickedPointHistory)
        reset();
}

void RunScriptText(const std::wstring& text)
{
    ExecScript(text.c_str(), nullptr, nullptr, nullptr, nullptr, true);
}

bool LooksLikeCommandName(const std::wstring& text)
{
    return text.find_first_of(L".<>{}()[]+-=;'") == std::wstring::npos;
}

// The ui-string text of the "command not found" message with the command's name.
void ShowCommandNotFound(const std::wstring& name)
{
    const std::wstring text = FormatString(GetDialogText(L"Command not found dialog text"), {name});
    ShowMessageBox(L"Command not found dialog title", text, c_MessageBoxOK | c_MessageBoxWarning);
}
} // namespace

CommandManager::CommandManager()
{
    const std::wstring& userCommands = GetAppDataCommandsDir();
    if (!userCommands.empty())
        QDir().mkpath(QString::fromStdWString(userCommands));
    Settings.AddBlankKeyIfNotPresent(L"Commands", L"AdditionalCommandsDirs");
}

CommandManager::~CommandManager() = default;

CommandInfo* CommandManager::GetCommandInfo(const std::wstring& text)
{
    if (auto found = m_CommandCache.find(text); found != m_CommandCache.end())
        return found->second.get();
    if (auto miss = m_MissCache.find(text); miss != m_MissCache.end())
        return miss->second.get();

    const size_t blank = text.find(L' ');
    const std::wstring name = text.substr(0, blank);
    const std::wstring arguments =
        blank == std::wstring::npos
            ? std::wstring()
            : boost::algorithm::trim_copy_if(text.substr(blank + 1), [](wchar_t c) { return std::iswspace(c) != 0; });

    const std::wstring scriptFileName = name + L".js";
    std::wstring scriptPath = FindFileInFolder(GetCommandsDir(), scriptFileName);
    std::wstring secondPageFolder = GetAppDataCommandsDir();
    if (scriptPath.empty())
        scriptPath = FindFileInFolder(GetAppDataCommandsDir(), scriptFileName);
    for (const std::wstring& folder : GetAdditionalCommandsDirs())
    {
        if (!scriptPath.empty())
            break;
        scriptPath = FindFileInFolder(folder, scriptFileName);
        if (!scriptPath.empty())
            secondPageFolder = folder;
    }

    std::wstring uiFileName;
    if (!scriptPath.empty())
    {
        const std::wstring pageFileName = name + L".htm";
        if (!FindFileInFolder(GetCommandsDir(), pageFileName).empty() ||
            !FindFileInFolder(secondPageFolder, pageFileName).empty())
            uiFileName = pageFileName;
    }

    auto info = std::make_unique<CommandInfo>(text, name, arguments, scriptPath.empty() ? L"" : scriptFileName,
                                              scriptPath, uiFileName);
    if (scriptPath.empty())
        return CacheMiss(std::move(info));
    CommandInfo* record = info.get();
    m_CommandCache.emplace(text, std::move(info));
    ParseCommandOptions(*record);
    return record;
}

CommandInfo* CommandManager::CacheMiss(std::unique_ptr<CommandInfo> info)
{
    if (m_MissOrder.size() >= c_MissCacheSize)
    {
        m_MissCache.erase(m_MissOrder.front());
        m_MissOrder.pop_front();
    }
    CommandInfo* record = info.get();
    m_MissOrder.push_back(record->fullText);
    m_MissCache.emplace(record->fullText, std::move(info));
    return record;
}

void CommandManager::ParseCommandOptions(CommandInfo& info)
{
    if (info.scriptPath.empty())
        return;
    std::wstring text;
    if (LoadTextFile(info.scriptPath, text))
        ParseCommandConfigLine(text, info.norepeat, info.noautolaunch);
}

bool CommandManager::ExecCommand(const std::wstring& text, bool fromShortcutKey, bool quiet)
{
    static const std::wstring scriptPrefix = L"script:";
    if (text.size() > scriptPrefix.size() && text.compare(0, scriptPrefix.size(), scriptPrefix) == 0)
    {
        RunScriptText(text.substr(scriptPrefix.size()));
        return true;
    }

    CommandInfo* info = GetCommandInfo(text);
    if (!info->scriptFileName.empty() || info->callback)
    {
        BeginLaunchCommand(info, fromShortcutKey);
        return true;
    }

    if (ExecScriptFile(text))
        return true;

    const bool nameLike = LooksLikeCommandName(text);
    if (nameLike && quiet)
        return false;
    ScriptErrorInfo error;
    if (!ExecScript(text.c_str(), nullptr, nullptr, nullptr, nullptr, false, nullptr, &error))
    {
        const bool notFound = error.message.find(L"ReferenceError:") != std::wstring::npos ||
                              error.message.find(L"SyntaxError:") != std::wstring::npos;
        if (notFound && nameLike)
            ShowCommandNotFound(info->name);
        else
            DisplayScriptError(error, text);
    }
    return true;
}

// A script file of the program's or the user's "scripts" folder, named without folder: texts come from
// pages and the command line, so they may not name files elsewhere.
bool CommandManager::ExecScriptFile(const std::wstring& text)
{
    std::wstring fileName = text;
    if (GetFileExtension(fileName).empty())
        fileName += L".js";
    if (!IsPlainFileName(fileName))
        return false;
    std::wstring path = FindFileInFolder(GetProcessDir() + L"scripts", fileName);
    if (path.empty() && !GetAppDataDir().empty())
        path = FindFileInFolder(GetAppDataDir() + L"scripts", fileName);
    if (path.empty())
        return false;
    RunScriptAt(path);
    return true;
}

void CommandManager::RunScriptAt(const std::wstring& path)
{
    const std::wstring script = LoadTextFileCached(path, true);
    ExecScript(script.c_str(), GetFileFileName(path).c_str(), nullptr, nullptr, nullptr, true);
}

void CommandManager::ExecCommandLineScript(const std::wstring& script)
{
    if (FileExists(script) && !DirExists(script))
        RunScriptAt(script);
    else
        ExecCommand(script, false, false);
}

void CommandManager::BeginLaunchCommand(CommandInfo* info, bool fromShortcutKey)
{
    if (!info || info == m_Running || m_LaunchDisabled)
        return;
    if (const auto modal = GetCommandUILink().isModalDialogRunning; modal && modal())
        return;
    if (EndSubsetPickForCommand(info->name))
        return;
    m_Pending = info;
    m_PendingFromShortcutKey = fromShortcutKey;
    if (m_Running)
        BeginCancelCommand(CancelReason_NewCommandStarting);
    else if (GetWaitableObjectManager().GetActiveWaitableObject())
        GetWaitableObjectManager().WaitableObjectCancel(CancelReason_NewCommandStarting);
    LoadCommandUI(*info);
}

void CommandManager::LoadCommandUI(const CommandInfo& info)
{
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
    {
        container->ClearLoadingDoc();
        if (!info.uiFileName.empty())
            container->LoadUI(L"qor://commands/" + info.uiFileName);
    }
    RemoveCommandSet(CommandSet_Loading);
    if (info.commandSet && !info.commandSet->uiFileName.empty())
        LoadCommandSetUI(info.commandSet);
}

void CommandManager::ProcessCommandActions()
{
    // A command launched while another runs starts only after that one's script has returned.
    if (m_Running)
        return;
    if (m_Pending)
    {
        if (IsCommandUIFullyLoaded())
            LaunchCommand();
    }
    else if (m_LoadingCommandSet && IsCommandSetPaletteLoading() && IsCommandUIFullyLoaded())
        SwapInUI();
}

bool CommandManager::IsCommandUIFullyLoaded() const
{
    const CommandUIContainerInterface* container = GetCommandUIContainer();
    return (!container || container->IsFinishedLoading()) &&
           (!IsCommandSetPaletteLoading() || IsCommandSetPaletteLoaded());
}

void CommandManager::SwapInUI()
{
    if (m_Running)
        SetCommandButtonsActive(GetCommandButtons(), m_Running->fullText, true);
    SwapInCommandSetPalette(m_Running ? m_Running->commandSet : m_LoadingCommandSet, m_Running != nullptr);
    RemoveCommandSet(CommandSet_Loading);
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
    {
        if (container->HasLoadingDoc())
        {
            if (container->GetUIStackSize() != 0)
                container->ClearUI();
            container->FinishLoading();
            SetRepeatCheckboxVisibility();
            ShowPropertiesPanel(false);
        }
        else
            SetRepeatCheckboxVisibility();
    }
    else
        SetRepeatCheckboxVisibility();
    CallPaletteScript(L"SaveCommandPaletteState");
    CallPaletteScript(L"CompactPaletteHeaders");
}

void CommandManager::LaunchCommand()
{
    CommandInfo* info = m_Pending;
    if (!info)
        return;
    if (info->scriptFileName.empty() && !info->callback)
    {
        m_Pending = nullptr;
        SwapInUI();
        return;
    }
    m_Running = info;
    m_RunningFromShortcutKey = m_PendingFromShortcutKey;
    m_Pending = nullptr;
    OnCommandStart();

    if (info->commandSet)
        info->commandSet->lastUsed = info;
    if (!IsNonRepeating(*info, m_RunningFromShortcutKey))
        m_Last = info;
    if (info->callback)
        info->callback();
    if (!info->scriptPath.empty())
    {
        const std::wstring script = LoadTextFileCached(info->scriptPath, true);
        if (!script.empty())
            ExecScript(script.c_str(), info->scriptFileName.c_str(), nullptr, nullptr, nullptr, true);
    }
    OnCommandEnd();
}

bool CommandManager::IsNonRepeating(const CommandInfo& info, bool fromShortcutKey) const
{
    return IsNonRepeatingCommandName(info.name) || (fromShortcutKey && DoNotRepeatShortcutKeys());
}

void CommandManager::OnCommandStart()
{
    if (!m_Running)
        return;
    const CommandUILink& link = GetCommandUILink();
    m_RevisionAtStart = DatabaseRevision();
    // A note of the last command ("2 objects could not be transformed") is about that command only.
    if (link.clearCommandBarNote)
        link.clearCommandBarNote();
    ResetPickedPointHistory();
    GetWaitableObjectManager().ClearWaitableObjectEvents();
    SwapInUI();
    if (ClearSelectionTransition())
        SelectionService::InvalidateViewports();
    if (link.clearObjectFrameGripsSelection && link.clearObjectFrameGripsSelection())
        SelectionService::InvalidateViewports();
    ClearSelectionLock();
    m_SelectionCounterAtStart = GetSelectionCounter();
    if (link.undoOnCommandStart)
        link.undoOnCommandStart();
    GeometryFactoryOnCommandStart();
    m_ParameterQueue.assign(m_Running->parameters.begin(), m_Running->parameters.end());
    if (link.triggerCommandParamsUIEvents)
        link.triggerCommandParamsUIEvents();
    if (auto start = m_Running->options.find(L"oncommandstart"); start != m_Running->options.end())
        RunScriptText(start->second);
}

void CommandManager::OnCommandEnd()
{
    CommandInfo* info = m_Running;
    if (!info)
        return;
    const CommandUILink& link = GetCommandUILink();
    CommandUIContainerInterface* container = GetCommandUIContainer();

    // The command area and its note go with the command, but a command that ended on a failed
    // calculation made nothing, or less than it was asked: the command bar keeps saying so.  A cancelled
    // command made nothing because the user said so.
    const bool endedOnAFailure = m_CalculationFailedShown && !m_Cancelling;
    m_Cancelling = false;
    ClearSelectionLock();
    // A new command ends the repeating, and so does a failure: a repeat would run the failed calculation
    // again on the same inputs, and again each time it ends (a command that takes the selection at once
    // never waits), and each new run would take the note away.
    if (m_Pending || endedOnAFailure)
        SetRepeatCheckboxValue(false);
    HideCalculatingUI();
    HideCalculationFailedUI();
    if (endedOnAFailure)
        NoteCalculationFailed();
    if (container)
        container->PersistControls();
    const bool repeat = GetRepeatCheckboxValue();
    if (!repeat && !m_Pending)
    {
        if (container)
        {
            container->ClearLoadingDoc();
            container->ClearUI();
        }
        SetSidePaneDisplay(c_RepeatCheckbox, L"none");
        CallPaletteScript(L"RestoreCommandPaletteState");
    }
    ClearCommandStates();
    GeometryFactoryOnCommandEnd();
    if (link.undoOnCommandEnd)
        link.undoOnCommandEnd(info->fullText);
    ScriptGarbageCollect();
    ScriptGarbageCollect();
    SetCommandButtonsActive(GetCommandButtons(), info->fullText, false);
    if (info->commandSet)
        SetCommandButtonsActive(GetCommandSetButtons(), info->commandSet->name, false);

    m_LastRevisionStart = m_RevisionAtStart;
    m_LastRevisionEnd = DatabaseRevision();
    if (const GeometryDatabase* database = GetGeometryDatabase(); database && !database->GetObjects().empty())
    {
        const uint64_t added = database->GetObjects().back()->GetDatabaseAddedRevision();
        if (added > m_LastRevisionStart && added <= m_LastRevisionEnd && ++m_CommandsWithNewObjects >= 10)
        {
            SetStaticObjectRevision();
            m_CommandsWithNewObjects = 0;
        }
    }
    m_Running = nullptr;

    if (repeat)
        BeginLaunchCommand(info, false);
    else if (!m_Pending)
        ShowPropertiesPanel(true);
    if (auto end = info->options.find(L"oncommandend"); end != info->options.end())
        RunScriptText(end->second);
}

void CommandManager::ClearCommandStates()
{
    ResetPickedPointHistory();
    GetWaitableObjectManager().ClearWaitableObjectEvents();
    SelectionService::InvalidateViewports();
    ClearTemporaryObjects(0);
    if (const auto removeTags = GetCommandUILink().removeViewportTags)
        removeTags();
    ClearCommandSpecificShortcuts();
    m_ParameterQueue.clear();
}

void CommandManager::BeginCancelCommand(CancelReason_Type reason)
{
    GetWaitableObjectManager().WaitableObjectCancel(reason);
    if (m_Running)
        m_Cancelling = true;
    SetRepeatCheckboxValue(false);
}

void CommandManager::RepeatLastCommand()
{
    if (m_Last)
        BeginLaunchCommand(m_Last, false);
}

void CommandManager::SetRepeatCheckboxValue(bool ticked)
{
    if (const auto set = GetCommandUILink().setSidePaneElementProperty)
        set(c_RepeatCheckbox, L"value", QorVariant(ticked));
}

bool CommandManager::GetRepeatCheckboxValue() const
{
    QorVariant value;
    const auto get = GetCommandUILink().getSidePaneElementProperty;
    return get && get(c_RepeatCheckbox, L"value", value) && value.ToBool();
}

void CommandManager::SetRepeatCheckboxVisibility()
{
    const bool show = m_Running && !m_Running->uiFileName.empty() && !m_Running->norepeat;
    SetSidePaneDisplay(c_RepeatCheckbox, show ? L"" : L"none");
}

void CommandManager::ShowCalculatingUI()
{
    if (m_CalculatingShown)
        return;
    SetSidePaneDisplay(c_Calculating, L"");
    CallPaletteScript(L"CompactPaletteHeaders");
    if (QorDocument* document = QorDocument::Current())
        document->SetBusyCursor(true);
    m_CalculatingShown = true;
}

void CommandManager::HideCalculatingUI()
{
    if (!m_CalculatingShown)
        return;
    SetSidePaneDisplay(c_Calculating, L"none");
    if (QorDocument* document = QorDocument::Current())
        document->SetBusyCursor(false);
    m_CalculatingShown = false;
}

void CommandManager::ShowCalculationFailedUI()
{
    if (m_CalculationFailedShown)
        return;
    SetSidePaneDisplay(c_CalculationFailed, L"");
    CallPaletteScript(L"CompactPaletteHeaders");
    m_CalculationFailedShown = true;
}

void CommandManager::HideCalculationFailedUI()
{
    if (!m_CalculationFailedShown)
        return;
    SetSidePaneDisplay(c_CalculationFailed, L"none");
    m_CalculationFailedShown = false;
}

void CommandManager::NoteCalculationFailed()
{
    const CommandUILink& link = GetCommandUILink();
    QorVariant text;
    if (link.showCommandEndNote && link.getSidePaneElementProperty &&
        link.getSidePaneElementProperty(c_CalculationFailed, L"textContent", text))
        link.showCommandEndNote(text.ToString());
}

bool CommandManager::GetOption(const std::wstring& key, QorVariant& value) const
{
    const auto found = m_Options.find(key);
    if (found == m_Options.end())
        return false;
    value = found->second;
    return true;
}

void CommandManager::SetOption(const std::wstring& key, const QorVariant& value)
{
    m_Options[key] = value;
}

void CommandManager::SetLastCommandRevisions(uint64_t start, uint64_t end)
{
    m_LastRevisionStart = start;
    m_LastRevisionEnd = end;
}

void CommandManager::Shutdown()
{
    RemoveCommandSet(CommandSet_Loading);
    RemoveCommandSet(CommandSet_Open);
    m_LoadingCommandSet = nullptr;
    ClearCommandSetData();
    SetCommandUIContainer(nullptr);
}

CommandSetInfo* CommandManager::GetCommandSetInfo(const std::wstring& name)
{
    if (auto found = m_CommandSetCache.find(name); found != m_CommandSetCache.end())
        return found->second.get();
    auto set = std::make_unique<CommandSetInfo>();
    set->name = name;
    set->uiFileName = name + L".htm";
    CommandSetInfo* record = set.get();
    m_CommandSetCache.emplace(name, std::move(set));
    std::vector<std::wstring> texts;
    const std::wstring path = FindFileInFolder(GetCommandsDir(), name + L".xml");
    if (!path.empty() && ReadCommandSetFile(path, texts))
    {
        for (const std::wstring& text : texts)
        {
            CommandInfo* command = GetCommandInfo(text);
            // The set keeps the record for the run, also when the text finds no command.
            if (auto miss = m_MissCache.find(text); miss != m_MissCache.end())
            {
                m_CommandCache.emplace(text, std::move(miss->second));
                m_MissCache.erase(miss);
                std::erase(m_MissOrder, text);
            }
            record->commands.push_back(command);
            command->commandSet = record;
        }
    }
    return record;
}

void CommandManager::ExecCommandSet(const std::wstring& name)
{
    if (m_LaunchDisabled)
        return;
    CommandSetInfo* set = GetCommandSetInfo(name);
    CommandInfo* command = set->lastUsed ? set->lastUsed : set->commands.empty() ? nullptr : set->commands.front();
    if (!command)
        return;
    command->commandSet = set;
    if (!command->noautolaunch && !command->uiFileName.empty())
    {
        BeginLaunchCommand(command, false);
        return;
    }
    if (m_Running)
        BeginCancelCommand(CancelReason_NewCommandStarting);
    LoadCommandSetUI(set);
}

void CommandManager::LoadCommandSetUI(CommandSetInfo* set)
{
    if (set)
        LoadCommandSetPalette(*set);
    m_LoadingCommandSet = set;
}

void CommandManager::ClearCommandSetUI()
{
    RemoveCommandSet(CommandSet_Loading);
    RemoveCommandSet(CommandSet_Open);
    m_LoadingCommandSet = nullptr;
}

std::vector<QWebElement> CommandManager::GetActiveCommandButtons() const
{
    std::vector<QWebElement> buttons;
    auto append = [&buttons](const CommandButtonMap& map, const std::wstring& key)
    {
        if (const auto found = map.find(key); found != map.end())
            buttons.insert(buttons.end(), found->second.begin(), found->second.end());
    };
    const CommandInfo* command = m_Pending ? m_Pending : m_Running;
    if (command && command->commandSet)
        append(GetCommandSetButtons(), command->commandSet->name);
    if (!command && m_LoadingCommandSet)
        append(GetCommandSetButtons(), m_LoadingCommandSet->name);
    if (command)
        append(GetCommandButtons(), command->fullText);
    return buttons;
}

CommandManager* GetCommandManager()
{
    return s_pManager;
}

bool IsACommandRunning()
{
    return s_pManager && s_pManager->GetRunningCommand();
}

bool IsACommandPending()
{
    return s_pManager && s_pManager->GetPendingCommand();
}

CDisableLaunchingCommands::CDisableLaunchingCommands()
{
    if (s_pManager)
    {
        m_Saved = s_pManager->IsLaunchDisabled();
        s_pManager->SetLaunchDisabled(true);
    }
}

CDisableLaunchingCommands::~CDisableLaunchingCommands()
{
    if (s_pManager)
        s_pManager->SetLaunchDisabled(m_Saved);
}

bool IsNonRepeatingCommandName(const std::wstring& name)
{
    std::wstring value = L"delete undo redo";
    Settings.GetValue(L"Commands", L"NonRepeatingCommands", value);
    std::vector<std::wstring> names;
    Tokenize(value, L" ,;", names);
    for (const std::wstring& entry : names)
        if (boost::algorithm::iequals(entry, name))
            return true;
    return false;
}

bool DoNotRepeatShortcutKeys()
{
    bool value = false;
    Settings.GetValue(L"Commands", L"DoNotRepeatShortcutKeys", value);
    return value;
}

void CreateCommandManager()
{
    if (s_pManager)
        return;
    s_pManager = new CommandManager;
    CommandLink& link = GetCommandLink();
    link.isCommandLaunchPending = [] { return IsACommandPending(); };
    link.isCancelCommandUnderway = [] { return s_pManager && s_pManager->IsCancelling(); };
    link.isCommandRunning = [] { return IsACommandRunning(); };
    link.beginCancelCommand = [](CancelReason_Type reason) {
        if (s_pManager)
            s_pManager->BeginCancelCommand(reason);
    };
    link.isCommandUIElementDisplayed = [](const wchar_t* id) {
        const CommandUIContainerInterface* container = GetCommandUIContainer();
        return container && id && container->IsElementDisplayed(id);
    };
    link.showCalculatingUI = [](bool show) {
        if (!s_pManager)
            return;
        if (show)
            s_pManager->ShowCalculatingUI();
        else
            s_pManager->HideCalculatingUI();
    };
    link.showCalculationFailedUI = [](bool show) {
        if (!s_pManager)
            return;
        if (show)
            s_pManager->ShowCalculationFailedUI();
        else
            s_pManager->HideCalculationFailedUI();
    };
    link.showMemoryWarning = [](bool show) {
        if (CommandUIContainerInterface* container = GetCommandUIContainer())
            container->SetElementDisplay(L"Memory warning", show ? L"block" : L"none");
    };
    InstallAsyncFactoryCalculation();

    SelectionServices& selection = GetSelectionServices();
    selection.isCommandRunningOrPending = [] { return IsACommandRunning() || IsACommandPending(); };
    selection.lastCommandRevisions = [](uint64_t& begin, uint64_t& end) {
        if (!s_pManager)
            return false;
        begin = s_pManager->GetLastCommandRevisionStart();
        end = s_pManager->GetLastCommandRevisionEnd();
        return true;
    };
    selection.recordDragRevisions = [](uint64_t before, uint64_t after) {
        if (s_pManager)
            s_pManager->SetLastCommandRevisions(before, after);
    };
    GetDatabaseServices().launchCommand = &LaunchBuiltInCommand;
    GetDatabaseServices().resetCommandsThatAddedObjects = [] { s_pManager->ResetCommandsWithNewObjects(); };
    // Objects selected after the running command started count as picked during it.
    GetObjectServices().commandStartSelectionCounter = []
    {
        return IsACommandRunning() ? s_pManager->GetSelectionCounterAtStart()
                                   : std::numeric_limits<uint32_t>::max();
    };
}

void DestroyCommandManager()
{
    if (!s_pManager)
        return;
    s_pManager->Shutdown();
    CommandLink& link = GetCommandLink();
    link.isCommandLaunchPending = nullptr;
    link.isCancelCommandUnderway = nullptr;
    link.isCommandRunning = nullptr;
    link.beginCancelCommand = nullptr;
    link.isCommandUIElementDisplayed = nullptr;
    link.showCalculatingUI = nullptr;
    link.showCalculationFailedUI = nullptr;
    link.showMemoryWarning = nullptr;
    ShutdownAsyncFactoryCalculation();
    SelectionServices& selection = GetSelectionServices();
    selection.isCommandRunningOrPending = nullptr;
    selection.lastCommandRevisions = nullptr;
    selection.recordDragRevisions = nullptr;
    GetDatabaseServices().launchCommand = nullptr;
    GetDatabaseServices().resetCommandsThatAddedObjects = nullptr;
    GetObjectServices().commandStartSelectionCounter = nullptr;
    delete s_pManager;
    s_pManager = nullptr;
}
