#pragma once

// The root script object, seen by scripts as "qor": it makes the document's script objects in their fixed
// order (the ui object, the geometry database, the view, selection, grid and command objects, the settings
// object) when the document is built, names them as its properties, writes their settings at shutdown and
// releases them when the document goes.

#include "script/RefCounted.h"
#include "script/Scriptable.h"

class CommandObjectModel;
class GridObjectModel;
class SelectionObjectModel;
class SettingsObjectModel;
class UIObjectModel;
class ViewObjectModel;

class ObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ObjectModel)

public:
    // After the settings file has been read.
    ObjectModel();
    ~ObjectModel() override;

    void SaveSettings();
    UIObjectModel* GetUIObjectModel() const { return m_UI.Get(); }
    CommandObjectModel* GetCommandObjectModel() const { return m_Command.Get(); }
    ViewObjectModel* GetViewObjectModel() const { return m_View.Get(); }
    SelectionObjectModel* GetSelectionObjectModel() const { return m_Selection.Get(); }
    GridObjectModel* GetGridObjectModel() const { return m_Grid.Get(); }
    SettingsObjectModel* GetSettingsObjectModel() const { return m_Settings.Get(); }

    QorVariant get_ui();
    QorVariant get_command();
    QorVariant get_view();
    QorVariant get_selection();
    QorVariant get_grid();
    QorVariant get_settings();
    QorVariant get_geometryDatabase();

private:
    CRefPtr<UIObjectModel> m_UI;
    CRefPtr<ViewObjectModel> m_View;
    CRefPtr<SelectionObjectModel> m_Selection;
    CRefPtr<CommandObjectModel> m_Command;
    CRefPtr<GridObjectModel> m_Grid;
    CRefPtr<SettingsObjectModel> m_Settings;
};

// The document's root object, or null outside a document.
ObjectModel* GetObjectModel();
