#include "DatabaseFixture.h"

#include "database/ObjectStateBlobs.h"
#include "database/ObjectStreamMeshes.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/DisplayTessellation.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Startup.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace
{
using ObjectList = std::list<CRefPtr<GeomObjectBase>>;

class ObjectChunksTest : public DatabaseTest
{
protected:
    // Writes the objects (with state), one style and a plane; the large-chunk threshold picks the header.
    std::vector<uint8_t> Write(const std::vector<GeomObjectBase*>& objects, uint64_t largeChunkThreshold,
                               bool withMeshes = false)
    {
        Serializer writer(ObjectStream::c_PageSize);
        writer.SetLargeChunkThreshold(largeChunkThreshold);
        for (GeomObjectBase* object : objects)
            writer.WriteObject(object, false, withMeshes, true, nullptr);
        writer.WriteObjectStyle(m_Style);
        writer.WriteConstructionPlane(m_Plane);
        std::vector<uint8_t> bytes;
        writer.GetCompressedData(bytes);
        return bytes;
    }

    ObjectList Read(const std::vector<uint8_t>& bytes, std::vector<CRefPtr<ObjectStyle>>* styles = nullptr,
                    BaseParamPlane<double>* plane = nullptr)
    {
        Unserializer reader(bytes.data(), bytes.size(), ObjectStream::c_PageSize);
        ObjectList objects;
        reader.ReadObjects(objects, true, styles, plane);
        return objects;
    }

    // The raw stream of one object chunk from the written stream, for hand-made variations.
    static std::vector<uint8_t> RawOf(const std::vector<uint8_t>& bytes)
    {
        Unserializer reader(bytes.data(), bytes.size(), 64);
        std::vector<uint8_t> raw(reader.GetRawSize());
        reader.ReadBytes(raw.data(), raw.size());
        return raw;
    }
    static std::vector<uint8_t> StreamOf(const std::vector<uint8_t>& raw)
    {
        Serializer writer(ObjectStream::c_SmallPageSize);
        writer.WriteBytes(raw.data(), raw.size());
        std::vector<uint8_t> bytes;
        writer.GetCompressedData(bytes);
        return bytes;
    }

    CRefPtr<ObjectStyle> m_Style = [] {
        CRefPtr<ObjectStyle> style;
        CreateObjectStyle(0x123456, L"Wood", style);
        return style;
    }();
    BaseParamPlane<double> m_Plane{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
};

// Every kind of object with state set on it and its sub-objects.
std::vector<CRefPtr<GeomObjectBase>> MakeObjects()
{
    std::vector<CRefPtr<GeomObjectBase>> objects;
    CRefPtr<PointObject> point = CreatePointObject({1, 2, 3});
    point->SetLabel(L"Label \U0001F600", PointObject::c_LabelCode);
    point->SetName(L"Pt");
    point->SetStyleIndex(2, false);
    point->SetSelected(true);
    point->SetPickData(1, {1, 1, 1}, {0, 0, -1});
    objects.emplace_back(point.Get());
    objects.emplace_back(CreateConstructionLine({{0, 0, 0}, {4, 5, 6}}, true));
    CRefPtr<Curve> curve = MakeTestCurve(3);
    curve->SetName(L"Three");
    curve->SetLocked(true);
    curve->GetSegment(1)->SetName(L"Middle");
    curve->SetHistory(L"V1 history");
    curve->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    objects.emplace_back(curve.Get());
    CRefPtr<BRep> box = CreateBox({}, 1, 2, 3);
    box->SetName(L"Box");
    box->SetStyleIndex(1, true);
    box->GetFaces()[2]->SetName(L"Side");
    box->GetFaces()[3]->SetHidden(true);
    box->GetEdgeCurves()[4]->SetStyleIndex(3, false);
    box->GetFaces()[1]->SetSelected(true);
    objects.emplace_back(box.Get());
    return objects;
}

std::vector<GeomObjectBase*> Pointers(const std::vector<CRefPtr<GeomObjectBase>>& objects)
{
    std::vector<GeomObjectBase*> out;
    for (const auto& object : objects)
        out.push_back(object.Get());
    return out;
}

struct ObjectSummary
{
    std::vector<std::wstring> names;
    std::vector<uint32_t> styles;
    std::vector<uint16_t> flags;
    std::vector<QUuid> ids;
};

ObjectSummary Summarise(GeomObjectBase* object)
{
    ObjectSummary summary;
    std::vector<GeomObjectBase*> all{object};
    object->CollectSubObjects(all);
    for (GeomObjectBase* each : all)
    {
        summary.names.push_back(each->GetName());
        summary.styles.push_back(each->GetRawStyleIndex());
        summary.flags.push_back(each->GetFlags() & ~ObjectFlags::PropertiesChanged);
        // The segments of a B-rep's edge curves are made anew with their curves; their ids are not stored.
        if (!(object->GetType() == GeomObject_BRep && each->GetType() == GeomObject_CurveSegment))
            summary.ids.push_back(each->GetId());
    }
    return summary;
}

TEST_F(ObjectChunksTest, EveryKindRoundTripsInBothHeaderFormsAndRewritesToTheSameBytes)
{
    for (uint64_t threshold : {ObjectStream::c_LargeChunkThreshold, uint64_t(200)})
    {
        std::vector<uint8_t> first;
        std::vector<ObjectSummary> before;
        {
            const std::vector<CRefPtr<GeomObjectBase>> objects = MakeObjects();
            for (const auto& object : objects)
                before.push_back(Summarise(object));
            first = Write(Pointers(objects), threshold);
        }
        std::vector<CRefPtr<ObjectStyle>> styles;
        BaseParamPlane<double> plane;
        const ObjectList read = Read(first, &styles, &plane);
        ASSERT_EQ(read.size(), 4u);
        size_t i = 0;
        for (const auto& object : read)
        {
            const ObjectSummary after = Summarise(object);
            EXPECT_EQ(after.names, before[i].names);
            EXPECT_EQ(after.styles, before[i].styles);
            EXPECT_EQ(after.flags, before[i].flags);
            EXPECT_EQ(after.ids, before[i].ids);
            EXPECT_EQ(object->GetObjectDatabaseState(), ObjectDatabaseState_New);
            ++i;
        }
        const auto* point = static_cast<PointObject*>(read.front().Get());
        EXPECT_EQ(point->GetPoint(), (BasePoint3D<double>{1, 2, 3}));
        EXPECT_EQ(point->GetLabel(), L"Label \U0001F600");
        EXPECT_EQ(point->GetLabelCode(), PointObject::c_LabelCode);
        EXPECT_EQ(point->GetPickKind(), 1);
        const auto* line = static_cast<ConstructionLine*>(std::next(read.begin())->Get());
        EXPECT_EQ(line->GetLine().end, (BasePoint3D<double>{4, 5, 6}));
        EXPECT_FALSE(line->IsTemporary());
        EXPECT_EQ(std::next(read.begin(), 2)->Get()->GetHistory(), L"V1 history");
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_TRUE(AreStylesEqual(styles[0], m_Style));
        EXPECT_EQ(plane.origin, m_Plane.origin);
        EXPECT_EQ(plane.xaxis, m_Plane.xaxis);

        // The construction line was read as not temporary, which is what the second write must see too.
        std::vector<GeomObjectBase*> again;
        for (const auto& object : read)
            again.push_back(object.Get());
        const std::vector<uint8_t> second = Write(again, threshold);
        EXPECT_EQ(second, first) << threshold;
        EXPECT_EQ(first[0], threshold == 200 ? 0x1B : 0x1A);
    }
}

TEST_F(ObjectChunksTest, RemovedObjectsComeBackAsThemselvesAndDatabaseIdsGetFreshOnes)
{
    const std::vector<CRefPtr<GeomObjectBase>> objects = MakeObjects();
    const std::vector<uint8_t> bytes = Write(Pointers(objects), ObjectStream::c_LargeChunkThreshold);
    // Removed objects stay alive outside the database, as undo keeps them.
    for (const auto& object : objects)
    {
        m_Database->AddObject(object);
        m_Database->RemoveObject(object);
    }
    objects[0]->SetName(L"Renamed");
    ObjectList read = Read(bytes);
    ASSERT_EQ(read.size(), objects.size());
    size_t i = 0;
    for (const auto& object : read)
        EXPECT_EQ(object.Get(), objects[i++].Get());
    EXPECT_EQ(objects[0]->GetName(), L"Pt");

    for (const auto& object : objects)
        m_Database->AddObject(object);
    read = Read(bytes);
    i = 0;
    for (const auto& object : read)
    {
        EXPECT_NE(object.Get(), objects[i].Get());
        EXPECT_NE(object->GetId(), objects[i].Get()->GetId());
        ++i;
    }
}

TEST_F(ObjectChunksTest, UnknownChunksAreSkippedAtTheTopAndInsideObjects)
{
    Serializer writer(ObjectStream::c_PageSize);
    Serializer::ChunkData unknown = writer.BeginChunk(77);
    writer.WriteValue(uint64_t(5));
    writer.EndChunk(unknown);
    // A point whose object chunk carries an unknown sub-chunk before its state.
    CRefPtr<PointObject> point = CreatePointObject({0, 0, 1});
    point->SetName(L"Kept");
    Serializer::ChunkData chunk = writer.BeginChunk(ObjectStreamChunk_PointObject);
    writer.WritePoint(point->GetPoint());
    writer.WriteId(QUuid::createUuid());
    writer.Write(std::wstring());
    writer.WriteValue(uint16_t(0xFFFF));
    Serializer::ChunkData nested = writer.BeginChunk(99);
    writer.WriteValue(uint32_t(1));
    writer.EndChunk(nested);
    writer.WriteObjectState(point, nullptr);
    writer.EndChunk(chunk);
    // Without a style output the style chunk is skipped too.
    writer.WriteObjectStyle(m_Style);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);

    BaseParamPlane<double> plane{{5, 5, 5}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    const ObjectList read = Read(bytes, nullptr, &plane);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->GetName(), L"Kept");
    // No plane chunk: the world frame.
    EXPECT_EQ(plane.origin, (BasePoint3D<double>{0, 0, 0}));
    EXPECT_EQ(plane.zaxis, (BasePoint3D<double>{0, 0, 1}));
}

TEST_F(ObjectChunksTest, SecondPlaneWins)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.WriteConstructionPlane(m_Plane);
    BaseParamPlane<double> second;
    second.origin = {9, 9, 9};
    writer.WriteConstructionPlane(second);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);
    BaseParamPlane<double> plane;
    Read(bytes, nullptr, &plane);
    EXPECT_EQ(plane.origin, second.origin);
}

// Writes a versioned state with the given sub-object count and only the groups up to `groups`.
std::vector<uint8_t> VersionedState(uint32_t count, int groups)
{
    Serializer writer(ObjectStream::c_SmallPageSize);
    Serializer::ChunkData chunk = writer.BeginChunk(ObjectStreamChunk_VersionedObjectState);
    writer.WriteValue(uint16_t(0));
    writer.WriteValue(count);
    writer.Write(std::wstring(L"Stored"));
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(std::wstring(L"Sub"));
    if (groups > 1)
    {
        writer.WriteValue(uint32_t(4));
        for (uint32_t i = 0; i < count; ++i)
            writer.WriteValue(uint32_t(5));
    }
    if (groups > 2)
    {
        writer.WriteValue(uint8_t(1));
        writer.WriteValue(uint8_t(0));
    }
    writer.EndChunk(chunk);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);
    return bytes;
}

TEST_F(ObjectChunksTest, VersionedStateReadsOlderChunksAndIgnoresMismatchedCounts)
{
    CRefPtr<Curve> curve = MakeTestCurve(2);
    curve->SetStyleIndex(1, false);
    // Ends after the names: the name is taken, style and visibility stay.
    ASSERT_TRUE(UnserializeVersionedObjectState(curve, VersionedState(2, 1), true));
    EXPECT_EQ(curve->GetName(), L"Stored");
    EXPECT_EQ(curve->GetSegment(0)->GetName(), L"Sub");
    EXPECT_EQ(curve->GetRawStyleIndex(), 1u);
    EXPECT_FALSE(curve->IsHidden());
    // A count that does not match: nothing at all is applied.
    curve->SetName(L"Mine");
    ASSERT_TRUE(UnserializeVersionedObjectState(curve, VersionedState(0, 3), true));
    EXPECT_EQ(curve->GetName(), L"Mine");
    // Without sub-objects a top-level object keeps its visibility but takes the style.
    ASSERT_TRUE(UnserializeVersionedObjectState(curve, VersionedState(0, 3), false));
    EXPECT_EQ(curve->GetRawStyleIndex(), 4u);
    EXPECT_FALSE(curve->IsHidden());
    // A face of a B-rep takes the stored visibility.
    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    Face* face = box->GetFaces()[0];
    ASSERT_TRUE(UnserializeVersionedObjectState(face, VersionedState(0, 3), false));
    EXPECT_TRUE(face->IsHidden());

    // A blob of another chunk, an empty and a damaged blob are refused.
    std::vector<CRefPtr<ObjectStyle>> styles{m_Style};
    std::vector<uint8_t> styleBlob;
    ASSERT_TRUE(SerializeObjectStyles(styles, styleBlob));
    EXPECT_FALSE(UnserializeVersionedObjectState(curve, styleBlob, true));
    EXPECT_FALSE(UnserializeVersionedObjectState(curve, {}, true));
    std::vector<uint8_t> damaged = VersionedState(0, 3);
    damaged.resize(damaged.size() - 3);
    EXPECT_FALSE(UnserializeVersionedObjectState(curve, damaged, true));
}

TEST_F(ObjectChunksTest, StateBlobRoundTripsThroughObjectProperties)
{
    CRefPtr<PointObject> source = CreatePointObject({0, 0, 0});
    source->SetName(L"Source");
    source->SetStyleIndex(3, false);
    source->SetLocked(true);
    CRefPtr<PointObject> target = CreatePointObject({1, 0, 0});
    source->CopyPropertiesTo(target.Get());
    EXPECT_EQ(target->GetName(), L"Source");
    EXPECT_EQ(target->GetRawStyleIndex(), 3u);
    EXPECT_TRUE(target->IsLocked());

    // States are compressed with a small window; one far longer than the
    // window, with repeats farther apart than it, still comes back whole.
    std::wstring longName;
    for (int i = 0; longName.size() < 60000; ++i)
        longName += std::to_wstring(i * 7919 % 10007) + L"-";
    source->SetName(longName);
    source->CopyPropertiesTo(target.Get());
    EXPECT_EQ(target->GetName(), longName);
}

TEST_F(ObjectChunksTest, ObjectStateWithMismatchedSubObjectsKeepsTheObjectsOwnValues)
{
    CRefPtr<Curve> three = MakeTestCurve(3);
    three->GetSegment(0)->SetSelected(true);
    three->SetFlagBits(ObjectFlags::Hidden, true);
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.WriteObjectState(three, nullptr);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);

    CRefPtr<Curve> two = MakeTestCurve(2);
    Unserializer reader(bytes.data(), bytes.size(), 64);
    ChunkHeader header;
    reader.ReadChunkHeader(header);
    reader.ReadObjectState(header, two);
    EXPECT_TRUE(two->IsHidden());
    EXPECT_FALSE(two->GetSegment(0)->IsSelected());

    // A byte after the history text is an error.
    std::vector<uint8_t> raw = RawOf(bytes);
    raw.insert(raw.begin() + 6 + header.length, 0);
    uint32_t length = static_cast<uint32_t>(header.length + 1);
    std::memcpy(raw.data() + 2, &length, 4);
    const std::vector<uint8_t> longer = StreamOf(raw);
    Unserializer longReader(longer.data(), longer.size(), 64);
    longReader.ReadChunkHeader(header);
    EXPECT_THROW(longReader.ReadObjectState(header, two), serialize_error);
}

TEST_F(ObjectChunksTest, CurveWithoutSegmentsWritesNothingAndReadsAsAnError)
{
    CRefPtr<Curve> empty = Curve::Create(static_cast<IwBSplineCurve**>(nullptr), 0, {});
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.WriteCurve(empty, false, nullptr);
    EXPECT_EQ(writer.GetRawTotal(), 0u);

    Serializer::ChunkData chunk = writer.BeginChunk(ObjectStreamChunk_Curve);
    writer.WriteId(QUuid::createUuid());
    writer.WriteValue(uint32_t(0));
    writer.EndChunk(chunk);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);
    EXPECT_THROW(Read(bytes), serialize_error);
}

TEST_F(ObjectChunksTest, StyleMapRenumbersOnlyIndicesItCovers)
{
    CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
    box->SetStyleIndex(1, true);
    box->GetFaces()[0]->SetStyleIndex(c_NoStyle, false);
    box->GetFaces()[1]->SetStyleIndex(7, false);
    std::vector<uint32_t> map{0, 5};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(SerializeVersionedObjectState(box, bytes, true, &map));
    CRefPtr<BRep> other = CreateBox({}, 1, 1, 1);
    ASSERT_TRUE(UnserializeVersionedObjectState(other, bytes, true));
    EXPECT_EQ(other->GetRawStyleIndex(), 5u);
    EXPECT_EQ(other->GetFaces()[0]->GetRawStyleIndex(), c_NoStyle);
    EXPECT_EQ(other->GetFaces()[1]->GetRawStyleIndex(), 7u);
    EXPECT_EQ(other->GetFaces()[2]->GetRawStyleIndex(), 5u);
}

// Display meshes pass through the mesh link; faces without meshes travel as empty lists.
TEST_F(ObjectChunksTest, DisplayMeshesTravelThroughTheMeshLink)
{
    static std::vector<StreamFaceMeshes> s_Received;
    static int s_Ensured = 0;
    const BRepMeshLink saved = GetBRepMeshLink();
    const auto getFaceMeshes = [](const BRep*, size_t face, StreamFaceMeshes& out)
    {
        if (face % 2 == 1)
            return;
        StreamDisplayMesh mesh;
        mesh.vertices.push_back({float(face), 1, 2, 0, 0, 1, 0xFF00FF00});
        mesh.vertices.push_back({3, 4, 5, 0, 1, 0, 0xFFFF0000});
        mesh.indices = {0, 1, 1};
        out.push_back(mesh);
    };
    GetBRepMeshLink().getFaceMeshes = getFaceMeshes;
    GetBRepMeshLink().updateWithMeshes = [](BRep*, std::vector<StreamFaceMeshes>& meshes) { s_Received = meshes; };
    GetObjectServices().ensureBRepMeshes = [](GeomObjectBase*) { ++s_Ensured; };

    std::vector<uint8_t> bytes;
    {
        CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
        bytes = Write({box.Get()}, ObjectStream::c_LargeChunkThreshold, true);
    }
    s_Received.clear();
    Read(bytes);
    ASSERT_EQ(s_Received.size(), 6u);
    for (size_t face = 0; face < 6; ++face)
    {
        ASSERT_EQ(s_Received[face].size(), face % 2 == 1 ? 0u : 1u);
        if (face % 2 == 0)
        {
            EXPECT_EQ(s_Received[face][0].vertices[0].x, float(face));
            EXPECT_EQ(s_Received[face][0].vertices[1].colour, 0xFFFF0000);
            EXPECT_EQ(s_Received[face][0].indices, (std::vector<uint16_t>{0, 1, 1}));
        }
    }
    // Without the link the B-rep is meshed by its own tessellation.
    GetBRepMeshLink() = BRepMeshLink();
    {
        CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
        GetBRepMeshLink().getFaceMeshes = getFaceMeshes;
        bytes = Write({box.Get()}, ObjectStream::c_LargeChunkThreshold, true);
    }
    s_Ensured = 0;
    Read(bytes);
    EXPECT_EQ(s_Ensured, 1);
    GetBRepMeshLink() = saved;
}

TEST_F(ObjectChunksTest, ValidatedBRepRecordsReadBackAcrossRawPages)
{
    CRefPtr<BRep> sphere = CreateSphere({}, 2);
    for (uint64_t pageSize : {16, 200000})
    {
        Serializer writer(pageSize);
        EXPECT_NO_THROW(writer.WriteBRep(sphere, false, false, true, nullptr)) << pageSize;
        EXPECT_GT(writer.GetRawPages().size(), pageSize == 16 ? 3u : 0u);
    }
}

TEST_F(ObjectChunksTest, DamagedKernelRecordsAreRejected)
{
    std::vector<uint8_t> bytes;
    {
        CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
        bytes = Write({box.Get()}, ObjectStream::c_LargeChunkThreshold);
    }
    const std::vector<uint8_t> raw = RawOf(bytes);
    // Cut inside the record, and a record whose bytes are not a stored B-rep.
    std::vector<uint8_t> cut(raw.begin(), raw.begin() + 6 + 16 + 4 + 100);
    uint32_t length = static_cast<uint32_t>(cut.size() - 6);
    std::memcpy(cut.data() + 2, &length, 4);
    EXPECT_THROW(Read(StreamOf(cut)), serialize_error);
    std::vector<uint8_t> garbled = raw;
    garbled[6 + 16 + 4 + 2] ^= 0xFF;
    EXPECT_THROW(Read(StreamOf(garbled)), serialize_error);
}

// Streams found by fuzzing that hung or overflowed the stack in the kernel while their objects were made:
// read as they came and wrapped as the content of a stream, each ends at once.
TEST_F(ObjectChunksTest, FuzzFindingsEndWithObjectsOrAnError)
{
    const QDir folder(QStringLiteral(QOR_TESTDATA_DIR "/object_stream"));
    const QStringList names = folder.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        const std::vector<uint8_t> bytes(content.begin(), content.end());
        for (const std::vector<uint8_t>& stream : {bytes, StreamOf(bytes)})
        {
            try
            {
                Unserializer reader(stream.data(), stream.size(), ObjectStream::c_SmallPageSize);
                ObjectList objects;
                std::vector<CRefPtr<ObjectStyle>> styles;
                BaseParamPlane<double> plane;
                reader.ReadObjects(objects, false, &styles, &plane);
            }
            catch (const serialize_error&)
            {
            }
        }
    }
}
} // namespace

namespace
{
TEST_F(ObjectChunksTest, EditPointSelectionAppliesOnlyToTheSameNumberOfPoints)
{
    CRefPtr<TestPointsObject> source = new TestPointsObject(4);
    source->SetFlagBits(ObjectFlags::ShowPoints, true);
    source->Points()[2].flags = EditPoint::Selected;
    Serializer writer(ObjectStream::c_SmallPageSize);
    writer.WriteObjectState(source, nullptr);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);

    for (size_t count : {4u, 3u})
    {
        CRefPtr<TestPointsObject> target = new TestPointsObject(count);
        Unserializer reader(bytes.data(), bytes.size(), 64);
        ChunkHeader header;
        reader.ReadChunkHeader(header);
        reader.ReadObjectState(header, target);
        EXPECT_TRUE(target->IsShowingPoints());
        EXPECT_EQ(target->Points()[2].flags & EditPoint::Selected, count == 4 ? EditPoint::Selected : 0);
        EXPECT_EQ(target->Points()[1].flags, 0);
    }
}

TEST_F(ObjectChunksTest, CommandProcessorDataCarriesTheNewEdgeFlagsAndTheFacesSources)
{
    const bool wasProcessor = g_AttachedToCommandProcessor;
    std::vector<uint8_t> bytes;
    const QUuid source = QUuid::createUuid();
    {
        CRefPtr<BRep> box = CreateBox({}, 1, 1, 1);
        for (size_t i = 0; i < box->GetEdgeCurves().size(); ++i)
            box->GetEdgeCurves()[i]->SetNewEdge(i % 3 == 0);
        box->GetFaces()[2]->sourceFaceId = source;
        Serializer writer(ObjectStream::c_PageSize);
        writer.SetCommandProcessorData(true);
        g_AttachedToCommandProcessor = true;
        writer.WriteObject(box, false, false, false, nullptr);
        g_AttachedToCommandProcessor = wasProcessor;
        writer.GetCompressedData(bytes);
    }
    const ObjectList read = Read(bytes);
    ASSERT_EQ(read.size(), 1u);
    const auto* box = static_cast<BRep*>(read.front().Get());
    for (size_t i = 0; i < box->GetEdgeCurves().size(); ++i)
        EXPECT_EQ(box->GetEdgeCurves()[i]->IsNewEdge(), i % 3 == 0) << i;
    for (size_t i = 0; i < box->GetFaces().size(); ++i)
        EXPECT_EQ(box->GetFaces()[i]->sourceFaceId, i == 2 ? source : QUuid()) << i;
}
} // namespace

namespace
{
DisplayTessellateFacesFunction s_Tessellator = nullptr;
int s_Tessellations = 0;

void CountingTessellator(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes,
                         const DisplayFaceMeshed& meshed)
{
    ++s_Tessellations;
    s_Tessellator(brep, faces, count, meshes, meshed);
}

decltype(BRepMeshLink::getFaceMeshes) s_GetFaceMeshes = nullptr;

// Every index below its mesh's vertex count, and at least one triangle on every face.
void ExpectSoundMeshes(const BRep& brep)
{
    for (const CRefPtr<Face>& face : brep.GetFaces())
    {
        ASSERT_TRUE(face->HasMesh());
        for (const DisplayMesh& mesh : *face->GetMeshes())
            for (uint32_t i = 0; i < mesh.indexCount; ++i)
                ASSERT_LT(mesh.indices[i], mesh.vertexCount);
    }
}
} // namespace

// The faces' own display meshes are written and taken back as they are, without meshing again; a
// mesh whose index leaves its vertices is refused and the B-rep is meshed afresh.
TEST_F(ObjectChunksTest, FaceDisplayMeshesRoundTripAndUnsoundOnesAreRemeshed)
{
    std::vector<DisplayMeshList> expected;
    std::vector<uint8_t> sound, unsound;
    {
        CRefPtr<BRep> box = CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 2, 3);
        ASSERT_NO_FATAL_FAILURE(ExpectSoundMeshes(*box));
        box->CopyFaceMeshes(expected);
        sound = Write({box.Get()}, ObjectStream::c_LargeChunkThreshold, true);
        const BRepMeshLink saved = GetBRepMeshLink();
        s_GetFaceMeshes = saved.getFaceMeshes;
        GetBRepMeshLink().getFaceMeshes = [](const BRep* brep, size_t face, StreamFaceMeshes& out)
        {
            s_GetFaceMeshes(brep, face, out);
            if (face == 2)
                out.at(0).indices.at(1) = uint16_t(out[0].vertices.size());
        };
        unsound = Write({box.Get()}, ObjectStream::c_LargeChunkThreshold, true);
        GetBRepMeshLink() = saved;
    }
    s_Tessellator = SetDisplayTessellateFaces(&CountingTessellator);
    s_Tessellations = 0;

    ObjectList read = Read(sound);
    ASSERT_EQ(read.size(), 1u);
    const auto* brep = dynamic_cast<const BRep*>(read.front().Get());
    ASSERT_TRUE(brep);
    EXPECT_EQ(s_Tessellations, 0);
    ASSERT_EQ(brep->GetFaces().size(), expected.size());
    for (size_t f = 0; f < expected.size(); ++f)
    {
        const DisplayMeshList& meshes = *brep->GetFaces()[f]->GetMeshes();
        ASSERT_EQ(meshes.size(), expected[f].size());
        for (size_t m = 0; m < meshes.size(); ++m)
        {
            ASSERT_EQ(meshes[m].vertexCount, expected[f][m].vertexCount);
            ASSERT_EQ(meshes[m].indexCount, expected[f][m].indexCount);
            EXPECT_EQ(std::memcmp(meshes[m].vertices.get(), expected[f][m].vertices.get(),
                                  meshes[m].vertexCount * sizeof(DisplayMeshVertex)), 0);
            EXPECT_EQ(std::memcmp(meshes[m].indices.get(), expected[f][m].indices.get(),
                                  meshes[m].indexCount * sizeof(uint16_t)), 0);
        }
    }
    EXPECT_TRUE(brep->GetFaces()[0]->GetMeshBoundingBox().valid);

    read = Read(unsound);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(s_Tessellations, 1);
    ExpectSoundMeshes(*dynamic_cast<const BRep*>(read.front().Get()));
    SetDisplayTessellateFaces(s_Tessellator);
}
