#include "database/ObjectDumps.h"

#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "kernel/BrepFiles.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"

namespace
{
const std::wstring c_DumpDialogTitle = L"Pick dump file name";
const FileFilterInfo c_DumpFilters[2] = {{L"Brep IWB", L"*.iwb", L".iwb"}, {L"Curve IWB", L"*.iwb", L".iwb"}};
} // namespace

CurveDumpLinks& GetCurveDumpLinks()
{
    static CurveDumpLinks* links = new CurveDumpLinks;
    return *links;
}

bool DumpSelectedObject(const std::wstring& fileName)
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    GeomObjectBase* selected = nullptr;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (!selected && object->IsSelected())
            selected = object;
    if (!selected)
        return false;
    std::wstring path = fileName;
    if (path.empty())
    {
        unsigned filterIndex = 0;
        if (!ShowSaveFileDialog(path, c_DumpFilters, 1, filterIndex, c_DumpDialogTitle) || path.empty())
            return false;
    }
    if (selected->GetType() == GeomObject_BRep)
        return WriteBrepToFile(static_cast<BRep*>(selected)->GetIwBrep(), path);
    if (Curve* curve = CastToCurve(selected); curve && GetCurveDumpLinks().writeCurveToFile)
    {
        const IwBSplineCurve* spline = curve->GetJoinedSpline();
        return spline && GetCurveDumpLinks().writeCurveToFile(spline, path);
    }
    return false;
}

bool ImportObjectDump()
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    std::wstring path;
    unsigned filterIndex = 0;
    if (!ShowOpenFileDialog(path, c_DumpFilters, 2, filterIndex, c_DumpDialogTitle))
        return false;
    CRefPtr<GeomObjectBase> object;
    if (filterIndex == 1)
    {
        IwBSplineCurve* curve =
            GetCurveDumpLinks().readCurveFromFile ? GetCurveDumpLinks().readCurveFromFile(path) : nullptr;
        if (curve && curve->GetType() == IW_TYPE_BSPLINE_CURVE)
            object = CreateCurve(curve);
        else
            delete curve;
    }
    else if (IwBrep* brep = ReadBrepFromFile(path))
        object = CreateBRep(brep, nullptr);
    if (!object)
        return false;
    database->AddObject(object);
    return true;
}
