#pragma once

// The document's object store: every top-level model object in the order added (holding the document's one
// reference to each), every object and sub-object by id, the kind lists, the revision through which every
// other part learns that the model changed, the throttled change notice that refreshes the panels and the
// window's modified state, and the document-level settings.  One instance, made while the document is
// built and reached through GetGeometryDatabase().  Main thread only.

#include "database/UpdateThrottler.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectIdHash.h"
#include "script/Scriptable.h"

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class GeometryDatabase : public QorScriptableBase, public UpdateThrottler
{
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
    void IncrementRevision();
    uint64_t GetSavedRevision() const { return m_SavedRevision; }
    void SetSavedRevision(uint64_t revision) { m_SavedRevision = revision; }

    // Each effectively selected object and sub-object: selected, neither it nor an owner hidden or locked,
    // not selection-locked.
    void GetSelectedObjects(std::vector<GeomObjectBase*>& out) const;

    const std::wstring& GetCurrentFileName() const { return m_CurrentFileName; }
    void SetCurrentFileName(const std::wstring& name) { m_CurrentFileName = name; }
    // Recomputes whether the named document has unsaved changes and announces "currentFileChanged".
    void UpdateCurrentFileChanged();
    bool IsCurrentFileChanged() const { return m_FileChanged; }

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

private:
    void LoadSettings();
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
    uint64_t m_SavedRevision = 1;
    uint64_t m_NoticedRevision = 0;
    std::wstring m_CurrentFileName;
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
};

// The document's database, null before the document built it and after shutdown released it.
GeometryDatabase* GetGeometryDatabase();
// Makes the document's database (replacing any) and releases it; the document's start-up and shutdown
// steps call them.
GeometryDatabase* CreateDocumentGeometryDatabase();
void ReleaseDocumentGeometryDatabase();

// Raises the revision of the document's database (nothing without one).
void IncrementGeometryDatabaseRevision();
// Declares every object added so far static.
void SetStaticObjectRevision();
