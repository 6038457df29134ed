#include "commands/ShortcutKeys.h"

#include "commands/CommandManager.h"
#include "commands/CommandUILink.h"
#include "commands/KeyboardInput.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/IniFormat.h"
#include "runtime/InputState.h"

#include <Qt>

#include <boost/algorithm/string/case_conv.hpp>

#include <cwctype>
#include <vector>

namespace
{
struct KeyName
{
    const wchar_t* name;
    int32_t key;
};

// Function keys F1 to F24 follow each other from Qt::Key_F1.
std::vector<KeyName> MakeKeyNames()
{
    static std::vector<std::wstring> functionNames;
    std::vector<KeyName> names;
    for (int i = 1; i <= 24; ++i)
        functionNames.push_back(L"F" + std::to_wstring(i));
    for (int i = 0; i < 24; ++i)
        names.push_back({functionNames[i].c_str(), Qt::Key_F1 + i});
    const KeyName named[] = {
        {L"UpArrow", Qt::Key_Up},       {L"DownArrow", Qt::Key_Down},   {L"LeftArrow", Qt::Key_Left},
        {L"RightArrow", Qt::Key_Right}, {L"Home", Qt::Key_Home},        {L"End", Qt::Key_End},
        {L"PageUp", Qt::Key_PageUp},    {L"PageDown", Qt::Key_PageDown}, {L"Insert", Qt::Key_Insert},
        {L"Delete", Qt::Key_Delete},    {L"Backspace", Qt::Key_Backspace}, {L"Space", Qt::Key_Space},
        {L"Tab", Qt::Key_Tab},
    };
    names.insert(names.end(), std::begin(named), std::end(named));
    static const wchar_t* const keypad[] = {L"Numpad0", L"Numpad1", L"Numpad2", L"Numpad3", L"Numpad4",
                                            L"Numpad5", L"Numpad6", L"Numpad7", L"Numpad8", L"Numpad9",
                                            L"Numpad*", L"Numpad+", L"Numpad,", L"Numpad-", L"Numpad.",
                                            L"Numpad/"};
    static const wchar_t keypadChars[] = L"0123456789*+,-./";
    for (int i = 0; i < 16; ++i)
        names.push_back({keypad[i], c_KeypadKeyFlag + keypadChars[i]});
    return names;
}

struct KeyMaps
{
    std::map<std::wstring, int32_t, CaseInsensitiveLess> stringToKey;
    std::map<int32_t, std::wstring> keyToString;
};

const KeyMaps& GetKeyMaps()
{
    static const KeyMaps maps = []
    {
        KeyMaps result;
        for (const KeyName& entry : MakeKeyNames())
        {
            result.stringToKey.emplace(entry.name, entry.key);
            result.keyToString.emplace(entry.key, entry.name);
        }
        return result;
    }();
    return maps;
}

struct DefaultShortcut
{
    const wchar_t* chord;
    const wchar_t* command;
};

// The first table binds the Control role (the Ctrl key), the second the Command role (the Super key).
const DefaultShortcut c_DefaultShortcuts[] = {
    {L"F1", L"script:qor.launchHelp();"},
    {L"Ctrl+A", L"script:qor.geometryDatabase.selectAll();"},
    {L"Ctrl+C", L"CopyClipboard"},
    {L"Ctrl+Shift+C", L"CopyClipboardWithOrigin"},
    {L"Ctrl+N", L"New"},
    {L"Ctrl+O", L"Open"},
    {L"Ctrl+S", L"Save"},
    {L"Ctrl+V", L"Paste"},
    {L"Ctrl+Shift+V", L"PastePart"},
    {L"Ctrl+X", L"Cut"},
    {L"Ctrl+Y", L"script:qor.command.redo();"},
    {L"Ctrl+Z", L"script:qor.command.undo();"},
    {L"Delete", L"Delete"},
    {L"Cmd+A", L"script:qor.geometryDatabase.selectAll();"},
    {L"Cmd+C", L"CopyClipboard"},
    {L"Shift+Cmd+C", L"CopyClipboardWithOrigin"},
    {L"Cmd+N", L"New"},
    {L"Cmd+O", L"Open"},
    {L"Cmd+S", L"Save"},
    {L"Cmd+V", L"Paste"},
    {L"Shift+Cmd+V", L"PastePart"},
    {L"Cmd+X", L"Cut"},
    {L"Shift+Cmd+Z", L"script:qor.command.redo();"},
    {L"Cmd+Z", L"script:qor.command.undo();"},
    {L"Backspace", L"Delete"},
};

const wchar_t* const c_Section = L"Shortcut Keys Mac";
const wchar_t* const c_OldSection = L"Shortcut Keys";

std::vector<std::wstring>& CommandSpecificShortcuts()
{
    static std::vector<std::wstring> shortcuts;
    return shortcuts;
}

bool IsModifierKey(int32_t key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

bool IsTextEditFocused()
{
    if (TextEditHasFocus())
        return true;
    bool wantsEnter = false;
    const auto webEditing = GetCommandUILink().isWebTextEditingActive;
    return webEditing && webEditing(wantsEnter);
}

// The text field keeps select all, copy, paste and cut under exactly one of Ctrl and Cmd, and Backspace and
// Delete with any modifiers.
bool BelongsToTextField(int32_t key, const ShortcutModifiers& m)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return true;
    const bool clipboardKey = key == 'A' || key == 'C' || key == 'V' || key == 'X';
    return clipboardKey && (m.ctrl != m.cmd) && !m.shift && !m.alt;
}

std::wstring CommandSpecificShortcut(int32_t key, const ShortcutModifiers& modifiers)
{
    if (!IsACommandRunning() || CommandSpecificShortcuts().empty())
        return {};
    const std::wstring chord = ShortcutToString(key, modifiers);
    if (chord.empty())
        return {};
    for (const std::wstring& entry : CommandSpecificShortcuts())
        if (NormalizeShortcut(entry) == chord)
            return entry;
    return {};
}

const std::wstring* GlobalShortcut(int32_t key, const ShortcutModifiers& modifiers)
{
    const std::wstring chord = ShortcutToString(key, modifiers);
    if (chord.empty())
        return nullptr;
    const auto found = GetShortcuts().find(chord);
    return found == GetShortcuts().end() ? nullptr : &found->second;
}
} // namespace

ShortcutModifiers GetCurrentShortcutModifiers()
{
    return {IsCtrlDown(0), IsShiftDown(0), IsAltDown(0), IsCmdDown(0)};
}

bool StringToShortcut(const std::wstring& text, int32_t& key, ShortcutModifiers& modifiers)
{
    key = 0;
    modifiers = {};
    if (text.empty())
        return false;
    const std::wstring lower = boost::algorithm::to_lower_copy(text);
    size_t at = 0;
    for (;;)
    {
        if (lower.compare(at, 5, L"ctrl+") == 0)
            modifiers.ctrl = true, at += 5;
        else if (lower.compare(at, 6, L"shift+") == 0)
            modifiers.shift = true, at += 6;
        else if (lower.compare(at, 4, L"alt+") == 0)
            modifiers.alt = true, at += 4;
        else if (lower.compare(at, 4, L"cmd+") == 0)
            modifiers.cmd = true, at += 4;
        else
            break;
    }
    const std::wstring keyPart = text.substr(at);
    if (keyPart.empty())
        return false;
    const auto& names = GetKeyMaps().stringToKey;
    if (const auto found = names.find(keyPart); found != names.end())
        key = found->second;
    else
        key = CharToKey(keyPart[0]);
    return key != 0;
}

std::wstring ShortcutModifiersToString(const ShortcutModifiers& modifiers)
{
    std::wstring text;
    if (modifiers.ctrl)
        text += L"Ctrl+";
    if (modifiers.shift)
        text += L"Shift+";
    if (modifiers.alt)
        text += L"Alt+";
    if (modifiers.cmd)
        text += L"Cmd+";
    return text;
}

std::wstring ShortcutToString(int32_t key, const ShortcutModifiers& modifiers)
{
    const auto& names = GetKeyMaps().keyToString;
    std::wstring keyPart;
    if (const auto found = names.find(key); found != names.end())
        keyPart = found->second;
    else if (const wchar_t ch = KeyToChar(key))
        keyPart = std::wstring(1, ch);
    if (keyPart.empty())
        return {};
    return ShortcutModifiersToString(modifiers) + keyPart;
}

std::wstring NormalizeShortcut(const std::wstring& text)
{
    int32_t key = 0;
    ShortcutModifiers modifiers;
    return StringToShortcut(text, key, modifiers) ? ShortcutToString(key, modifiers) : text;
}

wchar_t KeyToChar(int32_t key)
{
    if (key == 0)
        return 0;
    if (key <= 0xFFFFFF)
        return static_cast<wchar_t>(std::towupper(static_cast<wchar_t>(key)));
    switch (key)
    {
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    default:
        return 0;
    }
}

int32_t CharToKey(wchar_t ch)
{
    return static_cast<int32_t>(static_cast<char16_t>(std::towupper(ch)));
}

ShortcutTable& GetShortcuts()
{
    static ShortcutTable table;
    return table;
}

void InitializeKeyboardInput()
{
    ShortcutTable& table = GetShortcuts();
    table.clear();
    std::vector<std::pair<std::wstring, std::wstring>> lines;
    Settings.GetSection(Settings.HasSection(c_Section) ? c_Section : c_OldSection, lines);
    for (const auto& [chord, command] : lines)
    {
        const std::wstring normalized = NormalizeShortcut(chord);
        if (!normalized.empty())
            table.emplace(normalized, command);
    }
    for (const DefaultShortcut& entry : c_DefaultShortcuts)
        table.emplace(entry.chord, entry.command);
}

void SaveShortcuts()
{
    std::vector<std::wstring> lines;
    for (const auto& [chord, command] : GetShortcuts())
    {
        std::wstring line;
        MakeIniNameValue(chord, command, line);
        lines.push_back(std::move(line));
    }
    if (!Settings.HasSection(c_Section) && Settings.HasSection(c_OldSection))
        Settings.InsertSectionAfter(c_Section, c_OldSection);
    Settings.SetSection(c_Section, lines);
}

void RestoreDefaultShortcuts()
{
    for (const DefaultShortcut& entry : c_DefaultShortcuts)
        GetShortcuts()[entry.chord] = entry.command;
}

void AddCommandSpecificShortcut(const std::wstring& chord)
{
    CommandSpecificShortcuts().push_back(chord);
}

void ClearCommandSpecificShortcuts()
{
    CommandSpecificShortcuts().clear();
}

bool IsShortcut(int32_t key)
{
    const ShortcutModifiers modifiers = GetCurrentShortcutModifiers();
    return !CommandSpecificShortcut(key, modifiers).empty() || GlobalShortcut(key, modifiers);
}

void ProcessShortcut(int32_t key, bool& handled)
{
    ProcessShortcut(key, GetCurrentShortcutModifiers(), handled);
}

void ProcessShortcut(int32_t key, const ShortcutModifiers& m, bool& handled)
{
    if (IsModifierKey(key))
        return;
    if (IsTextEditFocused() && BelongsToTextField(key, m))
        return;
    if (const std::wstring uiEvent = CommandSpecificShortcut(key, m); !uiEvent.empty())
    {
        GetWaitableObjectManager().WaitableObjectUIEvent(uiEvent.c_str());
        handled = true;
        return;
    }
    if (!handled)
    {
        if (const std::wstring* command = GlobalShortcut(key, m))
        {
            // Copied: the command may change the table.
            const std::wstring text = *command;
            if (CommandManager* manager = GetCommandManager())
                manager->ExecCommand(text, true, false);
            handled = true;
            return;
        }
    }
    if (handled || !m.cmd || m.alt || m.ctrl)
        return;
    const CommandUILink& link = GetCommandUILink();
    if (key == 'M' && !m.shift)
    {
        if (link.minimizeActiveWindow)
            link.minimizeActiveWindow();
        handled = true;
    }
    else if (key == '`')
    {
        if (link.activateNextWindow)
            link.activateNextWindow(m.shift);
        handled = true;
    }
}
