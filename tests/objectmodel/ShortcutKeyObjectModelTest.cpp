// qor.shortcutKeys as the options pages use it: the table listed, entries added and removed and kept in
// the settings file across sessions, and key events turned into chord text.

#include "ScriptDocumentTest.h"

#include "commands/ScriptKeyEvent.h"
#include "objectmodel/ShortcutKeyObjectModel.h"
#include "script/List.h"
#include "script/MethodArgs.h"

#include <QKeyEvent>

namespace
{
class ShortcutKeyObjectModelTest : public ScriptDocumentTest
{
};

TEST_F(ShortcutKeyObjectModelTest, ListsAddsAndRemovesEntriesKeptAcrossSessions)
{
    EXPECT_EQ(Run(L"var list = qor.shortcutKeys.getShortcuts(), found = '';"
                  L" for (var i = 0; i < list.length; ++i) if (list.item(i).key == 'Ctrl+C') found = list.item(i).command;"
                  L" list.item(0).key = 'written'; return found + ' ' + (list.item(0).key != 'written');"),
              L"CopyClipboard true");
    // The same chord in other letters is the same entry; a new chord is kept as typed.
    EXPECT_EQ(Run(L"qor.SHORTCUTKEYS.addShortcut('ctrl+c', 'Copy'); qor.shortcutKeys.addShortcut('alt+q', 'Line');"
                  L" qor.shortcutKeys.removeShortcut('CTRL+N'); var list = qor.shortcutKeys.getShortcuts(), seen = [];"
                  L" for (var i = 0; i < list.length; ++i) if (/^(Ctrl\\+C|alt\\+q|Ctrl\\+N)$/i.test(list.item(i).key))"
                  L" seen.push(list.item(i).key + '=' + list.item(i).command); return seen.sort().join(' ');"),
              L"Ctrl+C=Copy alt+q=Line");
    for (const wchar_t* call : {L"qor.shortcutKeys.addShortcut('F5')", L"qor.shortcutKeys.removeShortcut()",
                                L"qor.shortcutKeys.shortcutKeyCodeToString({})"})
        EXPECT_EQ(Run(std::wstring(L"try { ") + call + L"; return 'ran'; } catch (e) { return 'threw'; }"), L"threw")
            << QString::fromWCharArray(call).toStdString();

    // Read back normalised; a removed default chord comes back with its default.
    Restart();
    EXPECT_EQ(Saved(L"Shortcut Keys Mac", L"Alt+Q"), L"Line");
    EXPECT_EQ(Saved(L"Shortcut Keys Mac", L"Ctrl+C"), L"Copy");
    EXPECT_EQ(Saved(L"Shortcut Keys Mac", L"Ctrl+N"), L"<absent>");
    EXPECT_EQ(Run(L"var list = qor.shortcutKeys.getShortcuts(), found = [];"
                  L" for (var i = 0; i < list.length; ++i) if (/^(alt\\+q|ctrl\\+n)$/i.test(list.item(i).key))"
                  L" found.push(list.item(i).key + '=' + list.item(i).command); return found.sort().join(' ');"),
              L"Alt+Q=Line Ctrl+N=New");
}

TEST_F(ShortcutKeyObjectModelTest, KeyEventsBecomeChordText)
{
    CRefPtr<ShortcutKeyObjectModel> keys(new ShortcutKeyObjectModel());
    struct Case
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::wstring text;
        bool complete;
    };
    // The modifiers come from the keys held, none here: a modifier key counts as held while pressed.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, L"A", true},
        {QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, L"", false},
        {QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier, L"F12", true},
        {QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, L"Numpad5", true},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, L"Shift+", false},
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, L"", false},
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, L"Ctrl+", false},
        {QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier, L"Cmd+", false},
        {QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, L"", false},
    };
    for (const Case& c : cases)
    {
        QKeyEvent key(c.type, c.key, c.modifiers);
        CRefPtr<ScriptKeyEvent> event(new ScriptKeyEvent(&key));
        QorVariant argument(static_cast<QorScriptable*>(event.Get()));
        MethodArgs args(1, &argument);
        const QorVariant result = keys->shortcutKeyCodeToString(args);
        QorList* list = dynamic_cast<QorList*>(result.ToObject());
        ASSERT_TRUE(list && list->Items().size() == 2);
        EXPECT_EQ(list->Items()[0].ToString(), c.text) << c.key;
        EXPECT_EQ(list->Items()[1].ToBool(), c.complete) << c.key;
    }
}
} // namespace
