#pragma once

// The subdivision import: an OBJ polygon mesh (typically a creased quad mesh) turned into smooth B-spline
// surfaces by libhalvern on a loader thread (read with its materials, repaired where not manifold,
// converted patch by patch), the patches turned from the OBJ's Y-up to Z-up and scaled ("SubD Import"
// settings), sewn into B-reps named after the OBJ's objects, faces styled by its materials, and added to
// the document selected. What kept a file or a mesh from giving surfaces (no library, no basis file, an
// unreadable file, a failed repair, no patches) is told to the user; a cancel adds nothing. Main thread.

#include "database/FileExchangeLinks.h"

#include <string>

class IwBSplineSurface;
class IwContext;
struct iges_bspline_sfc;

// True when objects were added; their list is appended to `objects` when given.
bool LoadSubDFile(const std::wstring& path, ObjectRefList* objects);

// A kernel surface of the library's surface record, or null for a null record, counts that do not match
// its degrees or a shape the kernel refuses.
IwBSplineSurface* ConvertToIwSurface(IwContext& context, const iges_bspline_sfc* record);
