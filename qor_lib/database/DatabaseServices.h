#pragma once

// What the geometry database store asks of the parts that are not built with it: undo recording, display
// proxies, the scene browser and selection filter panels, the main window, the command framework, file
// exchange, background images and annotation presets.  Each provider installs its entries when the library
// loads; until then the documented default holds.  Main thread only.

#include <functional>
#include <string>

class GeomObjectBase;

struct DatabaseServices
{
    // Undo. Installed by the undo manager when the library loads; without it nothing is recorded.
    void (*addedGeometry)(GeomObjectBase* object) = nullptr;
    void (*removedGeometry)(GeomObjectBase* object) = nullptr;
    void (*shutdownUndo)() = nullptr;

    // Transform proxies: empties both proxy lists and answers whether either held any. Default: none held.
    bool (*clearTransformProxyObjects)() = nullptr;

    // Panels and window. Default: none shown.
    void (*updateSceneBrowser)() = nullptr;
    void (*updateSelectionFilter)() = nullptr;
    void (*setWindowModified)(bool modified) = nullptr;

    // Command framework. Defaults: no factory active, no waitable object, no command count.
    bool (*anyActiveFactories)() = nullptr;
    // True when the innermost active waitable object is an object picker with no event pending.
    bool (*isIdleObjectPickerActive)() = nullptr;
    void (*resetCommandsThatAddedObjects)() = nullptr;

    // File exchange, background images, annotation presets. Defaults: nothing kept, no image, no preset.
    void (*clearONRoundTripData)() = nullptr;
    bool (*anyBackgroundImages)() = nullptr;
    void (*saveDefaultAnnotationPreset)() = nullptr;

    // Units. Defaults: no unit labels, properties panel or annotations to refresh.
    void (*updateUnitsLabels)() = nullptr;
    void (*updatePropertiesPanelUnits)() = nullptr;
    void (*annotationsUnitSystemChangedToOrFromNone)() = nullptr;
    // Command framework: recompute the running command's factories; launch a body as a built-in command of
    // that name (one undo record), installed by the command manager while it exists. Defaults: nothing to
    // recompute; the body runs at once inside the undo manager's command bracket (RunAsUndoableCommand).
    void (*updateActiveFactories)() = nullptr;
    void (*launchCommand)(const std::wstring& name, std::function<void()> body) = nullptr;
    // Undo: relate a replaced object to its replacement; record a unit-system change. Installed by the undo
    // manager.
    void (*relateGeometry)(GeomObjectBase* before, GeomObjectBase* after) = nullptr;
    void (*recordUnitSystemChange)(int32_t before, int32_t after) = nullptr;
    // Background images: scale their placement and size. Default: no image.
    void (*scaleBackgroundImages)(double factor) = nullptr;
};

DatabaseServices& GetDatabaseServices();
