// The state chunks inside object chunks: object state (flags, selection, edit-point selection, history)
// and versioned object state (names, styles, hidden and locked flags, source id).
#include "database/Serialize.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"

#include <algorithm>

namespace
{
constexpr uint32_t c_HistoryUpdateBit = 4;
constexpr uint64_t c_SelectionInfoSize = 57;

std::vector<GeomObjectBase*> SubObjects(const GeomObjectBase* object)
{
    std::vector<GeomObjectBase*> subObjects;
    object->CollectSubObjects(subObjects);
    return subObjects;
}

uint32_t MapStyle(uint32_t index, const std::vector<uint32_t>* styleMap)
{
    return styleMap && index < styleMap->size() ? (*styleMap)[index] : index;
}

// Sets the hidden bit with the visibility notice, without the rules of SetHidden.
void ApplyHidden(GeomObjectBase* object, bool hidden)
{
    if (object->IsHidden() == hidden)
        return;
    object->SetFlagBits(ObjectFlags::Hidden, hidden);
    ObjectService::ObjectHiddenChanged(object);
}

void WriteFlags(Serializer& out, const std::vector<GeomObjectBase*>& subObjects, uint16_t bit)
{
    const bool any =
        std::any_of(subObjects.begin(), subObjects.end(), [bit](GeomObjectBase* sub) { return sub->HasFlag(bit); });
    out.WriteValue(uint8_t(any ? 1 : 0));
    if (any)
        for (GeomObjectBase* sub : subObjects)
            out.WriteValue(uint8_t(sub->HasFlag(bit) ? 1 : 0));
}

bool HasParentBRep(const GeomObjectBase* object)
{
    const GeomObjectBase* owner = object->GetOwner();
    return owner && owner->GetType() == GeomObject_BRep;
}
} // namespace

void Serializer::WriteSelectionInfo(GeomObjectBase* object)
{
    WriteValue(uint8_t(object->IsSelected() ? 1 : 0));
    WriteValue(object->GetPickKind());
    WritePoint(object->GetPickRayOrigin());
    WritePoint(object->GetPickRayDirection());
    WriteValue(object->GetSelectionOrder());
}

void Serializer::WriteObjectState(GeomObjectBase* object, std::vector<uint32_t>* styleMap)
{
    const std::vector<GeomObjectBase*> subObjects = SubObjects(object);
    ChunkData chunk = BeginChunk(ObjectStreamChunk_ObjectState);
    WriteValue(object->HasFlag(ObjectFlags::UpdateWithHistory) ? c_HistoryUpdateBit : uint32_t(0));
    WriteValue(static_cast<uint32_t>(subObjects.size()));
    WriteValue(uint8_t(object->IsHidden() ? 1 : 0));
    WriteValue(uint8_t(0));
    WriteSelectionInfo(object);
    const bool anySelected = std::any_of(subObjects.begin(), subObjects.end(),
                                         [](GeomObjectBase* sub) { return sub->IsSelected(); });
    WriteValue(uint8_t(anySelected ? 1 : 0));
    if (anySelected)
        for (GeomObjectBase* sub : subObjects)
            WriteSelectionInfo(sub);
    WriteValue(uint8_t(object->IsShowingPoints() ? 1 : 0));
    if (object->IsShowingPoints())
    {
        const std::vector<EditPoint>& points = object->GetEditPoints();
        WriteValue(static_cast<uint32_t>(points.size()));
        for (const EditPoint& point : points)
            WriteValue(uint8_t((point.flags & EditPoint::Selected) ? 1 : 0));
    }
    Write(object->GetHistory());
    EndChunk(chunk);
    WriteVersionedObjectState(object, true, styleMap);
}

void Serializer::WriteVersionedObjectState(const GeomObjectBase* object, bool includeSubObjects,
                                           std::vector<uint32_t>* styleMap)
{
    const std::vector<GeomObjectBase*> subObjects =
        includeSubObjects ? SubObjects(object) : std::vector<GeomObjectBase*>();
    ChunkData chunk = BeginChunk(ObjectStreamChunk_VersionedObjectState);
    WriteValue(uint16_t(0));
    WriteValue(static_cast<uint32_t>(subObjects.size()));
    Write(object->GetName());
    for (GeomObjectBase* sub : subObjects)
        Write(sub->GetName());
    WriteValue(MapStyle(object->GetRawStyleIndex(), styleMap));
    for (GeomObjectBase* sub : subObjects)
        WriteValue(MapStyle(sub->GetRawStyleIndex(), styleMap));
    WriteValue(uint8_t(object->IsHidden() ? 1 : 0));
    WriteFlags(*this, subObjects, ObjectFlags::Hidden);
    WriteId(includeSubObjects ? QUuid() : object->GetId());
    WriteValue(uint8_t(object->IsLocked() ? 1 : 0));
    WriteFlags(*this, subObjects, ObjectFlags::Locked);
    EndChunk(chunk);
}

void Unserializer::ReadSelectionInfo(GeomObjectBase* object)
{
    SelectionInfo info;
    info.selected = ReadFlag();
    info.pickKind = ReadValue<int32_t>();
    info.pickRayOrigin = ReadPoint();
    info.pickRayDirection = ReadPoint();
    info.selectionOrder = ReadValue<uint32_t>();
    if (object)
        object->CopySelectionInfoFrom(info);
}

void Unserializer::ReadObjectState(const ChunkHeader& header, GeomObjectBase* object)
{
    object->SetFlagBits(ObjectFlags::UpdateWithHistory, (ReadValue<uint32_t>() & c_HistoryUpdateBit) != 0);
    const uint32_t count = ReadValue<uint32_t>();
    const std::vector<GeomObjectBase*> subObjects = SubObjects(object);
    const bool match = subObjects.size() == count;
    ApplyHidden(object, ReadFlag());
    if (ReadFlag())
    {
        CheckCount(count, 1, &header);
        for (uint32_t i = 0; i < count; ++i)
        {
            const bool hidden = ReadFlag();
            if (match)
                ApplyHidden(subObjects[i], hidden);
        }
    }
    ReadSelectionInfo(object);
    if (ReadFlag())
    {
        CheckCount(count, c_SelectionInfoSize, &header);
        for (uint32_t i = 0; i < count; ++i)
            ReadSelectionInfo(match ? subObjects[i] : nullptr);
    }
    const bool showPoints = ReadFlag();
    object->SetFlagBits(ObjectFlags::ShowPoints, showPoints);
    if (showPoints)
    {
        const uint32_t pointCount = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), 1, &header));
        SavedSelection saved;
        saved.editPoints.resize(pointCount);
        for (uint32_t i = 0; i < pointCount; ++i)
            saved.editPoints[i] = ReadFlag();
        if (pointCount > 0 && pointCount == object->GetEditPoints().size())
        {
            // The object's own selection is already applied; only the edit points' bits change.
            std::vector<bool> flags = std::move(saved.editPoints);
            object->CopySelectionTo(saved);
            saved.subObjects.clear();
            saved.editPoints = std::move(flags);
            object->CopySelectionFrom(saved);
        }
    }
    std::wstring history;
    Read(history);
    if (!history.empty())
        object->SetHistory(history);
    if (!IsChunkFinished(header))
        throw serialize_error();
}

void Unserializer::ReadVersionedObjectState(const ChunkHeader& header, GeomObjectBase* object,
                                            bool includeSubObjects)
{
    ReadValue<uint16_t>();
    const uint32_t count = ReadValue<uint32_t>();
    const std::vector<GeomObjectBase*> subObjects =
        includeSubObjects ? SubObjects(object) : std::vector<GeomObjectBase*>();
    if (subObjects.size() != count)
    {
        FinishChunk(header);
        return;
    }
    std::wstring name;
    Read(name);
    object->SetName(name);
    for (GeomObjectBase* sub : subObjects)
    {
        Read(name);
        sub->SetName(name);
    }
    if (!IsChunkFinished(header))
    {
        object->SetStyleIndex(ReadValue<uint32_t>(), false);
        for (GeomObjectBase* sub : subObjects)
            sub->SetStyleIndex(ReadValue<uint32_t>(), false);
    }
    if (!IsChunkFinished(header))
    {
        const bool hidden = ReadFlag();
        // A top-level object taking over state from a kernel object keeps its own visibility.
        if (includeSubObjects || HasParentBRep(object) || object->GetType() == GeomObject_CurveSegment)
            ApplyHidden(object, hidden);
        if (ReadFlag())
            for (GeomObjectBase* sub : subObjects)
                ApplyHidden(sub, ReadFlag());
    }
    if (!IsChunkFinished(header))
    {
        // A face or curve that takes over this state remembers whose it was, so that construction history
        // can find the input it came from.
        const QUuid source = ReadId();
        if (object->GetType() == GeomObject_Face)
            static_cast<Face*>(object)->sourceFaceId = source;
        else if (object->GetType() == GeomObject_Curve)
            static_cast<Curve*>(object)->sourceCurveId = source;
    }
    if (!IsChunkFinished(header))
    {
        object->SetFlagBits(ObjectFlags::Locked, ReadFlag());
        if (ReadFlag())
            for (GeomObjectBase* sub : subObjects)
                sub->SetFlagBits(ObjectFlags::Locked, ReadFlag());
    }
    FinishChunk(header);
}

void Unserializer::ReadIPCData(const ChunkHeader& header, BRep* brep)
{
    const uint32_t faceCount = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), 16, &header));
    const auto& faces = brep->GetFaces();
    const bool facesMatch = faces.size() == faceCount;
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const QUuid source = ReadId();
        if (facesMatch)
            faces[i]->sourceFaceId = source;
    }
    // Faces keep no settable new flag yet: the flags are read and dropped.
    if (!IsChunkFinished(header))
        ReadBytes(nullptr, CheckCount(faceCount, 1, &header));
    if (!IsChunkFinished(header))
    {
        const uint32_t edgeCount = static_cast<uint32_t>(CheckCount(ReadValue<uint32_t>(), 1, &header));
        const auto& edges = brep->GetEdgeCurves();
        const bool match = edges.size() == edgeCount;
        for (uint32_t i = 0; i < edgeCount; ++i)
        {
            const bool isNew = ReadFlag();
            if (match)
                edges[i]->SetNewEdge(isNew);
        }
    }
    FinishChunk(header);
}
