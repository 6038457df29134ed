#include "fileio/MeshExportSettings.h"

#include "database/SaveOptionsParser.h"
#include "objectmodel/ObjectModel.h"
#include "runtime/Settings.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
const wchar_t* const c_Section = L"Mesh Export";

std::wstring Lower(const std::wstring& text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// The meshing values kept only while "PersistSettingsBetweenSessions" is on.
const wchar_t* const c_MeshingKeys[] = {L"Angle",           L"DivideLargerThan",
                                        L"AvoidSmallerThan", L"AvoidSmallerThanRoughAngle",
                                        L"AspectRatioLimit", L"DivideLargerThanApplyTo"};

// The settings are written with the others, in the object model's order.
const bool s_Installed = []
{
    SetMeshSettingsWriter(&WriteMeshSettings);
    return true;
}();
} // namespace

double ClampMeshAngle(double degrees)
{
    if (std::isnan(degrees))
        return 1;
    return std::clamp(degrees, 1.0, 180.0);
}

double NormaliseMeshLength(double length)
{
    return length >= 0 && std::isfinite(length) ? length : 0;
}

double NormaliseAspectRatioLimit(double ratio)
{
    return ratio >= 1 && std::isfinite(ratio) ? ratio : 0;
}

int32_t ParseMeshOutputType(const std::wstring& text)
{
    const std::wstring lower = Lower(text);
    if (lower == L"triangles")
        return MeshPolygonStyle_Triangles;
    if (lower == L"quads")
        return MeshPolygonStyle_Quads;
    return MeshPolygonStyle_NGons;
}

int32_t ParseMaxLengthApplyTo(const std::wstring& text)
{
    const std::wstring lower = Lower(text);
    if (lower == L"planes")
        return 1;
    if (lower == L"all")
        return 2;
    return 0;
}

int32_t GetFormatPolygonLimit(GeometryFile_Type type)
{
    switch (type)
    {
    case GeometryFile_STL:
    case GeometryFile_3DS:
        return MeshPolygonStyle_Triangles;
    case GeometryFile_SKP:
        return MeshPolygonStyle_SketchUpFaces;
    default:
        return MeshPolygonStyle_NGons;
    }
}

MeshSettingsManager::MeshSettingsManager()
{
    Settings.GetValue(c_Section, L"Angle", angle);
    Settings.GetValue(c_Section, L"Display", display);
    Settings.GetValue(c_Section, L"OutputType", outputType);
    dialogLocationValid = Settings.GetValue(c_Section, L"DialogLocation", dialogLocation);
    Settings.GetValue(c_Section, L"Expanded", expanded);
    Settings.GetValue(c_Section, L"Weld", weld);
    Settings.GetValue(c_Section, L"CentroidTriangulation", centroidTriangulation);
    Settings.GetValue(c_Section, L"PersistSettingsBetweenSessions", persistSettingsBetweenSessions);
    Settings.GetValue(c_Section, L"DivideLargerThan", divideLargerThan);
    Settings.GetValue(c_Section, L"DivideLargerThanApplyTo", divideLargerThanApplyTo);
    Settings.GetValue(c_Section, L"AvoidSmallerThan", avoidSmallerThan);
    Settings.GetValue(c_Section, L"AvoidSmallerThanRoughAngle", avoidSmallerThanRoughAngle);
    Settings.GetValue(c_Section, L"AspectRatioLimit", aspectRatioLimit);

    angle = ClampMeshAngle(angle);
    display = Lower(display);
    outputType = Lower(outputType);
    divideLargerThan = NormaliseMeshLength(divideLargerThan);
    divideLargerThanApplyTo = Lower(divideLargerThanApplyTo);
    avoidSmallerThan = NormaliseMeshLength(avoidSmallerThan);
    aspectRatioLimit = NormaliseAspectRatioLimit(aspectRatioLimit);
}

int32_t MeshSettingsManager::GetMeshType(int32_t limit) const
{
    if (limit == MeshPolygonStyle_Quads || limit == MeshPolygonStyle_NGons)
        return std::min(limit, ParseMeshOutputType(outputType));
    return limit;
}

void MeshSettingsManager::FillExportTessParams(int32_t limit, ExportTessParams& params) const
{
    params.trimAngleDegrees = angle;
    params.srfAngleDegrees = angle;
    params.divideLargerThan = divideLargerThan;
    params.divideLargerThanApplyTo = ParseMaxLengthApplyTo(divideLargerThanApplyTo);
    params.avoidSmallerThan = avoidSmallerThan;
    params.avoidSmallerThanRoughAngle = avoidSmallerThanRoughAngle;
    params.aspectRatioLimit = aspectRatioLimit;
    params.outputType = GetMeshType(limit);
    params.centroidTriangulation = centroidTriangulation;
}

bool MeshSettingsManager::ApplySaveOptions(const std::wstring& options)
{
    const SaveOptionsParser parser(options);
    bool noUI = false;
    parser.GetValue(L"noui", noUI);

    // The values in force are normal already: normalising again changes only those the options set.
    parser.GetValue(L"angle", angle);
    angle = ClampMeshAngle(angle);
    parser.GetValue(L"maxlength", divideLargerThan);
    divideLargerThan = NormaliseMeshLength(divideLargerThan);
    parser.GetValue(L"minlength", avoidSmallerThan);
    avoidSmallerThan = NormaliseMeshLength(avoidSmallerThan);
    parser.GetValue(L"aspectratio", aspectRatioLimit);
    aspectRatioLimit = NormaliseAspectRatioLimit(aspectRatioLimit);
    for (auto& [key, text] : {std::pair<const wchar_t*, std::wstring*>{L"output", &outputType},
                              {L"maxlengthapplyto", &divideLargerThanApplyTo},
                              {L"display", &display}})
    {
        parser.GetValue(key, *text);
        *text = Lower(*text);
    }

    parser.GetValue(L"weld", weld);
    parser.GetValue(L"expandeddialog", expanded);
    return noUI;
}

void MeshSettingsManager::WriteSettings() const
{
    Settings.SetValue(c_Section, L"Display", display.c_str());
    Settings.SetValue(c_Section, L"OutputType", outputType.c_str());
    if (dialogLocationValid)
        Settings.SetValue(c_Section, L"DialogLocation", dialogLocation);
    Settings.SetValue(c_Section, L"Expanded", expanded);
    Settings.SetValue(c_Section, L"Weld", weld);
    Settings.SetValue(c_Section, L"CentroidTriangulation", centroidTriangulation);
    Settings.SetValue(c_Section, L"PersistSettingsBetweenSessions", persistSettingsBetweenSessions);
    if (persistSettingsBetweenSessions)
    {
        Settings.SetValue(c_Section, L"Angle", angle, 6);
        Settings.SetValue(c_Section, L"DivideLargerThan", divideLargerThan, 6);
        Settings.SetValue(c_Section, L"AvoidSmallerThan", avoidSmallerThan, 6);
        Settings.SetValue(c_Section, L"AvoidSmallerThanRoughAngle", avoidSmallerThanRoughAngle, 6);
        Settings.SetValue(c_Section, L"AspectRatioLimit", aspectRatioLimit, 6);
        Settings.SetValue(c_Section, L"DivideLargerThanApplyTo", divideLargerThanApplyTo.c_str());
        return;
    }
    // Present but empty, so that users find them in the file.
    for (const wchar_t* key : c_MeshingKeys)
        Settings.AddBlankKeyIfNotPresent(c_Section, key);
}

MeshSettingsManager& GetMeshSettingsManager()
{
    static MeshSettingsManager s_Manager;
    return s_Manager;
}

void WriteMeshSettings()
{
    GetMeshSettingsManager().WriteSettings();
}
