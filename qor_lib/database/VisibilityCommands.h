#pragma once

// The document-wide commands that hide, show, lock and unlock objects: hide and lock (or, with nothing
// selected, show and unlock everything), the isolate toggles, the interactive show-subset and unlock-subset
// picks, and the three-way show-points toggle.  Each begins with a selection undo snapshot.  Main thread only.

#include "objects/GeomObjectBase.h"

#include <string>
#include <vector>

// How an interactive subset pick ended.
enum SubsetPick_Type : int32_t
{
    SubsetPick_Cancelled = 0,
    // Ended by the picker itself.
    SubsetPick_Finished = 1,
    // The page's "done" button: the current selection is the pick.
    SubsetPick_Done = 2,
};

struct VisibilityServices
{
    // Creates an object picker, pushes the command page, drops queued events and waits; picked receives the
    // picked objects. Default: no picker, so the pick counts as cancelled.
    SubsetPick_Type (*runSubsetPick)(const wchar_t* page, std::vector<CRefPtr<GeomObjectBase>>& picked) = nullptr;
    // Sends the UI event "done" to the active waitable object. Default: none waits.
    void (*sendDoneToActivePick)() = nullptr;
};

VisibilityServices& GetVisibilityServices();

// Hides (or locks) the selection; with nothing selected shows (or unlocks) and selects everything.
void DoHideShow(bool lock);
// Hides (or locks) everything but the selection; run again it restores the states from before.
void DoIsolate(bool lock);
// Shows only the hidden (or locked) objects, lets the user pick some and makes those visible (unlocked).
void DoShowSubset(bool unlock);
bool InShowOrUnlockSubset();
// A visibility command launched while a show or unlock pick runs ends that pick as done, as the command
// itself would, instead of cancelling it: true when the named command (Hide, Lock, Isolate, ShowSubset or
// UnlockSubset, any case) did so.
bool EndSubsetPickForCommand(const std::wstring& commandName);
// Turns points on for the selection, else off for the selection, else off everywhere; true when changed.
bool ShowPoints();
