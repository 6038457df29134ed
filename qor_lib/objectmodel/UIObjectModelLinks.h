#pragma once

// What the ui preferences object asks of parts built after it: the main window places the side pane and
// the scene-browser pane, the scene browser empties and refills itself, the properties panel and the
// scene browser give their script objects (null while they are not built).  Each provider installs its
// entries; until then an entry left null does nothing (the preference is still kept and saved).

class QorScriptable;

struct UIObjectModelLinks
{
    void (*setSidePanePosition)(bool onLeft) = nullptr;
    void (*setBrowserPanePosition)() = nullptr;
    void (*clearSceneBrowser)() = nullptr;
    void (*updateSceneBrowser)() = nullptr;
    QorScriptable* (*propertiesPanel)() = nullptr;
    QorScriptable* (*sceneBrowser)() = nullptr;
};

UIObjectModelLinks& GetUIObjectModelLinks();
