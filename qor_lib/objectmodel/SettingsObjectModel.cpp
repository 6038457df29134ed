#include "objectmodel/SettingsObjectModel.h"

#include "commands/ShortcutKeys.h"
#include "database/FileNameOptions.h"
#include "database/GeometryDatabase.h"
#include "objectmodel/DrawingAidsObjectModel.h"
#include "objectmodel/GridObjectModel.h"
#include "objectmodel/ObjectModel.h"
#include "objectmodel/UIObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "runtime/DialogServices.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "ui/Dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <cmath>
#include <vector>

namespace
{
// A fixed vocabulary: names[value] is written and read back; aliases are further names that assignments
// take.
struct Vocabulary
{
    std::vector<const wchar_t*> names;
    std::vector<std::pair<const wchar_t*, int32_t>> aliases;
};

const Vocabulary c_LwoNormals{{L"Modo", L"LW96", L"LW10"},
                              {{L"lightwave", LwoVertexNormalsStyle_LW10}, {L"modo601", LwoVertexNormalsStyle_LW10}}};
const Vocabulary c_PatchStyles{{L"FewerPatchesMoreControlPoints", L"MorePatchesFewerControlPoints"}, {}};
const Vocabulary c_OpenBoundaries{{L"KeepCorners", L"Smooth"}, {}};

bool SameText(const std::wstring& a, const wchar_t* b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// The value a text names, or -1; aliases only when asked.
int32_t FindName(const Vocabulary& vocabulary, const std::wstring& text, bool withAliases)
{
    for (size_t i = 0; i < vocabulary.names.size(); ++i)
        if (SameText(text, vocabulary.names[i]))
            return int32_t(i);
    if (withAliases)
        for (const auto& [alias, value] : vocabulary.aliases)
            if (SameText(text, alias))
                return value;
    return -1;
}

// One option: where it is stored in the file, its script name (null: none), its form and its field.
struct OptionField
{
    enum Kind
    {
        Flag,
        // Finite doubles, no other limit.
        Number,
        // Unsigned, from the file only.
        Count,
        // Any text, stored unchanged.
        Text,
        // A text kept in the file as the switch "SwapAxes".
        Orientation,
        // A value of `vocabulary`, kept in the file by its name.
        Name,
    };
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* script;
    Kind kind;
    void* value;
    const Vocabulary* vocabulary = nullptr;
};

// In the order the sections are read and written.
std::vector<OptionField> Fields(FileExchangeOptions& o)
{
    using F = OptionField;
    const wchar_t* const obj = L"OBJ Export";
    const wchar_t* const nurbsExport = L"NURBS Export";
    const wchar_t* const nurbsImport = L"NURBS Import";
    const wchar_t* const lwo = L"LWO";
    const wchar_t* const subD = L"SubD Import";
    const wchar_t* const dialog = L"FileDialog";
    return {
        {L"Mesh Export", L"CombineSameNamedObjects", L"meshExportCombineSameNamedObjects", F::Flag,
         &o.meshExportCombineSameNamedObjects},
        {obj, L"Scale", L"objExportScaleFactor", F::Number, &o.objScale},
        {obj, L"WriteMaterialAssignments", L"objExportWriteMaterialAssignments", F::Flag,
         &o.objWriteMaterialAssignments},
        {obj, L"WriteMtlFile", L"objExportWriteMtlFile", F::Flag, &o.objWriteMtlFile},
        {obj, L"AllowSpacesInMTLFileNames", nullptr, F::Flag, &o.objAllowSpacesInMTLFileNames},
        {obj, L"AllowSpacesInMaterialNames", nullptr, F::Flag, &o.objAllowSpacesInMaterialNames},
        {obj, L"AllowSpacesInObjectNames", nullptr, F::Flag, &o.objAllowSpacesInObjectNames},
        {obj, L"UseRelativeIndexing", nullptr, F::Flag, &o.objUseRelativeIndexing},
        {obj, L"WriteStylesAsGroups", nullptr, F::Flag, &o.objWriteStylesAsGroups},
        {obj, L"WriteTextureCoordinates", nullptr, F::Flag, &o.objWriteTextureCoordinates},
        {obj, L"NumDecimalPlaces", nullptr, F::Count, &o.objNumDecimalPlaces},
        {obj, L"SwapAxes", L"objExportOrientation", F::Orientation, &o.objOrientation},
        {L"STL Export", L"FileType", L"stlExportFileType", F::Text, &o.stlFileType},
        {L"STL Export", L"UnitsConversion", L"stlExportUnitsConversion", F::Text, &o.stlUnitsConversion},
        {L"FBX Export", L"FBX Version", L"fbxExportVersion", F::Text, &o.fbxVersion},
        {L"IGES", L"JoinOnImport", L"igesJoinOnImport", F::Flag, &o.igesJoinOnImport},
        {L"IGES", L"WriteSolidsAs", L"igesWriteSolidsAs", F::Text, &o.igesWriteSolidsAs},
        {L"IGES", L"ExportFlattenAssemblies", nullptr, F::Flag, &o.igesExportFlattenAssemblies},
        {L"STEP", L"ExportFlattenAssemblies", nullptr, F::Flag, &o.stepExportFlattenAssemblies},
        {L"SAT", L"ExportSplitClosedSurfaces", nullptr, F::Flag, &o.satExportSplitClosedSurfaces},
        {nurbsExport, L"WriteAnalyticCurves", nullptr, F::Flag, &o.nurbsWriteAnalyticCurves},
        {nurbsExport, L"WriteAnalyticSurfaces", nullptr, F::Flag, &o.nurbsWriteAnalyticSurfaces},
        {nurbsExport, L"RotateZUpToYUp", nullptr, F::Flag, &o.nurbsRotateZUpToYUp},
        {nurbsExport, L"SupportSubObjectStyles", nullptr, F::Flag, &o.nurbsExportSupportSubObjectStyles},
        {nurbsExport, L"WriteBlankedObjects", nullptr, F::Flag, &o.nurbsWriteBlankedObjects},
        {nurbsImport, L"RotateYUpToZUp", nullptr, F::Flag, &o.nurbsRotateYUpToZUp},
        {nurbsImport, L"SupportSubObjectStyles", nullptr, F::Flag, &o.nurbsImportSupportSubObjectStyles},
        {nurbsImport, L"UseHierarchicalNames", nullptr, F::Flag, &o.nurbsUseHierarchicalNames},
        {lwo, L"ScaleToMeters", L"lwoScaleToMeters", F::Flag, &o.lwoScaleToMeters},
        {lwo, L"WritePartTags", nullptr, F::Flag, &o.lwoWritePartTags},
        {lwo, L"WriteTextureCoordinates", nullptr, F::Flag, &o.lwoWriteTextureCoordinates},
        {lwo, L"WriteMaterialAssignments", nullptr, F::Flag, &o.lwoWriteMaterialAssignments},
        {lwo, L"VertexNormalsStylev3", L"lwoVertexNormalsStyle", F::Name, &o.lwoVertexNormalsStyle,
         &c_LwoNormals},
        {L"SKP", L"WriteObjectsAsGroups", nullptr, F::Flag, &o.skpWriteObjectsAsGroups},
        {subD, L"PatchStyle", L"subDImportPatchStyle", F::Name, &o.subDPatchStyle, &c_PatchStyles},
        {subD, L"UseMaterials", L"subDImportUseMaterials", F::Flag, &o.subDUseMaterials},
        {subD, L"OpenBoundariesStyle", L"subDImportOpenBoundariesStyle", F::Name, &o.subDOpenBoundariesStyle,
         &c_OpenBoundaries},
        {subD, L"ScaleFactor", L"subDImportScaleFactor", F::Number, &o.subDScaleFactor},
        {dialog, L"ExcludeFileTypes", nullptr, F::Text, &o.fileDialogExcludeFileTypes},
        {dialog, L"EnableReadOnlyCheckbox", nullptr, F::Flag, &o.fileDialogEnableReadOnlyCheckbox},
        {dialog, L"AllSupportedAtBottom", nullptr, F::Flag, &o.fileDialogAllSupportedAtBottom},
    };
}

template <class T> T& Stored(const OptionField& field)
{
    return *static_cast<T*>(field.value);
}

const wchar_t* const c_ZUp = L"Z-Up";

// A value of the file that cannot be used keeps the default, with a line in the log naming it.
void LogUnusable(const OptionField& field, const std::wstring& text)
{
    QOR_LOG("settings [" << QString::fromWCharArray(field.section).toStdString() << "] "
                         << QString::fromWCharArray(field.key).toStdString() << "="
                         << QString::fromStdWString(text).toStdString() << " is not usable; keeping the default");
}

void ReadField(const OptionField& field)
{
    std::wstring text;
    if (!Settings.GetString(field.section, field.key, text))
        return;
    bool taken = true;
    switch (field.kind)
    {
    case OptionField::Flag:
        taken = Settings.GetValue(field.section, field.key, Stored<bool>(field));
        break;
    case OptionField::Number:
    {
        // A scale that is not finite would write every coordinate as nan or inf.
        double number = 0;
        taken = Settings.GetValue(field.section, field.key, number) && std::isfinite(number);
        if (taken)
            Stored<double>(field) = number;
        break;
    }
    case OptionField::Count:
        taken = Settings.GetValue(field.section, field.key, Stored<uint32_t>(field));
        break;
    case OptionField::Text:
        Stored<std::wstring>(field) = text;
        break;
    case OptionField::Orientation:
    {
        bool swapAxes = true;
        taken = Settings.GetValue(field.section, field.key, swapAxes);
        Stored<std::wstring>(field) = swapAxes ? L"Y-Up" : c_ZUp;
        break;
    }
    case OptionField::Name:
    {
        const int32_t value = FindName(*field.vocabulary, text, false);
        taken = value >= 0;
        if (taken)
            Stored<int32_t>(field) = value;
        break;
    }
    }
    if (!taken)
        LogUnusable(field, text);
}

void WriteField(const OptionField& field)
{
    switch (field.kind)
    {
    case OptionField::Flag:
        Settings.SetValue(field.section, field.key, Stored<bool>(field));
        break;
    case OptionField::Number:
        Settings.SetValue(field.section, field.key, Stored<double>(field), 6);
        break;
    case OptionField::Count:
        Settings.SetString(field.section, field.key, std::to_wstring(Stored<uint32_t>(field)));
        break;
    case OptionField::Text:
        Settings.SetString(field.section, field.key, Stored<std::wstring>(field));
        break;
    case OptionField::Orientation:
        Settings.SetValue(field.section, field.key, !SameText(Stored<std::wstring>(field), c_ZUp));
        break;
    case OptionField::Name:
        Settings.SetValue(field.section, field.key, field.vocabulary->names.at(size_t(Stored<int32_t>(field))));
        break;
    }
}

QorVariant FieldValue(const OptionField& field)
{
    switch (field.kind)
    {
    case OptionField::Flag:
        return QorVariant(Stored<bool>(field));
    case OptionField::Number:
        return QorVariant(Stored<double>(field));
    case OptionField::Count:
        return QorVariant(double(Stored<uint32_t>(field)));
    case OptionField::Text:
    case OptionField::Orientation:
        return QorVariant(Stored<std::wstring>(field));
    case OptionField::Name:
        return QorVariant(std::wstring(field.vocabulary->names.at(size_t(Stored<int32_t>(field)))));
    }
    return QorVariant();
}

template <class T> bool Change(const OptionField& field, const T& value)
{
    T& stored = Stored<T>(field);
    if (value == stored)
        return false;
    stored = value;
    return true;
}

// Stores the assigned value; true when it changed.  A refused value becomes the exception.
bool AssignField(const OptionField& field, QorVariant& value)
{
    switch (field.kind)
    {
    case OptionField::Flag:
        return Change(field, value.ToBool());
    case OptionField::Number:
    {
        const double number = value.ToDouble();
        if (!std::isfinite(number))
        {
            value = ThrowInvalidArgument();
            return false;
        }
        return Change(field, number);
    }
    case OptionField::Text:
    case OptionField::Orientation:
        return Change(field, value.ToString());
    case OptionField::Name:
    {
        const int32_t found = FindName(*field.vocabulary, value.ToString(), true);
        if (found < 0)
        {
            value = ThrowInvalidArgument();
            return false;
        }
        return Change(field, found);
    }
    case OptionField::Count:
        break;
    }
    return false;
}

bool SameName(const std::wstring& a, const wchar_t* b)
{
    return b && SameText(a, b);
}

void RestoreGeneral()
{
    if (UIObjectModel* ui = GetUIObjectModel())
    {
        QorVariant fontSize(int32_t(12));
        ui->put_fontSize(fontSize);
        QorVariant decimals(int32_t(2));
        ui->put_numDecimalPlaces(decimals);
    }
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        QorVariant none(std::wstring{});
        database->put_startupTemplate(none);
    }
}

void RestoreView()
{
    if (ObjectModel* root = GetObjectModel())
        root->GetViewObjectModel()->RestoreDefaults();
}

void RestoreGrid()
{
    if (ObjectModel* root = GetObjectModel())
        root->GetGridObjectModel()->RestoreDefaults();
}

void RestoreSnaps()
{
    if (ObjectModel* root = GetObjectModel())
        root->GetDrawingAidsObjectModel()->RestoreDefaults();
}

void RestoreDimensions()
{
    if (const auto restore = GetSettingsRestoreLinks().restoreAnnotationsDefaults)
        restore();
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(SettingsObjectModel, QorScriptableBase)
{
    using S = SettingsObjectModel;
    table.Method(L"restoreDefaults", &S::restoreDefaults);
    table.Method(L"editIniFile", &S::editIniFile);
    table.Method(L"getIniPath", &S::getIniPath);
}

SettingsObjectModel::SettingsObjectModel()
{
    SetDefaults();
    Load();
}

SettingsObjectModel::~SettingsObjectModel() = default;

void SettingsObjectModel::SetDefaults()
{
    m_Options = FileExchangeOptions();
}

void SettingsObjectModel::Load()
{
    for (const OptionField& field : Fields(m_Options))
        ReadField(field);
}

void SettingsObjectModel::SaveSettings()
{
    for (const OptionField& field : Fields(m_Options))
    {
        // The switch that the two analytic switches replaced goes, so that no reader takes it for theirs.
        if (field.value == &m_Options.nurbsWriteAnalyticCurves)
            Settings.RemoveKey(field.section, L"WriteAnalytics");
        WriteField(field);
    }
}

bool SettingsObjectModel::HasProperty(const std::wstring& name)
{
    for (const OptionField& field : Fields(m_Options))
        if (SameName(name, field.script))
            return true;
    return QorScriptableBase::HasProperty(name);
}

bool SettingsObjectModel::GetProperty(const std::wstring& name, QorVariant& out)
{
    for (const OptionField& field : Fields(m_Options))
        if (SameName(name, field.script))
        {
            out = FieldValue(field);
            return true;
        }
    return QorScriptableBase::GetProperty(name, out);
}

bool SettingsObjectModel::PutProperty(const std::wstring& name, QorVariant& value)
{
    for (const OptionField& field : Fields(m_Options))
        if (SameName(name, field.script))
        {
            if (AssignField(field, value))
                GetPropertyChangeEventSource().NotifyChanged(field.script);
            return true;
        }
    return QorScriptableBase::PutProperty(name, value);
}

std::vector<std::wstring> SettingsObjectModel::GetDynamicPropertyNames()
{
    std::vector<std::wstring> names;
    for (const OptionField& field : Fields(m_Options))
        if (field.script)
            names.emplace_back(field.script);
    return names;
}

QorVariant SettingsObjectModel::restoreDefaults(MethodArgs& args)
{
    std::wstring category;
    args.GetArg(0, category);
    const std::wstring word = QString::fromStdWString(category).toLower().toStdWString();
    const bool all = word.empty() || word == L"all";
    const std::pair<const wchar_t*, void (*)()> steps[] = {
        {L"general", &RestoreGeneral},
        {L"shortcutkeys", &RestoreDefaultShortcuts},
        {L"view", &RestoreView},
        {L"grid", &RestoreGrid},
        {L"snaps", &RestoreSnaps},
        {L"importexport", nullptr},
        {L"dimensions", &RestoreDimensions},
    };
    for (const auto& [name, restore] : steps)
    {
        if (!all && word != name)
            continue;
        if (restore)
            restore();
        else
        {
            SetDefaults();
            GetPropertyChangeEventSource().NotifyChanged(L"");
        }
    }
    return QorVariant();
}

QorVariant SettingsObjectModel::editIniFile(MethodArgs&)
{
    DialogManager* manager = GetDialogManager();
    if (!manager)
        return QorVariant();
    QWidget* mainWindow = GetMainWindowWidget();
    CRefPtr<Dialog> dialog;
    manager->CreateDialogWindow(mainWindow, L"qor://ui/PromptEditIni.htm", std::wstring(), dialog);
    if (!dialog)
        return QorVariant();
    QorVariant result;
    if (dialog->DoModal(result) && result.ToInt32() == 0 && !result.IsUndefined())
    {
        // The file is opened once the application has shut down the usual way, which writes it first.
        SetEditQorIniAtExit(Settings.GetIniFile());
        if (mainWindow)
            QCoreApplication::postEvent(mainWindow, new QCloseEvent);
    }
    return QorVariant();
}

QorVariant SettingsObjectModel::getIniPath(MethodArgs&)
{
    std::wstring path = Settings.GetIniFile();
    ProcessFileNameToUI(path);
    return QorVariant(path);
}

SettingsRestoreLinks& GetSettingsRestoreLinks()
{
    static SettingsRestoreLinks links;
    return links;
}

namespace
{
// The file dialogs take their options from the settings object, as the readers and writers do.
[[maybe_unused]] const bool s_FileDialogOptionsInstalled = []
{
    SetFileDialogOptionsSource(
        []
        {
            const FileExchangeOptions options = GetFileExchangeOptions();
            return FileDialogOptions{options.fileDialogExcludeFileTypes, options.fileDialogEnableReadOnlyCheckbox,
                                     options.fileDialogAllSupportedAtBottom};
        });
    return true;
}();
} // namespace

FileExchangeOptions GetFileExchangeOptions()
{
    const ObjectModel* root = GetObjectModel();
    if (const SettingsObjectModel* settings = root ? root->GetSettingsObjectModel() : nullptr)
        return settings->GetOptions();
    // Without an object tree (a conversion run, a writer on its own) the settings file decides, read the
    // way the settings object reads it.
    FileExchangeOptions options;
    for (const OptionField& field : Fields(options))
        ReadField(field);
    return options;
}
