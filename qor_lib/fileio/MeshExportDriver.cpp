#include "fileio/MeshExportDriver.h"

#include "database/DocumentFileWrite.h"
#include "database/GeometryDatabase.h"
#include "fileio/MeshExportSettings.h"
#include "fileio/3DSWriter.h"
#include "fileio/FBXWriter.h"
#include "fileio/LWOWriter.h"
#include "fileio/OBJWriter.h"
#include "fileio/STLWriter.h"
#include "runtime/DialogServices.h"

#include <unordered_map>
#include <vector>

namespace
{
// A writer this platform lacks: said before anything is meshed, and nothing is written.
const wchar_t* MissingWriterText(GeometryFile_Type type)
{
    switch (type)
    {
    case GeometryFile_OBJ:
    case GeometryFile_STL:
    case GeometryFile_3DS:
    case GeometryFile_LWO:
    case GeometryFile_FBX:
        return nullptr;
    case GeometryFile_SKP:
        // No writer of the format exists here.
        return L"SKP not available dialog text";
    default:
        return L"Mesh format not available dialog text";
    }
}

bool Write(GeometryFile_Type type, const std::wstring& path, const std::wstring& targetPath,
           const MeshObjectList& meshes)
{
    const bool weld = GetMeshSettingsManager().weld;
    switch (type)
    {
    case GeometryFile_OBJ:
        return SaveOBJFile(path, targetPath, meshes, weld);
    case GeometryFile_STL:
        return SaveSTLFile(path, meshes);
    case GeometryFile_3DS:
        return Save3DSFile(path, meshes, weld);
    case GeometryFile_LWO:
        return SaveLWOFile(path, meshes, weld);
    case GeometryFile_FBX:
        return SaveFBXFile(path, meshes, weld);
    default:
        return false;
    }
}

// Adding and removing the previews changes the revision; the document's unsaved state stays as it was.
class KeepDocumentChangedState
{
public:
    KeepDocumentChangedState() : m_Database(GetGeometryDatabase()), m_WasDirty(m_Database && m_Database->IsDirty()) {}
    ~KeepDocumentChangedState()
    {
        if (!m_Database || m_WasDirty || !m_Database->IsDirty())
            return;
        m_Database->SetSavedRevision(m_Database->GetRevision());
        m_Database->UpdateCurrentFileChanged();
    }
    KeepDocumentChangedState(const KeepDocumentChangedState&) = delete;
    KeepDocumentChangedState& operator=(const KeepDocumentChangedState&) = delete;

private:
    GeometryDatabase* m_Database;
    bool m_WasDirty;
};
} // namespace

void OrderMeshesBySource(const BRepList& breps, MeshObjectList& meshes)
{
    std::unordered_map<const BRep*, size_t> number;
    for (const CRefPtr<BRep>& brep : breps)
        number.emplace(brep.Get(), number.size());
    const size_t unknown = number.size();
    std::vector<MeshObjectList> buckets(unknown + 1);
    while (!meshes.empty())
    {
        const auto found = number.find(meshes.front()->sourceBRep);
        MeshObjectList& bucket = buckets[found == number.end() ? unknown : found->second];
        bucket.splice(bucket.end(), meshes, meshes.begin());
    }
    for (MeshObjectList& bucket : buckets)
        meshes.splice(meshes.end(), bucket);
}

bool SaveMeshFile(const std::wstring& path, const BRepList& breps, const CurveList& curves,
                  const std::wstring& options)
{
    const GeometryFile_Type type = GetGeometryFileType(path);
    if (const wchar_t* missing = MissingWriterText(type))
    {
        ShowMessageBox(L"Mesh format not available dialog title", GetDialogText(missing) + L"\n" + path,
                       c_MessageBoxOK);
        return false;
    }
    const KeepDocumentChangedState keep;
    const int32_t limit = GetFormatPolygonLimit(type);
    const bool hideWeldControl = type == GeometryFile_STL || type == GeometryFile_SKP;
    MeshObjectList meshes;
    CurveList outCurves;
    if ((!breps.empty() || !curves.empty()) &&
        !CreateMeshesDialog(breps, curves, meshes, outCurves, limit, options, hideWeldControl))
        return false;
    OrderMeshesBySource(breps, meshes);
    return WriteDocumentFileSafely(path, [&](const std::wstring& written)
                                   { return Write(type, written, path, meshes); });
}

bool SaveMeshFile(const std::wstring& path, SaveMethod_Type method, bool curvesWanted, const std::wstring& options)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    BRepList breps;
    CurveList curves;
    if (database)
    {
        const auto chosen = [method](const GeomObjectBase* object)
        { return !object->IsHidden() && (method != SaveMethod_Selected || object->IsSelected()); };
        for (GeomObjectBase* object : database->GetBReps())
            if (chosen(object))
                breps.emplace_back(static_cast<BRep*>(object));
        if (breps.empty() && curvesWanted)
            for (GeomObjectBase* object : database->GetCurves())
                if (chosen(object))
                    curves.emplace_back(static_cast<Curve*>(object));
    }
    return SaveMeshFile(path, breps, curves, options);
}
