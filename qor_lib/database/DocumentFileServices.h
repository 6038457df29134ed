#pragma once

// What the document's file commands ask of the parts that are not built with them: the dialogs and the
// window (HTML interface), recent files (application object model), undo, views, selection filters,
// background images and annotation presets. Each provider installs its entries when it loads; until then
// the documented default holds. Main thread only.

#include "runtime/FileDialogs.h"

#include <functional>
#include <string>

struct DocumentFileServices
{
    // The modal "PromptSaveChanges.htm" page over the main window. Returns false when the page could not be
    // made; otherwise `closed` tells whether it gave a result and `result` holds it (-1 cancel, 1 discard,
    // else save). Default: no page, so the native question box is asked instead.
    std::function<bool(bool& closed, int& result)> promptSaveChangesPage;
    // The native question box used when the page cannot be made, answering as the page does; cancel is its
    // default button. Default: the platform's message box.
    std::function<int()> askSaveChanges;
    // The common open and save dialogs. Defaults: the platform's file dialogs.
    std::function<bool(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                       unsigned& filterIndex, const std::wstring& title, bool* readOnly)>
        openFileDialog;
    std::function<bool(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                       unsigned& filterIndex, const std::wstring& title)>
        saveFileDialog;

    // Window title and recent files. Defaults: none shown, none kept.
    std::function<void(const std::wstring& name)> setWindowTitle;
    std::function<void(const std::wstring& name, int behavior)> addRecentFile;
    // Shows the prompt of an interactive part import. Default: none.
    std::function<void()> showImportPartUI;

    // Clearing for a new file. Defaults: nothing kept by these parts, nothing to clear.
    std::function<void()> clearBackgroundImages;
    std::function<void()> clearSelectionFilters;
    std::function<void()> resetViewports;
    // Before a file is read over the document: each of these parts keeps what the clearing above takes
    // from it, and the function it returns puts that back when the file cannot be read.
    std::function<std::function<void()>()> keepBackgroundImages;
    std::function<std::function<void()>()> keepSelectionFilters;
    std::function<std::function<void()>()> keepViews;
    // Installed by the undo manager.
    std::function<void()> clearUndoHistory;
    // Keeps what the running command has removed and added so far; the function it returns puts that back
    // after a failed open, whose taking the objects away and giving the same ones back is no step to undo.
    std::function<std::function<void()>()> keepCommandChanges;
    std::function<void()> clearAnnotationPresets;
    std::function<void()> annotationPresetsChanged;
    // After a load: the four-view layout unless the file set one; the views fitted to the opened model.
    // Default: no views.
    std::function<void()> setDefaultViewLayoutIfUnset;
    std::function<void()> fitViewsToGeometry;
};

DocumentFileServices& GetDocumentFileServices();

// The installed file dialogs, else the platform's.
bool ShowOpenFileDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                        unsigned& filterIndex, const std::wstring& title, bool* readOnly = nullptr);
bool ShowSaveFileDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                        unsigned& filterIndex, const std::wstring& title);
