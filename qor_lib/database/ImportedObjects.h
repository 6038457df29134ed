#pragma once

// The last step of every file reader: freshly read objects reach the document in the document's units
// (or, for an open, the document takes the file's units), arrive selected on import, and the views fit
// the opened model.

#include "database/FileExchangeLinks.h"
#include "runtime/Units.h"

// `out`, when given, receives the added objects; `fileUnits`, when given, is the file's unit system.
void PostProcessImportedObjects(LoadMethod_Type method, ObjectRefList& objects, ObjectRefList* out,
                                const UnitSystem_Type* fileUnits);
