#pragma once

// Opening and importing IGES, STEP and SAT files through the translator kit: the file is read on the loader
// thread and its objects made and converted on the file loader's pool, one object an item; the main thread
// turns the file's levels and colours into object styles ("Level N"), its names into object names and its
// blanked objects into hidden ones, and adds the objects.
// A file that cannot be read gives false with a read-error message and leaves the document as it was.

#include "database/FileExchangeLinks.h"

#include <string>

bool LoadHWFile(const std::wstring& path, GeometryFile_Type type, LoadMethod_Type method, ObjectRefList* objects);

// The object name an exchanged name becomes. Unless the hierarchy is kept, the part after the last ": "
// (a product path's leaf); a leaf "PartBody" or "Body" with digits names the body of its part, so the
// part's own name is taken instead.
std::string TuneName(const std::string& name, bool keepHierarchy);
