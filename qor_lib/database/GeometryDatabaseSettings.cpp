// The document-level settings that the geometry database reads at start-up and writes at shutdown.

#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "runtime/FileUtils.h"
#include "runtime/Settings.h"
#include "runtime/Units.h"

namespace
{
// Loading and saving share these names, so a changed one leaves values stored earlier unread. They
// are std::wstring objects built during static initialization, so LoadSettings must not be called
// from another file's static initializers.
const std::wstring c_Units = L"Units";
const std::wstring c_Settings = L"Settings";
const std::wstring c_Transform = L"Transform";
const std::wstring c_Styles = L"Styles";
const std::wstring c_UnitSystemKey = L"Unit system";
const std::wstring c_DistanceDisplayKey = L"Distance display";
const std::wstring c_ScaleOnUnitChangeKey = L"ScaleOnUnitChange";
const std::wstring c_ScaleOnImportKey = L"ScaleOnImportDifferentUnits";
const std::wstring c_StartupTemplateKey = L"Startup template";
const std::wstring c_ProxyFacesKey = L"ProxyGenerationNumFaces";
const std::wstring c_InheritStyleKey = L"GeneratedObjectsInheritStyle";
const std::wstring c_ProjectStyleKey = L"ProjectGetStyleFromTarget";
const std::wstring c_DisableSubObjectStylesKey = L"DisableSubObjectStyles";
const std::wstring c_SetNameKey = L"SetNameWhenOpeningAllFileTypes";
// An older form of the unit system that also chose the distance display.
const std::wstring c_OldFeetAndInches = L"Feet & Inches";
} // namespace

void GeometryDatabase::LoadSettings()
{
    std::wstring units;
    Settings.GetValue(c_Units, c_UnitSystemKey, units);
    std::wstring display;
    Settings.GetValue(c_Units, c_DistanceDisplayKey, display);
    // The old value settles both settings, and a stored distance display is then ignored. "Feet &
    // Inches" gives feet shown as feet and inches; any other text goes through the two parsers
    // separately.
    if (units == c_OldFeetAndInches)
    {
        m_UnitSystem = m_DefaultUnitSystem = UnitSystem_Feet;
        m_DistanceDisplay = m_DefaultDistanceDisplay = DistanceDisplay_FeetAndInches;
    }
    else
    {
        // Current and default values start out equal and can drift apart later, when a document
        // changes its own units.
        m_UnitSystem = m_DefaultUnitSystem = ParseUnits(units);
        m_DistanceDisplay = m_DefaultDistanceDisplay = ParseDistanceDisplay(display);
    }
    Settings.GetValue(c_Units, c_ScaleOnUnitChangeKey, m_ScaleOnUnitChange);
    Settings.GetValue(c_Units, c_ScaleOnImportKey, m_ScaleOnImportDifferentUnits);
    std::wstring startupTemplate;
    if (Settings.GetValue(c_Settings, c_StartupTemplateKey, startupTemplate))
        m_StartupTemplate = ConvertFilePathFromWineToNative(startupTemplate);
    // A local of the type that the settings call takes, copied to the member only when the key was
    // read. Without the key the limit keeps its earlier value.
    unsigned long proxyFaces = m_ProxyFaceLimit;
    if (Settings.GetValue(c_Transform, c_ProxyFacesKey, proxyFaces))
        m_ProxyFaceLimit = proxyFaces;
    Settings.GetValue(c_Styles, c_InheritStyleKey, m_GeneratedObjectsInheritStyle);
    Settings.GetValue(c_Styles, c_ProjectStyleKey, m_ProjectGetStyleFromTarget);
    Settings.GetValue(c_Styles, c_DisableSubObjectStylesKey, m_DisableSubObjectStyles);
    Settings.GetValue(c_Settings, c_SetNameKey, m_SetNameForAllFileTypes);
}

void GeometryDatabase::SaveSettings()
{
    // The defaults are written, not the current document's values. If the default is inches and
    // the open document was switched to millimeters, inches is stored and the next start begins
    // with inches.
    Settings.SetString(c_Units, c_UnitSystemKey,
                       UnitsToString(static_cast<UnitSystem_Type>(m_DefaultUnitSystem)));
    Settings.SetString(c_Units, c_DistanceDisplayKey,
                       DistanceDisplayToString(static_cast<DistanceDisplay_Type>(m_DefaultDistanceDisplay)));
    Settings.SetValue(c_Units, c_ScaleOnUnitChangeKey, m_ScaleOnUnitChange);
    Settings.SetValue(c_Units, c_ScaleOnImportKey, m_ScaleOnImportDifferentUnits);
    // Stored in Wine form and held in native form in memory. This conversion and the one in
    // LoadSettings must stay a pair, or the path would not survive a restart.
    Settings.SetString(c_Settings, c_StartupTemplateKey, ConvertFilePathFromNativeToWine(m_StartupTemplate));
    Settings.SetValue(c_Transform, c_ProxyFacesKey, static_cast<unsigned long>(m_ProxyFaceLimit));
    Settings.SetValue(c_Styles, c_InheritStyleKey, m_GeneratedObjectsInheritStyle);
    Settings.SetValue(c_Styles, c_ProjectStyleKey, m_ProjectGetStyleFromTarget);
    Settings.SetValue(c_Styles, c_DisableSubObjectStylesKey, m_DisableSubObjectStyles);
    Settings.SetValue(c_Settings, c_SetNameKey, m_SetNameForAllFileTypes);
    // The default annotation preset is saved through a service, and this step is skipped when none
    // is set.
    if (GetDatabaseServices().saveDefaultAnnotationPreset)
        GetDatabaseServices().saveDefaultAnnotationPreset();
}
