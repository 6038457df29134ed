// The document's unit system, distance display, unit and style flags and notes, and the document as the
// host of unit-system changes (the "Change unit system" command scales every object through it).

#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "runtime/DialogServices.h"
#include "runtime/NumberDisplay.h"

namespace
{
bool IsFeetAndInches(int32_t units, int32_t display)
{
    return (units == UnitSystem_Inches || units == UnitSystem_Feet) &&
           display == DistanceDisplay_FeetAndInches;
}

// Stores a different value and announces it under `name`.
template <typename T>
void StoreAndAnnounce(GeometryDatabase& database, T& member, const T& value, const wchar_t* name)
{
    if (member == value)
        return;
    member = value;
    database.GetPropertyChangeEventSource().NotifyChanged(name);
}

class DocumentUnitSystemHost : public IUnitSystemHost
{
public:
    UnitSystem_Type GetUnitSystem() const override
    {
        const GeometryDatabase* database = GetGeometryDatabase();
        return database ? static_cast<UnitSystem_Type>(database->GetUnitSystem()) : UnitSystem_None;
    }
    void SetUnitSystem(UnitSystem_Type units) override
    {
        if (GeometryDatabase* database = GetGeometryDatabase())
            database->SetUnitSystem(units, static_cast<DistanceDisplay_Type>(database->GetDistanceDisplay()));
    }
    bool ScaleOnUnitChange() const override
    {
        const GeometryDatabase* database = GetGeometryDatabase();
        return database && database->GetScaleOnUnitChange();
    }
    std::wstring LookUpUIText(const std::wstring& key) const override { return GetDialogText(key); }
    void LaunchCommand(const std::wstring& name, std::function<void()> body) override
    {
        RunAsUndoableCommand(name, body);
    }
    void ScaleModel(const BaseMatrix<double>& scale, const BaseMatrix<double>& inverse,
                    double factor) override
    {
        GeometryDatabase* database = GetGeometryDatabase();
        if (!database)
            return;
        const std::vector<CRefPtr<GeomObjectBase>> objects(database->GetObjects().begin(),
                                                           database->GetObjects().end());
        for (const CRefPtr<GeomObjectBase>& object : objects)
        {
            CRefPtr<GeomObjectBase> scaled;
            object->Transform(scale, inverse, 0, scaled);
            if (!scaled)
                continue;
            scaled->CopySelectionFrom(object.Get());
            scaled->SetFlagBits(ObjectFlags::Hidden, object->IsHidden());
            scaled->SetFlagBits(ObjectFlags::ShowPoints, object->IsShowingPoints());
            database->RemoveObject(object);
            database->AddObject(scaled);
            if (GetDatabaseServices().relateGeometry)
                GetDatabaseServices().relateGeometry(object, scaled);
        }
        if (GetDatabaseServices().scaleBackgroundImages)
            GetDatabaseServices().scaleBackgroundImages(factor);
    }
    void SetUnitSystemUndoable(UnitSystem_Type units) override
    {
        GeometryDatabase* database = GetGeometryDatabase();
        if (!database)
            return;
        if (GetDatabaseServices().recordUnitSystemChange)
            GetDatabaseServices().recordUnitSystemChange(database->GetUnitSystem(), units);
        SetUnitSystem(units);
    }
};

// Lengths shown anywhere follow the document's distance display.
const bool s_Installed = []
{
    NumberDisplayHooks hooks = GetNumberDisplayHooks();
    hooks.isFeetAndInchesDisplay = []
    {
        const GeometryDatabase* database = GetGeometryDatabase();
        return database && database->IsFeetAndInchesDisplay();
    };
    SetNumberDisplayHooks(hooks);
    return true;
}();

} // namespace

IUnitSystemHost& GetDocumentUnitSystemHost()
{
    static DocumentUnitSystemHost host;
    return host;
}

void GeometryDatabase::SetUnitSystem(UnitSystem_Type units, DistanceDisplay_Type display)
{
    const DatabaseServices& services = GetDatabaseServices();
    const bool wasFeetAndInches = IsFeetAndInchesDisplay();
    const bool unitsChanged = units != m_UnitSystem;
    if (unitsChanged)
    {
        const int32_t old = m_UnitSystem;
        m_UnitSystem = units;
        GetPropertyChangeEventSource().NotifyChanged(L"units");
        if (services.updateUnitsLabels)
            services.updateUnitsLabels();
        if ((old == UnitSystem_None || units == UnitSystem_None) &&
            services.annotationsUnitSystemChangedToOrFromNone)
            services.annotationsUnitSystemChangedToOrFromNone();
    }
    if (display != m_DistanceDisplay)
    {
        m_DistanceDisplay = display;
        GetPropertyChangeEventSource().NotifyChanged(L"distanceDisplay");
    }
    const bool feetAndInchesChanged = IsFeetAndInchesDisplay() != wasFeetAndInches;
    if (feetAndInchesChanged)
        GetPropertyChangeEventSource().NotifyChanged(L"isFeetAndInchesDisplay");
    if ((feetAndInchesChanged || unitsChanged) && services.updatePropertiesPanelUnits)
        services.updatePropertiesPanelUnits();
}

bool GeometryDatabase::IsFeetAndInchesDisplay() const
{
    return IsFeetAndInches(m_UnitSystem, m_DistanceDisplay);
}

void GeometryDatabase::SetDefaultUnitSystem(UnitSystem_Type units)
{
    StoreAndAnnounce(*this, m_DefaultUnitSystem, static_cast<int32_t>(units), L"defaultUnits");
}

void GeometryDatabase::SetDefaultDistanceDisplay(DistanceDisplay_Type display)
{
    StoreAndAnnounce(*this, m_DefaultDistanceDisplay, static_cast<int32_t>(display),
                     L"defaultDistanceDisplay");
}

void GeometryDatabase::SetScaleOnUnitChange(bool scale)
{
    StoreAndAnnounce(*this, m_ScaleOnUnitChange, scale, L"scaleOnUnitChange");
}

void GeometryDatabase::SetScaleOnImportDifferentUnits(bool scale)
{
    StoreAndAnnounce(*this, m_ScaleOnImportDifferentUnits, scale, L"scaleOnImportDifferentUnits");
}

void GeometryDatabase::SetGeneratedObjectsInheritStyle(bool inherit)
{
    if (inherit == m_GeneratedObjectsInheritStyle)
        return;
    StoreAndAnnounce(*this, m_GeneratedObjectsInheritStyle, inherit, L"generatedObjectsInheritStyle");
    if (GetDatabaseServices().updateActiveFactories)
        GetDatabaseServices().updateActiveFactories();
}

void GeometryDatabase::SetStartupTemplate(const std::wstring& path)
{
    StoreAndAnnounce(*this, m_StartupTemplate, path, L"startupTemplate");
}

void GeometryDatabase::SetNotes(const std::wstring& notes)
{
    if (notes == m_Notes)
        return;
    m_Notes = notes;
    IncrementRevision();
    GetPropertyChangeEventSource().NotifyChanged(L"notes");
}
