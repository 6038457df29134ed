#pragma once

// The root script object, seen by scripts as "qor": it makes the document's script objects in their fixed
// order (the ui object, the geometry database, the view and selection objects, the drawing aids, the grid,
// the command, filesystem and vector-math objects, the settings object, the shortcut keys) when the
// document is built, names them as its properties, writes all settings at shutdown in one order and
// releases them when the document goes.

#include "script/RefCounted.h"
#include "script/Scriptable.h"

class CommandObjectModel;
class FilesystemObjectModel;
class DrawingAidsObjectModel;
class GridObjectModel;
class SelectionObjectModel;
class SettingsObjectModel;
class ShortcutKeyObjectModel;
class UIObjectModel;
class VectorMathObjectModel;
class ViewObjectModel;

class ObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ObjectModel)

public:
    // After the settings file has been read.
    ObjectModel();
    ~ObjectModel() override;

    // Writes every settings block into the store, in this order: the start-up folder, the shortcut keys,
    // the mesh-export settings, the ui, selection, grid, view, drawing-aids, command and settings objects,
    // the geometry database, the dialog sizes.  At shutdown and before a new window process starts, so
    // that the new process reads the current settings.
    void SaveSettings();
    UIObjectModel* GetUIObjectModel() const { return m_UI.Get(); }
    CommandObjectModel* GetCommandObjectModel() const { return m_Command.Get(); }
    ViewObjectModel* GetViewObjectModel() const { return m_View.Get(); }
    SelectionObjectModel* GetSelectionObjectModel() const { return m_Selection.Get(); }
    DrawingAidsObjectModel* GetDrawingAidsObjectModel() const { return m_DrawingAids.Get(); }
    GridObjectModel* GetGridObjectModel() const { return m_Grid.Get(); }
    SettingsObjectModel* GetSettingsObjectModel() const { return m_Settings.Get(); }

    QorVariant get_ui();
    QorVariant get_command();
    QorVariant get_view();
    QorVariant get_selection();
    QorVariant get_drawingAids();
    QorVariant get_grid();
    QorVariant get_settings();
    QorVariant get_geometryDatabase();
    QorVariant get_filesystem();
    QorVariant get_vectorMath();
    QorVariant get_shortcutKeys();

    // The utilities of the root (ObjectModelMethods.cpp).
    QorVariant test(MethodArgs& args);
    QorVariant getLog(MethodArgs& args);
    QorVariant log(MethodArgs& args);
    QorVariant copyTextToClipboard(MethodArgs& args);
    QorVariant createList(MethodArgs& args);
    QorVariant get_version();
    QorVariant get_majorVersionNumber();
    QorVariant launchHelp(MethodArgs& args);
    QorVariant exit(MethodArgs& args);
    QorVariant getExecutableCommandLineArgs(MethodArgs& args);
    QorVariant showEULA(MethodArgs& args);

private:
    CRefPtr<UIObjectModel> m_UI;
    CRefPtr<SelectionObjectModel> m_Selection;
    CRefPtr<GridObjectModel> m_Grid;
    CRefPtr<ViewObjectModel> m_View;
    CRefPtr<DrawingAidsObjectModel> m_DrawingAids;
    CRefPtr<CommandObjectModel> m_Command;
    CRefPtr<FilesystemObjectModel> m_Filesystem;
    CRefPtr<SettingsObjectModel> m_Settings;
    CRefPtr<VectorMathObjectModel> m_VectorMath;
    CRefPtr<ShortcutKeyObjectModel> m_ShortcutKeys;
};

// The document's root object, or null outside a document.
ObjectModel* GetObjectModel();

// The mesh-export settings belong to the exporters, above the object model; they install their writer.
void SetMeshSettingsWriter(void (*writer)());
