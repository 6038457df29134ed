#include "commands/CommandLink.h"

#include "runtime/Log.h"

// Never destroyed: waits and factories alive at exit call through it.
CommandLink& GetCommandLink()
{
    static CommandLink* link = new CommandLink;
    return *link;
}

namespace CommandLinkCall
{
namespace
{
const CommandLink& L()
{
    return GetCommandLink();
}
} // namespace

bool IsCommandLaunchPending()
{
    return L().isCommandLaunchPending && L().isCommandLaunchPending();
}

bool IsCancelCommandUnderway()
{
    return L().isCancelCommandUnderway && L().isCancelCommandUnderway();
}

bool IsCommandRunning()
{
    return L().isCommandRunning && L().isCommandRunning();
}

void BeginCancelCommand(CancelReason_Type reason)
{
    if (L().beginCancelCommand)
        L().beginCancelCommand(reason);
}

bool IsCommandUIElementDisplayed(const wchar_t* id)
{
    return L().isCommandUIElementDisplayed && L().isCommandUIElementDisplayed(id);
}

GeometryFactoryBase* GetAsyncFactory()
{
    return L().getAsyncFactory ? L().getAsyncFactory() : nullptr;
}

void ShowCalculatingUI(bool show)
{
    if (L().showCalculatingUI)
        L().showCalculatingUI(show);
}

void ShowCalculationFailedUI(bool show)
{
    if (L().showCalculationFailedUI)
        L().showCalculationFailedUI(show);
}

Viewport* AsViewport(QWidget* widget)
{
    return widget && L().asViewport ? L().asViewport(widget) : nullptr;
}

QWidget* ViewportWidget(Viewport* viewport)
{
    return viewport && L().viewportWidget ? L().viewportWidget(viewport) : nullptr;
}

bool VisibleViewControlsRect(Viewport* viewport, QRect& rect)
{
    return L().visibleViewControlsRect && L().visibleViewControlsRect(viewport, rect);
}

bool IsAppExitRequested()
{
    return L().isAppExitRequested && L().isAppExitRequested();
}

void ShowMemoryWarning(bool show)
{
    if (show)
        WriteLog("Memory warning: a calculation ran out of memory; its result was discarded");
    if (L().showMemoryWarning)
        L().showMemoryWarning(show);
}

void RedrawViewports()
{
    if (L().redrawViewports)
        L().redrawViewports();
}

void PreserveCachedGeometryCalculations(uint64_t revision)
{
    if (L().preserveCachedGeometryCalculations)
        L().preserveCachedGeometryCalculations(revision);
}

bool AddTransformProxy(BRep* brep, const BaseMatrix<double>& transform,
                       const BaseMatrix<double>& normalTransform, bool wireframe)
{
    return L().addBRepTransformProxy &&
           L().addBRepTransformProxy(brep, transform, normalTransform, wireframe);
}

bool AddTransformProxy(Curve* curve, const BaseMatrix<double>& transform, bool wireframe)
{
    return L().addCurveTransformProxy && L().addCurveTransformProxy(curve, transform, wireframe);
}

bool BeginAsyncUpdate(GeometryFactoryBase* factory, bool history)
{
    return L().beginAsyncUpdate && L().beginAsyncUpdate(factory, history);
}

bool WaitForAsyncUpdate(GeometryFactoryBase* factory)
{
    return !L().waitForAsyncUpdate || L().waitForAsyncUpdate(factory);
}

void CancelAsyncUpdate(GeometryFactoryBase* factory)
{
    if (L().cancelAsyncUpdate)
        L().cancelAsyncUpdate(factory);
}
} // namespace CommandLinkCall
