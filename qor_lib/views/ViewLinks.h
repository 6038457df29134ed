#pragma once

// What the viewports and view panels ask of the parts built above them: the window script objects and the
// main window, panel windows, flyouts, the interface texts, the view-tab buttons, the view-controls overlay
// page, the grips and the properties panel, the orientation picker and the switching of command-page
// elements.  Each provider installs its entries; until then the documented default holds.  Main thread
// only.

#include "runtime/ParamPlane.h"

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class OrientationPickerInterface;
class QEvent;
class QorScriptable;
class QWidget;
class Viewport;
class WaitableObject;

struct ViewLinks
{
    // Window script objects.  Defaults: a window object holds no view panel, and there is no main window.
    void (*setWindowViewPanel)(QorScriptable* window, QorScriptable* viewPanel) = nullptr;
    // The window's view-panel script object (no reference added), or null.
    QorScriptable* (*getWindowViewPanel)(QorScriptable* window) = nullptr;
    QorScriptable* (*mainWindowObject)() = nullptr;
    // The main window's widget, which takes the keyboard focus on a click in a viewport and shows the
    // speed test's result in its title.  Default: none.
    QWidget* (*mainWindow)() = nullptr;

    // When the widget is a panel window: lays it out again (which restores its children's sizes) and
    // answers true.  Default: no widget is a panel window.
    bool (*layOutPanelWindow)(QWidget* widget) = nullptr;

    // Whether a flyout is open.  Default: none.
    bool (*isFlyoutOpen)() = nullptr;
    // Opens the page as a flyout of the window placed against the screen rectangle (shape as the flyouts
    // know it); onClose runs when it closes.  False when no flyout was made.  Default: none is made.
    bool (*createFlyout)(QWidget* window, const std::wstring& page, const QRect& rect, int shape,
                         std::function<void()> onClose) = nullptr;
    // The size of the tag picture "MenuLauncherTag.png"; empty when it cannot be had.  Default: empty, so
    // no tag shows.
    QSize (*menuLauncherTagImageSize)() = nullptr;

    // When the event belongs to a panel window's own handling of its children (true: consumed).
    // Default: no panel windows.
    bool (*interceptChildPanelEvent)(QEvent* event, Viewport* viewport) = nullptr;
    // Clears the pressed and hovered state of a panel's page after a press it did not see released.
    // Default: nothing to clear.
    void (*clearMouseState)(QWidget* panel) = nullptr;

    // The status bar's coordinates.  Default: none shown.
    void (*setCoordinateText)(const BasePoint3D<double>& point) = nullptr;
    void (*clearCoordinateText)() = nullptr;
    // The grid snap of the point picker, in the plane.  Default: points stay where the ray met the plane.
    void (*applyGridSnap)(const BaseParamPlane<double>& plane, BasePoint3D<double>& point) = nullptr;
    // Whether the waiting object is a point picker, to which a plain Alt+click still goes.  Default: none is.
    bool (*isPointPicker)(WaitableObject* object) = nullptr;
    // The zoom area's pick: a point picked in the viewport, and whether it came from an object snap.  False
    // when the pick was cancelled.  Default: the construction-plane point under the cursor at the next left
    // press, never snapped.
    bool (*pickZoomAreaPoint)(Viewport* viewport, BasePoint3D<double>& point, bool& snapped) = nullptr;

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
