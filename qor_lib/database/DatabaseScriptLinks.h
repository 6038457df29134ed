#pragma once

// What the geometry database's script members forward to: the object-style list (installed when the
// library loads, StyleScriptWiring.cpp), annotation presets, the viewports' redraw and static face
// colours and the main window's initial file. Entries other than the styles are installed by their
// providers; until then the documented default holds.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

class QorScriptable;

struct DatabaseScriptLinks
{
    // Object styles.
    std::function<QorScriptable*()> getObjectStyles;
    std::function<QorScriptable*()> addStyle;
    std::function<QorScriptable*(const std::wstring& name, bool create)> findStyle;
    std::function<void(uint32_t index)> setActiveStyle;
    std::function<void()> styleEditorOpened;
    std::function<void()> styleEditorClosed;
    std::function<void()> addDefaultStyles;

    // Annotation presets. Defaults: no presets (null objects, nothing imported).
    std::function<QorScriptable*()> getAnnotationPresets;
    std::function<void(const std::wstring& name, uint32_t index)> addAnnotationPreset;
    std::function<void(uint32_t index)> deleteAnnotationPreset;
    std::function<bool(const std::wstring& fileName)> importAnnotationPresets;
    std::function<QorScriptable*(const std::wstring& name, bool create)> findAnnotationPreset;

    // Views. Default: no static display buffers.
    std::function<void()> invalidateStaticFaceColors;
    // The file the application was started with. Default: none.
    std::function<std::wstring()> initialFileToLoad;
};

DatabaseScriptLinks& GetDatabaseScriptLinks();
