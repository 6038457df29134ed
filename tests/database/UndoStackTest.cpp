#include "database/UndoStack.h"
#include "database/UndoUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint64_t c_MiB = uint64_t(1) << 20;

// A unit of a given size that, when run, logs its name and files its inverse on the stack it came from.
class NamedUnit : public IUndoUnit
{
public:
    NamedUnit(UndoStack& stack, std::wstring name, uint64_t size, std::vector<std::wstring>* log)
        : m_Stack(stack), m_Name(std::move(name)), m_Size(size), m_Log(log)
    {
    }
    void Exec() override
    {
        if (m_Log)
            m_Log->push_back(m_Name);
        m_Stack.AddUndoUnit(new NamedUnit(m_Stack, L"~" + m_Name, m_Size, m_Log));
    }
    std::wstring GetDescription() const override { return m_Name; }
    uint64_t GetDataSize() const override { return m_Size; }

private:
    UndoStack& m_Stack;
    std::wstring m_Name;
    uint64_t m_Size;
    std::vector<std::wstring>* m_Log;
};

std::vector<std::wstring> UndoDescriptions(UndoStack& stack)
{
    std::vector<std::wstring> out;
    while (stack.PeekUndo())
    {
        out.insert(out.begin(), stack.PeekUndo()->GetDescription());
        stack.ExecUndo();
    }
    return out;
}

struct TrimCase
{
    uint64_t maxMB;
    uint64_t minUndos;
    std::vector<uint64_t> sizesMiB;
    std::vector<std::wstring> kept;
};

TEST(UndoStackTest, TrimmingDropsTheOldestDownToTheFloor)
{
    const TrimCase cases[] = {
        // Ten 3 MiB units exceed 20 MiB but stay; the eleventh pushes out only the oldest.
        {20, 10, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"}},
        // Above the floor, the oldest go until the total fits.
        {20, 2, {8, 8, 8, 8}, {L"2", L"3"}},
        {20, 0, {1, 30, 1}, {L"2"}},
        // A single unit larger than the budget goes when no floor keeps it.
        {1, 0, {5}, {}},
    };
    for (const TrimCase& c : cases)
    {
        UndoStack stack;
        stack.MaxMemorySizeMB = c.maxMB;
        stack.MinNumberOfUndos = c.minUndos;
        for (size_t i = 0; i < c.sizesMiB.size(); ++i)
            stack.AddUndoUnit(new NamedUnit(stack, std::to_wstring(i), c.sizesMiB[i] * c_MiB, nullptr));
        uint64_t total = 0;
        for (const std::wstring& name : c.kept)
            total += c.sizesMiB[std::stoul(name)] * c_MiB;
        EXPECT_EQ(stack.GetTotalSize(), total);
        EXPECT_EQ(UndoDescriptions(stack), c.kept);
        EXPECT_EQ(stack.GetTotalSize(), 0u);
    }
}

TEST(UndoStackTest, UndoAndRedoRunTheNewestAndFileInversesOnTheOtherList)
{
    UndoStack stack;
    std::vector<std::wstring> log;
    stack.AddUndoUnit(new NamedUnit(stack, L"a", 10, &log));
    stack.AddUndoUnit(new NamedUnit(stack, L"b", 20, &log));
    stack.ExecUndo();
    stack.ExecUndo();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(stack.GetUndoCount(), 0u);
    EXPECT_EQ(stack.GetTotalSize(), 0u);
    ASSERT_EQ(stack.GetRedoCount(), 2u);
    EXPECT_EQ(stack.PeekRedo()->GetDescription(), L"~a");

    // Redo files onto the undo list without clearing what is left to redo.
    stack.ExecRedo();
    EXPECT_EQ(stack.GetRedoCount(), 1u);
    EXPECT_EQ(stack.GetUndoCount(), 1u);
    EXPECT_EQ(stack.GetTotalSize(), 10u);
    EXPECT_EQ(stack.GetMode(), UndoStack::Mode_Normal);

    // A new action makes redo impossible.
    stack.AddUndoUnit(new NamedUnit(stack, L"c", 1, &log));
    EXPECT_EQ(stack.GetRedoCount(), 0u);

    // Empty lists: nothing happens.
    UndoStack empty;
    empty.ExecUndo();
    empty.ExecRedo();
    EXPECT_EQ(empty.GetUndoCount() + empty.GetRedoCount(), 0u);
}

TEST(UndoStackTest, NestedParentsMakeOneUnitFiledAtTheOutermostClose)
{
    UndoStack stack;
    stack.OpenParent(L"outer");
    stack.OpenParent(L"inner");
    stack.AddUndoUnit(new NamedUnit(stack, L"a", 3, nullptr));
    stack.CloseParent();
    EXPECT_EQ(stack.GetUndoCount(), 0u);
    stack.AddUndoUnit(new NamedUnit(stack, L"b", 5, nullptr));
    stack.CloseParent();
    ASSERT_EQ(stack.GetUndoCount(), 1u);
    EXPECT_EQ(stack.PeekUndo()->GetDescription(), L"outer");
    EXPECT_EQ(stack.GetTotalSize(), 5u * 4 + 3 + 5);

    // An empty parent is dropped; closing without a parent does nothing.
    stack.OpenParent(L"empty");
    stack.CloseParent();
    stack.CloseParent();
    EXPECT_EQ(stack.GetUndoCount(), 1u);

    // Force-closing ends every level at once.
    stack.OpenParent(L"x");
    stack.OpenParent(L"y");
    stack.OpenParent(L"z");
    stack.AddUndoUnit(new NamedUnit(stack, L"c", 1, nullptr));
    stack.ForceCloseParent();
    EXPECT_FALSE(stack.IsParentOpen());
    EXPECT_EQ(stack.GetUndoCount(), 2u);

    stack.OpenParent(L"open");
    stack.AddUndoUnit(new NamedUnit(stack, L"d", 1, nullptr));
    stack.ClearAll();
    EXPECT_FALSE(stack.IsParentOpen());
    EXPECT_EQ(stack.GetUndoCount(), 0u);
    EXPECT_EQ(stack.GetTotalSize(), 0u);
}
} // namespace
