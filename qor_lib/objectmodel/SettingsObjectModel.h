#pragma once

// The settings object, seen by scripts as "qor.settings": the home of the file-exchange and file-dialog
// options (sections "Mesh Export", "OBJ Export", "STL Export", "FBX Export", "IGES", "STEP", "SAT",
// "NURBS Export", "NURBS Import", "LWO", "SKP", "SubD Import" and "FileDialog"), read at construction and
// written at shutdown, never in between; the scripts' door to restoring the defaults of any category of the
// application's settings, and to the settings file itself.  Main thread only.

#include "objectmodel/FileExchangeOptions.h"
#include "script/Scriptable.h"

#include <string>

class SettingsObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(SettingsObjectModel)
public:
    // After the settings file has been read.
    SettingsObjectModel();
    ~SettingsObjectModel() override;

    void SetDefaults();
    void SaveSettings();

    const FileExchangeOptions& GetOptions() const { return m_Options; }

    // The properties are described by one table, not by a member function each.
    bool HasDynamicMembers() override { return true; }
    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    std::vector<std::wstring> GetDynamicPropertyNames() override;

    // "general", "shortcutkeys", "view", "grid", "snaps", "importexport", "dimensions" in any case; empty or
    // "all" restores them all, any other word nothing.
    QorVariant restoreDefaults(MethodArgs& args);
    // Asks whether to close the application and open the settings file in a text editor.
    QorVariant editIniFile(MethodArgs& args);
    QorVariant getIniPath(MethodArgs& args);

private:
    void Load();

    FileExchangeOptions m_Options;
};

// What "restoreDefaults" asks of parts that are not the settings object's neighbours: the annotation
// presets install their entry; until they do, that category restores nothing.
struct SettingsRestoreLinks
{
    void (*restoreAnnotationsDefaults)() = nullptr;
};
SettingsRestoreLinks& GetSettingsRestoreLinks();
