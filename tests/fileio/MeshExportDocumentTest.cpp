// Mesh export the way users reach it, through the document's save-as and export with "noui", read back by
// an independent reader (assimp) and checked against OCCT's own volume of each solid.

#include "AssimpReadBack.h"
#include "FileSizeLimit.h"
#include "MeshExportFixture.h"

#include "../tessellation/OcctSolids.h"

#include "fileio/MeshExportDriver.h"
#include "fileio/MeshExportSettings.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "tessellation/MeshExport.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include <QDir>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace
{
using namespace assimp_readback;
using namespace mesh_fixtures;

// Solids built by OCCT are put into the document as B-reps and saved or exported with an options
// string that keeps the dialog away. For the round trips, ExportCounts first makes the meshes at
// each format's polygon limit, then ExpectExportsReadBack saves each file and compares its polygon
// count with those meshes and its volume with the solid's own. Other tests look at names,
// materials, file sizes and the state of the document afterwards. The failure tests build on the
// same fixture and check which files a broken save leaves behind.
constexpr double c_Angle = 5;
// The angle here repeats c_Angle as text. The volume tolerance is worked out from c_Angle, so the
// two have to change together.
const std::wstring c_NoUI = L"noui=yes;angle=5";

class MeshExportDocumentTest : public MeshExportTest
{
protected:
    // A derived destructor runs before the members of its base classes are destroyed, so the mesh
    // threads end while the inherited fixture state is still there. It also covers the derived
    // fixtures, whatever they override.
    ~MeshExportDocumentTest() override { CleanupMeshThreads(); }

    CRefPtr<BRep> AddSolid(const TopoDS_Shape& shape, const std::string& name, uint32_t style = 0)
    {
        BRep::CreateOptions options;
        options.noMeshes = true;
        IwBrep* kernel = FromOcctShape(*GetIwContext(), shape, 0.001);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null is handled by hand. The caller then gets a null reference and the
        // document stays as it was.
        EXPECT_TRUE(kernel) << name;
        if (!kernel)
            return CRefPtr<BRep>();
        CRefPtr<BRep> brep(BRep::Create(kernel, options));
        brep->SetName(QString::fromStdString(name).toStdWString());
        brep->SetStyleIndex(style, true);
        m_Database->AddObject(brep.Get());
        return brep;
    }

    // The export meshes of the document's B-reps at a format's polygon limit, as the writers get them.
    std::pair<size_t, size_t> ExportCounts(GeometryFile_Type type)
    {
        BRepList breps;
        for (GeomObjectBase* object : m_Database->GetBReps())
            breps.emplace_back(static_cast<BRep*>(object));
        MeshObjectList meshes;
        CurveList curves;
        EXPECT_TRUE(CreateMeshesDialog(breps, {}, meshes, curves, GetFormatPolygonLimit(type), c_NoUI, false));
        size_t polygons = 0, triangles = 0;
        for (const CRefPtr<MeshObject>& mesh : meshes)
        {
            polygons += mesh->GetMesh().polygonCount;
            triangles += mesh->GetMesh().triangleCount;
        }
        return {polygons, triangles};
    }

    // Saves the document as OBJ, binary STL and ASCII STL, and checks each file read back.
    void ExpectExportsReadBack(const TopoDS_Shape& shape, const std::string& name)
    {
        SCOPED_TRACE(name);
        GProp_GProps volume, area;
        BRepGProp::VolumeProperties(shape, volume);
        BRepGProp::SurfaceProperties(shape, area);
        Bnd_Box box;
        BRepBndLib::Add(shape, box);
        // The chord height the angle allows on a circle as large as the solid, over all its surface.
        const double chord = std::sqrt(box.SquareExtent()) * (1 - std::cos(c_Angle * M_PI / 360));
        const double tolerance = area.Mass() * chord;

        // Each pair is polygons, then triangles. STL and 3DS hold only triangles, so their files
        // are compared with the second number; OBJ, LWO and FBX keep polygons and are compared
        // with the first.
        const std::pair<size_t, size_t> obj = ExportCounts(GeometryFile_OBJ);
        const std::pair<size_t, size_t> stl = ExportCounts(GeometryFile_STL);
        const std::pair<size_t, size_t> threeDS = ExportCounts(GeometryFile_3DS);
        const std::pair<size_t, size_t> lwo = ExportCounts(GeometryFile_LWO);
        const std::pair<size_t, size_t> fbx = ExportCounts(GeometryFile_FBX);
        struct Format
        {
            const char* file;
            const wchar_t* stlType;
            size_t polygons;
        };
        for (const Format& format : {Format{"a.obj", nullptr, obj.first}, Format{"b.stl", L"Binary", stl.second},
                                     Format{"c.stl", L"Ascii", stl.second}, Format{"d.3ds", nullptr, threeDS.second},
                                     Format{"e.lwo", nullptr, lwo.first}, Format{"f.fbx", nullptr, fbx.first}})
        {
            SCOPED_TRACE(format.file);
            // The two STL rows differ only in this setting, which the writer picks up at the save.
            // The other rows carry null and leave it alone.
            if (format.stlType)
                Settings.SetValue(L"STL Export", L"FileType", format.stlType);
            const std::wstring path = Path(format.file);
            // A failed ASSERT leaves only this helper: the remaining formats of this solid are
            // skipped, but the caller goes on with its next solid.
            ASSERT_TRUE(m_Database->SaveAs(path, c_NoUI, FileNameOptions()));
            const ReadBack read = Read(path);
            ASSERT_TRUE(read.read);
            EXPECT_EQ(format.polygons, read.polygons);
            EXPECT_EQ(0u, read.badEdges);
            EXPECT_NEAR(volume.Mass(), read.volume, tolerance);
        }
    }
};

TEST_F(MeshExportDocumentTest, BuiltSolidsReadBackWhole)
{
    const std::vector<occt_solids::NamedShape> solids = {{"box", BRepPrimAPI_MakeBox(2, 3, 4).Shape()},
                                                         {"filleted box", occt_solids::FilletedBox()},
                                                         {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()},
                                                         {"plate with holes", occt_solids::PlateWith50Holes()}};
    for (const occt_solids::NamedShape& solid : solids)
    {
        // ExportCounts and SaveAs take everything in the document, so the previous solid has to go
        // first or its polygons would be counted with the new one.
        m_Database->DestroyAllGeometry();
        AddSolid(solid.second, solid.first);
        ExpectExportsReadBack(solid.second, solid.first);
    }
    EXPECT_TRUE(m_Messages.empty());
}

// Runs the same round trip once per model file; the parameter is the entry from ModelFiles that
// names the model.
class ModelSolidsExport : public MeshExportDocumentTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(ModelSolidsExport, ReadBackWhole)
{
    const std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids(GetParam());
    // A model without a closed solid has no volume to compare with, so it is reported as skipped
    // and not as passed.
    if (solids.empty())
        GTEST_SKIP() << "no closed solid";
    for (const occt_solids::NamedShape& solid : solids)
    {
        m_Database->DestroyAllGeometry();
        AddSolid(solid.second, solid.first);
        ExpectExportsReadBack(solid.second, solid.first);
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    // GoogleTest accepts only letters, digits and underscores in a test name, so "a-b.stp" becomes
    // "a_b_stp".
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSolidsExport, ::testing::ValuesIn(occt_solids::ModelFiles()), TestName);
// Without the models folder there is nothing to instantiate.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModelSolidsExport);

TEST_F(MeshExportDocumentTest, NameGroupsAndMaterialsReachTheReader)
{
    AddSolid(BRepPrimAPI_MakeTorus(3, 1).Shape(), "ring", 1);
    AddSolid(BRepPrimAPI_MakeBox(2, 3, 4).Shape(), "Block part", 0);
    // The empty name makes the writers supply one: the checks below expect "object1" in OBJ and
    // LWO, and "obj1" in FBX.
    AddSolid(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), "", 0);
    const std::wstring path = Path("named.obj");
    ASSERT_TRUE(m_Database->SaveAs(path, c_NoUI, FileNameOptions()));
    const ReadBack read = Read(path);
    ASSERT_TRUE(read.read);
    // In OBJ the space in a name turns into an underscore, for objects and materials alike, so
    // "Block part" is looked up as "Block_part".
    for (const char* name : {"ring", "Block_part", "object1"})
        EXPECT_EQ(1u, read.nodes.count(name)) << name;
    ASSERT_EQ(1u, read.diffuse.count("Red_Paint"));
    EXPECT_NEAR(128.0 / 255, read.diffuse.at("Red_Paint").r, 1e-4);
    EXPECT_NEAR(64.0 / 255, read.diffuse.at("Red_Paint").g, 1e-4);
    EXPECT_NEAR(32.0 / 255, read.diffuse.at("Red_Paint").b, 1e-4);
    ASSERT_EQ(1u, read.diffuse.count("Default"));
    // Style 0 has colour 0, and it reaches the reader as white, not black.
    EXPECT_EQ(1.0f, read.diffuse.at("Default").r);
    EXPECT_EQ(0u, read.diffuse.count("Unused"));

    // The other writers keep the names as they are; 3DS objects are numbered.
    struct Case
    {
        const char* file;
        std::vector<std::string> nodes;
        bool materials;
    };
    // The numbers start differently: 3DS counts all three objects from 0, while LWO and FBX number
    // just the unnamed one, from 1. The false in the 3DS row leaves out the material checks for
    // that format.
    for (const Case& format : {Case{"named.lwo", {"ring", "Block part", "object1"}, true},
                               Case{"named.fbx", {"ring", "Block part", "obj1"}, true},
                               Case{"named.3ds", {"obj0", "obj1", "obj2"}, false}})
    {
        SCOPED_TRACE(format.file);
        ASSERT_TRUE(m_Database->SaveAs(Path(format.file), c_NoUI, FileNameOptions()));
        const ReadBack other = Read(Path(format.file));
        ASSERT_TRUE(other.read);
        for (const std::string& name : format.nodes)
            EXPECT_EQ(1u, other.nodes.count(name)) << name;
        if (!format.materials)
            continue;
        ASSERT_EQ(1u, other.diffuse.count("Red Paint"));
        EXPECT_NEAR(128.0 / 255, other.diffuse.at("Red Paint").r, 1e-4);
        EXPECT_NEAR(32.0 / 255, other.diffuse.at("Red Paint").b, 1e-4);
        EXPECT_EQ(1u, other.diffuse.count("Default"));
        EXPECT_EQ(0u, other.diffuse.count("Unused"));
    }
}

TEST_F(MeshExportDocumentTest, ExportsOnlyTheSelectionAndKeepsTheDocumentState)
{
    const CRefPtr<BRep> box = AddSolid(BRepPrimAPI_MakeBox(2, 3, 4).Shape(), "box");
    // Adding the box changed the document. Marking the present revision as the saved one makes it
    // clean, so that IsDirty at the end tells of the export alone.
    m_Database->SetSavedRevision(m_Database->GetRevision());
    m_Database->UpdateCurrentFileChanged();

    // Nothing selected: the writer's empty file.
    const std::wstring empty = Path("empty.stl");
    ASSERT_TRUE(m_Database->Export(empty, c_NoUI, FileNameOptions()));
    // A binary STL without facets is its 80-byte header and the 4-byte facet count.
    EXPECT_EQ(84, ReadAll(empty).size());

    box->SetSelected(true);
    const std::wstring one = Path("one.stl");
    ASSERT_TRUE(m_Database->Export(one, c_NoUI, FileNameOptions()));
    // A box has 6 faces of two triangles each, and a binary facet takes 50 bytes: 84 + 12 * 50 =
    // 684.
    EXPECT_EQ(84 + 12 * 50, ReadAll(one).size());
    // The previews came and went: the document neither holds them nor counts as changed.
    EXPECT_EQ(1u, m_Database->GetObjectCount());
    EXPECT_FALSE(m_Database->IsDirty());
    EXPECT_FALSE(box->IsHidden());
    EXPECT_TRUE(box->IsSelected());
}

TEST_F(MeshExportDocumentTest, SketchUpExportSaysItIsNotAvailableAndKeepsTheOldFile)
{
    AddSolid(BRepPrimAPI_MakeBox(2, 3, 4).Shape(), "box");
    const std::wstring path = Path("a.skp");
    QFile old(QString::fromStdWString(path));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old model");
    old.close();
    EXPECT_FALSE(m_Database->SaveAs(path, c_NoUI, FileNameOptions()));
    ASSERT_EQ(1u, m_Messages.size());
    EXPECT_EQ(L"Mesh format not available dialog title: SKP not available dialog text\n" + path, m_Messages.front());
    EXPECT_EQ("the old model", ReadAll(path));
    // The listing includes hidden files, so a temporary file left beside the old model under a
    // name containing "a" would show up here.
    EXPECT_EQ(QStringList{"a.skp"}, QDir(m_Dir.path()).entryList({"*a*"}, QDir::Files | QDir::Hidden));
}

TEST(OrderMeshesBySourceTest, MeshesFollowTheirBRepsWhateverTheirArrival)
{
    BRep::CreateOptions options;
    options.noMeshes = true;
    BRepList breps;
    for (int i = 0; i < 3; ++i)
        breps.emplace_back(BRep::Create(FromOcctShape(*GetIwContext(), BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 0.001),
                                        options));
    // Entry i is the index of the B-rep that mesh i comes from, and each mesh is named after its
    // place in this list, so the final names tell where each one went.
    const std::vector<int> arrival = {2, 0, 2, 1, 0};
    MeshObjectList meshes;
    for (size_t i = 0; i < arrival.size(); ++i)
    {
        meshes.push_back(Triangle(std::to_wstring(i).c_str()));
        meshes.back()->sourceBRep = std::next(breps.begin(), arrival[i])->Get();
    }
    OrderMeshesBySource(breps, meshes);
    std::vector<std::wstring> order;
    for (const CRefPtr<MeshObject>& mesh : meshes)
        order.push_back(mesh->GetName());
    // B-rep 0 has meshes 1 and 4, B-rep 1 has mesh 3, and B-rep 2 has meshes 0 and 2. Meshes of
    // the same B-rep keep the order in which they arrived.
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"4", L"3", L"0", L"2"}), order);
}

// Works in a sub-folder "save" that starts with just an old OBJ and its material file, so that a
// listing of it shows exactly what a failed export left or removed.
class MeshExportFailureTest : public MeshExportDocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_Dir.path()).mkpath("save"));
        Write("save/old.obj", "the old obj");
        Write("save/old.mtl", "the old mtl");
        AddSolid(BRepPrimAPI_MakeTorus(3, 1).Shape(), "torus");
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        // The file is closed, and its bytes flushed, when the local QFile goes out of scope, so
        // the export that follows finds the old content on disk.
        QFile file(QString::fromStdWString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A save as a full disk cuts it short: no file grows past `bytes`.
    bool SaveWithFileSizeLimit(const char* name, rlim_t bytes)
    {
        // The limit holds for the whole process and ends when this function returns. The save has
        // finished by then, and the checks and later writes of the test run without it.
        const ScopedFileSizeLimit full(bytes);
        return m_Database->SaveAs(Path(name), c_NoUI, FileNameOptions());
    }
    QStringList Saved() const
    {
        // Hidden entries are listed so that leftover temporary files are seen, and folders count
        // as well. entryList sorts by name, which the expected lists rely on.
        return QDir(m_Dir.filePath("save")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(MeshExportFailureTest, AWriteThatStopsHalfWayLeavesBothOldFiles)
{
    // The limit has to stay below the size of the torus as OBJ; with a coarser angle or a simpler
    // solid the save could fit and would then succeed.
    const bool saved = SaveWithFileSizeLimit("save/old.obj", 64 * 1024);

    EXPECT_FALSE(saved);
    EXPECT_EQ("the old obj", ReadAll(Path("save/old.obj")));
    // The two files belong together: the material file has to stay old as well, or the old OBJ
    // would be left with the materials of the new one.
    EXPECT_EQ("the old mtl", ReadAll(Path("save/old.mtl")));
    EXPECT_EQ((QStringList{"old.mtl", "old.obj"}), Saved());
    ASSERT_FALSE(m_Messages.empty());
    EXPECT_NE(std::wstring::npos, m_Messages.back().find(L"old.obj"));
}

TEST_F(MeshExportFailureTest, LibraryWritersCutShortByAFullDiskKeepTheOldFile)
{
    for (const char* name : {"save/old.3ds", "save/old.lwo", "save/old.fbx"})
    {
        SCOPED_TRACE(name);
        Write(name, "the old file");
        // Cleared for each format, so that the count of one below means one message per failed
        // save and not a running total.
        m_Messages.clear();
        const bool saved = SaveWithFileSizeLimit(name, 16 * 1024);

        EXPECT_FALSE(saved);
        EXPECT_EQ("the old file", ReadAll(Path(name)));
        ASSERT_EQ(1u, m_Messages.size());
        // mid(5) drops "save/" from the name, so the message is searched for the bare file name,
        // such as "old.3ds".
        EXPECT_NE(std::wstring::npos, m_Messages.back().find(QString(name).mid(5).toStdWString()));
    }
    EXPECT_EQ((QStringList{"old.3ds", "old.fbx", "old.lwo", "old.mtl", "old.obj"}), Saved());
}

TEST_F(MeshExportFailureTest, AMaterialFileThatCannotBeWrittenKeepsTheOldOBJ)
{
    Write("save/blocked.obj", "the old obj");
    // A folder with the name of the material file stands in its way, so no file can be put there.
    // Unlike a permission, this also stops a test that runs as root.
    ASSERT_TRUE(QDir(m_Dir.path()).mkpath("save/blocked.mtl"));
    EXPECT_FALSE(m_Database->SaveAs(Path("save/blocked.obj"), c_NoUI, FileNameOptions()));
    // Nothing blocks the OBJ itself. It has to stay old because its material file could not be
    // replaced with it.
    EXPECT_EQ("the old obj", ReadAll(Path("save/blocked.obj")));
    EXPECT_EQ((QStringList{"blocked.mtl", "blocked.obj", "old.mtl", "old.obj"}), Saved());
    EXPECT_FALSE(m_Messages.empty());

    // The same export with room to write replaces both.
    EXPECT_TRUE(m_Database->SaveAs(Path("save/old.obj"), c_NoUI, FileNameOptions()));
    // The reference is the bare file name without the folder, so the pair still fits together
    // after being moved. The torus has style 0, which makes "Default" the first material.
    EXPECT_TRUE(ReadAll(Path("save/old.obj")).startsWith("mtllib old.mtl\n"));
    EXPECT_TRUE(ReadAll(Path("save/old.mtl")).startsWith("newmtl Default\n"));
}
} // namespace
