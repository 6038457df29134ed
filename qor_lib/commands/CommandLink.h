#pragma once

// What the waits and the factories ask of the parts that are not built with them: the command manager
// (launches, cancels, the command page), the viewports (which widgets are viewports, their view-controls
// panels), the main window (whether the application's exit was requested), the display (pick maps kept
// across a preview, transform proxies) and the command processor.  Each provider installs its entries;
// until then the documented default holds.  Main thread only.

#include "runtime/Matrix.h"

#include <cstdint>

class BRep;
class Curve;
class GeometryFactoryBase;
class QPoint;
class QRect;
class QWidget;
class Viewport;

// Why a wait or a command was cancelled; the script names are those of CancelReasonName.
enum CancelReason_Type : int32_t
{
    CancelReason_None = 0,
    CancelReason_NewCommandStarting = 1,
    CancelReason_Escape = 2,
    CancelReason_CancelButton = 3,
    CancelReason_ScriptCall = 4,
    CancelReason_AppShutdown = 5,
    CancelReason_Other = 6,
};

struct CommandLink
{
    // Command manager.  Defaults: no command runs, none is being launched or cancelled, the command
    // page has no elements, and cancelling the command does nothing.
    bool (*isCommandLaunchPending)() = nullptr;
    bool (*isCancelCommandUnderway)() = nullptr;
    bool (*isCommandRunning)() = nullptr;
    void (*beginCancelCommand)(CancelReason_Type reason) = nullptr;
    // Whether the command page has an element with the id that the web engine renders.
    bool (*isCommandUIElementDisplayed)(const wchar_t* id) = nullptr;
    // The factory calculating in the command processor, or null.  Default: none.
    GeometryFactoryBase* (*getAsyncFactory)() = nullptr;
    // Shows and hides the "calculating" UI of the command area.  Default: no such UI.
    void (*showCalculatingUI)(bool show) = nullptr;
    // Shows and hides the "calculation failed" UI of the command area.  Default: no such UI.
    void (*showCalculationFailedUI)(bool show) = nullptr;

    // Viewports.  Defaults: no widget is a viewport, so mouse input reaches the waiter as it was sent.
    Viewport* (*asViewport)(QWidget* widget) = nullptr;
    QWidget* (*viewportWidget)(Viewport* viewport) = nullptr;
    // The viewport's view-controls panel rectangle in viewport coordinates, when it has view controls and
    // the panel exists and is visible.  Default: none.
    bool (*visibleViewControlsRect)(Viewport* viewport, QRect& rect) = nullptr;

    // Shows or hides the command page's memory warning.  Default: no command page.
    void (*showMemoryWarning)(bool show) = nullptr;
    // Repaints every viewport at once.  Default: no viewports.
    void (*redrawViewports)() = nullptr;

    // Main window.  Default: the exit was not requested.
    bool (*isAppExitRequested)() = nullptr;

    // Display.  Defaults: pick maps are not kept; transform proxies are not drawn (the factory then
    // previews with real objects).
    void (*preserveCachedGeometryCalculations)(uint64_t revision) = nullptr;
    bool (*addBRepTransformProxy)(BRep* brep, const BaseMatrix<double>& transform,
                                  const BaseMatrix<double>& normalTransform, bool wireframe) = nullptr;
    bool (*addCurveTransformProxy)(Curve* curve, const BaseMatrix<double>& transform,
                                   bool wireframe) = nullptr;

    // Command processor: takes a factory's calculation (true) or refuses it (false); history is set for a
    // recalculation of dependent objects.  Default: refused, so factories calculate in process.
    bool (*beginAsyncUpdate)(GeometryFactoryBase* factory, bool history) = nullptr;
    // Waits for the outstanding calculation; false when the wait was cancelled.  Default: nothing waits.
    bool (*waitForAsyncUpdate)(GeometryFactoryBase* factory) = nullptr;
    void (*cancelAsyncUpdate)(GeometryFactoryBase* factory) = nullptr;
};

// The installed link; providers assign their own entries.
CommandLink& GetCommandLink();

// Each call goes to the installed function or does what its default says.
namespace CommandLinkCall
{
bool IsCommandLaunchPending();
bool IsCancelCommandUnderway();
bool IsCommandRunning();
void BeginCancelCommand(CancelReason_Type reason);
bool IsCommandUIElementDisplayed(const wchar_t* id);
GeometryFactoryBase* GetAsyncFactory();
void ShowCalculatingUI(bool show);
void ShowCalculationFailedUI(bool show);
Viewport* AsViewport(QWidget* widget);
QWidget* ViewportWidget(Viewport* viewport);
bool VisibleViewControlsRect(Viewport* viewport, QRect& rect);
bool IsAppExitRequested();
// Shows or hides the memory warning of the command page; showing it also writes a line in the log.
void ShowMemoryWarning(bool show);
void RedrawViewports();
void PreserveCachedGeometryCalculations(uint64_t revision);
bool AddTransformProxy(BRep* brep, const BaseMatrix<double>& transform,
                       const BaseMatrix<double>& normalTransform, bool wireframe);
bool AddTransformProxy(Curve* curve, const BaseMatrix<double>& transform, bool wireframe);
bool BeginAsyncUpdate(GeometryFactoryBase* factory, bool history);
bool WaitForAsyncUpdate(GeometryFactoryBase* factory);
void CancelAsyncUpdate(GeometryFactoryBase* factory);
} // namespace CommandLinkCall
