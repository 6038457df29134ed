#pragma once

// The program-wide pieces around the selection bits of objects, sub-objects and edit points: the selection
// revision with its throttled panel notice, the selection-order counter, the one-step selection undo tied to
// an unchanged database, clearing the selection, highlights and selection locks, and the item setters that
// click, window and drag selection share.  Main thread only.

#include "database/SelectionItem.h"
#include "runtime/Point.h"

#include <cstdint>

class UpdateThrottler;

// The period of the panel refresh after a burst of selection changes.
constexpr uint64_t c_SelectionNoticePeriodMilliseconds = 100;

// The selection-changed notice: raises the revision, arms the throttled panel refresh and invalidates the
// hit-test maps.  Nothing in the command processor or while the program shuts down.
void SelectionChange();
uint64_t GetSelectionRevision();
// The throttled notice: refreshes the properties panel and scene browser when the revision moved.
void OnThrottledSelectionChange();
// The throttled notifier, made on first use (tests replace its clock).
UpdateThrottler& GetSelectionUpdater();
void ShutdownSelection();

// Returns the counter, then adds 1.
uint32_t IncrementSelectionCounter();
uint32_t GetSelectionCounter();

// Selection undo: one step, available while the database revision equals the one stored after the change.
void SaveSelectionUndo();
// While one lives, SaveSelectionUndo keeps the snapshot it has: the clicks of an interactive pick that
// changes what is shown for its time would otherwise replace the state from before the command.
class SelectionUndoSnapshotHold
{
public:
    SelectionUndoSnapshotHold();
    ~SelectionUndoSnapshotHold();
    SelectionUndoSnapshotHold(const SelectionUndoSnapshotHold&) = delete;
    SelectionUndoSnapshotHold& operator=(const SelectionUndoSnapshotHold&) = delete;
};
void SetSelectionUndoRevision();
void SetSelectionUndoRevision(uint64_t revision);
bool IsSelectionUndoAvailable();
void ClearSelectionUndo();
bool DoSelectionUndo();

// No command running and none about to launch: clicks in viewports select.
bool InSelectionMode();
// Ctrl held without Shift and Alt: clicks and windows deselect.
bool DoDeselection();

// True when anything changed.  With onlyFiltered and a filter set, only objects passing it are deselected;
// highlights are cleared everywhere.  Selection-locked objects keep their selection.
bool ClearSelection(bool onlyFiltered, bool keepEditPoints);
bool ClearSelectionTransition();
bool ClearEdgeHighlight();
bool ClearSelectionLock();

// Bit 0 of the object, or of the edit point (false for an index out of range).
bool IsSelected(const SelectionItem& item);
// Sets bit 0 of the object (with a colour notice) or of the edit point; unless quiet, a selection notice
// after a change.  No hidden, locked or owner checks.
void SetSelected(const SelectionItem& item, bool selected, bool quiet);
// The pre-selection highlight: bit 2 of the object, bit 1 of the edit point.  No notice.
void SetSelectionTransition(const SelectionItem& item, bool on);
bool HasSelectionTransition(const SelectionItem& item);
// Flips the item's selection quietly and stamps pick data and selection order; a part selected while its
// B-rep is selected replaces the B-rep's selection.  The caller sends the selection notice.
void ToggleSelectionClick(const SelectionItem& item, const BasePoint3D<double>& rayOrigin,
                          const BasePoint3D<double>& rayDirection);

// Any edit point of the object selected.
bool HasSelectedEditPoint(const GeomObjectBase* object);
