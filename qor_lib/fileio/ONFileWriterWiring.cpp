// The 3DM writers take the places the document's save, export and crash save, the clipboard's 3DM
// flavour and the factories' diagnostic dump reach them through.

#include "database/FileExchangeLinks.h"
#include "fileio/ONFileWriter.h"
#include "fileio/ONMemoryData.h"

namespace
{
const bool s_Installed = []
{
    FileExchangeLinks& links = GetFileExchangeLinks();
    links.saveRhinoFile = &SaveRhinoFile;
    links.saveRhinoClipboardData = [](const ObjectRefList& objects, int archiveVersion, QByteArray& out)
    { return SaveRhinoFileToClipboardData(objects, static_cast<unsigned>(std::max(archiveVersion, 0)), out); };
    links.dumpObjects = &DumpObjects;
    return true;
}();
} // namespace
