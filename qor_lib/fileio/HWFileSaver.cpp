#include "fileio/HWFileSaver.h"

#include "database/GeometryDatabase.h"
#include "fileio/HWUnits.h"
#include "kernel/BrepCleanup.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objectmodel/FileExchangeOptions.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "runtime/DialogServices.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/translator/HwAttributes.h"
#include "platform/translator/HwTranslator.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <memory>

namespace
{
// The kit's attributes of a document object on its copy.
void Tag(IwAObject* copy, const GeomObjectBase* object, unsigned color)
{
    SetColor(copy, color & 0xFFFFFF);
    SetLevel(copy, static_cast<long>(object->GetStyleIndex()) + 1);
    if (!object->GetName().empty())
        SetHWName(copy, QString::fromStdWString(object->GetName()).toUtf8().toStdString());
    if (object->IsHidden())
        SetBlanked(copy);
}

// Faces styled unlike their B-rep carry their colours: then every face of the copy gets its own. The
// copy lists its faces in the order of the document's B-rep.
void TagFaces(const BRep& brep, const IwTArray<IwFace*>& copies)
{
    const std::vector<CRefPtr<Face>>& faces = brep.GetFaces();
    if (faces.size() != copies.GetSize() ||
        std::none_of(faces.begin(), faces.end(), [&](const CRefPtr<Face>& face)
                     { return face->GetStyleIndex() != brep.GetStyleIndex(); }))
        return;
    for (size_t i = 0; i < faces.size(); ++i)
        SetColor(copies[i], faces[i]->GetSurfaceColor() & 0xFFFFFF);
}

// The copies handed to the kit, freed with it.
struct Copies
{
    std::vector<std::unique_ptr<HwPoint>> points;
    std::vector<std::unique_ptr<IwBSplineCurve>> curves;
    std::vector<std::unique_ptr<IwBrep>> breps;
};
} // namespace

bool SaveHWFile(const std::wstring& path, GeometryFile_Type type, const ObjectRefList& objects)
{
    if (type != GeometryFile_IGES && type != GeometryFile_STEP && type != GeometryFile_SAT)
    {
        ShowMessageBox(L"File type not supported dialog title",
                       GetDialogText(L"File type not supported dialog text") + L"\n" + path, c_MessageBoxOK);
        return false;
    }
    IwContext& context = *GetIwContext();
    const FileExchangeOptions settings = GetFileExchangeOptions();
    const bool faceStyles = settings.nurbsExportSupportSubObjectStyles;
    Copies copies;
    std::vector<HwPoint*> points;
    std::vector<IwBSplineCurve*> curves;
    std::vector<IwBrep*> breps;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        switch (object->GetType())
        {
        case GeomObject_PointObject:
        {
            const BasePoint3D<double>& p = static_cast<const PointObject*>(object.Get())->GetPoint();
            copies.points.push_back(std::make_unique<HwPoint>(context, IwPoint3d(p.x, p.y, p.z)));
            Tag(copies.points.back().get(), object.Get(), object->GetWireColor());
            points.push_back(copies.points.back().get());
            break;
        }
        case GeomObject_Curve:
        {
            const IwBSplineCurve* joined = static_cast<const Curve*>(object.Get())->GetJoinedSpline();
            auto* copy = joined ? static_cast<IwBSplineCurve*>(joined->Copy(context)) : nullptr;
            if (!copy)
                break;
            RemoveAllAttributes(copy);
            Tag(copy, object.Get(), object->GetWireColor());
            copies.curves.emplace_back(copy);
            curves.push_back(copy);
            break;
        }
        case GeomObject_BRep:
        {
            // A copy: the document's B-rep never carries the kit's attributes.
            IwBrep* copy = NewIwBrep(&context, static_cast<const BRep*>(object.Get())->GetIwBrep());
            if (!copy)
                break;
            RemoveAllAttributes(copy);
            IwTArray<IwFace*> faces;
            copy->GetFaces(faces);
            for (IwFace* face : faces)
                RemoveAllAttributes(face);
            Tag(copy, object.Get(), object->GetSurfaceColor());
            if (faceStyles)
                TagFaces(*static_cast<const BRep*>(object.Get()), faces);
            // SAT faces are written without their parameter-plane curves: a closed face is split so that
            // no edge runs twice round one face.
            if (type == GeometryFile_SAT && settings.satExportSplitClosedSurfaces)
                SplitClosedFacesAndEdges(copy);
            copies.breps.emplace_back(copy);
            breps.push_back(copy);
            break;
        }
        default:
            break;
        }
    }
    if (points.empty() && curves.empty() && breps.empty())
        return false;

    HwExportOptions options;
    options.tolerance = GetTolerance();
    options.zUpToYUp = settings.nurbsRotateZUpToYUp;
    options.igesSolids =
        QString::fromStdWString(settings.igesWriteSolidsAs).compare("Separate surfaces", Qt::CaseInsensitive) != 0;
    options.analyticCurves = settings.nurbsWriteAnalyticCurves;
    // SAT bodies are written with their exact B-spline faces.
    options.analyticSurfaces = type != GeometryFile_SAT && settings.nurbsWriteAnalyticSurfaces;
    options.flattenAssemblies = (type == GeometryFile_IGES && settings.igesExportFlattenAssemblies) ||
                                (type == GeometryFile_STEP && settings.stepExportFlattenAssemblies);
    const GeometryDatabase* database = GetGeometryDatabase();
    const HwUnits units =
        database ? ToHwUnits(static_cast<UnitSystem_Type>(database->GetUnitSystem())) : HwUnits_NotSpecified;
    const std::string file = QFile::encodeName(QString::fromStdWString(path)).toStdString();
    std::vector<IwBrep*> sheets, solids;
    long result = HW_FAILURE;
    if (type == GeometryFile_IGES)
    {
        // IGES solids are manifold ones; every other B-rep goes face by face.
        for (IwBrep* brep : breps)
            (options.igesSolids && brep->IsManifoldSolid() ? solids : sheets).push_back(brep);
        result = HwTSLibIgesWrite(file, options, units, points, curves, sheets, solids);
    }
    else if (type == GeometryFile_SAT)
    {
        // SAT holds B-reps only.
        result = HwTSLibSatWrite(file, options, units, {}, {}, {}, breps);
    }
    else
    {
        result = HwTSLibStepWrite(file, options, units, points, curves, {}, breps);
    }
    // Only a whole file counts as written.
    return result == HW_SUCCESS;
}

bool SaveHWFile(const std::wstring& path, GeometryFile_Type type, SaveMethod_Type method)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    const bool blanked = GetFileExchangeOptions().nurbsWriteBlankedObjects;
    ObjectRefList objects;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if ((method != SaveMethod_Selected || object->IsSelected()) && (!object->IsHidden() || blanked))
            objects.push_back(object);
    return SaveHWFile(path, type, objects);
}
