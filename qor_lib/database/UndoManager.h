#pragma once

// The process's undo manager.  Between a command's start and end it watches which objects the geometry
// database adds and removes and which objects the command declares to replace which; at the end these
// become one geometry undo unit, grouped with the value units filed during the command into one step.
// Interactive edits outside commands (drags, panel edits) use the same bracket.  Main thread only.

#include "database/UndoStack.h"
#include "objects/GeomObjectBase.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class UndoManager : public UndoStack
{
public:
    // Counted references ordered by object address, found by address too.
    struct ByAddress
    {
        using is_transparent = void;
        static const GeomObjectBase* Of(const CRefPtr<GeomObjectBase>& ref) { return ref.Get(); }
        static const GeomObjectBase* Of(const GeomObjectBase* object) { return object; }
        template <class A, class B> bool operator()(const A& a, const B& b) const { return Of(a) < Of(b); }
    };
    using ObjectSet = std::set<CRefPtr<GeomObjectBase>, ByAddress>;

    struct QueuedRelationshipRecord
    {
        ObjectSet oldObjects;
        ObjectSet newObjects;
        // Some of its objects had been added or removed earlier in the command, which only it now records.
        bool tookTrackedChanges = false;
    };

    // The defaults, then the "Undo" settings.
    UndoManager();
    // Writes the settings, then drops the history and the tracking lists.
    void Shutdown();

    // The entry of every unit maker: during a command, the first unit opens the command's parent.
    void AddUndoUnit(IUndoUnit* unit);

    void OnCommandStart();
    void OnCommandEnd(const std::wstring& commandName);
    // Reports and relations outside a command are ignored: no step would ever record them.
    void AddedGeometry(GeomObjectBase* object);
    void AddedGeometry(const std::vector<GeomObjectBase*>& objects);
    void RemovedGeometry(GeomObjectBase* object);
    void RemovedGeometry(const std::vector<GeomObjectBase*>& objects);
    // The new objects replace the old ones.
    void RelateGeometry(const std::vector<GeomObjectBase*>& oldObjects,
                        const std::vector<GeomObjectBase*>& newObjects);
    void RelateGeometry(GeomObjectBase* oldObject, GeomObjectBase* newObject);
    void ClearCommandTrackingLists();
    // A copy of the running command's tracking lists; the function returned puts it back in their place.
    std::function<void()> KeepCommandTrackingLists();

    // The user's undo and redo (menu, keys, scripts).
    void Undo();
    void Redo();
    // The bodies of the built-in commands "undo" and "redo".
    static void ExecUndoWrapper();
    static void ExecRedoWrapper();

    bool IsInCommand() const { return m_InCommand; }
    void SetCommandSpecificUndo(bool on) { m_CommandSpecificUndo = on; }
    bool IsCommandSpecificUndo() const { return m_CommandSpecificUndo; }
    // The description of the running command's geometry unit; empty means the command's name.
    void SetDescription(const std::wstring& description) { m_Description = description; }
    bool HasHistory() const { return GetUndoCount() != 0 || GetRedoCount() != 0; }

    // A parent unit runs its children; a geometry child's command end then leaves the parent open.
    void BeginParentExec() { ++m_ExecutingParents; }
    void EndParentExec() { --m_ExecutingParents; }

private:
    // Builds the command's geometry unit; throws allocation failure.
    IUndoUnit* BuildGeometryUndoUnit(const std::wstring& description) const;
    // Takes the command's changes back when its step could not be recorded.
    void RevertCommand();
    // Forgets the record once its new objects have all left the document again while its old ones are
    // still there, untouched: a preview replaced by the next one leaves nothing for undo to do.
    void ForgetSpentRecord(size_t index);

    bool m_CommandSpecificUndo = false;
    bool m_InCommand = false;
    bool m_EndingCommand = false;
    std::wstring m_Description;
    ObjectSet m_Added;
    ObjectSet m_Removed;
    ObjectSet m_Related;
    std::vector<QueuedRelationshipRecord> m_Records;
    std::map<GeomObjectBase*, size_t> m_NewObjectIndex;
    // How many records hold each old object.
    std::map<const GeomObjectBase*, size_t> m_OldObjectUses;
    int m_ExecutingParents = 0;
};

UndoManager& GetUndoManager();

// Runs the body as the built-in command of that name, so that its changes form one undo step: through the
// command manager when one is installed, else inside the undo manager's command bracket (joining the
// running command's step when one runs).
void RunAsUndoableCommand(const std::wstring& name, const std::function<void()>& body);

// What undo asks of the parts built above it.  Each provider installs its entries; until then the
// documented default holds.  Main thread only.
struct UndoLinks
{
    // A modal dialog is shown. Default: none.
    bool (*isModalDialogShown)() = nullptr;
    // Hands a UI event ("undo", "redo") to the running command's waiting script. Default: dropped.
    void (*sendCommandUIEvent)(const wchar_t* name) = nullptr;
    // Cancels the running command with reason "other". Default: nothing runs, nothing to cancel.
    void (*cancelCommand)() = nullptr;
    // Tells the user that a step could not be recorded for lack of memory and was taken back, or that an
    // undo or redo could only restore part of its objects. Default: a line in the log.
    void (*showUndoMemoryWarning)() = nullptr;
    void (*showUndoIncomplete)() = nullptr;
};

UndoLinks& GetUndoLinks();

// Drops both lists, any open parent and the command tracking lists (new or opened document, memory
// emergency); true when there was history to drop.
bool ClearUndoHistory();
