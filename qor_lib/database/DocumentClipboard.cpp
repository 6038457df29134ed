#include "database/DocumentClipboard.h"

#include "database/ClipboardLinks.h"
#include "database/GeometryDatabase.h"
#include "database/ImportPlacement.h"
#include "kernel/FaceCopy.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
// 3DM formats in the order a paste prefers them.
constexpr ClipboardFormat_t c_3DMPreference[] = {ClipboardFormat_3DM,        ClipboardFormat_3DMFlavor4,
                                                 ClipboardFormat_3DMFlavor5, ClipboardFormat_3DMFlavor3,
                                                 ClipboardFormat_3DMFlavor2, ClipboardFormat_3DMFlavor1};
constexpr ClipboardFormat_t c_DrawingPreference[] = {ClipboardFormat_Illustrator,
                                                     ClipboardFormat_IllustratorClassic, ClipboardFormat_PDF};

// The document styles the objects use, in index order: each object's own, a B-rep's faces' and edges', and
// the B-rep that owns a face.
void GatherUsedStyles(const std::vector<GeomObjectBase*>& objects, ClipWriteRequest& request)
{
    std::set<uint32_t> used;
    for (GeomObjectBase* object : objects)
    {
        used.insert(object->GetStyleIndex());
        for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
            used.insert(sub->GetStyleIndex());
        if (object->GetType() == GeomObject_Face)
            if (GeomObjectBase* owner = GetParentBRep(object))
                used.insert(owner->GetStyleIndex());
    }
    for (uint32_t index : used)
    {
        request.styleRemap[index] = static_cast<uint32_t>(request.usedStyles.size());
        request.usedStyles.push_back(index);
    }
}

// One new document B-rep per B-rep that the listed faces belong to, holding copies of those faces.
std::vector<CRefPtr<GeomObjectBase>> CopyFacesAsBReps(const std::vector<GeomObjectBase*>& objects)
{
    std::vector<std::pair<BRep*, std::vector<IwFace*>>> groups;
    for (GeomObjectBase* object : objects)
    {
        if (object->GetType() != GeomObject_Face)
            continue;
        auto* brep = static_cast<BRep*>(GetParentBRep(object));
        if (!brep)
            continue;
        auto group =
            std::find_if(groups.begin(), groups.end(), [brep](const auto& g) { return g.first == brep; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {brep, {}});
        group->second.push_back(static_cast<Face*>(object)->GetIwFace());
    }
    std::vector<CRefPtr<GeomObjectBase>> copies;
    for (const auto& [brep, faces] : groups)
        if (IwBrep* copy = CopyFaces(brep->GetIwBrep(), faces))
            if (BRep* wrapped = CreateBRep(copy, nullptr))
                copies.emplace_back(wrapped);
    return copies;
}

BaseParamPlane<double> CurrentConstructionPlane()
{
    const ClipboardLinks& links = GetClipboardLinks();
    return links.constructionPlane ? links.constructionPlane() : BaseParamPlane<double>();
}

void ClearSelectionForPaste()
{
    if (GetClipboardLinks().clearSelection && GetClipboardLinks().clearSelection())
        ObjectService::DeferInvalidateViewports();
}

bool AnySelectedEditPoint(const GeomObjectBase* object)
{
    const std::vector<EditPoint>& points = object->GetEditPoints();
    return std::any_of(points.begin(), points.end(),
                       [](const EditPoint& p) { return p.flags & EditPoint::Selected; });
}

// The data as a clipboard block under the format; nothing is promised.
bool PutOnClipboard(ClipboardFormat_t format, const QByteArray& bytes,
                    const std::vector<ClipboardFormat_t>& promised)
{
    std::vector<SetClipboardInfo> items(1);
    items[0].format = format;
    items[0].data = std::make_unique<QByteArray>(bytes);
    return SetClipboard(items, promised);
}

bool PasteOwnClip(const QByteArray& data, bool orient, ObjectRefList& pasted, BaseParamPlane<double>& frame)
{
    const ClipboardLinks& links = GetClipboardLinks();
    ClipContents contents;
    if (!links.readClip || !links.readClip(reinterpret_cast<const uint8_t*>(data.constData()),
                                           size_t(data.size()), true, contents))
        return false;
    if (!orient)
        ClearSelectionForPaste();
    if (links.mergeStyles)
        links.mergeStyles(contents);
    // The selection order stored with each object decides the order of the new selection.
    std::vector<CRefPtr<GeomObjectBase>> objects(contents.objects.begin(), contents.objects.end());
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b)
                     { return a->GetSelectionOrder() < b->GetSelectionOrder(); });
    GeometryDatabase* database = GetGeometryDatabase();
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        object->SetFlagBits(ObjectFlags::Selected, false);
        object->SetSelected(true);
        database->AddObject(object);
        pasted.push_back(object);
    }
    frame = contents.frame;
    return !objects.empty();
}

bool PasteArchive(ClipboardFormat_t format, const QByteArray& data, bool orient, ObjectRefList& pasted,
                  BaseParamPlane<double>& frame)
{
    if (!orient)
        ClearSelectionForPaste();
    const uint8_t* archive = nullptr;
    size_t length = 0;
    Get3DMArchiveFromClipboardData(format, reinterpret_cast<const uint8_t*>(data.constData()),
                                   size_t(data.size()), archive, length);
    const FileExchangeLinks& links = GetFileExchangeLinks();
    return links.loadRhinoMemory &&
           links.loadRhinoMemory(archive, length, LoadMethod_Import, &pasted, &frame);
}

bool PasteDrawing(ClipboardFormat_t format, const QByteArray& data, bool orient, ObjectRefList& pasted)
{
    if (!orient)
        ClearSelectionForPaste();
    const FileExchangeLinks& links = GetFileExchangeLinks();
    if (!links.loadDrawingFile)
        return false;
    // A private folder and a unique name: other users cannot predict or replace the file.
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const bool pdf = format == ClipboardFormat_PDF;
    const QString path =
        folder.filePath(pdf ? QStringLiteral("clipboard.pdf") : QStringLiteral("clipboard.ai"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush())
        return false;
    file.close();
    return links.loadDrawingFile(path.toStdWString(), pdf ? GeometryFile_PDF : GeometryFile_AI,
                                 LoadMethod_Import, &pasted);
}

const bool s_RendererInstalled = []
{
    SetClipboardDelayedRenderer(&RenderClipboardDelayedFormat);
    return true;
}();
} // namespace

ClipboardLinks& GetClipboardLinks()
{
    static ClipboardLinks* links = new ClipboardLinks;
    return *links;
}

bool CopyToClipboard(const std::vector<GeomObjectBase*>& objects, const BasePoint3D<double>* basePoint)
{
    const ClipboardLinks& links = GetClipboardLinks();
    if (!links.writeClip)
        return false;
    ClipWriteRequest request;
    GatherUsedStyles(objects, request);
    const std::vector<CRefPtr<GeomObjectBase>> faceCopies = CopyFacesAsBReps(objects);
    for (const CRefPtr<GeomObjectBase>& copy : faceCopies)
        request.objects.push_back(copy);
    for (GeomObjectBase* object : objects)
        if (object->GetType() != GeomObject_Face)
            request.objects.push_back(object);
    request.constructionPlane = CurrentConstructionPlane();
    if (basePoint)
        request.constructionPlane.origin = *basePoint;
    QByteArray data;
    if (!links.writeClip(request, data) || data.isEmpty())
        return false;
    return PutOnClipboard(ClipboardFormat_QorGeometry, data, {ClipboardFormat_3DM});
}

bool CopyToClipboardCommand(const std::vector<GeomObjectBase*>& objects, const BasePoint3D<double>* basePoint)
{
    std::vector<GeomObjectBase*> selected;
    std::vector<GeomObjectBase*> withSelectedPoints;
    for (GeomObjectBase* object : objects)
    {
        if (object->IsSelected())
            selected.push_back(object);
        else if (object->IsShowingPoints() && object->HasEditPoints() && AnySelectedEditPoint(object))
            withSelectedPoints.push_back(object);
    }
    if (!selected.empty())
        return CopyToClipboard(selected, basePoint);
    std::vector<CRefPtr<GeomObjectBase>> points;
    for (GeomObjectBase* object : withSelectedPoints)
        for (const EditPoint& point : object->GetEditPoints())
            if (point.flags & EditPoint::Selected)
            {
                CRefPtr<GeomObjectBase> pointObject(CreatePointObject(point.point));
                pointObject->SetStyleIndex(object->GetStyleIndex(), false);
                points.push_back(pointObject);
            }
    if (points.empty())
        return false;
    std::vector<GeomObjectBase*> copied(points.begin(), points.end());
    return CopyToClipboard(copied, basePoint);
}

bool CopyToClipboardIllustrator(IllustratorFormat_t format, const std::wstring& options)
{
    const FileExchangeLinks& links = GetFileExchangeLinks();
    if (!links.saveDrawingFile)
        return false;
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const bool pdf = format == IllustratorFormat_PDF;
    const QString path =
        folder.filePath(pdf ? QStringLiteral("clipboard.pdf") : QStringLiteral("clipboard.ai"));
    if (!links.saveDrawingFile(path.toStdWString(), pdf ? GeometryFile_PDF : GeometryFile_AI,
                               SaveMethod_Selected, options))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return false;
    const ClipboardFormat_t clipFormat = pdf ? ClipboardFormat_PDF
                                         : format == IllustratorFormat_AI
                                             ? ClipboardFormat_Illustrator
                                             : ClipboardFormat_IllustratorClassic;
    return PutOnClipboard(clipFormat, data, {});
}

void Get3DMArchiveFromClipboardData(ClipboardFormat_t format, const uint8_t* data, size_t length,
                                    const uint8_t*& archive, size_t& archiveLength)
{
    archive = data;
    archiveLength = length;
    if ((format == ClipboardFormat_3DMFlavor1 || format == ClipboardFormat_3DMFlavor2) && length > 4)
    {
        uint32_t stated = 0;
        std::memcpy(&stated, data, sizeof(stated));
        archive = data + 4;
        archiveLength = std::min<size_t>(stated, length - 4);
    }
}

bool PasteFromClipboard(bool orient)
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    const ImportPlacementServices& placement = GetImportPlacementServices();
    const size_t styleCount = placement.styleCount ? placement.styleCount() : 0;
    BaseParamPlane<double> frame;
    ObjectRefList pasted;
    std::vector<bool> available;
    InitClipboardFormatAvailability(available);
    auto has = [&](ClipboardFormat_t format)
    { return size_t(format) < available.size() && available[format]; };

    QByteArray data;
    if (has(ClipboardFormat_QorGeometry))
    {
        if (BeginGetClipboardData(ClipboardFormat_QorGeometry, data))
            PasteOwnClip(data, orient, pasted, frame);
    }
    else if (auto format = std::find_if(std::begin(c_3DMPreference), std::end(c_3DMPreference), has);
             format != std::end(c_3DMPreference))
    {
        if (BeginGetClipboardData(*format, data))
            PasteArchive(*format, data, orient, pasted, frame);
    }
    else if (auto drawing = std::find_if(std::begin(c_DrawingPreference), std::end(c_DrawingPreference), has);
             drawing != std::end(c_DrawingPreference))
    {
        if (BeginGetClipboardData(*drawing, data))
            PasteDrawing(*drawing, data, orient, pasted);
    }

    bool result = !pasted.empty();
    if (orient)
        result = OrientImportedObjects(styleCount, pasted, frame);
    SetStaticObjectRevision();
    return result;
}

bool RenderClipboardDelayedFormat(ClipboardFormat_t format, const QByteArray& clip, QByteArray& out)
{
    const ClipboardLinks& links = GetClipboardLinks();
    const FileExchangeLinks& fileLinks = GetFileExchangeLinks();
    if (format != ClipboardFormat_3DM || !links.readClip || !fileLinks.saveRhinoClipboardData)
        return false;
    ClipContents contents;
    if (!links.readClip(reinterpret_cast<const uint8_t*>(clip.constData()), size_t(clip.size()), false,
                        contents))
        return false;
    // The "Rhino3dm" type carries version 5 archives.
    return fileLinks.saveRhinoClipboardData(contents.objects, 5, out);
}
