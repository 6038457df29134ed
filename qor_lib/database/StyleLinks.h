#pragma once

// What the styles ask of parts that are not built with them: undo, the UI string tables, the startup
// template's styles, the selection filter, the scene browser and the renderer.  Each provider installs its
// entries; until then the documented default holds.  Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class GeomObjectBase;
class ObjectStyle;

struct StyleLinks
{
    // Undo. Installed by the undo manager when the library loads; without it nothing is recorded.
    void (*addStyleListUndoUnit)() = nullptr;
    void (*undoPrepareStyleEdit)() = nullptr;
    void (*openUndoParent)(const std::wstring& description) = nullptr;
    void (*closeUndoParent)() = nullptr;
    // UI string tables. Default: the English names of the built-in styles' keys, empty for other keys.
    std::wstring (*getText)(const std::wstring& key) = nullptr;
    // The startup template's styles, appended. Default: none.
    void (*loadStartupTemplateStyles)(std::vector<ObjectStyle*>& out) = nullptr;
    // The style selection filter follows renumbered styles. Default: no filter.
    void (*remapStyleSelectionFilter)(const std::vector<uint32_t>& map) = nullptr;
    // Objects the scene browser leaves out. Default: none.
    bool (*shouldSkipObject)(const GeomObjectBase* object) = nullptr;
    // Shaded faces pick up changed style colours. Default: nothing cached.
    void (*invalidateStaticFaceColors)() = nullptr;
};

StyleLinks& GetStyleLinks();
