#pragma once

// The document's object store: every top-level model object in the order added (holding the document's one
// reference to each), every object and sub-object by id, the kind lists, the revision through which every
// other part learns that the model changed, the throttled change notice that refreshes the panels and the
// window's modified state, and the document-level settings.  One instance, made while the document is
// built and reached through GetGeometryDatabase().  Main thread only.

#include "database/FileExchangeLinks.h"
#include "database/FileNameOptions.h"
#include "database/UpdateThrottler.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectIdHash.h"
#include "runtime/Units.h"
#include "script/Scriptable.h"

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class GeometryDatabase : public QorScriptableBase, public UpdateThrottler
{
    QOR_SCRIPTABLE_CLASS(GeometryDatabase)
public:
    // The period of the change notice.
    static constexpr uint64_t c_NoticePeriodMilliseconds = 250;

    // Reads the database settings and records the calling thread's kernel context as the main thread's.
    GeometryDatabase();
    ~GeometryDatabase() override;

    // Adds a top-level object; null objects, sub-objects of a B-rep, curve segments and objects already in
    // the database are ignored.
    void AddObject(GeomObjectBase* object);
    // Takes a top-level object out; the object lives on while others hold references (undo, scripts).
    void RemoveObject(GeomObjectBase* object);
    // The object or sub-object with the id, or null.
    GeomObjectBase* FindObject(const QUuid& id) const;
    void DestroyAllGeometry();

    bool IsEmpty() const;
    bool IsDirty() const { return m_SavedRevision < m_Revision; }
    uint64_t GetRevision() const { return m_Revision; }
    // Unique to this database in the process: caches kept across documents compare it, not the address.
    uint64_t GetSerial() const { return m_Serial; }
    void IncrementRevision();
    uint64_t GetSavedRevision() const { return m_SavedRevision; }
    void SetSavedRevision(uint64_t revision) { m_SavedRevision = revision; }

    // Each effectively selected object and sub-object: selected, neither it nor an owner hidden or locked,
    // not selection-locked.
    void GetSelectedObjects(std::vector<GeomObjectBase*>& out) const;

    const std::wstring& GetCurrentFileName() const { return m_CurrentFileName; }
    bool IsReadOnly() const { return m_ReadOnly; }
    // Recomputes whether the named document has unsaved changes and announces "currentFileChanged".
    void UpdateCurrentFileChanged();
    bool IsCurrentFileChanged() const { return m_FileChanged; }

    // Document files. Each operation asks for a name with the file dialog when given none and answers
    // whether it was done; cancelled dialogs, unknown file types and failed readers or writers give false.
    // The document counts as saved only after a writer reported the whole file written.
    bool FileNew(bool noPrompt);
    bool Open(const std::wstring& path, OpenBehavior_Type behavior, bool noPrompt,
              const FileNameOptions& options);
    bool OpenTemplate(const std::wstring& path, bool noPrompt, const FileNameOptions& options)
    {
        return Open(path, OpenBehavior_Template, noPrompt, options);
    }
    bool Save();
    bool SaveAs(const std::wstring& path, const std::wstring& saveOptions, const FileNameOptions& options);
    bool IncrementalSave();
    bool Import(const std::wstring& path, bool asPart, const FileNameOptions& options);
    bool ImportSubD(const std::wstring& path, const FileNameOptions& options);
    // Writes the selected objects; the document keeps its name and state.
    bool Export(const std::wstring& path, const std::wstring& saveOptions, const FileNameOptions& options);
    // Asks whether to save unsaved changes; true to go on (saved or discarded), false to stop.
    bool PromptSaveChanges();
    // Saves a copy of the document after a crash, leaving its name and state alone.
    bool CrashSave();
    // Empties the document for a new one, or for a file that supplies styles, units and views; for a file
    // the undo history stays until the file has been read.
    void PrepareNewFile(bool forLoading);
    // Names the document after a 3DM file (empty for a template) and marks it clean.
    void SetCurrentFileName(const std::wstring& path, OpenBehavior_Type behavior);
    // Names the document after another type's file as a 3DM name, marked changed, when the setting asks.
    void SetCurrentFileNameForeign(const std::wstring& path, OpenBehavior_Type behavior);
    // The startup template as stored, else beside the program, else in the application data; empty when
    // none exists.
    bool FindStartupTemplate(std::wstring& out) const;
    static bool GetOpenFileNameDialog(std::wstring& path, unsigned& filterIndex, const std::wstring& title,
                                      bool* readOnly, const FileNameOptions& options);
    static bool GetSaveFileNameDialog(std::wstring& path, unsigned& filterIndex, const std::wstring& title,
                                      const FileNameOptions& options);

    void SaveSettings();
    // Removes every object and shuts undo down; once, at application shutdown.
    void Shutdown();

    // Holds the change notice back while an interactive show-subset or unlock-subset pick runs.
    void SetPostponeNotices(bool postpone) { m_PostponeNotices = postpone; }
    bool ShouldPostponeThrottledUpdate() override;

    const std::list<CRefPtr<GeomObjectBase>>& GetObjects() const { return m_Objects; }
    size_t GetObjectCount() const { return m_Objects.size(); }
    const std::list<GeomObjectBase*>& GetCurves() const { return m_Curves; }
    const std::list<GeomObjectBase*>& GetConstructionLines() const { return m_ConstructionLines; }
    const std::list<GeomObjectBase*>& GetPointObjects() const { return m_PointObjects; }
    const std::list<GeomObjectBase*>& GetBReps() const { return m_BReps; }
    const std::list<GeomObjectBase*>& GetMeshObjects() const { return m_MeshObjects; }
    const std::list<GeomObjectBase*>& GetAnnotations() const { return m_Annotations; }

    // The one place where the document's unit system and distance display change; announces "units",
    // "distanceDisplay" and "isFeetAndInchesDisplay" as they change and refreshes the unit labels.
    void SetUnitSystem(UnitSystem_Type units, DistanceDisplay_Type display);
    // Inches or feet shown as feet and inches.
    bool IsFeetAndInchesDisplay() const;
    // Each setter stores a different value and announces the property of the same name.
    void SetDefaultUnitSystem(UnitSystem_Type units);
    void SetDefaultDistanceDisplay(DistanceDisplay_Type display);
    void SetScaleOnUnitChange(bool scale);
    void SetScaleOnImportDifferentUnits(bool scale);
    // Also has the running command recompute with the new rule.
    void SetGeneratedObjectsInheritStyle(bool inherit);
    void SetStartupTemplate(const std::wstring& path);
    const std::wstring& GetNotes() const { return m_Notes; }
    // A different text raises the revision (the notes are saved with the document) and announces "notes".
    void SetNotes(const std::wstring& notes);

    // Settings read at start-up.
    int32_t GetUnitSystem() const { return m_UnitSystem; }
    int32_t GetDefaultUnitSystem() const { return m_DefaultUnitSystem; }
    int32_t GetDistanceDisplay() const { return m_DistanceDisplay; }
    int32_t GetDefaultDistanceDisplay() const { return m_DefaultDistanceDisplay; }
    bool GetScaleOnUnitChange() const { return m_ScaleOnUnitChange; }
    bool GetScaleOnImportDifferentUnits() const { return m_ScaleOnImportDifferentUnits; }
    const std::wstring& GetStartupTemplate() const { return m_StartupTemplate; }
    uint64_t GetProxyFaceLimit() const { return m_ProxyFaceLimit; }
    bool GetGeneratedObjectsInheritStyle() const { return m_GeneratedObjectsInheritStyle; }
    bool GetProjectGetStyleFromTarget() const { return m_ProjectGetStyleFromTarget; }
    bool GetDisableSubObjectStyles() const { return m_DisableSubObjectStyles; }
    bool GetSetNameForAllFileTypes() const { return m_SetNameForAllFileTypes; }

    // Script members.
    QorVariant get_revision();
    QorVariant get_tolerance();
    QorVariant get_currentFileName();
    QorVariant get_currentFileNameDir();
    QorVariant get_currentFileChanged();
    QorVariant get_startupTemplate();
    void put_startupTemplate(QorVariant& value);
    QorVariant get_units();
    void put_units(QorVariant& value);
    QorVariant get_defaultUnits();
    void put_defaultUnits(QorVariant& value);
    QorVariant get_distanceDisplay();
    void put_distanceDisplay(QorVariant& value);
    QorVariant get_defaultDistanceDisplay();
    void put_defaultDistanceDisplay(QorVariant& value);
    QorVariant get_isFeetAndInchesDisplay();
    QorVariant get_scaleOnUnitChange();
    void put_scaleOnUnitChange(QorVariant& value);
    QorVariant get_scaleOnImportDifferentUnits();
    void put_scaleOnImportDifferentUnits(QorVariant& value);
    QorVariant get_unitsShortLabel();
    QorVariant get_generatedObjectsInheritStyle();
    void put_generatedObjectsInheritStyle(QorVariant& value);
    QorVariant get_activeStyle();
    void put_activeStyle(QorVariant& value);
    QorVariant get_isPrint3DInstalled();
    QorVariant get_notes();
    void put_notes(QorVariant& value);
    QorVariant get_initialFileToLoad();

    QorVariant getOpenFileName(MethodArgs& args);
    QorVariant getSaveFileName(MethodArgs& args);
    QorVariant deleteAll(MethodArgs& args);
    QorVariant fileNew(MethodArgs& args);
    QorVariant open(MethodArgs& args);
    QorVariant openTemplate(MethodArgs& args);
    QorVariant save(MethodArgs& args);
    QorVariant saveAs(MethodArgs& args);
    QorVariant incrementalSave(MethodArgs& args);
    QorVariant fileImport(MethodArgs& args);
    QorVariant fileImportSubD(MethodArgs& args);
    QorVariant fileExport(MethodArgs& args);

    QorVariant copyToClipboard(MethodArgs& args);
    QorVariant copyToClipboardCommand(MethodArgs& args);
    QorVariant copyToClipboardAI(MethodArgs& args);
    QorVariant copyToClipboardPDF(MethodArgs& args);
    QorVariant pasteFromClipboard(MethodArgs& args);

    QorVariant findObject(MethodArgs& args);
    QorVariant addObject(MethodArgs& args);
    QorVariant addObjects(MethodArgs& args);
    QorVariant removeObject(MethodArgs& args);
    QorVariant removeObjects(MethodArgs& args);
    QorVariant getObjects(MethodArgs& args);
    QorVariant getSelectedObjects(MethodArgs& args);
    QorVariant createObjectList(MethodArgs& args);
    QorVariant sortCurves(MethodArgs& args);
    QorVariant calculateCurveOrientations(MethodArgs& args);

    QorVariant showPoints(MethodArgs& args);
    QorVariant hide(MethodArgs& args);
    QorVariant lock(MethodArgs& args);
    QorVariant isolate(MethodArgs& args);
    QorVariant isolateLock(MethodArgs& args);
    QorVariant showSubset(MethodArgs& args);
    QorVariant unlockSubset(MethodArgs& args);
    QorVariant selectAll(MethodArgs& args);
    QorVariant deselectAll(MethodArgs& args);
    QorVariant invertSelection(MethodArgs& args);
    QorVariant selectVisible(MethodArgs& args);
    QorVariant selectNamed(MethodArgs& args);
    QorVariant selectLastCreated(MethodArgs& args);
    QorVariant getLastCreated(MethodArgs& args);
    QorVariant selectLoop(MethodArgs& args);

    QorVariant getUnitsShortLabelFor(MethodArgs& args);
    QorVariant getUnitConversionScaleFactor(MethodArgs& args);
    QorVariant getObjectStyles(MethodArgs& args);
    QorVariant addStyle(MethodArgs& args);
    QorVariant findStyle(MethodArgs& args);
    QorVariant styleEditorOpened(MethodArgs& args);
    QorVariant styleEditorClosed(MethodArgs& args);
    QorVariant addDefaultStyles(MethodArgs& args);
    QorVariant print3D(MethodArgs& args);
    QorVariant setStatic(MethodArgs& args);
    QorVariant updateStaticFaceColors(MethodArgs& args);
    QorVariant getAnnotationPresets(MethodArgs& args);
    QorVariant addAnnotationPreset(MethodArgs& args);
    QorVariant deleteAnnotationPreset(MethodArgs& args);
    QorVariant importAnnotationPresets(MethodArgs& args);
    QorVariant findAnnotationPreset(MethodArgs& args);

private:
    void LoadSettings();
    // Stores a new name and announces it with its folder.
    void ChangeCurrentFileName(const std::wstring& name);
    // Runs the reader of an open; false when the type has none or the reader failed.
    bool ReadDocumentFile(const std::wstring& path, GeometryFile_Type type, OpenBehavior_Type behavior);
    // Runs the writer of the type; false when it has none or it failed.
    bool WriteDocumentFile(const std::wstring& path, GeometryFile_Type type, SaveMethod_Type method,
                           const std::wstring& saveOptions);
    std::list<GeomObjectBase*>* KindList(GeomObject_Type type);
    // The throttled notice: refreshes the panels when the revision moved since the last notice.
    void OnThrottledGeometryDatabaseChange();

    std::list<CRefPtr<GeomObjectBase>> m_Objects;
    std::unordered_map<QUuid, GeomObjectBase*, ObjectIdHash> m_IdMap;
    std::list<GeomObjectBase*> m_Curves;
    std::list<GeomObjectBase*> m_ConstructionLines;
    std::list<GeomObjectBase*> m_PointObjects;
    std::list<GeomObjectBase*> m_BReps;
    std::list<GeomObjectBase*> m_MeshObjects;
    std::list<GeomObjectBase*> m_Annotations;
    uint64_t m_Revision = 1;
    uint64_t m_Serial = 0;
    uint64_t m_SavedRevision = 1;
    uint64_t m_NoticedRevision = 0;
    std::wstring m_CurrentFileName;
    bool m_ReadOnly = false;
    bool m_CrashSaving = false;
    bool m_FileChanged = false;
    bool m_SetNameForAllFileTypes = false;
    int32_t m_UnitSystem = 0;
    int32_t m_DefaultUnitSystem = 0;
    int32_t m_DistanceDisplay = 0;
    int32_t m_DefaultDistanceDisplay = 0;
    bool m_ScaleOnUnitChange = true;
    bool m_ScaleOnImportDifferentUnits = true;
    std::wstring m_StartupTemplate;
    uint64_t m_ProxyFaceLimit = 50;
    bool m_PostponeNotices = false;
    bool m_GeneratedObjectsInheritStyle = true;
    bool m_ProjectGetStyleFromTarget = false;
    bool m_DisableSubObjectStyles = false;
    std::wstring m_Notes;
};

// The document's database, null before the document built it and after shutdown released it.
GeometryDatabase* GetGeometryDatabase();
// Makes the document's database (replacing any) and releases it; the document's start-up and shutdown
// steps call them.
GeometryDatabase* CreateDocumentGeometryDatabase();
void ReleaseDocumentGeometryDatabase();
// Shuts the database down (undo, selection) and releases it, as the document is taken down.
void ShutdownDocumentGeometryDatabase();

// The document as the host of unit-system changes, installed while the document's database exists.
IUnitSystemHost& GetDocumentUnitSystemHost();

// Raises the revision of the document's database (nothing without one).
void IncrementGeometryDatabaseRevision();
// Declares every object added so far static.
void SetStaticObjectRevision();
