#pragma once

// "qor.shortcutKeys": the options pages list, add and remove the shortcut keys of the settings file
// through it, and turn the key events of the shortcut editor into chord text.  It holds no state: the
// table is the one the keyboard handling reads.  Main thread only.

#include "script/Scriptable.h"

#include <string>

// One entry of the table as scripts see it: read-only "key" (the chord text) and "command".
class ShortcutKey : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ShortcutKey)
public:
    ShortcutKey(std::wstring key, std::wstring command) : m_Key(std::move(key)), m_Command(std::move(command)) {}

    QorVariant get_key();
    QorVariant get_command();

private:
    std::wstring m_Key;
    std::wstring m_Command;
};

class ShortcutKeyObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ShortcutKeyObjectModel)
public:
    QorVariant getShortcuts(MethodArgs& args);
    // The chord is stored as passed; it is normalised when the table is read back at the next start.
    QorVariant addShortcut(MethodArgs& args);
    QorVariant removeShortcut(MethodArgs& args);
    // A list of the chord text and whether it is a complete chord (a key beside the modifiers).
    QorVariant shortcutKeyCodeToString(MethodArgs& args);
};
