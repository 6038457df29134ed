// The document's file commands: new, open (normal, template, read-only), save, save as, incremental save,
// import, SubD import, export, the save-changes question and the crash save. Readers and writers are picked
// by the file's extension and reached through the file-exchange links.

#include "database/DatabaseServices.h"
#include "database/DocumentFileServices.h"
#include "database/DocumentFileWrite.h"
#include "database/GeometryDatabase.h"
#include "database/FileNameOptions.h"
#include "database/ImportPlacement.h"
#include "database/Styles.h"
#include "runtime/AppFolders.h"
#include "runtime/DialogServices.h"
#include "runtime/FileUtils.h"
#include "runtime/InstanceMessages.h"

#include <QMessageBox>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <vector>

namespace
{
// Shown once for a type that no installed reader handles.
void ReportNoFileReader(const std::wstring& path)
{
    ShowMessageBox(L"File type not supported dialog title",
                   GetDialogText(L"File type not supported dialog text") + L"\n" + path, c_MessageBoxOK);
}

// Shown once for a type that no installed writer handles: nothing was written.
void ReportNoFileWriter(const std::wstring& path)
{
    ShowMessageBox(L"File type not written dialog title",
                   GetDialogText(L"File type not written dialog text") + L"\n" + path, c_MessageBoxOK);
}

bool IsDrawingType(GeometryFile_Type type)
{
    return type == GeometryFile_AI || type == GeometryFile_PDF || type == GeometryFile_DXF;
}

bool IsTranslatorType(GeometryFile_Type type)
{
    return type == GeometryFile_IGES || type == GeometryFile_SAT || type == GeometryFile_STEP;
}

bool IsMeshType(GeometryFile_Type type)
{
    return type >= GeometryFile_OBJ && type <= GeometryFile_SKP;
}

// Reads a file of an openable type with the method; false when no reader is installed or it failed.
bool LoadFile(const std::wstring& path, GeometryFile_Type type, LoadMethod_Type method,
              ObjectRefList* objects, BaseParamPlane<double>* frame)
{
    const FileExchangeLinks& links = GetFileExchangeLinks();
    if (type == GeometryFile_3DM && links.loadRhinoFile)
        return links.loadRhinoFile(path, method, objects, frame);
    if (IsTranslatorType(type) && links.loadHWFile)
        return links.loadHWFile(path, type, method, objects);
    if (IsDrawingType(type) && links.loadDrawingFile)
        return links.loadDrawingFile(path, type, method, objects);
    ReportNoFileReader(path);
    return false;
}

// The native question used when the save-changes page cannot be shown; cancel is its default, so a
// missing page never throws changes away.
int AskSaveChangesNatively()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        GetDialogParentWindow(), QString::fromStdWString(GetDialogText(L"Save changes dialog title")),
        QString::fromStdWString(GetDialogText(L"Save changes dialog text")),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Save ? 0 : answer == QMessageBox::Discard ? 1 : -1;
}

// What an open keeps of the document until its reader has succeeded.
struct DocumentSnapshot
{
    std::vector<CRefPtr<GeomObjectBase>> objects;
    std::wstring fileName;
    bool readOnly = false;
    bool dirty = false;
    std::wstring notes;
    UnitSystem_Type units = UnitSystem_None;
    DistanceDisplay_Type display = DistanceDisplay_Decimal;
    std::vector<CRefPtr<ObjectStyle>> styles;
    uint32_t activeStyle = 0;
};

// Other windows ask which file this one has open: their Window menu names it, and opening a file already
// open here brings this window to the front instead.
const bool s_PathProviderInstalled = []
{
    SetCurrentDocumentPathProvider(
        []
        {
            const GeometryDatabase* database = GetGeometryDatabase();
            return database ? database->GetCurrentFileName() : std::wstring();
        });
    return true;
}();
} // namespace

DocumentFileServices& GetDocumentFileServices()
{
    static DocumentFileServices* services = new DocumentFileServices;
    return *services;
}

FileExchangeLinks& GetFileExchangeLinks()
{
    static FileExchangeLinks* links = new FileExchangeLinks;
    return *links;
}

bool ShowOpenFileDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                        unsigned& filterIndex, const std::wstring& title, bool* readOnly)
{
    const DocumentFileServices& services = GetDocumentFileServices();
    if (services.openFileDialog)
        return services.openFileDialog(path, filters, count, filterIndex, title, readOnly);
    return ::GetOpenFileNameDialog(path, filters, count, filterIndex, title, readOnly);
}

bool ShowSaveFileDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                        unsigned& filterIndex, const std::wstring& title)
{
    const DocumentFileServices& services = GetDocumentFileServices();
    if (services.saveFileDialog)
        return services.saveFileDialog(path, filters, count, filterIndex, title);
    return ::GetSaveFileNameDialog(path, filters, count, filterIndex, title);
}

bool GeometryDatabase::GetOpenFileNameDialog(std::wstring& path, unsigned& filterIndex,
                                             const std::wstring& title, bool* readOnly,
                                             const FileNameOptions& options)
{
    std::vector<FileFilterInfo> filters;
    ScreenFilters(c_OpenFileFilters, std::size(c_OpenFileFilters), filters);
    filters.insert(filters.begin(), c_3DMFileFilter);
    if (GetFileDialogOptions().allSupportedAtBottom)
        filters.push_back(c_AllSupportedFileFilter);
    else
        filters.insert(filters.begin(), c_AllSupportedFileFilter);
    SetFilterFromOptions(filterIndex, filters, options);
    return ShowOpenFileDialog(path, filters.data(), static_cast<unsigned>(filters.size()), filterIndex, title,
                              readOnly);
}

bool GeometryDatabase::GetSaveFileNameDialog(std::wstring& path, unsigned& filterIndex,
                                             const std::wstring& title, const FileNameOptions& options)
{
    std::vector<FileFilterInfo> filters;
    ScreenFilters(c_SaveFileFilters, std::size(c_SaveFileFilters), filters);
    filters.insert(filters.begin(), c_3DMFileFilter);
    SetFilterFromOptions(filterIndex, filters, options);
    return ShowSaveFileDialog(path, filters.data(), static_cast<unsigned>(filters.size()), filterIndex,
                              title);
}

void GeometryDatabase::ChangeCurrentFileName(const std::wstring& name)
{
    if (name == m_CurrentFileName)
        return;
    m_CurrentFileName = name;
    if (GetDocumentFileServices().setWindowTitle)
        GetDocumentFileServices().setWindowTitle(name);
    GetPropertyChangeEventSource().NotifyChanged(L"currentFileName");
    GetPropertyChangeEventSource().NotifyChanged(L"currentFileNameDir");
}

void GeometryDatabase::SetCurrentFileName(const std::wstring& path, OpenBehavior_Type behavior)
{
    const std::wstring name = behavior == OpenBehavior_Template ? std::wstring() : path;
    if (!name.empty() && GetDocumentFileServices().addRecentFile)
        GetDocumentFileServices().addRecentFile(name, behavior);
    m_ReadOnly = behavior == OpenBehavior_ReadOnly;
    m_SavedRevision = m_Revision;
    ChangeCurrentFileName(name);
    UpdateCurrentFileChanged();
}

void GeometryDatabase::SetCurrentFileNameForeign(const std::wstring& path, OpenBehavior_Type behavior)
{
    if (!m_SetNameForAllFileTypes)
        return;
    std::wstring name;
    if (behavior != OpenBehavior_Template)
    {
        const std::wstring extension = GetFileExtension(path, true);
        const bool upper =
            std::any_of(extension.begin(), extension.end(), [](wchar_t c) { return std::iswupper(c); });
        name = path.substr(0, path.size() - extension.size()) + (upper ? L".3DM" : L".3dm");
    }
    m_ReadOnly = behavior == OpenBehavior_ReadOnly;
    m_SavedRevision = 0;
    ChangeCurrentFileName(name);
    UpdateCurrentFileChanged();
}

bool GeometryDatabase::FindStartupTemplate(std::wstring& out) const
{
    out.clear();
    if (m_StartupTemplate.empty())
        return false;
    const std::wstring fileName = GetFileFileName(m_StartupTemplate);
    for (const std::wstring& candidate :
         {m_StartupTemplate, GetProcessDir() + fileName, GetAppDataDir() + fileName})
    {
        if (FileExists(candidate))
        {
            out = candidate;
            return true;
        }
    }
    return false;
}

void GeometryDatabase::PrepareNewFile(bool forLoading)
{
    const DocumentFileServices& services = GetDocumentFileServices();
    auto call = [](const std::function<void()>& f)
    {
        if (f)
            f();
    };
    DestroyAllGeometry();
    call(services.clearBackgroundImages);
    call(services.clearSelectionFilters);
    call(services.resetViewports);
    // A file being read may yet fail and give the document back: its history goes once the file is in.
    if (!forLoading)
        call(services.clearUndoHistory);
    SetNotes(std::wstring());
    call(services.clearAnnotationPresets);
    if (forLoading)
    {
        // The file supplies its own styles.
        ClearAllStyles();
        return;
    }
    SetCurrentFileName(std::wstring(), OpenBehavior_Normal);
    SetUnitSystem(static_cast<UnitSystem_Type>(m_DefaultUnitSystem),
                  static_cast<DistanceDisplay_Type>(m_DefaultDistanceDisplay));
    SetDefaultStyles(false);
}

bool GeometryDatabase::FileNew(bool noPrompt)
{
    std::wstring startupTemplate;
    if (FindStartupTemplate(startupTemplate))
        return Open(startupTemplate, OpenBehavior_Template, noPrompt, FileNameOptions());
    if (!noPrompt && !PromptSaveChanges())
        return false;
    PrepareNewFile(false);
    if (GetDocumentFileServices().annotationPresetsChanged)
        GetDocumentFileServices().annotationPresetsChanged();
    SetStaticObjectRevision();
    return true;
}

bool GeometryDatabase::ReadDocumentFile(const std::wstring& path, GeometryFile_Type type,
                                        OpenBehavior_Type behavior)
{
    if (!LoadFile(path, type, LoadMethod_Open, nullptr, nullptr))
        return false;
    if (type == GeometryFile_3DM)
        SetCurrentFileName(path, behavior);
    else
        SetCurrentFileNameForeign(path, behavior);
    return true;
}

bool GeometryDatabase::Open(const std::wstring& givenPath, OpenBehavior_Type behavior, bool noPrompt,
                            const FileNameOptions& options)
{
    if (!noPrompt && !PromptSaveChanges())
        return false;
    std::wstring path = givenPath;
    if (path.empty())
    {
        static unsigned s_FilterIndex = 0;
        const std::wstring title = behavior == OpenBehavior_Template
                                       ? GetDialogText(L"Open template file dialog title")
                                       : std::wstring();
        bool readOnly = false;
        const bool offerReadOnly =
            behavior == OpenBehavior_Normal && GetFileDialogOptions().enableReadOnlyCheckbox;
        if (!GetOpenFileNameDialog(path, s_FilterIndex, title, offerReadOnly ? &readOnly : nullptr, options))
            return false;
        if (readOnly)
            behavior = OpenBehavior_ReadOnly;
    }

    const GeometryFile_Type type = GetGeometryFileType(path);
    // A file of a type no reader takes leaves the document as it is.
    if (!IsOpenableFileType(type))
    {
        ReportNoFileReader(path);
        return false;
    }
    // The document stays until the file has been read: a reader that fails gives the old one back.
    DocumentSnapshot kept{std::vector<CRefPtr<GeomObjectBase>>(m_Objects.begin(), m_Objects.end()),
                          m_CurrentFileName,
                          m_ReadOnly,
                          IsDirty(),
                          m_Notes,
                          static_cast<UnitSystem_Type>(m_UnitSystem),
                          static_cast<DistanceDisplay_Type>(m_DistanceDisplay),
                          GetObjectStyleManager().GetStyles(),
                          GetObjectStyleManager().GetActiveStyle()};
    const DocumentFileServices& services = GetDocumentFileServices();
    std::vector<std::function<void()>> restorers;
    // The command's changes come back last, over the clearing's and the restoring's own reports.
    for (const auto* keep : {&services.keepBackgroundImages, &services.keepSelectionFilters, &services.keepViews,
                             &services.keepCommandChanges})
        if (*keep)
            restorers.push_back((*keep)());
    PrepareNewFile(true);
    SetCurrentFileName(std::wstring(), OpenBehavior_Normal);
    const bool opened = ReadDocumentFile(path, type, behavior);
    if (!opened)
    {
        DestroyAllGeometry();
        for (const CRefPtr<GeomObjectBase>& object : kept.objects)
            AddObject(object);
        SetNotes(kept.notes);
        SetUnitSystem(kept.units, kept.display);
        // The kept objects' style indices point into the kept list.
        GetObjectStyleManager().GetStyles().swap(kept.styles);
        GetObjectStyleManager().SetActiveStyle(kept.activeStyle);
        // After the objects: the selection filters name them, and the views show them.
        for (const std::function<void()>& restore : restorers)
            restore();
        m_ReadOnly = kept.readOnly;
        ChangeCurrentFileName(kept.fileName);
        m_SavedRevision = kept.dirty ? std::min(m_SavedRevision, m_Revision - 1) : m_Revision;
        UpdateCurrentFileChanged();
    }

    if (services.annotationPresetsChanged)
        services.annotationPresetsChanged();
    if (opened && services.clearUndoHistory)
        services.clearUndoHistory();
    // A file that brought no styles gets the defaults, quietly: they are not an edit of the opened file.
    if (GetObjectStyleManager().GetStyles().empty())
        SetDefaultStyles(true);
    if (opened && services.setDefaultViewLayoutIfUnset)
        services.setDefaultViewLayoutIfUnset();
    SetStaticObjectRevision();
    return opened;
}

bool GeometryDatabase::WriteDocumentFile(const std::wstring& path, GeometryFile_Type type,
                                         SaveMethod_Type method, const std::wstring& saveOptions)
{
    const FileExchangeLinks& links = GetFileExchangeLinks();
    std::function<bool(const std::wstring&)> writer;
    if (type == GeometryFile_3DM && links.saveRhinoFile)
        writer = [&](const std::wstring& written) { return links.saveRhinoFile(written, method); };
    else if (IsTranslatorType(type) && links.saveHWFile)
        writer = [&](const std::wstring& written) { return links.saveHWFile(written, type, method); };
    else if (IsDrawingType(type) && links.saveDrawingFile)
        writer = [&](const std::wstring& written)
        { return links.saveDrawingFile(written, type, method, saveOptions); };
    // The mesh export asks for its meshes first (the user may cancel) and then writes through the same
    // safe write itself, also for the material file beside an OBJ.
    if (IsMeshType(type) && links.saveMeshFile)
        return links.saveMeshFile(path, method, type == GeometryFile_SKP, saveOptions);
    if (!writer)
    {
        ReportNoFileWriter(path);
        return false;
    }
    return WriteDocumentFileSafely(path, writer);
}

bool GeometryDatabase::Save()
{
    return SaveAs(m_ReadOnly ? std::wstring() : m_CurrentFileName, std::wstring(), FileNameOptions());
}

bool GeometryDatabase::SaveAs(const std::wstring& givenPath, const std::wstring& saveOptions,
                              const FileNameOptions& options)
{
    std::wstring path = givenPath;
    if (path.empty() || (FileExists(path) && !HaveWriteAccessToFile(path)))
    {
        static unsigned s_FilterIndex = 0;
        path = m_ReadOnly ? givenPath : m_CurrentFileName;
        if (!GetSaveFileNameDialog(path, s_FilterIndex, GetSaveAsDialogTitle(), options))
            return false;
    }
    const GeometryFile_Type type = GetGeometryFileType(path);
    if (type == GeometryFile_None)
    {
        ReportNoFileWriter(path);
        return false;
    }
    // The revision the file will hold: changes made while a writer waits must still count as unsaved.
    const uint64_t writtenRevision = m_Revision;
    if (!WriteDocumentFile(path, type, SaveMethod_All, saveOptions))
        return false;
    if (type == GeometryFile_3DM)
    {
        SetCurrentFileName(path, OpenBehavior_Normal);
        m_SavedRevision = writtenRevision;
        UpdateCurrentFileChanged();
    }
    return true;
}

bool GeometryDatabase::IncrementalSave()
{
    if (m_CurrentFileName.empty())
        return Save();
    std::wstring next;
    if (!IncrementFileName(m_CurrentFileName, next))
        return false;
    return SaveAs(next, std::wstring(), FileNameOptions());
}

bool GeometryDatabase::Import(const std::wstring& givenPath, bool asPart, const FileNameOptions& options)
{
    std::wstring path = givenPath;
    if (path.empty())
    {
        static unsigned s_FilterIndex = 0;
        const std::wstring title = GetDialogText(asPart ? L"Import part file dialog title" : L"Import");
        if (!GetOpenFileNameDialog(path, s_FilterIndex, title, nullptr, options))
            return false;
    }
    const GeometryFile_Type type = GetGeometryFileType(path);
    if (!IsOpenableFileType(type))
    {
        ReportNoFileReader(path);
        return false;
    }
    const size_t styleCount =
        GetImportPlacementServices().styleCount ? GetImportPlacementServices().styleCount() : 0;
    BaseParamPlane<double> frame;
    ObjectRefList objects;
    bool imported =
        LoadFile(path, type, LoadMethod_Import, &objects, type == GeometryFile_3DM ? &frame : nullptr);
    const DocumentFileServices& services = GetDocumentFileServices();
    if (services.annotationPresetsChanged)
        services.annotationPresetsChanged();
    if (imported && asPart)
    {
        if (services.showImportPartUI)
            services.showImportPartUI();
        imported = OrientImportedObjects(styleCount, objects, frame);
    }
    SetStaticObjectRevision();
    return imported;
}

bool GeometryDatabase::ImportSubD(const std::wstring& givenPath, const FileNameOptions& options)
{
    std::wstring path = givenPath;
    if (path.empty())
    {
        static unsigned s_FilterIndex = 0;
        static const FileFilterInfo s_ObjFilter = {L"OBJ (*.obj)", L"*.obj", L".obj"};
        std::vector<FileFilterInfo> filters{s_ObjFilter};
        SetFilterFromOptions(s_FilterIndex, filters, options);
        const std::wstring title = GetDialogText(L"Import SubD dialog title");
        if (!ShowOpenFileDialog(path, &s_ObjFilter, 1, s_FilterIndex, title))
            return false;
    }
    const FileExchangeLinks& links = GetFileExchangeLinks();
    bool imported = false;
    if (links.loadSubDFile)
        imported = links.loadSubDFile(path, nullptr);
    else
        ReportNoFileReader(path);
    SetStaticObjectRevision();
    return imported;
}

bool GeometryDatabase::Export(const std::wstring& givenPath, const std::wstring& saveOptions,
                              const FileNameOptions& options)
{
    std::wstring path = givenPath;
    if (path.empty())
    {
        static unsigned s_FilterIndex = 0;
        if (!GetSaveFileNameDialog(path, s_FilterIndex, GetDialogText(L"Export"), options))
            return false;
    }
    const GeometryFile_Type type = GetGeometryFileType(path);
    if (type == GeometryFile_None)
    {
        ReportNoFileWriter(path);
        return false;
    }
    return WriteDocumentFile(path, type, SaveMethod_Selected, saveOptions);
}

bool GeometryDatabase::PromptSaveChanges()
{
    if (IsEmpty() || m_SavedRevision >= m_Revision)
        return true;
    const DocumentFileServices& services = GetDocumentFileServices();
    bool closed = false;
    int result = 0;
    if (services.promptSaveChangesPage && services.promptSaveChangesPage(closed, result))
    {
        if (!closed || result == -1)
            return false;
        return result == 1 || Save();
    }
    const int answer = services.askSaveChanges ? services.askSaveChanges() : AskSaveChangesNatively();
    if (answer == -1)
        return false;
    return answer == 1 || Save();
}

bool GeometryDatabase::CrashSave()
{
    if (m_CrashSaving)
        return false;
    m_CrashSaving = true;
    unsigned filterIndex = 0;
    std::wstring path;
    bool saved = false;
    if (ShowSaveFileDialog(path, &c_3DMFileFilter, 1, filterIndex, std::wstring()))
    {
        const FileExchangeLinks& links = GetFileExchangeLinks();
        if (links.saveRhinoFile)
            saved = WriteDocumentFileSafely(path, [&](const std::wstring& written)
                                            { return links.saveRhinoFile(written, SaveMethod_All); });
        else
            ReportNoFileWriter(path);
    }
    m_CrashSaving = false;
    return saved;
}
