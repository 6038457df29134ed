#include "database/UndoStack.h"

#include "database/UndoUnits.h"

namespace
{
// Back to normal mode however the unit's run ends.
struct ModeScope
{
    UndoStack::Mode& mode;
    ModeScope(UndoStack::Mode& m, UndoStack::Mode during) : mode(m) { mode = during; }
    ~ModeScope() { mode = UndoStack::Mode_Normal; }
};
} // namespace

UndoStack::UndoStack() = default;
UndoStack::~UndoStack() = default;

void UndoStack::AddUndoUnit(IUndoUnit* unit)
{
    std::unique_ptr<IUndoUnit> owned(unit);
    if (!owned)
        return;
    if (m_OpenParent)
    {
        m_OpenParent->Add(owned.release());
        return;
    }
    if (m_Mode == Mode_Undoing)
    {
        m_Redo.push_back(std::move(owned));
        return;
    }
    m_TotalSize += owned->GetDataSize();
    m_Undo.push_back(std::move(owned));
    Trim();
    if (m_Mode == Mode_Normal)
        ClearRedoStack();
}

void UndoStack::Trim()
{
    const uint64_t limit = MaxMemorySizeMB << 20;
    while (m_TotalSize > limit && m_Undo.size() > MinNumberOfUndos && !m_Undo.empty())
    {
        m_TotalSize -= m_Undo.front()->GetDataSize();
        m_Undo.pop_front();
    }
}

void UndoStack::OpenParent(const std::wstring& description)
{
    if (!m_OpenParent)
        m_OpenParent = std::make_unique<ParentUndoUnit>(description);
    ++m_ParentDepth;
}

void UndoStack::CloseParent()
{
    if (m_ParentDepth > 1)
    {
        --m_ParentDepth;
        return;
    }
    m_ParentDepth = 0;
    std::unique_ptr<ParentUndoUnit> parent = std::move(m_OpenParent);
    if (parent && !parent->IsEmpty())
        AddUndoUnit(parent.release());
}

void UndoStack::ForceCloseParent()
{
    if (m_ParentDepth == 0)
        return;
    m_ParentDepth = 1;
    CloseParent();
}

std::unique_ptr<ParentUndoUnit> UndoStack::DetachParent()
{
    m_ParentDepth = 0;
    return std::move(m_OpenParent);
}

void UndoStack::ExecUndo()
{
    if (m_Undo.empty())
        return;
    std::unique_ptr<IUndoUnit> unit = std::move(m_Undo.back());
    m_Undo.pop_back();
    m_TotalSize -= unit->GetDataSize();
    const ModeScope scope(m_Mode, Mode_Undoing);
    unit->Exec();
}

void UndoStack::ExecRedo()
{
    if (m_Redo.empty())
        return;
    std::unique_ptr<IUndoUnit> unit = std::move(m_Redo.back());
    m_Redo.pop_back();
    const ModeScope scope(m_Mode, Mode_Redoing);
    unit->Exec();
}

void UndoStack::ClearUndoStack()
{
    m_Undo.clear();
    m_TotalSize = 0;
}

void UndoStack::ClearRedoStack()
{
    m_Redo.clear();
}

void UndoStack::ClearAll()
{
    ClearUndoStack();
    ClearRedoStack();
    m_OpenParent.reset();
    m_ParentDepth = 0;
}
