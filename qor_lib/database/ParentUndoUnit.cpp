#include "database/UndoManager.h"
#include "database/UndoUnits.h"

void ParentUndoUnit::Exec()
{
    UndoManager& manager = GetUndoManager();
    manager.OpenParent(m_Description);
    struct Running
    {
        UndoManager& manager;
        explicit Running(UndoManager& m) : manager(m) { manager.BeginParentExec(); }
        ~Running() { manager.EndParentExec(); }
    };
    {
        const Running running(manager);
        RunChildren();
    }
    manager.CloseParent();
}

void ParentUndoUnit::RunChildren()
{
    for (auto child = m_Children.rbegin(); child != m_Children.rend(); ++child)
        (*child)->Exec();
}

uint64_t ParentUndoUnit::GetDataSize() const
{
    uint64_t size = m_Description.length() * 4;
    for (const std::shared_ptr<IUndoUnit>& child : m_Children)
        size += child->GetDataSize();
    return size;
}
