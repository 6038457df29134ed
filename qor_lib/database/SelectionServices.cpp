#include "database/SelectionServices.h"

#include "runtime/InputState.h"
#include "runtime/SystemServices.h"

// Never destroyed: objects alive at exit may still send selection notices.
SelectionServices& GetSelectionServices()
{
    static SelectionServices* services = new SelectionServices;
    return *services;
}

namespace SelectionService
{
namespace
{
const SelectionServices& S()
{
    return GetSelectionServices();
}
} // namespace

void InvalidateViewports()
{
    if (S().invalidateViewports)
        S().invalidateViewports();
}

void InvalidateStaticFaceColors()
{
    if (S().invalidateStaticFaceColors)
        S().invalidateStaticFaceColors();
}

bool IsShiftDown()
{
    return S().isShiftDown ? S().isShiftDown() : ::IsShiftDown(0);
}

bool IsCtrlDown()
{
    return S().isCtrlDown ? S().isCtrlDown() : ::IsCtrlDown(0);
}

bool IsAltDown()
{
    return S().isAltDown ? S().isAltDown() : ::IsAltDown(0);
}

void Pause(uint32_t milliseconds)
{
    if (S().pause)
        S().pause(milliseconds);
    else
        SleepMilliseconds(milliseconds);
}
} // namespace SelectionService
