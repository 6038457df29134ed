#pragma once

// What the selection asks of the parts built above it: the properties panel and scene browser, the command
// manager, the viewports' repaint, the renderer's static face colours, the undo bracket of a drag, the key
// modifiers and a short pause.  Each provider installs its entries when the library loads; until then the
// documented default holds.  Main thread only.

#include <cstdint>
#include <string>

struct SelectionServices
{
    // Panels. Default: none shown.
    void (*updatePropertiesPanel)(bool force) = nullptr;
    void (*updateSceneBrowser)() = nullptr;

    // Command manager: a running command or a pending launch. Default: none, so clicks select.
    bool (*isCommandRunningOrPending)() = nullptr;
    // The database revisions at which the last command began and ended. Default: no command ran.
    bool (*lastCommandRevisions)(uint64_t& begin, uint64_t& end) = nullptr;
    // Records the database revisions before and after a drag. Default: not recorded.
    void (*recordDragRevisions)(uint64_t before, uint64_t after) = nullptr;

    // Undo bracket around a drag: the undo manager's command start and end, installed by it.
    void (*beginUndoStep)() = nullptr;
    void (*endUndoStep)(const std::wstring& name) = nullptr;

    // Views and rendering. Defaults: no viewports, no static face buffers.
    void (*invalidateViewports)() = nullptr;
    void (*invalidateStaticFaceColors)() = nullptr;

    // Key modifiers as the last event left them. Default: the toolkit's state.
    bool (*isShiftDown)() = nullptr;
    bool (*isCtrlDown)() = nullptr;
    bool (*isAltDown)() = nullptr;

    // The pause that lets an edge flash be seen. Default: a sleep of that length.
    void (*pause)(uint32_t milliseconds) = nullptr;
};

SelectionServices& GetSelectionServices();

// Each call goes to the installed function or does what its default says.
namespace SelectionService
{
void InvalidateViewports();
void InvalidateStaticFaceColors();
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
void Pause(uint32_t milliseconds);
} // namespace SelectionService
