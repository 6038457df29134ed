#pragma once

// The selection commands that scripts reach through the geometry database: select and deselect all, invert,
// select by name, and the objects the last command created.  Each keeps a selection undo snapshot.
// Main thread only.

#include "objects/GeomObjectBase.h"

#include <string>
#include <vector>

// Every shown, unlocked top-level object.
void SelectAll();
void DeselectAll();
// Selected top-level objects are deselected, the others selected; parts lose their selection.
void InvertSelection();
// Every shown, unlocked object or sub-object of that name; false for an empty name, which selects nothing.
bool SelectNamed(const std::wstring& name);
// The top-level objects, in list order, added after the last command began and by the time it ended.
std::vector<GeomObjectBase*> GetLastCreated();
void SelectLastCreated();
