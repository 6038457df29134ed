/*
 * Gives scripts access to the shortcut table and turns a key event into chord text. The table
 * methods work directly on the container that GetShortcuts() returns, so an edit is in force for
 * its next reader without a separate commit. shortcutKeyCodeToString leaves the table alone and
 * works only from the ScriptKeyEvent it is given.
 */
#include "objectmodel/ShortcutKeyObjectModel.h"

#include "commands/ScriptKeyEvent.h"
#include "commands/ShortcutKeys.h"
#include "runtime/InputState.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/RefCounted.h"
#include "script/Variant.h"

namespace
{
QorVariant TextAndComplete(const std::wstring& text, bool complete)
{
    CRefPtr<QorList> result(CreateList());
    result->Items().emplace_back(text);
    result->Items().emplace_back(complete);
    return QorVariant(static_cast<QorScriptable*>(result.Get()));
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ShortcutKey, QorScriptableBase)
{
    table.Getter(L"key", &ShortcutKey::get_key);
    table.Getter(L"command", &ShortcutKey::get_command);
}

QorVariant ShortcutKey::get_key()
{
    return QorVariant(m_Key);
}

QorVariant ShortcutKey::get_command()
{
    return QorVariant(m_Command);
}

QOR_SCRIPTABLE_MEMBERS(ShortcutKeyObjectModel, QorScriptableBase)
{
    using S = ShortcutKeyObjectModel;
    table.Method(L"getShortcuts", &S::getShortcuts);
    table.Method(L"addShortcut", &S::addShortcut);
    table.Method(L"removeShortcut", &S::removeShortcut);
    table.Method(L"shortcutKeyCodeToString", &S::shortcutKeyCodeToString);
}

// The list is a snapshot: each ShortcutKey holds its own copy of the chord and command, so later
// edits of the table do not show in a list already handed out.
QorVariant ShortcutKeyObjectModel::getShortcuts(MethodArgs&)
{
    CRefPtr<QorList> list(CreateList());
    for (const auto& [key, command] : GetShortcuts())
        list->Items().emplace_back(static_cast<QorScriptable*>(new ShortcutKey(key, command)));
    return QorVariant(static_cast<QorScriptable*>(list.Get()));
}

// Both arguments are read before the table is touched, so a call without a command leaves no
// half-made entry.
QorVariant ShortcutKeyObjectModel::addShortcut(MethodArgs& args)
{
    std::wstring key, command;
    if (!args.GetArg(0, key))
        return ThrowRequiredArgMissing(0, key);
    if (!args.GetArg(1, command))
        return ThrowRequiredArgMissing(1, command);
    // A chord already there under another spelling keeps that spelling and takes the new command.
    GetShortcuts()[key] = command;
    return {};
}

// Removing a chord that is not in the table does nothing and raises no error.
QorVariant ShortcutKeyObjectModel::removeShortcut(MethodArgs& args)
{
    std::wstring key;
    if (!args.GetArg(0, key))
        return ThrowRequiredArgMissing(0, key);
    GetShortcuts().erase(key);
    return {};
}

QorVariant ShortcutKeyObjectModel::shortcutKeyCodeToString(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    // An object of another type is refused in the same way as a missing argument.
    ScriptKeyEvent* event = args.GetArg(0, object) ? dynamic_cast<ScriptKeyEvent*>(object) : nullptr;
    if (!event)
        return ThrowRequiredArgMissing(0, object);

    int32_t key = event->GetKeyCode();
    // The range runs from '*' (42) to '9' (57), so the operators and digits of the keypad get the
    // flag and stay distinct from the same characters on the main keys.
    if (event->get_keypad().ToBool() && key >= '*' && key <= '9')
        key += c_KeypadKeyFlag;
    ShortcutModifiers modifiers{event->get_ctrl().ToBool(), event->get_shift().ToBool(), event->get_alt().ToBool(),
                                event->get_cmd().ToBool()};
    const bool pressed = !event->get_isKeyUp().ToBool();
    // The key state a modifier event carries is the one before it: the editor shows the state after.
    bool* modifier = key == Qt::Key_Shift ? &modifiers.shift
                     : key == c_CtrlKey    ? &modifiers.ctrl
                     : key == Qt::Key_Alt  ? &modifiers.alt
                     : key == c_CmdKey     ? &modifiers.cmd
                                           : nullptr;
    // With Ctrl held, pressing Shift gives Ctrl and Shift; releasing Ctrl then leaves Shift alone.
    // A modifier by itself never completes a chord.
    if (modifier)
    {
        *modifier = pressed;
        return TextAndComplete(ShortcutModifiersToString(modifiers), false);
    }
    // A key release, or a key without chord text, falls through to the modifiers still held.
    if (pressed)
    {
        const std::wstring chord = ShortcutToString(key, modifiers);
        if (!chord.empty())
            return TextAndComplete(chord, true);
    }
    return TextAndComplete(ShortcutModifiersToString(modifiers), false);
}
