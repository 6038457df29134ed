// The exchange options the way a user changes them: assigned to qor.settings (as the Options dialog does),
// then an export run from a command script.  The settings file says otherwise on purpose: it is written
// only at shutdown, so a writer that still read it would miss the change.

#include "../objectmodel/ScriptDocumentTest.h"

#include "MeshFixtures.h"

#include "database/FileNameOptions.h"
#include "database/GeometryDatabase.h"
#include "kernel/KernelContext.h"
#include "objectmodel/FileExchangeOptions.h"
#include "objects/BRep.h"
#include "runtime/Log.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace
{
using namespace mesh_fixtures;

class ExchangeOptionsTest : public ScriptDocumentTest
{
protected:
    std::wstring Path(const char* name) const { return m_Dir.filePath(name).toStdWString(); }

    // A 2 x 3 x 4 box from the origin, selected for the export.
    void AddBox(const wchar_t* name)
    {
        CRefPtr<BRep> box(
            BRep::Create(FromOcctShape(*GetIwContext(), BRepPrimAPI_MakeBox(2, 3, 4).Shape(), 0.001),
                         BRep::CreateOptions()));
        ASSERT_TRUE(box);
        box->SetName(name);
        GetGeometryDatabase()->AddObject(box.Get());
        box->SetSelected(true);
    }

    // Assigns the options, then exports every object to the file; the script's answer.
    std::wstring Export(const std::wstring& assignments, const char* name)
    {
        return Run(assignments + L" return qor.geometryDatabase.fileExport('" + Path(name) +
                   L"', 'noui=yes;angle=5');");
    }
};

TEST_F(ExchangeOptionsTest, AnOptionAssignedInAScriptReachesTheNextExport)
{
    StartWith("[STL Export]\nFileType=Ascii\n[OBJ Export]\nSwapAxes=n\nWriteMtlFile=y\n"
              "[Mesh Export]\nCombineSameNamedObjects=y\n");
    AddBox(L"Part");
    AddBox(L"part");
    const auto anyVertexEndsWith = [](const QByteArray& obj, const std::string& tail)
    {
        const std::vector<std::string> vertices = LinesStartingWith(obj, "v ");
        return std::any_of(vertices.begin(), vertices.end(),
                           [&](const std::string& v) {
                               return v.size() > tail.size() &&
                                      v.compare(v.size() - tail.size(), tail.size(), tail) == 0;
                           });
    };

    ASSERT_EQ(Export(L"qor.settings.stlExportFileType = 'Binary';", "a.stl"), L"true");
    const QByteArray binary = ReadAll(Path("a.stl"));
    ASSERT_GT(binary.size(), 84);
    uint32_t facets = 0;
    std::memcpy(&facets, binary.constData() + 80, 4);
    EXPECT_GT(facets, 0u);
    EXPECT_EQ(binary.size(), 84 + 50 * qsizetype(facets));
    ASSERT_EQ(Export(L"qor.settings.stlExportFileType = 'ascii';", "b.stl"), L"true");
    EXPECT_TRUE(ReadAll(Path("b.stl")).startsWith("solid "));

    ASSERT_EQ(Export(L"", "a.obj"), L"true");
    const QByteArray zUp = ReadAll(Path("a.obj"));
    EXPECT_TRUE(anyVertexEndsWith(zUp, " 4.00000000")) << "the file's Z-Up keeps the height in z";
    EXPECT_EQ(LinesStartingWith(zUp, "g ").size(), 1u) << "names equal but for case share a group";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdWString(Path("a.mtl"))));

    ASSERT_EQ(
        Export(L"var s = qor.settings; s.objExportOrientation = 'Y-Up'; s.objExportWriteMtlFile = false;"
               L" s.meshExportCombineSameNamedObjects = false;",
               "b.obj"),
        L"true");
    const QByteArray yUp = ReadAll(Path("b.obj"));
    EXPECT_TRUE(anyVertexEndsWith(yUp, " -3.00000000")) << "Y-Up turns the depth into minus z";
    EXPECT_FALSE(anyVertexEndsWith(yUp, " 4.00000000"));
    EXPECT_EQ(LinesStartingWith(yUp, "g ").size(), 2u);
    EXPECT_TRUE(LinesStartingWith(yUp, "mtllib").empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(Path("b.mtl"))));

    // Nothing was written to the settings file on the way.
    EXPECT_EQ(Saved(L"STL Export", L"FileType"), L"Ascii");
    EXPECT_EQ(Saved(L"OBJ Export", L"SwapAxes"), L"n");
}

// A settings file spoilt by hand: the broken grid and exchange values keep their defaults, each is named in
// the log, and the keys and sections around them load as written.
TEST_F(ExchangeOptionsTest, BrokenGridAndExchangeValuesLoadAsDefaultsWithAMessage)
{
    StartWith("[Grid]\nGridSize=wide\nNumSections=12\n[STL Export]\nUnitsConversion=Inches\n"
              "[OBJ Export]\nScale=nan\nNumDecimalPlaces=-3\nWriteMtlFile=n\n[SubD Import]\nPatchStyle=Huge\n"
              "[Selection]\nMultipleSelectMode=OnlyWithShiftKey\n");
    EXPECT_EQ(Run(L"var s = qor.settings, g = qor.grid; return [g.size, g.sections, s.objExportScaleFactor,"
                  L" s.objExportWriteMtlFile, s.subDImportPatchStyle, s.stlExportUnitsConversion,"
                  L" qor.selection.multipleSelectMode].join('|');"),
              L"1|12|1|false|FewerPatchesMoreControlPoints|Inches|OnlyWithShiftKey");
    EXPECT_EQ(GetFileExchangeOptions().objNumDecimalPlaces, 8u);
    const std::string log = ReadLog();
    for (const char* line :
         {"settings [Grid] GridSize=wide is not usable", "settings [OBJ Export] Scale=nan is not usable",
          "settings [OBJ Export] NumDecimalPlaces=-3 is not usable",
          "settings [SubD Import] PatchStyle=Huge is not usable"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}
// The open and save dialogs take their options from the settings object as the writers do: restoring the
// import and export defaults brings the excluded STEP filter back at once.
TEST_F(ExchangeOptionsTest, TheFileDialogsFollowTheSettingsObject)
{
    StartWith("[FileDialog]\nExcludeFileTypes=stp\nAllSupportedAtBottom=y\n");
    const auto offersStep = []
    {
        std::vector<FileFilterInfo> filters;
        ScreenFilters(c_OpenFileFilters, std::size(c_OpenFileFilters), filters);
        return std::any_of(filters.begin(), filters.end(), [](const FileFilterInfo& filter)
                           { return std::wstring(filter.patterns).find(L"*.stp") != std::wstring::npos; });
    };
    EXPECT_FALSE(offersStep());
    EXPECT_TRUE(GetFileDialogOptions().allSupportedAtBottom);
    Run(L"qor.settings.restoreDefaults('importexport');");
    EXPECT_TRUE(offersStep());
    EXPECT_FALSE(GetFileDialogOptions().allSupportedAtBottom);
}
} // namespace
