#pragma once

// What the ui preferences object asks of parts built after it: the main window places the side pane and
// the scene-browser pane, the scene browser empties and refills itself.  Each provider installs its
// entries; until then an entry left null does nothing (the preference is still kept and saved).

struct UIObjectModelLinks
{
    void (*setSidePanePosition)(bool onLeft) = nullptr;
    void (*setBrowserPanePosition)() = nullptr;
    void (*clearSceneBrowser)() = nullptr;
    void (*updateSceneBrowser)() = nullptr;
};

UIObjectModelLinks& GetUIObjectModelLinks();
