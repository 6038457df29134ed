// Opening, importing and pasting 3DM files written here with the 3DM library: versions, writers, unit
// scaling, properties, degraded curves, objects kept for the next save, thread independence.

#include "EscapeDuringLoad.h"
#include "ThreeDmLoadFixture.h"

#include "fileio/ONUserData.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"

#include <QFile>

#include <algorithm>

namespace
{
ON_3dmObjectAttributes& Attributes(ONX_Model& model)
{
    return model.m_object_table.back().m_attributes;
}

ONX_Model PointModel(ON::LengthUnitSystem units = ON::LengthUnitSystem::Millimeters)
{
    ONX_Model model;
    model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = units;
    AddLayer(model, L"Layer 1", ON_Color(255, 0, 0));
    AddObject(model, new ON_Point(ON_3dPoint(25.4, 0, 0)));
    return model;
}

// A line, an arc and a NURBS curve of degree 31, which the kernel does not take.
ON_PolyCurve* PolyCurveWithHighDegreeSegment()
{
    auto* poly = new ON_PolyCurve();
    auto* line = new ON_LineCurve();
    line->m_from = ON_3dPoint(0, 0, 0);
    line->m_to = ON_3dPoint(1, 0, 0);
    poly->Append(line);
    auto* arc = new ON_ArcCurve();
    arc->m_plane = ON_Plane(ON_3dPoint(1, 1, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
    arc->m_radius = 1;
    arc->m_angle = ON_Interval(-1.5707963267948966, 0);
    arc->m_t = ON_Interval(0, 1.5707963267948966);
    poly->Append(arc);
    auto* high = new ON_NurbsCurve();
    high->Create(3, false, 32, 32);
    for (int i = 0; i < 32; ++i)
        high->SetCV(i, ON_3dPoint(2 + i * 0.1, 1, 0));
    for (int i = 0; i < high->KnotCount(); ++i)
        high->m_knot[static_cast<size_t>(i)] = i < 31 ? 0.0 : 1.0;
    poly->Append(high);
    return poly;
}
} // namespace

TEST_F(ThreeDmLoadTest, VersionSixtyIsRefusedWithItsVersionAndFiftyLoads)
{
    const std::wstring path = Write(PointModel(), "v.3dm", 50);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_TRUE(m_Messages.empty());

    QFile file(QString::fromStdWString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The start section: 24 characters of title, then the version right-aligned in 8.
    ASSERT_EQ(bytes.mid(24, 8), QByteArray("      50"));
    bytes.replace(24, 8, "      60");
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(Open(path));
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_NE(m_Messages[0].find(L"6"), std::wstring::npos);
    EXPECT_EQ(Objects().size(), 1u);
}

// A file of this system whose only layer is a black "Default" without the styles flag had no styles of
// its own: it gets the default set. The same words later in another writer's comment do not count.
TEST_F(ThreeDmLoadTest, OwnCommentOnlyAtTheStartMarksTheFileAsTheSystems)
{
    ONX_Model model;
    AddLayer(model, L"Default", ON_Color(0, 0, 0));
    AddObject(model, new ON_Point(ON_3dPoint(1, 2, 3)));
    std::vector<CRefPtr<ObjectStyle>> defaults;
    GetDefaultStyles(defaults);
    ASSERT_GT(defaults.size(), 1u);

    ASSERT_TRUE(Open(Write(model, "own.3dm", 50, "Archive created by Qor version 1.0")));
    EXPECT_EQ(GetObjectStyleManager().GetStyles().size(), defaults.size());

    ASSERT_TRUE(Open(Write(model, "other.3dm", 50, "Converted. Archive created by Qor version 1.0")));
    ASSERT_EQ(GetObjectStyleManager().GetStyles().size(), 1u);
    EXPECT_EQ(GetObjectStyleManager().GetStyles()[0]->GetName(), L"Default");
}

TEST_F(ThreeDmLoadTest, ImportScalesByUnitsWhenTheSettingIsOn)
{
    const std::wstring path = Write(PointModel(ON::LengthUnitSystem::Millimeters), "mm.3dm");
    m_Database->SetUnitSystem(UnitSystem_Inches, DistanceDisplay_Decimal);
    for (const bool scale : {true, false})
    {
        SCOPED_TRACE(scale);
        m_Database->SetScaleOnImportDifferentUnits(scale);
        ObjectRefList imported;
        ASSERT_TRUE(LoadRhinoFile(path, LoadMethod_Import, &imported, nullptr, nullptr));
        ASSERT_EQ(imported.size(), 1u);
        const auto* point = static_cast<const PointObject*>(imported.front().Get());
        EXPECT_NEAR(point->GetPoint().x, scale ? 1.0 : 25.4, 1e-12);
        // Imported objects arrive selected.
        EXPECT_TRUE(point->IsSelected());
    }
}

TEST_F(ThreeDmLoadTest, PasteReadsBytesAndLeavesTheKeptDataAlone)
{
    ONX_Model opened = PointModel();
    opened.m_material_table.m_present = true;
    ASSERT_TRUE(Open(Write(opened, "opened.3dm", 5)));
    const int version = GetONRoundTripDataManager().GetFileVersion();
    EXPECT_EQ(version, 5);

    ON_WriteMemoryArchive archive;
    ASSERT_TRUE(PointModel().Write(archive, 50));
    ObjectRefList pasted;
    ASSERT_TRUE(LoadRhinoFile(archive.Bytes().data(), archive.Bytes().size(), LoadMethod_Import, &pasted, nullptr,
                              nullptr));
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(GetONRoundTripDataManager().GetFileVersion(), 5);
}

// A polycurve with a segment the kernel cannot take becomes its other segments as separate curves, each
// with the polycurve's hidden state, so that a hidden curve does not come back shown.
TEST_F(ThreeDmLoadTest, PolycurveWithAFailingSegmentDegradesToSeparateCurvesKeepingTheirState)
{
    ONX_Model model;
    AddLayer(model, L"Hidden", ON_Color(0, 0, 255), false);
    AddObject(model, PolyCurveWithHighDegreeSegment());
    ASSERT_TRUE(Open(Write(model, "poly.3dm")));
    const std::vector<GeomObjectBase*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    for (GeomObjectBase* object : objects)
    {
        EXPECT_EQ(object->GetType(), GeomObject_Curve);
        EXPECT_TRUE(object->IsHidden());
        EXPECT_FALSE(object->IsSelected());
    }
    EXPECT_NE(GetLastONLoadReport().find("segment not converted"), std::string::npos);
}

// A surface whose last two knots lie a few rounding steps apart (as damaged files give) is refused with its
// reason and kept, instead of reaching OCCT, which cannot clamp it; the same surface with knots a whole
// unit apart loads.
TEST_F(ThreeDmLoadTest, SurfacesWithKnotsTooCloseToTellApartAreKeptWithTheirReason)
{
    for (const double lastSpan : {1.0, 4e-15})
    {
        SCOPED_TRACE(lastSpan);
        auto* surface = new ON_NurbsSurface();
        ASSERT_TRUE(surface->Create(3, false, 2, 2, 2, 3));
        surface->m_knot[0] = {0, 1};
        surface->m_knot[1] = {0, 1, 1 + lastSpan};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
            {
                double* cv = surface->CV(i, j);
                cv[0] = i, cv[1] = j, cv[2] = j == 2 ? 1 : 0;
            }
        ONX_Model model;
        AddObject(model, surface);
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(Write(model, "knots.3dm")));
        const bool refused = lastSpan < 1;
        EXPECT_EQ(Objects().size(), refused ? 0u : 1u);
        EXPECT_EQ(GetONRoundTripDataManager().GetModel().m_object_table.size(), refused ? 1u : 0u);
        EXPECT_EQ(GetLastONLoadReport().find("surface knots too close to tell apart") != std::string::npos, refused)
            << GetLastONLoadReport();
    }
}

TEST_F(ThreeDmLoadTest, ObjectsOnLockedLayersArriveLockedAndOnlyFlaggedObjectsSelectedOnOpen)
{
    ONX_Model model;
    AddLayer(model, L"Open", ON_Color(0, 0, 0));
    AddLayer(model, L"Locked", ON_Color(0, 0, 0), true, true);
    AddObject(model, new ON_Point(ON_3dPoint(0, 0, 0)), nullptr, 1);
    auto* flagged = new ON_Point(ON_3dPoint(1, 0, 0));
    SetFlag(flagged, ONUserDataFlags::Selected, true);
    AddObject(model, flagged);
    AddObject(model, new ON_Point(ON_3dPoint(2, 0, 0)));
    ASSERT_TRUE(Open(Write(model, "layers.3dm")));
    const std::vector<GeomObjectBase*> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_TRUE(objects[0]->IsLocked());
    EXPECT_FALSE(objects[0]->IsSelected());
    EXPECT_EQ(objects[0]->GetStyleIndex(), 1u);
    EXPECT_TRUE(objects[1]->IsSelected());
    EXPECT_FALSE(objects[2]->IsSelected());
}

// Objects the system does not use, and objects of block definitions, are kept for the next save on open;
// import and paste keep nothing.
TEST_F(ThreeDmLoadTest, UnusedObjectsAndTablesAreKeptOnOpenOnly)
{
    ONX_Model model = PointModel();
    auto* definitionPoint = new ON_Point(ON_3dPoint(5, 5, 5));
    AddObject(model, definitionPoint);
    Attributes(model).SetMode(ON::object_mode::idef_object);
    AddObject(model, new ON_Point(ON_3dPoint(6, 6, 6)), "5C1B3F0E-2D6A-4E8B-9F71-0A3C5D7E9B24");
    const std::wstring path = Write(model, "kept.3dm");

    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Objects().size(), 2u);
    const ONRoundTripDataManager& store = GetONRoundTripDataManager();
    ASSERT_EQ(store.GetModel().m_object_table.size(), 1u);
    EXPECT_EQ(store.GetModel().m_layer_table.size(), 1u);
    ON_3dmObjectAttributes restored;
    EXPECT_TRUE(store.RestoreAttributes(ON_UuidFromString("5C1B3F0E-2D6A-4E8B-9F71-0A3C5D7E9B24"), restored));

    GetONRoundTripDataManager().Clear();
    ObjectRefList imported;
    ASSERT_TRUE(LoadRhinoFile(path, LoadMethod_Import, &imported, nullptr, nullptr));
    EXPECT_TRUE(GetONRoundTripDataManager().IsEmpty());
}

TEST_F(ThreeDmLoadTest, TheDocumentIsTheSameWithOneAndEightPoolThreads)
{
    const std::string file = kCorpus + "/V5/v5_example_file.3dm";
    if (!QFile::exists(QString::fromStdString(file)))
        GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    std::vector<std::vector<std::string>> documents;
    for (const unsigned threads : {1u, 8u})
    {
        SetThreads(threads);
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(QString::fromStdString(file).toStdWString()));
        std::vector<std::string> lines;
        for (GeomObjectBase* object : Objects())
        {
            BoundingBox box;
            object->GetBoundingBox(box);
            lines.push_back(object->GetId().toString().toStdString() + " " + std::to_string(object->GetType()) + " " +
                            std::to_string(box.min.x) + " " + std::to_string(box.max.z));
        }
        documents.push_back(lines);
    }
    EXPECT_GT(documents[0].size(), 10u);
    EXPECT_EQ(documents[0], documents[1]);
}

// The pool takes the largest records first; the document still follows the table, on one thread or many.
TEST_F(ThreeDmLoadTest, ObjectsArriveInTableOrderThoughLargeRecordsConvertFirst)
{
    ONX_Model model;
    AddLayer(model, L"Layer 1", ON_Color(0, 0, 0));
    const auto curve = [](int points) {
        auto* c = new ON_NurbsCurve();
        c->Create(3, false, 4, points);
        for (int i = 0; i < points; ++i)
            c->SetCV(i, ON_3dPoint(i, i % 3, 0));
        for (int i = 0; i < c->KnotCount(); ++i)
            c->SetKnot(i, std::clamp(i - 2, 0, points - 3));
        return c;
    };
    const std::vector<ON_Object*> table{new ON_Point(ON_3dPoint(1, 0, 0)), curve(400), new ON_Point(ON_3dPoint(2, 0, 0)),
                                        curve(40), curve(4000)};
    for (size_t i = 0; i < table.size(); ++i)
        AddObject(model, table[i]).m_attributes.m_name = std::to_wstring(i);
    const std::wstring path = Write(model, "order.3dm");
    for (const unsigned threads : {1u, 4u})
    {
        SetThreads(threads);
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(path));
        std::vector<std::wstring> names;
        for (GeomObjectBase* object : Objects())
            names.push_back(object->GetName());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4"})) << threads << " thread(s)";
    }
}

TEST(ThreeDmUserData, FlagsAreOnlyEverAddedAndDamagedCountsRefused)
{
    ON_Point point;
    SetFlag(&point, ONUserDataFlags::Selected | ONUserDataFlags::UpdateWithHistory, true);
    SetFlag(&point, ONUserDataFlags::UpdateWithHistory, false);
    EXPECT_TRUE(GetFlag(&point, ONUserDataFlags::Selected));
    EXPECT_TRUE(GetFlag(&point, ONUserDataFlags::UpdateWithHistory));
    EXPECT_FALSE(GetFlag(&point, ONUserDataFlags::Hidden));

    // A state record whose count runs past the record: refused, nothing allocated for it.
    for (const unsigned count : {3u, 0xFFFFFFF0u})
    {
        ON_WriteMemoryArchive out;
        out.SetArchive3dmVersion(5);
        ASSERT_TRUE(out.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0)));
        ASSERT_TRUE(out.WriteInt(count));
        const unsigned char bytes[3] = {7, 8, 9};
        ASSERT_TRUE(out.WriteChar(3, bytes));
        ASSERT_TRUE(out.EndWrite3dmChunk());
        ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
        in.SetArchive3dmVersion(5);
        unsigned type = 0;
        int64_t value = 0;
        ASSERT_TRUE(in.BeginRead3dmChunk(&type, &value));
        ObjectStateUserData record;
        EXPECT_EQ(record.Read(in), count == 3u);
        EXPECT_EQ(record.m_State.size(), count == 3u ? 3u : 0u);
        in.EndRead3dmChunk();
    }
}

// Escape while the objects are converted: the open fails quietly and neither the document nor the data
// kept from the file opened before changes.
TEST_F(ThreeDmLoadTest, CancelDuringConversionLeavesDocumentAndKeptDataAsTheyWere)
{
    const std::string big = kCorpus + "/V3/v3_Camera.3dm";
    if (!QFile::exists(QString::fromStdString(big)))
        GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    ONX_Model small = PointModel();
    AddObject(small, new ON_UnknownObject());
    ASSERT_TRUE(Open(Write(small, "small.3dm", 50)));
    const size_t kept = GetONRoundTripDataManager().GetModel().m_layer_table.size();
    ASSERT_EQ(kept, 1u);

    // Looked for every 10 ms: the camera converts in about a tenth of a second on four threads, within one
    // look of the default interval.
    const bool opened = EscapeDuringLoad([&] { return Open(QString::fromStdString(big).toStdWString()); }, 10);

    EXPECT_FALSE(opened);
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(GetONRoundTripDataManager().GetModel().m_layer_table.size(), kept);
    EXPECT_EQ(GetONRoundTripDataManager().GetFileVersion(), 50);
}

// The kept tables go back into an archive as they came, within the archive version's limits.
TEST_F(ThreeDmLoadTest, KeptTablesAreWrittenBackWithinTheVersionLimits)
{
    const std::string file = kCorpus + "/V4/v4_example_file.3dm";
    if (!QFile::exists(QString::fromStdString(file)))
        GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    ASSERT_TRUE(Open(QString::fromStdString(file).toStdWString()));
    const ONRoundTripDataManager& store = GetONRoundTripDataManager();
    using T = ONRoundTripDataManager::KeptTable;
    const ONX_Model_RawTable& materials = store.GetModel().m_material_table;
    ASSERT_FALSE(materials.m_records.empty());
    for (const int version : {3, 5})
    {
        SCOPED_TRACE(version);
        ON_WriteMemoryArchive out;
        ASSERT_TRUE(out.Write3dmStartSection(version, ""));
        ASSERT_TRUE(store.WriteTable(out, T::Materials));
        ASSERT_TRUE(store.WriteTable(out, T::Linetypes));
        ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
        int read = 0;
        ON_wString comment;
        ASSERT_TRUE(in.Read3dmStartSection(&read, comment));
        ONX_Model_RawTable again = materials;
        again.m_records.clear();
        ONX_Model::ReadRawTable(in, again);
        EXPECT_EQ(again.m_records.size(), materials.m_records.size());
        ONX_Model_RawTable linetypes = store.GetModel().m_linetype_table;
        ONX_Model::ReadRawTable(in, linetypes);
        // Linetypes exist from version 4 on.
        EXPECT_EQ(linetypes.m_present, version >= 4);
        if (version >= 4)
            EXPECT_EQ(linetypes.m_records.size(), store.GetModel().m_linetype_table.m_records.size());
    }
}
