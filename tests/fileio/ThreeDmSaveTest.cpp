/*
 * Saves documents as 3DM archives and checks what comes back, through the program's own loader,
 * through ONX_Model and through an independent reader. The round-trip tests reduce the document's
 * objects to value snapshots, save, destroy the geometry, open the archive and compare the
 * snapshots pairwise, so the order is always snapshot, save, destroy, open. Other tests read the
 * archive's tables directly to check layers, versions and object counts. The rest cover a write
 * that fails part way, clipboard blocks, memory archives and object dumps. The tests work on the
 * fixture's one document and the global style manager.
 */
#include "ThreeDmLoadFixture.h"

#include "database/DocumentFileWrite.h"
#include "fileio/ONFileWriter.h"
#include "fileio/ONMemoryData.h"
#include "fileio/ONObjectWriter.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "tests/platform/opennurbs/IndependentReader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <tuple>


namespace
{
// A kernel curve's or surface's data, for comparisons within a tolerance.
std::vector<double> CurveData(const IwBSplineCurve* c)
{
    // The buffer holds n homogeneous points of four numbers, then n + degree + 1 knots, and last
    // the degree. A cubic with 4 points gives 16 + 8 + 1 = 25 numbers. The degree is needed
    // because lengths alone can agree: 7 points of degree 6 and 8 points of degree 1 both give 42
    // numbers without it.
    const long n = c->GetControlPointCount();
    std::vector<double> data(static_cast<size_t>(n * 4 + n + c->GetDegree() + 1));
    c->CopyHomogeneousData(data.data() + n * 4, data.data());
    data.push_back(static_cast<double>(c->GetDegree()));
    return data;
}

std::vector<double> SurfaceData(const IwSurface* surface)
{
    const auto* s = static_cast<const IwBSplineSurface*>(surface);
    long u = 0, v = 0;
    s->GetControlPointCounts(u, v);
    // A B-spline has points + degree + 1 knots in each direction. The buffer takes the u knots,
    // the v knots and then four numbers for each control point, so a 2 by 2 patch of degree 1 both
    // ways fills 4 + 4 + 16 = 24 numbers. The pointers given to CopyHomogeneousData must follow
    // the same offsets.
    const size_t ku = static_cast<size_t>(u + s->GetDegreeU() + 1), kv = static_cast<size_t>(v + s->GetDegreeV() + 1);
    std::vector<double> data(ku + kv + static_cast<size_t>(u * v * 4));
    s->CopyHomogeneousData(data.data(), data.data() + ku, data.data() + ku + kv);
    return data;
}

// The tolerance is absolute, not scaled to the size of the values, and a difference equal to it
// still passes. Two empty vectors are near each other.
bool Near(const std::vector<double>& a, const std::vector<double>& b, double tolerance = 1e-12)
{
    // The loop indexes b by a's size, so the lengths must be known to agree first.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// What a round trip must keep of an object.
struct Snapshot
{
    // The members are values, not pointers into the document, so a snapshot can still be compared
    // after DestroyAllGeometry.
    QUuid id;
    GeomObject_Type type;
    std::wstring name;
    uint32_t style = 0;
    bool hidden = false, locked = false;
    std::wstring history;
    std::vector<std::vector<double>> geometry; // curve segments, or B-rep face surfaces sorted
    size_t edges = 0;
    // Each face's own name, style, hidden and locked state, sorted as the faces are.
    std::vector<std::tuple<std::wstring, uint32_t, bool, bool>> parts;
};

// The three casts below are tried independently, and an object that matches none of them leaves
// the geometry empty, so only its attributes are compared.
Snapshot Take(const GeomObjectBase* o)
{
    // The values are matched to the members by position, so a member added or moved in Snapshot
    // needs the same change here. An object without history gets an empty string, and parts starts
    // empty.
    Snapshot s{o->GetId(), o->GetType(), o->GetName(), o->GetStyleIndex(), o->IsHidden(), o->IsLocked(),
               o->HasHistory() ? o->GetHistory() : std::wstring(), {}, 0};
    if (const auto* curve = dynamic_cast<const Curve*>(o))
        for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
            s.geometry.push_back(CurveData(curve->GetSegment(i)->GetCurve()));
    if (const auto* brep = dynamic_cast<const BRep*>(o))
    {
        IwTArray<IwFace*> faces;
        brep->GetIwBrep()->GetFaces(faces);
        for (size_t i = 0; i < faces.GetSize(); ++i)
            s.geometry.push_back(SurfaceData(faces[i]->GetSurface()));
        // Sorting by content makes the comparison independent of the order in which the kernel
        // lists the faces, which a reopened B-rep need not repeat.
        std::sort(s.geometry.begin(), s.geometry.end());
        IwTArray<IwEdge*> edges;
        brep->GetIwBrep()->GetEdges(edges);
        // Edges are compared by number alone; their curves are not recorded.
        s.edges = edges.GetSize();
    }
    if (const auto* point = dynamic_cast<const PointObject*>(o))
        s.geometry.push_back({point->GetPoint().x, point->GetPoint().y, point->GetPoint().z});
    if (o->GetType() == GeomObject_BRep)
        for (GeomObjectBase* part = o->GetFirstSubObject(); part; part = o->GetNextSubObject(part))
            if (part->GetType() == GeomObject_Face)
                s.parts.emplace_back(part->GetName(), part->GetRawStyleIndex(), part->IsHidden(), part->IsLocked());
    // This order goes by name, then style, then the hidden and locked flags, and does not look at
    // the surfaces. So parts[i] and geometry[i] need not belong to the same face.
    std::sort(s.parts.begin(), s.parts.end());
    return s;
}

// Takes the expected snapshot first and the reopened one second. Attributes and part data must
// match exactly, while geometry may differ within Near's tolerance.
void ExpectSame(const Snapshot& a, const Snapshot& b)
{
    SCOPED_TRACE(QString::fromStdWString(a.name).toStdString() + " " + a.id.toString().toStdString());
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.history, b.history);
    EXPECT_EQ(a.edges, b.edges);
    EXPECT_TRUE(a.parts == b.parts);
    // ASSERT leaves this helper only, so the calling test goes on with its next object; it guards
    // the indexing of b.geometry below.
    ASSERT_EQ(a.geometry.size(), b.geometry.size());
    for (size_t i = 0; i < a.geometry.size(); ++i)
        EXPECT_TRUE(Near(a.geometry[i], b.geometry[i])) << "piece " << i;
}

// Adds to the loading fixture what a save test needs: filling the document, taking snapshots of
// it, saving it and reading an archive without going through the document.
class ThreeDmSaveTest : public ThreeDmLoadTest
{
protected:
    // Returns the object it was given so that a caller can chain a further setting, such as
    // SetLocked or SetSelected, onto the call.
    GeomObjectBase* Add(GeomObjectBase* object, const wchar_t* name, uint32_t style = 0)
    {
        object->SetName(name);
        object->SetStyleIndex(style, true);
        m_Database->AddObject(object);
        return object;
    }
    std::vector<Snapshot> TakeAll() const
    {
        std::vector<Snapshot> all;
        for (GeomObjectBase* o : Objects())
            all.push_back(Take(o));
        // The tests pair objects by index, so the order must depend on the objects and not on the
        // document's list. Ids decide it, and geometry separates objects that share an id. Pairing
        // therefore works only while ids survive the round trip.
        std::sort(all.begin(), all.end(), [](const Snapshot& a, const Snapshot& b)
                  { return std::tie(a.id, a.geometry) < std::tie(b.id, b.geometry); });
        return all;
    }
    bool Save(const std::wstring& path, SaveMethod_Type method = SaveMethod_All)
    {
        // The callback writes to the name it is handed, not to path, so WriteDocumentFileSafely
        // decides where the bytes go. The result of SaveRhinoFile is passed back through it.
        return WriteDocumentFileSafely(path, [&](const std::wstring& written) { return SaveRhinoFile(written, method); });
    }
    ONX_Model ReadModel(const std::wstring& path)
    {
        ONX_Model model;
        // EXPECT does not stop the test, so after a failed read the model is still returned and
        // the caller's own checks run on whatever it holds.
        EXPECT_TRUE(model.Read(QFile::encodeName(QString::fromStdWString(path)).constData()));
        return model;
    }
    // A document of every kind the writer takes: a solid, a sphere (poles), an open sheet, curves of one
    // and several segments, points; named, styled, hidden, locked, with history.
    void MakeDocument()
    {
        // Objects refer to these styles by position, 0 to 2. The colour has red in its high byte:
        // 0xFF0000 is what the independent reader must report as 255 0 0.
        SetStyles({{L"Default", 0}, {L"Red", 0xFF0000}, {L"Green", 0x00FF00}});
        // A face styled, named and locked on its own.
        GeomObjectBase* box = Add(CreateBox({}, 2, 3, 4), L"box", 1);
        // The face gets style 2 while its box has style 1, so a save that gave faces the style of
        // their owner would show up in the snapshot's parts.
        GeomObjectBase* face = box->GetFirstSubObject();
        face->SetStyleIndex(2, false);
        face->SetName(L"lid");
        face->SetLocked(true);
        Add(CreateSphere({}, 1.5), L"sphere", 2)->SetLocked(true);
        Add(CreatePlane({}, 1, 2), L"sheet")->SetHidden(true);
        Add(CreateCylinder({}, 1, 2), L"cylinder", 1);
        GeomObjectBase* poly = Add(MakeTestCurve(3), L"polyline", 2);
        poly->SetHistory(L"line 0 0 0 1 1 1");
        Add(CreateCircleCurve({}, 2.5, nullptr), L"circle");
        Add(CreatePointObject({1, 2, 3}), L"point", 1)->SetHidden(true);
    }
};

TEST_F(ThreeDmSaveTest, SavedDocumentOpensAgainAsItWas)
{
    MakeDocument();
    const std::vector<Snapshot> made = TakeAll();
    const std::wstring path = Path("saved.3dm");
    ASSERT_TRUE(Save(path));
    // The snapshots were taken before this, and the document must be empty now, or objects left
    // from the first document would be counted with the opened ones.
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(path));
    const std::vector<Snapshot> opened = TakeAll();
    // The sphere and the cylinder come back with their faces and edges on exact surfaces of revolution,
    // which show another B-spline form than the kernel's sphere and cylinder; all else comes back as made.
    ASSERT_EQ(made.size(), opened.size()) << GetLastONLoadReport();
    // Both lists are sorted by id, so index i means the same object in each. For the sphere and
    // the cylinder only the numbers of faces and edges are compared, as their surface data
    // legitimately differs.
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i].name != L"sphere" && made[i].name != L"cylinder")
            ExpectSame(made[i], opened[i]);
        else
        {
            EXPECT_EQ(opened[i].geometry.size(), made[i].geometry.size());
            EXPECT_EQ(opened[i].edges, made[i].edges);
        }
    const std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    // ASSERT rather than EXPECT, because styles[1] is read next.
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[1]->GetName(), L"Red");
    EXPECT_EQ(styles[1]->GetColor(), 0xFF0000u);
    for (GeomObjectBase* o : Objects())
        if (auto* brep = dynamic_cast<BRep*>(o))
            EXPECT_EQ(brep->GetIwBrep()->CheckTopology(), IW_SUCCESS) << QString::fromStdWString(o->GetName()).toStdString();

    // Saved and opened again, the document equals its first open, the sphere too.
    ASSERT_TRUE(Save(path));
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(path));
    const std::vector<Snapshot> again = TakeAll();
    ASSERT_EQ(opened.size(), again.size());
    for (size_t i = 0; i < opened.size(); ++i)
        ExpectSame(opened[i], again[i]);
}

TEST_F(ThreeDmSaveTest, IndependentReaderSeesTheSavedObjectsAsValid)
{
    // The check depends on a reader installed on the machine, so without one the test is skipped
    // rather than failed.
    if (IndependentReader::ModuleDir().empty())
        GTEST_SKIP() << IndependentReader::Why();
    MakeDocument();
    std::vector<std::string> files;
    // WriteRhinoFile is called directly here because it takes the version as an argument, which
    // Save does not.
    for (unsigned version : {4u, 5u})
    {
        const std::wstring path = Path("v" + std::to_string(version) + ".3dm");
        FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
        ASSERT_TRUE(file);
        EXPECT_TRUE(WriteRhinoFile(file, SaveMethod_All, version));
        // Output to a stdio stream is buffered, so a write error may appear only when the stream
        // is closed. The result of closing therefore counts as part of the write.
        EXPECT_TRUE(CloseWrittenStream(file));
        files.push_back(QString::fromStdWString(path).toStdString());
    }
    // The clipboard's 3DM flavour of the document's objects, as another program would paste it.
    {
        ObjectRefList copied(m_Database->GetObjects().begin(), m_Database->GetObjects().end());
        QByteArray block;
        ASSERT_TRUE(SaveRhinoFileToClipboardData(copied, 5, block));
        const std::wstring path = Path("clipboard.3dm");
        QFile file(QString::fromStdWString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
        file.close();
        files.push_back(QString::fromStdWString(path).toStdString());
    }
    const auto readings = IndependentReader::Read(files);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const IndependentReading& r = readings.at(file);
        ASSERT_TRUE(r.readable);
        ASSERT_EQ(r.layers.size(), 3u);
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the layer's line open.
        EXPECT_EQ(r.layers[1].rfind("Red 255 0 0", 0), 0u) << r.layers[1];
        std::map<std::string, int> classes;
        int breps = 0, valid = 0;
        for (const std::string& line : r.lines)
        {
            // The class name runs from position 7 to the next space: in "OBJECT Brep x" that space
            // is at 11, which gives 4 characters, "Brep". Without a second space the length
            // becomes huge and substr stops at the end of the line.
            if (line.rfind("OBJECT ", 0) == 0)
                ++classes[line.substr(7, line.find(' ', 7) - 7)];
            if (line.rfind("BREP ", 0) == 0)
            {
                ++breps;
                // The last character of a BREP line is its validity flag, and the comparison adds
                // 1 or 0 to the count.
                valid += line.back() == '1';
            }
        }
        // The box, the sphere, the sheet and the cylinder of MakeDocument are the four B-reps. A
        // change to that document must be followed in these counts.
        EXPECT_EQ(classes["Brep"], 4);
        // The polyline and the circle may arrive as either curve class, so the sum is checked. A
        // class that does not occur is created by operator[] with a count of 0.
        EXPECT_EQ(classes["NurbsCurve"] + classes["PolyCurve"], 2);
        EXPECT_EQ(classes["Point"], 1);
        EXPECT_EQ(valid, breps);
    }
}

TEST_F(ThreeDmSaveTest, ExportWritesOnlyTheSelectedObjectsStylesAsLayers)
{
    SetStyles({{L"A", 1}, {L"B", 2}, {L"C", 3}, {L"D", 4}, {L"E", 5}});
    Add(MakeTestCurve(1), L"on C", 2)->SetSelected(true);
    Add(CreatePointObject({0, 0, 0}), L"on E", 4)->SetSelected(true);
    Add(CreatePointObject({1, 0, 0}), L"on B, not selected", 1);
    const std::wstring path = Path("export.3dm");
    ASSERT_TRUE(Save(path, SaveMethod_Selected));
    const ONX_Model model = ReadModel(path);
    // Only the styles of the two selected objects become layers, in style order. Styles 2 and 4
    // turn into layers 0 and 1, so the objects' layer indices have to be renumbered to match,
    // which the loop below checks.
    ASSERT_EQ(model.m_layer_table.size(), 2u);
    EXPECT_EQ(model.m_layer_table[0]->Name(), L"C");
    EXPECT_EQ(model.m_layer_table[1]->Name(), L"E");
    ASSERT_EQ(model.m_object_table.size(), 2u);
    for (const ONX_Model_Object& o : model.m_object_table)
        EXPECT_EQ(o.m_attributes.m_layer_index, o.m_attributes.m_name == L"on C" ? 0 : 1);

    // Nothing selected: a whole archive with the document's layers and no objects.
    for (GeomObjectBase* o : Objects())
        o->SetSelected(false);
    ASSERT_TRUE(Save(path, SaveMethod_Selected));
    const ONX_Model empty = ReadModel(path);
    EXPECT_EQ(empty.m_layer_table.size(), 5u);
    EXPECT_TRUE(empty.m_object_table.empty());
}

TEST_F(ThreeDmSaveTest, LayersOfTheOpenedFileAreKeptWhileTheyMatchTheStyles)
{
    ONX_Model model;
    AddLayer(model, L"Wood", ON_Color(200, 100, 50));
    AddLayer(model, L"Steel", ON_Color(10, 20, 30));
    // The id and the lock serve as marks: layers made from the styles would not carry them, so
    // finding them in the saved file shows that the opened file's own layer was written.
    model.m_layer_table[1]->m_layer_id = ON_UuidFromString("11111111-2222-3333-4444-555555555555");
    model.m_layer_table[1]->SetLocked(true);
    AddObject(model, new ON_Point(ON_3dPoint(1, 2, 3)), nullptr, 1);
    const std::wstring foreign = Write(model, "foreign.3dm", 5, "another program");
    ASSERT_TRUE(Open(foreign));
    const std::wstring saved = Path("kept.3dm");
    ASSERT_TRUE(Save(saved));
    ONX_Model kept = ReadModel(saved);
    ASSERT_EQ(kept.m_layer_table.size(), 2u);
    EXPECT_TRUE(kept.m_layer_table[1]->IsLocked());
    EXPECT_EQ(kept.m_layer_table[1]->m_layer_id, model.m_layer_table[1]->m_layer_id);

    // A renamed style: the layers are made afresh from the styles.
    GetObjectStyleManager().GetStyles()[1]->SetNameValue(L"Iron");
    ASSERT_TRUE(Save(saved));
    kept = ReadModel(saved);
    ASSERT_EQ(kept.m_layer_table.size(), 2u);
    EXPECT_EQ(kept.m_layer_table[1]->Name(), L"Iron");
    EXPECT_FALSE(kept.m_layer_table[1]->IsLocked());
}

// Every version 2 to 5 corpus file, opened, saved as version 5 and as its own version and opened again:
// the same objects, and every kept table, object and user table byte for byte.
TEST_F(ThreeDmSaveTest, CorpusFilesSavedOpenAgainAsFirstOpened)
{
    const std::vector<std::string> files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no 3DM corpus in " << kCorpus;
    // Compares the record bodies in order, so the same records in another sequence count as
    // different.
    const auto sameRecords = [](const ONX_Model_RawTable& a, const ONX_Model_RawTable& b)
    {
        if (a.m_records.size() != b.m_records.size())
            return false;
        for (size_t i = 0; i < a.m_records.size(); ++i)
            if (a.m_records[i].body != b.m_records[i].body)
                return false;
        return true;
    };
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        ONX_Model original;
        ASSERT_TRUE(original.Read(file.c_str()));
        const int own = original.m_3dm_file_version;
        // Both versions are written from one open: objects stored without an id get a new one at every
        // open, so the files written from it, and only they, share the first snapshot's ids.
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(QString::fromStdString(file).toStdWString()));
        const std::vector<Snapshot> first = TakeAll();
        std::vector<std::pair<int, std::wstring>> written;
        // The version is part of the file name, so a version 3 file yields again5.3dm and
        // again3.3dm side by side. For a version 5 file both rounds write and then check the same
        // name.
        for (const int version : {5, own})
        {
            SCOPED_TRACE(version);
            const std::wstring path = Path("again" + std::to_string(version) + ".3dm");
            FILE* out = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
            ASSERT_TRUE(out);
            EXPECT_TRUE(WriteRhinoFile(out, SaveMethod_All, static_cast<unsigned>(version)));
            ASSERT_TRUE(CloseWrittenStream(out));
            written.emplace_back(version, path);
        }
        for (const auto& [version, path] : written)
        {
            SCOPED_TRACE(version);
            const ONX_Model saved = ReadModel(path);
            // For an original of version 3 the two files must say 5 and 3. The maximum would
            // differ from the requested version only for an original above 5.
            EXPECT_EQ(saved.m_3dm_file_version, std::max(version, own));
            // Pointers to members let one loop compare the same table of both models, as these
            // four share a type.
            for (auto table : {&ONX_Model::m_bitmap_table, &ONX_Model::m_material_table, &ONX_Model::m_group_table,
                               &ONX_Model::m_idef_table})
                EXPECT_TRUE(sameRecords(saved.*table, original.*table));
            // Lights of older archives are taken apart into the version 5 layout.
            if (version == own)
                EXPECT_TRUE(sameRecords(saved.m_light_table, original.m_light_table));
            ASSERT_EQ(saved.m_userdata_table.size(), original.m_userdata_table.size());
            for (size_t i = 0; i < original.m_userdata_table.size(); ++i)
                EXPECT_EQ(saved.m_userdata_table[i].m_goo, original.m_userdata_table[i].m_goo);
            // A file with no layers is expected to gain one when saved; otherwise the number stays
            // the same.
            EXPECT_EQ(saved.m_layer_table.size(), std::max<size_t>(1, original.m_layer_table.size()));
            m_Database->DestroyAllGeometry();
            ASSERT_TRUE(Open(path));
            const std::vector<Snapshot> again = TakeAll();
            ASSERT_EQ(first.size(), again.size()) << GetLastONLoadReport();
            for (size_t i = 0; i < first.size(); ++i)
                ExpectSame(first[i], again[i]);
        }
    }
}

TEST_F(ThreeDmSaveTest, VersionSettingIsAddedBlankAndKeptToWhatTheLibraryWrites)
{
    // This call must come first: reading the setting is what adds the blank entry that GetString
    // then finds, and a blank entry means version 5.
    EXPECT_EQ(Read3DMVersionSetting(), 5u);
    // A starting text other than the expected blank shows that GetString really set the value.
    std::wstring value = L"x";
    EXPECT_TRUE(Settings.GetString(L"3DM", L"Version", value));
    EXPECT_EQ(value, L"");
    // Pairs of requested and written version. 0 and 1 are raised to 2, 3 and 5 stay, 7 falls back
    // to 5, 50 stays and 60 falls back to 50.
    const std::pair<unsigned, unsigned> cases[] = {{0, 2}, {1, 2}, {3, 3}, {5, 5}, {7, 5}, {50, 50}, {60, 50}};
    for (const auto& [given, written] : cases)
        EXPECT_EQ(ClampTo3DMWriterVersion(given), written) << given;

    // Version 3: no texture-mapping, linetype, hatch-pattern or history table; fonts and dimension styles.
    Add(CreatePointObject({0, 0, 0}), L"p");
    const std::wstring path = Path("v3.3dm");
    FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(WriteRhinoFile(file, SaveMethod_All, 3));
    EXPECT_TRUE(CloseWrittenStream(file));
    const ONX_Model model = ReadModel(path);
    EXPECT_EQ(model.m_3dm_file_version, 3);
    EXPECT_FALSE(model.m_texture_mapping_table.m_present);
    EXPECT_FALSE(model.m_linetype_table.m_present);
    EXPECT_FALSE(model.m_hatch_pattern_table.m_present);
    EXPECT_FALSE(model.m_history_record_table.m_present);
    EXPECT_TRUE(model.m_idef_table.m_present);
    EXPECT_EQ(model.m_object_table.size(), 1u);
}

TEST_F(ThreeDmSaveTest, FailingWriteKeepsTheOldFileAndTellsTheUser)
{
    MakeDocument();
    // No file beyond 1000 bytes: the archive stops half way.
    bool saved = true;
    EXPECT_TRUE(SaveOverOldFileWithLimit("old.3dm", 1000, [](const std::wstring& file)
                                         { return SaveRhinoFile(file, SaveMethod_All); }, saved));
    EXPECT_FALSE(saved);
    // Exactly one message: the user is told, and not told twice.
    EXPECT_EQ(m_Messages.size(), 1u);
}

TEST_F(ThreeDmSaveTest, ClipboardDataPastesIntoAnotherDocument)
{
    SetStyles({{L"Default", 0}, {L"Blue", 0x0000FF}});
    ObjectRefList copied;
    copied.emplace_back(Add(CreateBox({}, 1, 1, 1), L"box", 1));
    copied.emplace_back(Add(MakeTestCurve(2), L"curve"));
    const Snapshot box = Take(copied.front().Get());
    for (unsigned version : {2u, 5u})
    {
        SCOPED_TRACE(version);
        QByteArray block;
        ASSERT_TRUE(SaveRhinoFileToClipboardData(copied, version, block));
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
        size_t offset = 0;
        if (version == 2)
        {
            // A version 2 block starts with the length of the archive after it, low byte first:
            // 1000 bytes give E8 03 00 00 in a block of 1004. The top byte is widened to unsigned
            // before the shift, since shifting a value of 128 or more by 24 would not fit an int.
            const uint32_t length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
            EXPECT_EQ(length, static_cast<uint32_t>(block.size() - 4));
            offset = 4;
        }
        EXPECT_EQ(std::string(block.constData() + offset, 24), "3D Geometry File Format ");
        ObjectRefList pasted;
        // Starting at the offset gives the loader a plain archive for both versions, without the
        // length in front.
        ASSERT_TRUE(LoadRhinoFile(bytes + offset, block.size() - offset, LoadMethod_Import, &pasted, nullptr, nullptr));
        ASSERT_EQ(pasted.size(), 2u);
        // The box was copied first and is expected first among the pasted objects, on style 1,
        // Blue.
        EXPECT_EQ(pasted.front()->GetStyleIndex(), 1u);
    }
    ObjectRefList none;
    QByteArray empty;
    EXPECT_TRUE(SaveRhinoFileToClipboardData(none, 5, empty)); // settings and layers still make an archive
}

TEST_F(ThreeDmSaveTest, MemoryArchivesCountAndStopAtTheirBlock)
{
    unsigned char block[10] = {};
    ON_WriteMemoryArchive archive(block, sizeof block);
    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A write larger than the room left stores what fits and returns that number, here 10 of 16.
    // At the end of the block a further write returns 0.
    EXPECT_EQ(archive.Write(16, data), 10u);
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(archive.Write(1, data), 0u);
    EXPECT_EQ(block[9], 10);
    // The position is 10, the end of the block. One step on would be 11 and eleven steps back
    // would be -1, so both seeks must be refused.
    EXPECT_FALSE(archive.SeekFromCurrentPosition(1));
    EXPECT_FALSE(archive.SeekFromCurrentPosition(-11));
    EXPECT_TRUE(archive.SeekFromStart(0));

    // Serialising the same object twice gives the same bytes, and nothing of the vector's past.
    ON_Point point(ON_3dPoint(1, 2, 3));
    // One vector starts with 100 bytes of 7 and the other empty. Equal results show that
    // serialising replaces the content instead of appending to it or leaving a tail.
    std::vector<unsigned char> first(100, 7), second;
    ASSERT_TRUE(SerializeONObject(&point, first));
    ASSERT_TRUE(SerializeONObject(&point, second));
    EXPECT_EQ(first, second);
    // UnserializeONObject returns a raw pointer to a new object, which the unique_ptr takes over
    // and deletes.
    std::unique_ptr<ON_Object> back(UnserializeONObject(first));
    ASSERT_TRUE(ON_Point::Cast(back.get()));
    EXPECT_EQ(ON_Point::Cast(back.get())->point.z, 3);
}

TEST_F(ThreeDmSaveTest, DumpWritesEachOwnerOnceAndStopsAtTheLimit)
{
    BRep* box = static_cast<BRep*>(Add(CreateBox({}, 1, 1, 1), L"box"));
    Add(MakeTestCurve(2), L"curve");
    FaceOf(box, 0)->SetSelected(true);
    const std::wstring path = Path("dump.3dm");
    // With no objects to dump the call succeeds and creates no file.
    EXPECT_TRUE(DumpObjects(path, {}, 0));
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(path)));
    // The set holds four entries: two faces, their box and the curve. The faces and the box lead
    // to one owner, so two objects are written.
    std::set<CRefPtr<GeomObjectBase>> objects{FaceOf(box, 0), FaceOf(box, 1)};
    for (GeomObjectBase* o : Objects())
        objects.insert(o);
    ASSERT_TRUE(DumpObjects(path, objects, 0));
    EXPECT_EQ(ReadModel(path).m_object_table.size(), 2u);
    // A limit of 1 stops after the first object, while the 0 passed above sets no limit. Only the
    // number is checked, not which of the two owners was written.
    ASSERT_TRUE(DumpObjects(path, objects, 1));
    EXPECT_EQ(ReadModel(path).m_object_table.size(), 1u);
}
} // namespace
