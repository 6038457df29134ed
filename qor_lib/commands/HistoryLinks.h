#pragma once

// What construction history asks of the undo manager and of the asynchronous calculation, which install
// their entries.

#include <vector>

class GeomObjectBase;
class GeometryFactoryBase;

struct HistoryLinks
{
    // The outputs came from the inputs (replacements and their like), so that undoing the command brings
    // the inputs back.  Installed with the undo manager (commands/UndoCommandLinks.cpp); null means
    // nothing recorded.
    void (*relateGeometry)(const std::vector<GeomObjectBase*>& inputs,
                           const std::vector<GeomObjectBase*>& outputs) = nullptr;
    // A recalculation run of the factory has ended: whoever waits for the factory's result is told it
    // has finished.  Default: nobody waits (results are calculated in the window process).
    void (*historyFinished)(GeometryFactoryBase* factory) = nullptr;
};

HistoryLinks& GetHistoryLinks();
