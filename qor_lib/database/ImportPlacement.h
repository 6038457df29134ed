#pragma once

// Interactive placement of pasted and part-imported objects: the user moves copies of them from the frame
// they came with to a picked frame, and the originals leave the document whatever the outcome. A placement
// that does not end with the user's "done" after a pick drops the styles the objects brought with them.

#include "database/FileExchangeLinks.h"

#include <cstddef>
#include <functional>

enum class PlacementOutcome
{
    Placed,         // the user picked a frame and finished: the transformed copies are in the document
    Cancelled,      // cancelled at any stage
    DoneBeforePick, // "done" before any frame was picked
    NotAvailable,   // the placement could not be started
};

// What placement asks of the object styles, the orientation picker, the "orient" factory and the command
// framework. Each provider installs its entries when it loads.
struct ImportPlacementServices
{
    // The number of object styles, and cutting the list back to a count. Default: no style list.
    std::function<size_t()> styleCount;
    std::function<void(size_t count)> truncateStyles;
    // The two-stage pick with the orientation picker driving the "orient" factory, which hides the given
    // objects while its copies preview and commits the copies when the user finishes. Default: not
    // available (no picker and factory to place with).
    std::function<PlacementOutcome(const std::vector<GeomObjectBase*>& objects,
                                   const BaseParamPlane<double>& source)>
        placeObjects;
    // Unticks the running command's repeat check box. Default: no command running.
    std::function<void()> untickCommandRepeat;
};

ImportPlacementServices& GetImportPlacementServices();

// True when the user placed the objects.
bool OrientImportedObjects(size_t styleCountBefore, ObjectRefList& objects,
                           const BaseParamPlane<double>& sourceFrame);
