// A command script run on the script engine drives a factory through waits to its end.

#include "CommandsFixture.h"
#include "TestFactory.h"
#include "script/MethodArgs.h"
#include "script/Engine.h"
#include "script/Script.h"
#include "script/Variant.h"

#include <string>

namespace
{
// What a command script reaches here: the factory by name and the objects the user selected before.
class TestCommandOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(TestCommandOM)
public:
    explicit TestCommandOM(ObjectList* selection) : m_Selection(selection) {}

    QorVariant get_selection() { return static_cast<QorScriptable*>(m_Selection.Get()); }
    QorVariant createFactory(MethodArgs& args)
    {
        std::wstring name;
        if (!args.GetArg(0, name) || name != L"testbox")
            return ThrowInvalidArgument(0);
        TestBoxFactory* factory = new TestBoxFactory;
        AddFactoryToActiveList(factory);
        return static_cast<QorScriptable*>(factory);
    }

private:
    CRefPtr<ObjectList> m_Selection;
};

QOR_SCRIPTABLE_MEMBERS(TestCommandOM, QorScriptableBase)
{
    table.Getter(L"selection", &TestCommandOM::get_selection);
    table.Method(L"createFactory", &TestCommandOM::createFactory);
}

const wchar_t* const c_Command = LR"(
    var factory = command.createFactory("testbox");
    factory.setInput(0, command.selection);
    factory.setInput(1, "2");
    var state = "";
    if (waiter.waitForEvent() && waiter.event == "done") {
        factory.update();
        var preview = factory.getCreatedObjects().item(0);
        state = "preview " + preview.databaseState + " hidden " + command.selection.item(0).hidden;
        if (waiter.waitForEvent())
            factory.commit();
        else
            state += " " + waiter.cancelReason;
    }
    state;
)";

class CommandScriptTest : public CommandsTest
{
protected:
    CommandScriptTest() : original(CreatePlane({}, 1, 1))
    {
        m_Database->AddObject(original);
        // The command manager's part: a running command whose cancel cancels the active wait.
        GetCommandLink().isCommandRunning = [] { return true; };
        GetCommandLink().beginCancelCommand = [](CancelReason_Type reason)
        { GetWaitableObjectManager().WaitableObjectCancel(reason); };
    }

    // Runs the command from start to end as the command manager does.
    std::wstring RunCommand()
    {
        GeometryFactoryOnCommandStart();
        CRefPtr<WaitableObject> waiter(new WaitableObject);
        CRefPtr<TestCommandOM> command(new TestCommandOM(ListOf({original})));
        const ScriptGlobals globals = {{L"command", QorVariant(static_cast<QorScriptable*>(command.Get()))},
                                       {L"waiter", QorVariant(static_cast<QorScriptable*>(waiter.Get()))}};
        QorVariant result;
        ScriptErrorInfo error;
        const bool ran =
            ExecScript(c_Command, L"command.js", nullptr, &globals, &result, false, nullptr, &error);
        GeometryFactoryOnCommandEnd();
        // The script's wrappers let go of the factory, the lists and the objects.
        ScriptGarbageCollect();
        return ran ? result.ToString() : L"error: " + error.message;
    }

    CRefPtr<GeomObjectBase> original;
};
} // namespace

TEST_F(CommandScriptTest, CommittedCommandLeavesExactlyItsResult)
{
    // The first event was queued before the script waited; the second comes while it waits.
    FireUIEvent(L"done");
    Soon([] { FireUIEvent(L"next"); });
    EXPECT_EQ(L"preview 2 hidden true", RunCommand());
    ASSERT_EQ(1u, m_Database->GetObjectCount());
    GeomObjectBase* result = m_Database->GetObjects().front();
    EXPECT_EQ(GeomObject_BRep, result->GetType());
    EXPECT_NE(original.Get(), result);
    EXPECT_FALSE(result->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_FALSE(original->IsInDatabase());
    EXPECT_FALSE(AnyActiveFactories());
}

TEST_F(CommandScriptTest, CancelledCommandLeavesTheDocumentUnchanged)
{
    const std::vector<GeomObjectBase*> before{m_Database->GetObjects().front().Get()};
    FireUIEvent(L"done");
    Soon([] { FireUIEvent(L"Cancel"); });
    EXPECT_EQ(L"preview 2 hidden true cancelbutton", RunCommand());
    ASSERT_EQ(1u, m_Database->GetObjectCount());
    EXPECT_EQ(before.front(), m_Database->GetObjects().front().Get());
    EXPECT_FALSE(original->IsHidden());
    EXPECT_FALSE(AnyActiveFactories());
}
