#pragma once

// The whole-document selection commands that scripts reach through the geometry database: select all,
// invert, deselect all, select by name (with "*" and "?" wildcards) and select what the last command
// created, select what the viewports show, and select edge loops.  Each takes a selection undo snapshot first and answers whether it changed anything; a change
// sends the selection notice, repaints and makes the snapshot available.  Main thread only.

#include "objects/GeomObjectBase.h"

#include <string>
#include <vector>

// Extends a selection of faces, edges or edit points within their owners; otherwise selects every
// unblocked top-level object that passes the filters.
bool SelectAll();
bool InvertSelection();
bool DeselectAll();
// False at once, without a snapshot, for an empty pattern.
bool SelectNamed(const std::wstring& pattern);
// Whether the name matches the pattern ignoring case, "*" standing for any run and "?" for one character.
bool MatchesNamePattern(const std::wstring& name, const std::wstring& pattern);
// The top-level objects, in list order, added after the last command began and by the time it ended.
std::vector<GeomObjectBase*> GetLastCreated();
// Completes edge loops: a loop of a face whose selected edge is naked, or has a selected neighbour in the
// loop, gets all its edges selected.
bool SelectLoop();
bool SelectLastCreated();
// Selects the top-level owner of everything the displayed viewports show (a visible face or edge selects its
// whole B-rep), unless the owner is a B-rep with selected faces or edges.
bool SelectVisible();
