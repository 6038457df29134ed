// The 3DM readers take the places the document's file commands and clipboard reach them through, the
// default styles come from the startup template's layers, and the document empties the kept 3DM data
// with its geometry.

#include "database/DatabaseServices.h"
#include "database/FileExchangeLinks.h"
#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "fileio/ONFileLoader.h"
#include "fileio/ONRoundTripData.h"
#include "fileio/ONStyles.h"

namespace
{
// The startup template's styles as new ones whose first reference the caller takes.
void LoadStartupTemplateStyles(std::vector<ObjectStyle*>& out)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    std::wstring path;
    if (!database || !database->FindStartupTemplate(path))
        return;
    std::vector<CRefPtr<ObjectStyle>> styles;
    LoadStylesFrom3DMFile(path, styles);
    for (const CRefPtr<ObjectStyle>& style : styles)
    {
        ObjectStyle* made = CreateObjectStyle();
        made->SetColorValue(style->GetColor());
        made->SetNameValue(style->GetName());
        out.push_back(made);
    }
}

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
    GetStyleLinks().loadStartupTemplateStyles = &LoadStartupTemplateStyles;
    // Made here, on the main thread, before any load can ask for it.
    GetONRoundTripDataManager();
    return true;
}();
} // namespace
