#include "objectmodel/ObjectModel.h"

#include "commands/CommandUILink.h"
#include "commands/ShortcutKeys.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "database/StyleLinks.h"
#include "objectmodel/CommandObjectModel.h"
#include "objectmodel/FilesystemObjectModel.h"
#include "objectmodel/DrawingAidsObjectModel.h"
#include "objectmodel/GridObjectModel.h"
#include "objectmodel/SelectionObjectModel.h"
#include "objectmodel/SettingsObjectModel.h"
#include "objectmodel/ShortcutKeyObjectModel.h"
#include "objectmodel/UIObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "render/FontTexture.h"
#include "script/VectorMathOM.h"
#include "runtime/DocumentComponents.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/NumberDisplay.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"
#include "ui/Dialog.h"
#include "ui/Flyout.h"
#include "ui/StringTables.h"
#include "ui/TextInputBase.h"
#include "ui/TextLinks.h"
#include "ui/UIPanelLinks.h"
#include "views/ViewLinks.h"
#include "ui/InterfaceSizes.h"

#include <QWebElement>

namespace
{
CRefPtr<ObjectModel> s_Root;
void (*s_WriteMeshSettings)() = nullptr;

QorScriptable* RootForScripts()
{
    return s_Root.Get();
}

NumberDisplayDefaults UINumberDisplayDefaults()
{
    NumberDisplayDefaults defaults;
    if (const UIObjectModel* ui = GetUIObjectModel())
    {
        defaults.decimals = ui->GetDecimalPlaces();
        defaults.showTrailingZeros = ui->GetShowTrailingZeros();
        defaults.fractionalPrecision = ui->GetFractionalDisplayPrecision();
    }
    return defaults;
}

bool UITreatSpaceAsEnter()
{
    return GetUIObjectModel() && GetUIObjectModel()->GetTreatSpaceAsEnter();
}

bool UICommandLineTypeTextEntry()
{
    return GetUIObjectModel() && GetUIObjectModel()->GetCommandLineTypeTextEntry();
}

std::wstring UILanguage()
{
    return GetUIObjectModel() ? GetUIObjectModel()->GetLanguage() : std::wstring(L"English");
}

void UIUpdateFont(QWebElement& body)
{
    if (const UIObjectModel* ui = GetUIObjectModel())
        ui->UpdateFont(body);
}

double UIFontSize()
{
    return GetUIObjectModel() ? GetUIObjectModel()->GetFontSize() : GetDefaultFontSize();
}

std::wstring TableText(const std::wstring& key)
{
    return GetText(key);
}

bool UIKeepFlyoutsInsideWindow()
{
    return GetUIObjectModel() && GetUIObjectModel()->GetKeepFlyoutsInsideWindow();
}

bool UIDisableNumericInputFlyout()
{
    return GetUIObjectModel() && GetUIObjectModel()->GetDisableNumericInputFlyout();
}

// The readers below the object model take the ui preferences from it while it exists.
void ConnectUIPreferences(bool connect)
{
    NumberDisplayHooks numbers = GetNumberDisplayHooks();
    numbers.defaults = connect ? &UINumberDisplayDefaults : nullptr;
    SetNumberDisplayHooks(numbers);
    CommandUILink& commands = GetCommandUILink();
    commands.treatSpaceAsEnter = connect ? &UITreatSpaceAsEnter : nullptr;
    commands.commandLineTypeTextEntry = connect ? &UICommandLineTypeTextEntry : nullptr;
    GetTextLinks().currentLanguage = connect ? &UILanguage : nullptr;
    // A new language or interface font makes the viewports' interface text be set anew; so does this
    // document's own font.
    GetTextLinks().clearRenderTextUIFont = connect ? &ClearRenderTextUIFont : nullptr;
    if (connect)
        ClearRenderTextUIFont();
    // Viewport titles and the built-in styles' names come from the string tables of the interface.
    GetViewLinks().getText = connect ? &TableText : nullptr;
    GetStyleLinks().getText = connect ? &TableText : nullptr;
    GetUIPanelLinks().updateFont = connect ? &UIUpdateFont : nullptr;
    SetUIFontSizeSource(connect ? &UIFontSize : nullptr);
    SetKeepFlyoutsInsideWindowSource(connect ? &UIKeepFlyoutsInsideWindow : nullptr);
    SetDisableNumericInputFlyoutSource(connect ? &UIDisableNumericInputFlyout : nullptr);
    if (connect)
        GetDocumentFileServices().addRecentFile = [](const std::wstring& name, int behavior)
        {
            if (UIObjectModel* ui = GetUIObjectModel())
                ui->AddRecentFile(name, static_cast<OpenBehavior_Type>(behavior));
        };
    else
        GetDocumentFileServices().addRecentFile = nullptr;
}

bool BuildObjectModel(const QorDocumentStartInfo&)
{
    s_Root = new ObjectModel();
    SetRootObjectModelGetter(&RootForScripts);
    // One writer for all settings, in its own order, instead of whatever the lower components installed
    // before it.
    SetDocumentTeardownStep(DocumentTeardownStep::SaveSettings,
                            []
                            {
                                if (s_Root)
                                    s_Root->SaveSettings();
                            });
    return true;
}

void TearDownObjectModel()
{
    ShutdownDocumentGeometryDatabase();
    SetRootObjectModelGetter(nullptr);
    s_Root.Reset();
}

const bool s_Installed = []
{
    SetDocumentBuildStep(DocumentBuildStep::ObjectModel, &BuildObjectModel);
    SetDocumentTeardownStep(DocumentTeardownStep::ObjectModel, &TearDownObjectModel);
    return true;
}();
} // namespace

QOR_SCRIPTABLE_MEMBERS(ObjectModel, QorScriptableBase)
{
    table.Getter(L"ui", &ObjectModel::get_ui);
    table.Getter(L"command", &ObjectModel::get_command);
    table.Getter(L"view", &ObjectModel::get_view);
    table.Getter(L"selection", &ObjectModel::get_selection);
    table.Getter(L"drawingAids", &ObjectModel::get_drawingAids);
    table.Getter(L"grid", &ObjectModel::get_grid);
    table.Getter(L"settings", &ObjectModel::get_settings);
    table.Getter(L"geometryDatabase", &ObjectModel::get_geometryDatabase);
    table.Getter(L"filesystem", &ObjectModel::get_filesystem);
    table.Getter(L"vectorMath", &ObjectModel::get_vectorMath);
    table.Getter(L"shortcutKeys", &ObjectModel::get_shortcutKeys);
    table.Method(L"test", &ObjectModel::test);
    table.Method(L"getLog", &ObjectModel::getLog);
    table.Method(L"log", &ObjectModel::log);
    table.Method(L"copyTextToClipboard", &ObjectModel::copyTextToClipboard);
    table.Method(L"createList", &ObjectModel::createList);
    table.Getter(L"version", &ObjectModel::get_version);
    table.Getter(L"majorVersionNumber", &ObjectModel::get_majorVersionNumber);
    table.Method(L"launchHelp", &ObjectModel::launchHelp);
    table.Method(L"exit", &ObjectModel::exit);
    table.Method(L"getExecutableCommandLineArgs", &ObjectModel::getExecutableCommandLineArgs);
    table.Method(L"showEULA", &ObjectModel::showEULA);
}

// Each child reads its own settings section as it is made; the members go in reverse order (their
// declaration order is this one).
ObjectModel::ObjectModel() : m_UI(new UIObjectModel())
{
    ConnectUIPreferences(true);
    m_Selection = new SelectionObjectModel();
    m_Grid = new GridObjectModel();
    m_View = new ViewObjectModel();
    m_DrawingAids = new DrawingAidsObjectModel();
    m_Command = new CommandObjectModel();
    m_Filesystem = new FilesystemObjectModel();
    m_Settings = new SettingsObjectModel();
    CreateDocumentGeometryDatabase();
    m_VectorMath = new VectorMathObjectModel();
    m_ShortcutKeys = new ShortcutKeyObjectModel();
}

ObjectModel::~ObjectModel()
{
    ConnectUIPreferences(false);
}

void ObjectModel::SaveSettings()
{
    SaveStartupWorkingDirectory();
    SaveShortcuts();
    if (s_WriteMeshSettings)
        s_WriteMeshSettings();
    m_UI->SaveSettings();
    m_Selection->SaveSettings();
    m_Grid->SaveSettings();
    m_View->SaveSettings();
    m_DrawingAids->SaveSettings();
    m_Command->SaveSettings();
    m_Settings->SaveSettings();
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->SaveSettings();
    if (DialogManager* dialogs = GetDialogManager())
        dialogs->SaveDialogSizes();
}

QorVariant ObjectModel::get_ui()
{
    return QorVariant(static_cast<QorScriptable*>(m_UI.Get()));
}

QorVariant ObjectModel::get_command()
{
    return QorVariant(static_cast<QorScriptable*>(m_Command.Get()));
}

QorVariant ObjectModel::get_view()
{
    return QorVariant(static_cast<QorScriptable*>(m_View.Get()));
}

QorVariant ObjectModel::get_selection()
{
    return QorVariant(static_cast<QorScriptable*>(m_Selection.Get()));
}

QorVariant ObjectModel::get_drawingAids()
{
    return QorVariant(static_cast<QorScriptable*>(m_DrawingAids.Get()));
}

QorVariant ObjectModel::get_grid()
{
    return QorVariant(static_cast<QorScriptable*>(m_Grid.Get()));
}

QorVariant ObjectModel::get_settings()
{
    return QorVariant(static_cast<QorScriptable*>(m_Settings.Get()));
}

QorVariant ObjectModel::get_geometryDatabase()
{
    return QorVariant(static_cast<QorScriptable*>(GetGeometryDatabase()));
}

QorVariant ObjectModel::get_filesystem()
{
    return QorVariant(static_cast<QorScriptable*>(m_Filesystem.Get()));
}

QorVariant ObjectModel::get_vectorMath()
{
    return QorVariant(static_cast<QorScriptable*>(m_VectorMath.Get()));
}

QorVariant ObjectModel::get_shortcutKeys()
{
    return QorVariant(static_cast<QorScriptable*>(m_ShortcutKeys.Get()));
}

ObjectModel* GetObjectModel()
{
    return s_Root.Get();
}

void SetMeshSettingsWriter(void (*writer)())
{
    s_WriteMeshSettings = writer;
}

UIObjectModel* GetUIObjectModel()
{
    return s_Root ? s_Root->GetUIObjectModel() : nullptr;
}
