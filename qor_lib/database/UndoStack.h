#pragma once

// The two lists of the undo history and the parent that gathers the units of one step.  The undo list is
// held within a memory budget: filing trims the oldest units while the total is over the budget and more
// than the minimum count remain.  Main thread only.

#include "database/UndoUnit.h"

#include <list>
#include <memory>
#include <string>

class ParentUndoUnit;

class UndoStack
{
public:
    enum Mode
    {
        Mode_Normal = 0,
        Mode_Undoing = 1,
        Mode_Redoing = 2,
    };

    UndoStack();
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // Takes ownership: into the open parent, else onto the redo list while undoing, else onto the undo list
    // (trimmed; a new action outside redo clears the redo list).
    void AddUndoUnit(IUndoUnit* unit);
    // Opens a parent with the description unless one is open, and raises the nesting depth.
    void OpenParent(const std::wstring& description);
    // Ends one level; the outermost close files the parent when it has children and deletes it otherwise.
    void CloseParent();
    // Closes every open level at once.
    void ForceCloseParent();
    void ExecUndo();
    void ExecRedo();
    void ClearUndoStack();
    void ClearRedoStack();
    void ClearAll();

    size_t GetUndoCount() const { return m_Undo.size(); }
    size_t GetRedoCount() const { return m_Redo.size(); }
    uint64_t GetTotalSize() const { return m_TotalSize; }
    Mode GetMode() const { return m_Mode; }
    bool IsParentOpen() const { return m_OpenParent != nullptr; }
    // The newest unit of each list, null when empty.
    const IUndoUnit* PeekUndo() const { return m_Undo.empty() ? nullptr : m_Undo.back().get(); }
    const IUndoUnit* PeekRedo() const { return m_Redo.empty() ? nullptr : m_Redo.back().get(); }

    uint64_t MaxMemorySizeMB = 20;
    uint64_t MinNumberOfUndos = 10;

protected:
    // Takes the open parent away (depth 0), for a command whose record could not be completed.
    std::unique_ptr<ParentUndoUnit> DetachParent();

private:
    void Trim();

    uint64_t m_TotalSize = 0;
    std::list<std::unique_ptr<IUndoUnit>> m_Undo;
    std::list<std::unique_ptr<IUndoUnit>> m_Redo;
    uint64_t m_ParentDepth = 0;
    std::unique_ptr<ParentUndoUnit> m_OpenParent;
    Mode m_Mode = Mode_Normal;
};
