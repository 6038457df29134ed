// Installs what the lower subsystems ask of the point picker: the picked-point history reset of the
// command states, the picker test and the grid snap of the viewports.

#include "commands/CommandUILink.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "views/ViewLinks.h"

namespace
{
const bool s_Installed = []
{
    GetCommandUILink().resetPickedPointHistory = &ClearPickedPoints;

    ViewLinks& views = GetViewLinks();
    views.isPointPicker = [](WaitableObject* object) { return AsPointPicker(object) != nullptr; };
    views.applyGridSnap = [](const BaseParamPlane<double>& plane, BasePoint3D<double>& point)
    {
        // Any picker snaps the same way: the grid snap depends only on the drawing aids.
        CRefPtr<PointPicker> picker(CreatePointPicker());
        picker->ApplyGridSnap(plane, point);
    };
    return true;
}();
} // namespace
