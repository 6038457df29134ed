#include "DocumentFilesFixture.h"

#include "database/FileNameOptions.h"
#include "database/ImportPlacement.h"
#include "database/UndoManager.h"
#include "runtime/InstanceMessages.h"
#include "runtime/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{
TEST(FileNameOptionsTest, LeadingOptionsQuotesAndSuffixes)
{
    std::wstring name = L"  filetype=\"IGES files\" filetype=STEP \"/tmp/a b.stp\"";
    FileNameOptions options;
    ParseFileNameOptions(name, options);
    EXPECT_EQ(options.at(L"filetype"), L"STEP");
    TrimQuotes(name);
    EXPECT_EQ(name, L"/tmp/a b.stp");

    const struct
    {
        const wchar_t* name;
        const wchar_t* left;
        OpenBehavior_Type behavior;
    } cases[] = {
        {L"/tmp/a.3dm readonly", L"/tmp/a.3dm", OpenBehavior_ReadOnly},
        {L"/tmp/a.3dmTEMPLATE", L"/tmp/a.3dm", OpenBehavior_Template},
        {L"readonly", L"readonly", OpenBehavior_Normal},
        {L"/tmp/a.3dm", L"/tmp/a.3dm", OpenBehavior_Normal},
        {L"/tmp/x template readonly", L"/tmp/x template", OpenBehavior_ReadOnly},
    };
    for (const auto& c : cases)
    {
        std::wstring n = c.name;
        EXPECT_EQ(TakeOpenBehaviorSuffix(n), c.behavior) << c.name;
        EXPECT_EQ(n, c.left) << c.name;
    }
}

TEST_F(DocumentFilesTest, FileTypeOptionChoosesTheDialogFilter)
{
    EXPECT_FALSE(m_Database->Open(L"", OpenBehavior_Normal, true, {{L"filetype", L"IGES"}}));
    ASSERT_EQ(m_Dialogs, 1);
    EXPECT_STREQ(m_DialogFilters.at(m_DialogIndex).description, L"IGES (*.igs; *.iges)");
    EXPECT_STREQ(m_DialogFilters.front().description, L"All supported");
    EXPECT_STREQ(m_DialogFilters.at(1).description, L"OpenNURBS 3DM (*.3dm)");

    m_Database->Open(L"", OpenBehavior_Normal, true, {{L"filetype", L"all"}});
    EXPECT_STREQ(m_DialogFilters.at(m_DialogIndex).description, L"All supported");
}

TEST_F(DocumentFilesTest, ExcludedFileTypesAreScreened)
{
    Settings.SetString(L"FileDialog", L"ExcludeFileTypes", L"stp, igs");
    Settings.SetValue(L"FileDialog", L"AllSupportedAtBottom", true);
    m_Database->Open(L"", OpenBehavior_Normal, true, {});
    std::vector<std::wstring> labels;
    for (const FileFilterInfo& filter : m_DialogFilters)
        labels.push_back(filter.description);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"OpenNURBS 3DM (*.3dm)", L"SAT (*.sat)",
                                                 L"Illustrator (*.ai; *.eps)", L"PDF (*.pdf)", L"DXF (*.dxf)",
                                                 L"All supported"}));
}

TEST_F(DocumentFilesTest, OpenNamesTheDocumentAndLeavesItClean)
{
    const std::wstring path = PathOf("model.3dm");
    WriteFile(path, "3");
    AddObjects(1);
    ASSERT_TRUE(m_Database->Open(path, OpenBehavior_ReadOnly, true, {}));
    EXPECT_EQ(m_Database->GetObjectCount(), 3u);
    EXPECT_EQ(m_Database->GetCurrentFileName(), path);
    EXPECT_TRUE(m_Database->IsReadOnly());
    EXPECT_FALSE(m_Database->IsDirty());

    // A read-only document asks for a new name on a plain save.
    EXPECT_FALSE(m_Database->Save());
    EXPECT_EQ(m_Dialogs, 1);
    EXPECT_EQ(ReadFile(path), "3");
}

// Other windows ask which file this one has open: their window list names it.
TEST_F(DocumentFilesTest, OtherWindowsLearnTheFileThisOneHasOpen)
{
    // A runtime folder of its own keeps the question away from running applications.
    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const std::wstring path = PathOf("model.3dm");
    WriteFile(path, "3");
    ASSERT_TRUE(m_Database->Open(path, OpenBehavior_Normal, true, {}));

    g_Initialized = true;
    std::vector<MacWindowFile> list;
    MacGetWindowFiles(list);
    g_Initialized = false;
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].filePath, path);
    EXPECT_EQ(list[0].displayName, L"model.3dm");
}

TEST_F(DocumentFilesTest, ForeignOpenTakesA3dmNameOnlyWithTheSetting)
{
    const std::wstring path = PathOf("x.STEP");
    WriteFile(path, "1");
    ASSERT_TRUE(m_Database->Open(path, OpenBehavior_Normal, true, {}));
    EXPECT_TRUE(m_Database->GetCurrentFileName().empty());

    Settings.SetValue(L"Settings", L"SetNameWhenOpeningAllFileTypes", true);
    m_Database = CreateDocumentGeometryDatabase();
    ASSERT_TRUE(m_Database->Open(path, OpenBehavior_Normal, true, {}));
    EXPECT_EQ(m_Database->GetCurrentFileName(), PathOf("x.3DM"));
    EXPECT_TRUE(m_Database->IsDirty());
}

TEST_F(DocumentFilesTest, FailedOpenKeepsTheDocument)
{
    const std::wstring named = PathOf("kept.3dm");
    WriteFile(named, "2");
    ASSERT_TRUE(m_Database->Open(named, OpenBehavior_Normal, true, {}));
    AddObjects(1);
    m_Database->SetNotes(L"my notes");
    const std::wstring broken = PathOf("broken.3dm");
    WriteFile(broken, "not a model");

    EXPECT_FALSE(m_Database->Open(broken, OpenBehavior_Normal, true, {}));
    EXPECT_EQ(m_Database->GetObjectCount(), 3u);
    EXPECT_EQ(m_Database->GetCurrentFileName(), named);
    EXPECT_EQ(m_Database->GetNotes(), L"my notes");
    EXPECT_TRUE(m_Database->IsDirty());
}

// A script that adds an object and then opens a file it cannot read keeps its addition in its one step.
TEST_F(DocumentFilesTest, FailedOpenInACommandKeepsTheCommandsEarlierChangesForUndo)
{
    AddObjects(1);
    const std::wstring broken = PathOf("broken.3dm");
    WriteFile(broken, "not a model");
    UndoManager& undo = GetUndoManager();
    undo.ClearAll();
    undo.OnCommandStart();
    m_Database->AddObject(CreatePointObject({5, 0, 0}));
    EXPECT_FALSE(m_Database->Open(broken, OpenBehavior_Normal, true, {}));
    undo.OnCommandEnd(L"Script");

    ASSERT_EQ(m_Database->GetObjectCount(), 2u);
    ASSERT_EQ(undo.GetUndoCount(), 1u);
    undo.ExecUndo();
    EXPECT_EQ(m_Database->GetObjectCount(), 1u) << "the step undoes the script's addition";
    undo.ExecRedo();
    EXPECT_EQ(m_Database->GetObjectCount(), 2u);
}

// A type that no reader takes is said so, and neither an open nor an import touches the document.
TEST_F(DocumentFilesTest, UnknownTypeOpenOrImportTellsTheUserAndKeepsTheDocument)
{
    const std::wstring named = PathOf("kept.3dm");
    WriteFile(named, "2");
    ASSERT_TRUE(m_Database->Open(named, OpenBehavior_Normal, true, {}));
    const std::wstring path = PathOf("mesh.obj");
    WriteFile(path, "1");
    EXPECT_FALSE(m_Database->Open(path, OpenBehavior_Normal, true, {}));
    EXPECT_FALSE(m_Database->Import(path, false, {}));
    EXPECT_EQ(m_Database->GetObjectCount(), 2u);
    EXPECT_EQ(m_Database->GetCurrentFileName(), named);
    EXPECT_FALSE(m_Database->IsDirty());
    EXPECT_EQ(m_ReadPaths.size(), 1u);
    ASSERT_EQ(m_Messages.size(), 2u);
    for (const std::wstring& message : m_Messages)
        EXPECT_NE(message.find(path), std::wstring::npos);
}

TEST_F(DocumentFilesTest, NewDocumentOpensTheStartupTemplateWhenFound)
{
    const std::wstring templatePath = PathOf("start.3dm");
    WriteFile(templatePath, "4");
    m_Database->SetStartupTemplate(templatePath);
    ASSERT_TRUE(m_Database->FileNew(true));
    EXPECT_EQ(m_Database->GetObjectCount(), 4u);
    EXPECT_TRUE(m_Database->GetCurrentFileName().empty());
    EXPECT_FALSE(m_Database->IsDirty());

    m_Database->SetStartupTemplate(PathOf("missing-template-file.3dm"));
    ASSERT_TRUE(m_Database->FileNew(true));
    EXPECT_EQ(m_Database->GetObjectCount(), 0u);
    EXPECT_EQ(m_ReadPaths.size(), 1u);
}

TEST_F(DocumentFilesTest, SaveAsNamesTheDocumentAndExportKeepsTheName)
{
    AddObjects(2);
    AddObjects(1, true);
    const std::wstring path = PathOf("saved.3dm");
    ASSERT_TRUE(m_Database->SaveAs(path, L"", {}));
    EXPECT_EQ(ReadFile(path), "3");
    EXPECT_EQ(m_Database->GetCurrentFileName(), path);
    EXPECT_FALSE(m_Database->IsDirty());
    const QString file = QString::fromStdWString(path);
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadOther); // not the temporary file's 0600
    // A save keeps the old file's permissions.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    ASSERT_TRUE(m_Database->Save());
    // Qt's user, group and other bits: rw-r-----.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0777u, 0x0640u);

    AddObjects(1);
    const std::wstring exported = PathOf("part.3dm");
    ASSERT_TRUE(m_Database->Export(exported, L"", {}));
    EXPECT_EQ(ReadFile(exported), "1");
    EXPECT_EQ(m_WriteMethods.back(), SaveMethod_Selected);
    EXPECT_EQ(m_Database->GetCurrentFileName(), path);
    EXPECT_TRUE(m_Database->IsDirty());

    // A foreign type is written but does not name the document.
    ASSERT_TRUE(m_Database->SaveAs(PathOf("copy.igs"), L"", {}));
    EXPECT_EQ(m_Database->GetCurrentFileName(), path);
    EXPECT_TRUE(m_Database->IsDirty());
    // A type that no writer takes is said so, and nothing is written.
    EXPECT_FALSE(m_Database->SaveAs(PathOf("copy.xyz"), L"", {}));
    EXPECT_FALSE(m_Database->Export(PathOf("part.xyz"), L"", {}));
    EXPECT_EQ(m_Messages.size(), 2u);
    EXPECT_EQ(QDir(m_Dir.path()).entryList({"*.xyz"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(DocumentFilesTest, FailedSaveKeepsTheOldFileAndTheDocumentModified)
{
    const std::wstring path = PathOf("model.3dm");
    AddObjects(2);
    ASSERT_TRUE(m_Database->SaveAs(path, L"", {}));
    AddObjects(1);

    m_WriterFails = true;
    EXPECT_FALSE(m_Database->Save());
    EXPECT_EQ(ReadFile(path), "2");
    EXPECT_TRUE(m_Database->IsDirty());
    EXPECT_FALSE(m_Messages.empty());
    EXPECT_EQ(QDir(m_Dir.path()).entryList({"*.3dm"}, QDir::Files | QDir::Hidden), QStringList{"model.3dm"});

    // A folder that cannot be written to fails the same way, before any writer runs.
    m_WriterFails = false;
    const size_t writes = m_WriteMethods.size();
    EXPECT_FALSE(m_Database->SaveAs(PathOf("no-such-folder/model.3dm"), L"", {}));
    EXPECT_EQ(m_WriteMethods.size(), writes);
    EXPECT_TRUE(m_Database->IsDirty());
    EXPECT_EQ(m_Database->GetCurrentFileName(), path);

    // A missing writer is a failure too.
    GetFileExchangeLinks().saveRhinoFile = nullptr;
    EXPECT_FALSE(m_Database->Save());
    EXPECT_TRUE(m_Database->IsDirty());
}

TEST_F(DocumentFilesTest, IncrementalSaveTakesTheNextFreeNumber)
{
    AddObjects(1);
    WriteFile(PathOf("a9.3dm"), "1");
    ASSERT_TRUE(m_Database->Open(PathOf("a9.3dm"), OpenBehavior_Normal, true, {}));
    WriteFile(PathOf("a10.3dm"), "0");
    ASSERT_TRUE(m_Database->IncrementalSave());
    EXPECT_EQ(m_Database->GetCurrentFileName(), PathOf("a11.3dm"));
    EXPECT_EQ(ReadFile(PathOf("a11.3dm")), "1");
}

TEST_F(DocumentFilesTest, SaveChangesQuestion)
{
    // Changed but empty: nothing to lose, no question.
    AddObjects(1);
    m_Database->DestroyAllGeometry();
    EXPECT_TRUE(m_Database->IsDirty());
    EXPECT_TRUE(m_Database->PromptSaveChanges());
    EXPECT_EQ(m_Questions, 0);

    // Without the page the native question decides; its cancel stops the new document.
    AddObjects(2);
    EXPECT_FALSE(m_Database->FileNew(false));
    EXPECT_EQ(m_Questions, 1);
    EXPECT_EQ(m_Database->GetObjectCount(), 2u);

    // The page's answers: closed without a result or cancel stop, discard goes on, save saves first.
    int pageResult = 0;
    bool pageClosed = true;
    GetDocumentFileServices().promptSaveChangesPage = [&](bool& closed, int& result)
    {
        closed = pageClosed;
        result = pageResult;
        return true;
    };
    pageClosed = false;
    EXPECT_FALSE(m_Database->PromptSaveChanges());
    pageClosed = true;
    pageResult = -1;
    EXPECT_FALSE(m_Database->PromptSaveChanges());
    pageResult = 1;
    EXPECT_TRUE(m_Database->PromptSaveChanges());
    pageResult = 2;
    m_DialogAnswer = PathOf("answer.3dm");
    EXPECT_TRUE(m_Database->PromptSaveChanges());
    EXPECT_EQ(ReadFile(PathOf("answer.3dm")), "2");
    m_WriterFails = true;
    AddObjects(1);
    EXPECT_FALSE(m_Database->PromptSaveChanges());
}

TEST_F(DocumentFilesTest, CrashSaveLeavesNameAndStateAlone)
{
    AddObjects(2);
    m_DialogAnswer = PathOf("rescued.3dm");
    EXPECT_TRUE(m_Database->CrashSave());
    EXPECT_EQ(ReadFile(PathOf("rescued.3dm")), "2");
    EXPECT_TRUE(m_Database->GetCurrentFileName().empty());
    EXPECT_TRUE(m_Database->IsDirty());
    m_WriterFails = true;
    EXPECT_FALSE(m_Database->CrashSave());
}

TEST_F(DocumentFilesTest, ImportAddsSelectedObjects)
{
    AddObjects(1);
    const std::wstring path = PathOf("more.igs");
    WriteFile(path, "2");
    ASSERT_TRUE(m_Database->Import(path, false, {}));
    std::vector<GeomObjectBase*> selected;
    m_Database->GetSelectedObjects(selected);
    EXPECT_EQ(m_Database->GetObjectCount(), 3u);
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_FALSE(m_Database->Import(PathOf("x.stl"), false, {}));

    // A part import whose placement the user cancels: its objects go again.
    const ImportPlacementServices saved = GetImportPlacementServices();
    GetImportPlacementServices().placeObjects = [](const std::vector<GeomObjectBase*>&, const BaseParamPlane<double>&)
    { return PlacementOutcome::Cancelled; };
    EXPECT_FALSE(m_Database->Import(path, true, {}));
    EXPECT_EQ(m_Database->GetObjectCount(), 3u);
    GetImportPlacementServices() = saved;
}
} // namespace
