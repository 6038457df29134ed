// Commands run through the command manager become undo steps, undo and redo run as built-in commands of
// the manager, and objects a factory replaces come back when the step is undone.
#include "commands/CommandManager.h"
#include "database/Selection.h"
#include "database/UndoManager.h"
#include "objects/PointObject.h"

#include "CommandsFixture.h"
#include "ProcessorTestFactories.h"
#include "TestCommandsFolder.h"

#include <algorithm>

namespace
{
class UndoWiringTest : public CommandsTest
{
protected:
    UndoWiringTest()
    {
        TestCommandsFolder();
        ClearUndoHistory();
        ClearSelectionUndo();
        CreateCommandManager();
    }
    ~UndoWiringTest() override
    {
        DestroyCommandManager();
        ClearUndoHistory();
    }

    // Runs the native command to its end the way a launch does.
    static void Run(CommandInfo& command)
    {
        GetCommandManager()->BeginLaunchCommand(&command, false);
        GetCommandManager()->ProcessCommandActions();
        ASSERT_FALSE(IsACommandRunning() || IsACommandPending());
    }

    // Undo or redo is launched as a built-in command and runs once the launch completes.
    static void Launched(void (UndoManager::*step)(), const wchar_t* name)
    {
        (GetUndoManager().*step)();
        ASSERT_NE(GetCommandManager()->GetPendingCommand(), nullptr);
        EXPECT_EQ(GetCommandManager()->GetPendingCommand()->name, name);
        GetCommandManager()->ProcessCommandActions();
        ASSERT_FALSE(IsACommandRunning() || IsACommandPending());
    }
    static void Undo() { Launched(&UndoManager::Undo, L"undo"); }
    static void Redo() { Launched(&UndoManager::Redo, L"redo"); }

    // The positions of the shown points, ordered along x (redo may add objects in another order).
    std::vector<BasePoint3D<double>> Shown() const
    {
        std::vector<BasePoint3D<double>> shown;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (auto* point = dynamic_cast<PointObject*>(object.Get()); point && !point->IsHidden())
                shown.push_back(point->GetPoint());
        std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        return shown;
    }

    static inline GeometryDatabase* s_Database = nullptr;
    static inline GeomObjectBase* s_Original = nullptr;
};

using Points = std::vector<BasePoint3D<double>>;

TEST_F(UndoWiringTest, ACommandThatAddsAnObjectIsOneStepThatUndoTakesBackAndRedoRestores)
{
    s_Database = m_Database;
    static CommandInfo addPoints(L"AddPoints", L"AddPoints", L"", L"", L"", L"",
                                 []
                                 {
                                     s_Database->AddObject(CRefPtr<PointObject>(CreatePointObject({1, 0, 0})));
                                     s_Database->AddObject(CRefPtr<PointObject>(CreatePointObject({2, 0, 0})));
                                 });
    Run(addPoints);
    EXPECT_EQ(Shown(), (Points{{1, 0, 0}, {2, 0, 0}}));
    ASSERT_EQ(GetUndoManager().GetUndoCount(), 1u);

    Undo();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(GetUndoManager().GetRedoCount(), 1u);
    Redo();
    EXPECT_EQ(Shown(), (Points{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 1u);
    EXPECT_EQ(GetUndoManager().GetRedoCount(), 0u);
}

// The preview is calculated twice before the commit, so the step also sees a replacement that was made
// and taken back again: undo must still bring the original back once, as the same object.
TEST_F(UndoWiringTest, UndoOfACommittedReplacementBringsTheOriginalBackAndRedoTheReplacement)
{
    s_Database = m_Database;
    CRefPtr<PointObject> original(CreatePointObject({0, 0, 0}));
    m_Database->AddObject(original);
    s_Original = original.Get();
    const QUuid id = original->GetId();
    static CommandInfo replace(L"Replace", L"Replace", L"", L"", L"", L"",
                               []
                               {
                                   CRefPtr<GeometryFactoryBase> factory(new ProcessorTestMovePoint);
                                   factory->Initialize(nullptr);
                                   AddFactoryToActiveList(factory);
                                   factory->SetInput(0, static_cast<QorScriptable*>(s_Original));
                                   factory->SetDoubleInput(1, 1);
                                   factory->Update();
                                   factory->SetDoubleInput(1, 2);
                                   factory->Update();
                                   factory->Commit();
                               });
    Run(replace);
    EXPECT_EQ(Shown(), (Points{{2, 0, 0}}));
    EXPECT_FALSE(m_Database->FindObject(id));

    Undo();
    EXPECT_EQ(Shown(), (Points{{0, 0, 0}}));
    EXPECT_EQ(m_Database->FindObject(id), original.Get());
    Redo();
    EXPECT_EQ(Shown(), (Points{{2, 0, 0}}));
    EXPECT_FALSE(m_Database->FindObject(id));
}
} // namespace
