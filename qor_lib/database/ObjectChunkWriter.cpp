// Writing document objects, styles and the construction plane as object-stream chunks.
#include "database/ObjectStreamMeshes.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "runtime/Startup.h"

namespace
{
// Counts are stored in 32 bits.
uint32_t Count(size_t count)
{
    if (count > UINT32_MAX)
        throw serialize_error();
    return static_cast<uint32_t>(count);
}
} // namespace

void Serializer::WriteObject(GeomObjectBase* object, bool noState, bool withMeshes, bool validate,
                             std::vector<uint32_t>* styleMap)
{
    if (!object)
        return;
    switch (object->GetType())
    {
    case GeomObject_Curve:
        WriteCurve(static_cast<Curve*>(object), noState, styleMap);
        break;
    case GeomObject_BRep:
        WriteBRep(static_cast<BRep*>(object), noState, withMeshes, validate, styleMap);
        break;
    case GeomObject_ConstructionLine:
        WriteConstructionLine(static_cast<ConstructionLine*>(object));
        break;
    case GeomObject_PointObject:
        WritePointObject(static_cast<PointObject*>(object), noState, styleMap);
        break;
    default:
        // Annotations write themselves once they exist; segments, faces and meshes are not streamed.
        break;
    }
}

void Serializer::WriteCurve(Curve* curve, bool noState, std::vector<uint32_t>* styleMap)
{
    if (!curve || curve->GetSegmentCount() == 0)
        return;
    ChunkData chunk = BeginChunk(ObjectStreamChunk_Curve);
    WriteId(curve->GetId());
    WriteValue(Count(curve->GetSegmentCount()));
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = curve->GetSegment(i);
        WriteId(segment->GetId());
        WriteIwCurve(segment->GetCurve());
    }
    if (!noState)
        WriteObjectState(curve, styleMap);
    EndChunk(chunk);
}

void Serializer::WriteBRep(BRep* brep, bool noState, bool withMeshes, bool validate,
                           std::vector<uint32_t>* styleMap)
{
    if (!brep)
        return;
    ChunkData chunk = BeginChunk(ObjectStreamChunk_BRep);
    WriteId(brep->GetId());
    WriteIwBrep(brep->GetIwBrep(), validate);
    const auto& faces = brep->GetFaces();
    const auto& edges = brep->GetEdgeCurves();
    WriteValue(Count(faces.size()));
    WriteValue(Count(edges.size()));
    for (const CRefPtr<Face>& face : faces)
        WriteId(face->GetId());
    for (const CRefPtr<Curve>& edge : edges)
        WriteId(edge->GetId());
    WriteValue(uint8_t(withMeshes ? 1 : 0));
    if (withMeshes)
    {
        const auto getMeshes = GetBRepMeshLink().getFaceMeshes;
        StreamFaceMeshes meshes;
        for (size_t i = 0; i < faces.size(); ++i)
        {
            meshes.clear();
            if (getMeshes)
                getMeshes(brep, i, meshes);
            WriteValue(Count(meshes.size()));
            for (const StreamDisplayMesh& mesh : meshes)
            {
                WriteValue(Count(mesh.vertices.size()));
                WriteBytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(DisplayMeshVertex));
                WriteValue(Count(mesh.indices.size()));
                WriteBytes(mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
            }
        }
    }
    if (!noState)
        WriteObjectState(brep, styleMap);
    if (m_CommandProcessorData && g_AttachedToCommandProcessor)
        WriteIPCData(brep);
    EndChunk(chunk);
}

void Serializer::WritePointObject(PointObject* point, bool noState, std::vector<uint32_t>* styleMap)
{
    if (!point)
        return;
    ChunkData chunk = BeginChunk(ObjectStreamChunk_PointObject);
    WritePoint(point->GetPoint());
    WriteId(point->GetId());
    Write(point->GetLabel());
    WriteValue(static_cast<uint8_t>(point->GetLabelCode() & 0xFF));
    WriteValue(static_cast<uint8_t>(point->GetLabelCode() >> 8));
    if (!noState)
        WriteObjectState(point, styleMap);
    EndChunk(chunk);
}

void Serializer::WriteConstructionLine(ConstructionLine* line)
{
    if (!line)
        return;
    ChunkData chunk = BeginChunk(ObjectStreamChunk_ConstructionLine);
    WritePoint(line->GetLine().start);
    WritePoint(line->GetLine().end);
    WriteId(line->GetId());
    EndChunk(chunk);
}

void Serializer::WriteIPCData(BRep* brep)
{
    ChunkData chunk = BeginChunk(ObjectStreamChunk_CommandProcessorData);
    const auto& faces = brep->GetFaces();
    WriteValue(Count(faces.size()));
    for (const CRefPtr<Face>& face : faces)
        WriteId(face->sourceFaceId);
    for (const CRefPtr<Face>& face : faces)
        WriteValue(uint8_t(face->IsNew() ? 1 : 0));
    const auto& edges = brep->GetEdgeCurves();
    WriteValue(Count(edges.size()));
    for (const CRefPtr<Curve>& edge : edges)
        WriteValue(uint8_t(edge->IsNewEdge() ? 1 : 0));
    EndChunk(chunk);
}

void Serializer::WriteObjectStyle(ObjectStyle* style)
{
    if (!style)
        return;
    ChunkData chunk = BeginChunk(ObjectStreamChunk_ObjectStyle);
    Write(style->GetName());
    WriteValue(style->GetColor());
    EndChunk(chunk);
}

void Serializer::WriteConstructionPlane(const BaseParamPlane<double>& plane)
{
    ChunkData chunk = BeginChunk(ObjectStreamChunk_ConstructionPlane);
    for (const BasePoint3D<double>* point : {&plane.origin, &plane.xaxis, &plane.yaxis, &plane.zaxis})
        WritePoint(*point);
    EndChunk(chunk);
}
