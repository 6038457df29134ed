#pragma once

// What the viewports and view panels ask of the parts built above them: the window script objects and the
// main window, panel windows, flyouts, the interface texts, the view-tab buttons, the view-controls overlay
// page, the grips and the properties panel, the orientation picker and the switching of command-page
// elements.  Each provider installs its entries; until then the documented default holds.  Main thread
// only.

#include <QSize>

#include <memory>
#include <string>

class OrientationPickerInterface;
class QorScriptable;
class QWheelEvent;
class QWidget;
class Viewport;

struct ViewLinks
{
    // Window script objects.  Defaults: a window object holds no view panel, and there is no main window.
    void (*setWindowViewPanel)(QorScriptable* window, QorScriptable* viewPanel) = nullptr;
    // The window's view-panel script object (no reference added), or null.
    QorScriptable* (*getWindowViewPanel)(QorScriptable* window) = nullptr;
    QorScriptable* (*mainWindowObject)() = nullptr;

    // When the widget is a panel window: lays it out again (which restores its children's sizes) and
    // answers true.  Default: no widget is a panel window.
    bool (*layOutPanelWindow)(QWidget* widget) = nullptr;

    // Whether a flyout is open.  Default: none.
    bool (*isFlyoutOpen)() = nullptr;

    // The translated text of a string-table key.  Default: the key itself.
    std::wstring (*getText)(const std::wstring& key) = nullptr;

    // Brings a view-tab button in step with a reversed view.  Default: no tabs.
    void (*setViewTabText)(QorScriptable* tabElement, bool reversed) = nullptr;

    // The view-controls overlay: an HTML panel made for the viewport's window that loads its page and, once
    // loaded, calls Viewport::OnUIPanelFinishedLoading.  Default: no panel is made, so every overlay
    // operation does nothing.
    QWidget* (*createViewControlsPanel)(QorScriptable* window, Viewport* viewport) = nullptr;
    bool (*isPanelFinishedLoading)(QWidget* panel) = nullptr;
    // The size the page needs, in pixels.
    QSize (*calculatePanelSize)(QWidget* panel) = nullptr;
    // The page body's integer CSS property "opacity"; -1 when it has none.
    int (*panelBodyOpacity)(QWidget* panel) = nullptr;
    // Sets or clears the pressed look of the element with the id; nothing when the page has no such
    // element.
    void (*setPanelButtonState)(QWidget* panel, const wchar_t* id, bool active) = nullptr;

    // Viewport navigation, which arrives with the viewport's mouse input.  Defaults: a wheel or a trackpad
    // scroll reaching a viewport is taken without moving the camera.
    void (*doMouseWheel)(Viewport* viewport, QWheelEvent* event) = nullptr;
    bool (*onScrollGestureEvent)(Viewport* viewport, QWheelEvent* event, int touches) = nullptr;

    // After the construction plane changed.  Defaults: no grips, no properties panel.
    void (*invalidateGrips)() = nullptr;
    void (*updatePropertiesPanelCPlane)() = nullptr;

    // A new orientation picker in its base-point stage.  Default: none, so placing a construction plane
    // interactively ends at once without a change.
    std::unique_ptr<OrientationPickerInterface> (*createOrientationPicker)() = nullptr;

    // One batch of show and hide requests for elements of the command page, applied together at
    // endUIUpdate.  Defaults: no interface object, so the page elements stay as they are.
    void (*beginUIUpdate)() = nullptr;
    void (*showUI)(const std::wstring& id) = nullptr;
    void (*hideUI)(const std::wstring& id) = nullptr;
    void (*endUIUpdate)() = nullptr;
};

ViewLinks& GetViewLinks();
