#pragma once

// The calculating state, for waits that must not be interrupted: input is
// blocked at once by an invisible application-modal window, and after a second
// a dialog with a cancel button shows (Escape in it cancels too).  Ending it
// closes both and gives the focus back to where it was.
//
// A state left on by a caller that returned without ending it would lock the
// application: the blocker's timer ends any state whose starter is no longer
// waiting (the event loop is back at the level where it started), and
// CalculatingDialogScope ends it on every path out of a calculation.
// Main thread only.

void StartCalculatingDialog();
void EndCalculatingDialog();
// A blocker or a calculating dialog exists.
bool InCalculatingDialog();
// Whether the calculating dialog itself (not only the blocker) shows.
bool IsCalculatingDialogShown();

// The blocker's timer: shows the dialog once 1000 ms have passed on the UI
// clock, and ends a state that nobody waits in any more.
void CheckCalculatingDialog();

class CalculatingDialogScope
{
public:
    CalculatingDialogScope() { StartCalculatingDialog(); }
    ~CalculatingDialogScope() { EndCalculatingDialog(); }
    CalculatingDialogScope(const CalculatingDialogScope&) = delete;
    CalculatingDialogScope& operator=(const CalculatingDialogScope&) = delete;
};
