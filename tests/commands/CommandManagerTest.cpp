/*
 * Runs the command manager against a fake command area and native callbacks, and checks what it
 * launches, loads, runs, repeats and cancels. Launching only makes a command pending; a later
 * ProcessCommandActions call starts it, so most tests use the two calls as a pair. The fake area,
 * the undo hooks and several callbacks append to one shared log, whose order shows what happened
 * before what. The keyboard tests reach the same manager through ProcessKeyboardEvent.
 */
#include "commands/CommandManager.h"
#include "commands/CommandUILink.h"
#include "commands/KeyboardInput.h"
#include "commands/ShortcutKeys.h"
#include "database/SelectionFilterEdits.h"
#include "database/VisibleObjectCaches.h"
#include "objects/PointObject.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"

#include "CommandsFixture.h"
#include "TestCommandsFolder.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Callbacks without captures write here too, so it has file scope. It outlives each fixture, whose
// constructor therefore empties it.
std::vector<std::wstring> s_ManagerLog;

// A command area whose page finishes loading when the test says so.
class TestContainer : public CommandUIContainerInterface
{
public:
    // Resets finished as well, so that a page which finished earlier does not make the next one
    // look loaded.
    void LoadUI(const std::wstring& url) override { loading = url, finished = false, s_ManagerLog.push_back(L"load " + url); }
    // With no page requested there is nothing to wait for, so an empty URL counts as finished.
    bool IsFinishedLoading() const override { return loading.empty() || finished; }
    // The URL has to reach the stack before it is cleared; the other way round an empty string
    // would be pushed.
    void FinishLoading() override { stack.push_back(loading), loading.clear(); }
    bool HasLoadingDoc() const override { return !loading.empty(); }
    void ClearLoadingDoc() override { loading.clear(); }
    void ClearUI() override { stack.clear(); }
    size_t GetUIStackSize() const override { return stack.size(); }
    void PersistControls() override {}
    bool IsElementDisplayed(const std::wstring&) const override { return false; }
    bool GetElementProperty(const std::wstring&, const std::wstring&, QorVariant&) override { return false; }
    void SetElementProperty(const std::wstring&, const std::wstring&, const QorVariant&) override {}
    void SetElementDisplay(const std::wstring&, const std::wstring&) override {}
    void PushUI(const std::wstring&) override {}
    void PopUI() override {}

    std::wstring loading;
    bool finished = false;
    std::vector<std::wstring> stack;
};

// Gives each test a fresh manager and an empty log. The undo hooks record the start and the end of
// a command, the end with the command's text.
class CommandManagerTest : public CommandsTest
{
protected:
    CommandManagerTest()
    {
        TestCommandsFolder();
        s_ManagerLog.clear();
        CreateCommandManager();
        manager = GetCommandManager();
        CommandUILink& link = GetCommandUILink();
        link.undoOnCommandStart = [] { s_ManagerLog.push_back(L"undo start"); };
        link.undoOnCommandEnd = [](const std::wstring& text) { s_ManagerLog.push_back(L"undo end " + text); };
    }
    ~CommandManagerTest() override
    {
        // A container set by a test is a local of the test body and no longer exists here, so its
        // pointer is dropped before the manager is destroyed.
        SetCommandUIContainer(nullptr);
        DestroyCommandManager();
    }

    // Takes a plain function pointer, so a lambda passed here cannot capture. That is why the
    // commands and flags that callbacks share are static.
    static CommandInfo Native(const std::wstring& name, void (*callback)())
    {
        return CommandInfo(name, name, L"", L"", L"", L"", callback);
    }

    // Not owned through this pointer: the destructor ends the manager with DestroyCommandManager.
    CommandManager* manager = nullptr;
};

// Two spaces before the argument and one after it are dropped: "crate  radius=2 " gives the name
// "crate" and the argument text "radius=2".
TEST_F(CommandManagerTest, LookupIgnoresCaseFindsThePageAndKeepsTheFullText)
{
    CommandInfo* crate = manager->GetCommandInfo(L"crate  radius=2 ");
    EXPECT_EQ(crate->name, L"crate");
    EXPECT_EQ(crate->argumentText, L"radius=2");
    EXPECT_EQ(crate->scriptFileName, L"crate.js");
    // The path has the spelling on disk, Crate.js, while the file name above keeps the lower case
    // that was typed.
    EXPECT_EQ(crate->scriptPath, (TestCommandsFolder() + "/Crate.js").toStdWString());
    EXPECT_EQ(crate->uiFileName, L"crate.htm");
    EXPECT_TRUE(crate->norepeat);
    // The same full text returns the same entry, and "crate" without its argument returns another
    // one. Other tests compare pointers on the strength of this.
    EXPECT_EQ(manager->GetCommandInfo(L"crate  radius=2 "), crate);
    EXPECT_NE(manager->GetCommandInfo(L"crate"), crate);
    EXPECT_TRUE(manager->GetCommandInfo(L"Disc")->uiFileName.empty());
    // A name with a relative or absolute path still gets an entry, but no script, even though it
    // leads to an existing Crate.js.
    EXPECT_TRUE(manager->GetCommandInfo(L"../Crate")->scriptPath.empty());
    EXPECT_TRUE(manager->GetCommandInfo((TestCommandsFolder() + "/Crate").toStdWString())->scriptPath.empty());
}

std::vector<ScriptErrorInfo> s_ShownErrors;

// The script the user names on the command line runs from wherever it lies, under its file name.
TEST_F(CommandManagerTest, CommandLineScriptRunsFromThePathTheUserNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.path() + "/Named.js");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script throws so that its run leaves a trace: an error whose message contains "ran".
    file.write("throw new Error('ran');");
    file.close();
    // The folder's name ends in .js, so the ending alone cannot pass it off as a script file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.js"));
    SetScriptErrorDisplay([](const ScriptErrorInfo& info, const std::wstring&) { s_ShownErrors.push_back(info); });
    s_ShownErrors.clear();

    manager->ExecCommandLineScript((dir.path() + "/Named.js").toStdWString());
    ASSERT_EQ(s_ShownErrors.size(), 1u);
    EXPECT_NE(s_ShownErrors[0].message.find(L"ran"), std::wstring::npos) << "the file's script ran";
    EXPECT_EQ(s_ShownErrors[0].source, L"Named.js");

    // Anything else goes on as a command text: a command's name launches it, a folder is no script file.
    manager->ExecCommandLineScript(L"disc");
    EXPECT_EQ(manager->GetPendingCommand(), manager->GetCommandInfo(L"disc"));
    // Emptied again so that the size of 1 below counts the folder's error alone.
    s_ShownErrors.clear();
    manager->ExecCommandLineScript((dir.path() + "/Folder.js").toStdWString());
    ASSERT_EQ(s_ShownErrors.size(), 1u);
    // The text still produces one error, but not the one thrown by the script above.
    EXPECT_EQ(s_ShownErrors[0].message.find(L"ran"), std::wstring::npos);
    SetScriptErrorDisplay(nullptr);
}

// Unknown text reports false, while an expression such as 1+1 reports true and leaves no command
// pending. Only the command name does that.
TEST_F(CommandManagerTest, QuietTextThatIsNoCommandReportsFalse)
{
    EXPECT_FALSE(manager->ExecCommand(L"NoSuchCommand", false, true));
    EXPECT_TRUE(manager->ExecCommand(L"1+1", false, true));
    EXPECT_EQ(manager->GetPendingCommand(), nullptr);
    EXPECT_TRUE(manager->ExecCommand(L"disc", false, false));
    EXPECT_EQ(manager->GetPendingCommand(), manager->GetCommandInfo(L"disc"));
}

TEST_F(CommandManagerTest, PageLoadsBeforeTheScriptRunsAndTheAreaIsCleanAfterwards)
{
    TestContainer container;
    SetCommandUIContainer(&container);
    manager->ExecCommand(L"Crate radius=2", false, false);
    // The page is still loading, so this pass must leave the command pending and run nothing.
    manager->ProcessCommandActions();
    EXPECT_EQ(manager->GetRunningCommand(), nullptr);
    ASSERT_NE(manager->GetPendingCommand(), nullptr);
    // Plays the part of the page completing; the next pass may then run the script.
    container.finished = true;
    manager->ProcessCommandActions();
    EXPECT_EQ(manager->GetPendingCommand(), nullptr);
    // The load comes before the undo step opens, and the step closes with the full text, argument
    // included.
    EXPECT_EQ(s_ManagerLog, (std::vector<std::wstring>{L"load qor://commands/Crate.htm", L"undo start",
                                                 L"undo end Crate radius=2"}));
    EXPECT_TRUE(container.stack.empty());
    EXPECT_FALSE(container.HasLoadingDoc());
    // norepeat only hides the repeat checkcrate; the command can still be repeated.
    EXPECT_EQ(manager->GetLastCommand(), manager->GetCommandInfo(L"Crate radius=2"));
}

TEST_F(CommandManagerTest, NewLaunchCancelsTheRunningCommandAndStartsAfterItReturned)
{
    // Static because the callback of the first command refers to it without a capture.
    static CommandInfo second = Native(L"Second", [] { s_ManagerLog.push_back(L"second"); });
    static CommandInfo first = Native(L"First",
                                      []
                                      {
                                          CommandManager* m = GetCommandManager();
                                          // Launching the command that is already running is
                                          // ignored, so the log expects "not pending".
                                          m->BeginLaunchCommand(m->GetRunningCommand(), false);
                                          s_ManagerLog.push_back(m->GetPendingCommand() ? L"pending" : L"not pending");
                                          // A different command is accepted as pending and puts
                                          // the running one into the cancelling state.
                                          m->BeginLaunchCommand(&second, false);
                                          s_ManagerLog.push_back(m->IsCancelling() ? L"cancelling" : L"running");
                                          m->ProcessCommandActions(); // inside: nothing may start
                                          s_ManagerLog.push_back(L"first returns");
                                      });
    manager->BeginLaunchCommand(&first, false);
    manager->ProcessCommandActions();
    // The pass that ran the first command does not go on to the second, which needs a pass of its
    // own.
    EXPECT_EQ(manager->GetPendingCommand(), &second);
    manager->ProcessCommandActions();
    EXPECT_EQ(s_ManagerLog, (std::vector<std::wstring>{L"undo start", L"not pending", L"cancelling", L"first returns",
                                                 L"undo end First", L"undo start", L"second", L"undo end Second"}));
    // The cancelling state belonged to the first command and must not carry over to the second.
    EXPECT_FALSE(manager->IsCancelling());
}

TEST_F(CommandManagerTest, NonRepeatingNamesNeverBecomeTheLastCommand)
{
    static CommandInfo remove = Native(L"Delete", [] {});
    static CommandInfo move = Native(L"Move", [] {});
    // Delete runs after Move, so Move can only remain the last command if Delete was passed over.
    // Both come from the same helper and differ in name and callback, and neither callback does
    // anything.
    for (CommandInfo* info : {&move, &remove})
    {
        manager->BeginLaunchCommand(info, false);
        manager->ProcessCommandActions();
    }
    EXPECT_EQ(manager->GetLastCommand(), &move);
    // Repeating makes the command pending, like any launch, and does not run it at once.
    manager->RepeatLastCommand();
    EXPECT_EQ(manager->GetPendingCommand(), &move);
}

TEST_F(CommandManagerTest, EveryTenthCommandThatAddsObjectsMovesThemToTheStaticBuffers)
{
    static CommandInfo add = Native(L"AddPoint", [] { GetGeometryDatabase()->AddObject(CreatePointObject({0, 0, 0})); });
    static CommandInfo nothing = Native(L"Nothing", [] {});
    SetStaticObjectRevisionValue(0);
    // Eighteen commands run here, but only nine add an object. The revision staying at 0 shows
    // that the others are not counted; the tenth adding command below changes it.
    for (int i = 0; i < 9; ++i)
    {
        manager->BeginLaunchCommand(&add, false);
        manager->ProcessCommandActions();
        manager->BeginLaunchCommand(&nothing, false);
        manager->ProcessCommandActions();
    }
    EXPECT_EQ(GetStaticObjectRevision(), 0u);
    manager->BeginLaunchCommand(&add, false);
    manager->ProcessCommandActions();
    EXPECT_NE(GetStaticObjectRevision(), 0u);
    // The end recorded for the last command covers everything up to the current revision, also
    // when that command triggered the move.
    EXPECT_EQ(manager->GetLastCommandRevisionEnd(), m_Database->GetRevision());
}

// Everything moved into the static buffers by an open or a paste: the count of commands starts again.
TEST_F(CommandManagerTest, TheCountOfCommandsThatAddObjectsStartsAgainWhenEverythingBecomesStatic)
{
    static CommandInfo add = Native(L"AddPoint", [] { GetGeometryDatabase()->AddObject(CreatePointObject({0, 0, 0})); });
    const auto addPoints = [&](int commands)
    {
        for (int i = 0; i < commands; ++i)
        {
            manager->BeginLaunchCommand(&add, false);
            manager->ProcessCommandActions();
        }
    };
    // Five commands before the reset and nine after it make fourteen. Without a restart the tenth
    // would fall on the fifth of the nine, and the revision would change too early.
    addPoints(5);
    m_Database->AddObject(CreatePointObject({1, 0, 0}));
    SetStaticObjectRevision();
    const auto movedAll = GetStaticObjectRevision();
    addPoints(9);
    EXPECT_EQ(GetStaticObjectRevision(), movedAll) << "nine commands since everything became static";
    addPoints(1);
    EXPECT_NE(GetStaticObjectRevision(), movedAll);
}

// Only Escape is required to be handled; for other keys the caller has to check the effect itself.
void PressKey(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    bool handled = false;
    ProcessKeyboardEvent(&event, handled);
    EXPECT_TRUE(handled || key != Qt::Key_Escape);
}

// Each press undoes one layer: first the selection filter, then the running command, and with
// neither left the selection.
TEST_F(CommandManagerTest, EscapeStepsThroughFiltersCommandAndSelection)
{
    SetTypeSelectionFilter(1, true);
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(AnySelectionFilter());

    static bool cancelled = false;
    static CommandInfo waits = Native(L"Waits",
                                      []
                                      {
                                          // Pressed inside the callback, because only there is the
                                          // command running.
                                          PressKey(Qt::Key_Escape);
                                          cancelled = GetCommandManager()->IsCancelling();
                                      });
    manager->BeginLaunchCommand(&waits, false);
    manager->ProcessCommandActions();
    EXPECT_TRUE(cancelled);

    PointObject* point = CreatePointObject({1, 2, 3});
    m_Database->AddObject(point);
    point->SetSelected(true);
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(point->IsSelected());
}

// Move has finished before Return is pressed, so the key finds no running command and makes the
// last one pending again.
TEST_F(CommandManagerTest, EnterRepeatsTheLastCommandWhenNothingRuns)
{
    static CommandInfo move = Native(L"Move", [] {});
    manager->BeginLaunchCommand(&move, false);
    manager->ProcessCommandActions();
    PressKey(Qt::Key_Return);
    EXPECT_EQ(manager->GetPendingCommand(), &move);
}
} // namespace

namespace
{
TEST_F(CommandManagerTest, TabWithoutATextInputMayBeAShortcut)
{
    // A shortcut left in the map could handle the key and spoil the first check.
    GetShortcuts().clear();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    bool handled = false;
    ProcessKeyboardEvent(&tab, handled);
    EXPECT_FALSE(handled);
    // The flag is still false from the first call, so a true afterwards comes from this shortcut.
    GetShortcuts()[L"Tab"] = L"script:1";
    ProcessKeyboardEvent(&tab, handled);
    EXPECT_TRUE(handled);
}
} // namespace
