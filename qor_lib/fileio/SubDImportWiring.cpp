// The subdivision import takes the place the geometry database's SubD import reaches it through.

#include "database/FileExchangeLinks.h"
#include "fileio/SubDFileLoader.h"

namespace
{
const bool s_Installed = []
{
    GetFileExchangeLinks().loadSubDFile = [](const std::wstring& path, ObjectRefList* objects)
    { return LoadSubDFile(path, objects); };
    return true;
}();
} // namespace
