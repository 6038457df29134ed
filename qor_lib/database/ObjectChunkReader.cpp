// Reading document objects, styles and the construction plane from object-stream chunks.
#include "database/ObjectStreamMeshes.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"

#include <memory>

namespace
{
// Smallest encodings, against which counts are checked before anything is allocated.
constexpr uint64_t c_IdSize = 16;
constexpr uint64_t c_SegmentMinimumSize = c_IdSize + 4;
constexpr uint64_t c_MeshMinimumSize = 8;
constexpr uint64_t c_PlaneSize = 96;

// The live object of the kind with the id when it may be handed back instead of a new one: it is outside
// the database (undo keeps removed objects alive) and, for a curve, not the edge of a B-rep.
GeomObjectBase* FindReusable(const QUuid& id, GeomObject_Type type)
{
    GeomObjectBase* object = GeomObjectFromId(id);
    if (!object || object->GetType() != type || object->IsInDatabase())
        return nullptr;
    if (type == GeomObject_Curve && object->GetOwner())
        return nullptr;
    return object;
}

} // namespace

void Unserializer::ReadObjects(std::list<CRefPtr<GeomObjectBase>>& objects, bool noUpdate,
                               std::vector<CRefPtr<ObjectStyle>>* styles, BaseParamPlane<double>* plane)
{
    BaseParamPlane<double> readPlane;
    while (m_Position != m_RawSize)
    {
        ChunkHeader header;
        ReadChunkHeader(header);
        if (header.type == ObjectStreamChunk_ObjectStyle && styles)
        {
            CRefPtr<ObjectStyle> style;
            ReadObjectStyle(header, style);
            if (style)
                styles->push_back(style);
        }
        else if (header.type == ObjectStreamChunk_ConstructionPlane)
        {
            ReadConstructionPlane(header, readPlane);
        }
        else
        {
            CRefPtr<GeomObjectBase> object;
            if (!ReadObject(header, object, noUpdate))
                SkipChunk(header);
            else if (object)
                objects.push_back(object);
        }
    }
    if (plane)
        *plane = readPlane;
}

bool Unserializer::ReadObject(const ChunkHeader& header, CRefPtr<GeomObjectBase>& object, bool noUpdate)
{
    switch (header.type)
    {
    case ObjectStreamChunk_Curve:
    {
        CRefPtr<Curve> curve;
        ReadCurve(header, curve);
        object = curve.Get();
        return true;
    }
    case ObjectStreamChunk_BRep:
    {
        CRefPtr<BRep> brep;
        ReadBRep(header, brep, noUpdate);
        object = brep.Get();
        return true;
    }
    case ObjectStreamChunk_PointObject:
    {
        CRefPtr<PointObject> point;
        ReadPointObject(header, point);
        object = point.Get();
        return true;
    }
    case ObjectStreamChunk_ConstructionLine:
    {
        CRefPtr<ConstructionLine> line;
        ReadConstructionLine(header, line);
        object = line.Get();
        return true;
    }
    default:
        // Annotations are read by their own classes once they exist.
        return false;
    }
}

void Unserializer::ReadCurve(const ChunkHeader& header, CRefPtr<Curve>& curve)
{
    const QUuid id = ReadId();
    const uint32_t count = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), c_SegmentMinimumSize, &header));
    if (count == 0)
        throw serialize_error();
    std::vector<QUuid> segmentIds(count);
    std::vector<std::unique_ptr<IwBSplineCurve>> kernelCurves;
    kernelCurves.reserve(count);
    for (QUuid& segmentId : segmentIds)
    {
        segmentId = ReadId();
        kernelCurves.emplace_back(static_cast<IwBSplineCurve*>(ReadIwCurve()));
    }
    if (GeomObjectBase* reused = FindReusable(id, GeomObject_Curve))
    {
        curve = static_cast<Curve*>(reused);
    }
    else
    {
        std::vector<IwBSplineCurve*> raw;
        for (std::unique_ptr<IwBSplineCurve>& kernelCurve : kernelCurves)
            raw.push_back(kernelCurve.release());
        Curve::CreateOptions options;
        options.keepCurvesAsGiven = true;
        options.id = id;
        options.segmentIds = segmentIds.data();
        curve = Curve::Create(raw.data(), raw.size(), options);
    }
    ReadObjectStateSubChunksSkipOthers(header, curve);
}

void Unserializer::ReadBRep(const ChunkHeader& header, CRefPtr<BRep>& brep, bool noUpdate)
{
    const QUuid id = ReadId();
    std::unique_ptr<IwBrep> kernelBrep(ReadIwBrep());
    if (!kernelBrep)
        throw serialize_error();
    const uint32_t faceCount = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), c_IdSize, &header));
    const uint32_t edgeCount = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), c_IdSize, &header));
    CheckCount(uint64_t(faceCount) + edgeCount, c_IdSize, &header);
    std::vector<QUuid> faceIds(faceCount);
    std::vector<QUuid> edgeIds(edgeCount);
    for (QUuid& faceId : faceIds)
        faceId = ReadId();
    for (QUuid& edgeId : edgeIds)
        edgeId = ReadId();
    if (GeomObjectBase* reused = FindReusable(id, GeomObject_BRep))
    {
        brep = static_cast<BRep*>(reused);
    }
    else
    {
        BRep::CreateOptions options;
        options.id = id;
        options.faceIds = faceIds.data();
        options.faceIdCount = faceIds.size();
        options.edgeIds = edgeIds.data();
        options.edgeIdCount = edgeIds.size();
        // The faces get their meshes below, from the stream or meshed once, not here as well.
        options.noMeshes = true;
        brep = BRep::Create(kernelBrep.release(), options);
        if (!brep)
            throw serialize_error();
    }
    std::vector<StreamFaceMeshes> meshes;
    bool anyMeshes = false;
    if (ReadFlag())
    {
        meshes.resize(CheckCount(faceCount, 4, &header));
        for (StreamFaceMeshes& faceMeshes : meshes)
        {
            faceMeshes.resize(CheckCount(ReadValue<uint32_t>(), c_MeshMinimumSize, &header));
            for (StreamDisplayMesh& mesh : faceMeshes)
            {
                mesh.vertices.resize(CheckCount(ReadValue<uint32_t>(), sizeof(DisplayMeshVertex), &header));
                ReadBytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(DisplayMeshVertex));
                mesh.indices.resize(CheckCount(ReadValue<uint32_t>(), sizeof(uint16_t), &header));
                ReadBytes(mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
            }
            anyMeshes = anyMeshes || !faceMeshes.empty();
        }
    }
    while (!IsChunkFinished(header))
    {
        ChunkHeader sub;
        ReadChunkHeader(sub);
        if (sub.type == ObjectStreamChunk_ObjectState)
            ReadObjectState(sub, brep);
        else if (sub.type == ObjectStreamChunk_VersionedObjectState)
            ReadVersionedObjectState(sub, brep, true);
        else if (sub.type == ObjectStreamChunk_CommandProcessorData)
            ReadIPCData(sub, brep);
        else
            SkipChunk(sub);
    }
    const auto updateWithMeshes = GetBRepMeshLink().updateWithMeshes;
    if (anyMeshes && updateWithMeshes)
        updateWithMeshes(brep, meshes);
    else if (anyMeshes || !noUpdate)
        ObjectService::EnsureBRepMeshes(brep);
}

void Unserializer::ReadPointObject(const ChunkHeader& header, CRefPtr<PointObject>& point)
{
    const BasePoint3D<double> location = ReadPoint();
    const QUuid id = ReadId();
    if (GeomObjectBase* reused = FindReusable(id, GeomObject_PointObject))
        point = static_cast<PointObject*>(reused);
    else
        point = CreatePointObject(location, nullptr, id);
    std::wstring label;
    Read(label);
    const uint8_t low = ReadValue<uint8_t>();
    const uint8_t high = ReadValue<uint8_t>();
    point->SetLabel(label, static_cast<uint16_t>(low | (high << 8)));
    ReadObjectStateSubChunksSkipOthers(header, point);
}

void Unserializer::ReadConstructionLine(const ChunkHeader& header, CRefPtr<ConstructionLine>& line)
{
    BaseLine3D<double> segment;
    segment.start = ReadPoint();
    segment.end = ReadPoint();
    const QUuid id = ReadId();
    if (GeomObjectBase* reused = FindReusable(id, GeomObject_ConstructionLine))
        line = static_cast<ConstructionLine*>(reused);
    else
        line = CreateConstructionLine(segment, false, id);
    FinishChunk(header);
}

void Unserializer::ReadObjectStateSubChunksSkipOthers(const ChunkHeader& header, GeomObjectBase* object)
{
    while (!IsChunkFinished(header))
    {
        ChunkHeader sub;
        ReadChunkHeader(sub);
        if (sub.type == ObjectStreamChunk_ObjectState)
            ReadObjectState(sub, object);
        else if (sub.type == ObjectStreamChunk_VersionedObjectState)
            ReadVersionedObjectState(sub, object, true);
        else
            SkipChunk(sub);
    }
}

void Unserializer::ReadObjectStyle(const ChunkHeader& header, CRefPtr<ObjectStyle>& style)
{
    style = CreateObjectStyle();
    std::wstring name;
    Read(name);
    style->SetNameValue(name);
    style->SetColorValue(ReadValue<uint32_t>());
    FinishChunk(header);
}

void Unserializer::ReadConstructionPlane(const ChunkHeader& header, BaseParamPlane<double>& plane)
{
    CheckCount(1, c_PlaneSize, &header);
    for (BasePoint3D<double>* point : {&plane.origin, &plane.xaxis, &plane.yaxis, &plane.zaxis})
        *point = ReadPoint();
    FinishChunk(header);
}
