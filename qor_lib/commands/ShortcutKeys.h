#pragma once

// Shortcut keys: chord texts such as "Ctrl+Shift+C" bound to command texts, the table kept in the settings
// file, the short-lived shortcuts a running command registers for its own page, and the step of the
// keyboard handling that turns a pressed chord into a command or a UI event.  Main thread only.
//
// Key codes are the toolkit's; keys of the numeric keypad that type * + , - . / and 0 to 9 get the
// character code plus c_KeypadKeyFlag so that they can be bound apart from the main keyboard's.  "Ctrl"
// names the Control role and "Cmd" the Command role (their keys: runtime/InputState.h).

#include "runtime/Settings.h"

#include <cstdint>
#include <map>
#include <string>

constexpr int32_t c_KeypadKeyFlag = 0x10000000;

struct ShortcutModifiers
{
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool cmd = false;
};

// The modifier keys held now, as the events delivered so far left them.
ShortcutModifiers GetCurrentShortcutModifiers();

// Parses chord text: prefixes "ctrl+", "shift+", "alt+", "cmd+" in any order and case, then a key name of
// the table or a character (only the first one counts).  False for empty text, a text that ends after a
// prefix, or a key that comes out as 0.
bool StringToShortcut(const std::wstring& text, int32_t& key, ShortcutModifiers& modifiers);
// The prefixes in the order Ctrl+, Shift+, Alt+, Cmd+, then the key's name or character; empty when the
// key has neither.
std::wstring ShortcutToString(int32_t key, const ShortcutModifiers& modifiers);
std::wstring ShortcutModifiersToString(const ShortcutModifiers& modifiers);
// Parsed and printed again; a text that does not parse stays as it is.
std::wstring NormalizeShortcut(const std::wstring& text);
// The upper-case character of a key code up to 0xFFFFFF; 9, 8 and 13 for Tab, Backspace, Return and Enter;
// 0 otherwise.
wchar_t KeyToChar(int32_t key);
int32_t CharToKey(wchar_t ch);

using ShortcutTable = std::map<std::wstring, std::wstring, CaseInsensitiveLess>;
ShortcutTable& GetShortcuts();

// Reads the table from the settings ("Shortcut Keys Mac", else "Shortcut Keys") and adds the default
// chords that are missing.
void InitializeKeyboardInput();
// Writes the table into "Shortcut Keys Mac", placed after "Shortcut Keys" when only that one exists.
void SaveShortcuts();
// Sets every default chord back to its default command; other entries stay.
void RestoreDefaultShortcuts();

// Shortcuts of the running command, forgotten when it ends.  A match is sent to the command as the UI
// event named by the text as registered.
void AddCommandSpecificShortcut(const std::wstring& chord);
void ClearCommandSpecificShortcuts();

// Whether the chord of the key and the current modifiers is a command-specific or global shortcut.
bool IsShortcut(int32_t key);
// Runs the command or sends the UI event of the chord of the key and the current modifiers.
void ProcessShortcut(int32_t key, bool& handled);
// The same with the modifiers given (the keyboard handling passes what it read).
void ProcessShortcut(int32_t key, const ShortcutModifiers& modifiers, bool& handled);
