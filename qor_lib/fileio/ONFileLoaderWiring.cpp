// The 3DM readers take the places the document's file commands and clipboard reach them through, and the
// document empties the kept 3DM data with its geometry.

#include "database/DatabaseServices.h"
#include "database/FileExchangeLinks.h"
#include "fileio/ONFileLoader.h"
#include "fileio/ONRoundTripData.h"

namespace
{
const bool s_Installed = []
{
    FileExchangeLinks& links = GetFileExchangeLinks();
    links.loadRhinoFile = [](const std::wstring& path, LoadMethod_Type method, ObjectRefList* objects,
                             BaseParamPlane<double>* frame)
    { return LoadRhinoFile(path, method, objects, nullptr, frame); };
    links.loadRhinoMemory = [](const uint8_t* bytes, size_t length, LoadMethod_Type method, ObjectRefList* objects,
                               BaseParamPlane<double>* frame)
    { return LoadRhinoFile(bytes, length, method, objects, nullptr, frame); };
    GetDatabaseServices().clearONRoundTripData = &ClearONRoundTripData;
    // Made here, on the main thread, before any load can ask for it.
    GetONRoundTripDataManager();
    return true;
}();
} // namespace
