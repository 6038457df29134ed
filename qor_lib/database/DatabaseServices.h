#pragma once

// What the geometry database store asks of the parts that are not built with it: undo recording, display
// proxies, the scene browser and selection filter panels, the main window, the command framework, file
// exchange, background images and annotation presets.  Each provider installs its entries when the library
// loads; until then the documented default holds.  Main thread only.

class GeomObjectBase;

struct DatabaseServices
{
    // Undo. Default: nothing is recorded.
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
};

DatabaseServices& GetDatabaseServices();
