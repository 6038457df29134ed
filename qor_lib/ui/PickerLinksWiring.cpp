// Gives the typed-input fields and qor.ui the point picker: the picker test, typed points, offsets and
// constraints for the waiting pick, its base point, the picked-point history shared by every picker, and new
// pickers for scripts (point, point-stream, object and orientation pickers) with the last frame an
// orientation picker gave.

#include "picking/ObjectPicker.h"
#include "picking/OrientationPicker.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "picking/PointStreamPicker.h"
#include "picking/PointPickerLinks.h"
#include "ui/CoordinateInputs.h"
#include "ui/PickerLinks.h"

namespace
{
PointPicker* WaitingPicker()
{
    return AsPointPicker(GetWaitingPointPicker());
}

const bool s_Installed = []
{
    PickerLinks& links = GetPickerLinks();
    links.isPointPicker = [](WaitableObject* object) { return AsPointPicker(object) != nullptr; };
    links.setTypedEntry = [](bool typing)
    {
        if (PointPicker* picker = WaitingPicker())
            picker->typedEntry = typing;
    };
    links.setPoint = [](const BasePoint3D<double>& point)
    {
        if (PointPicker* picker = WaitingPicker())
        {
            CRefPtr<PointPicker> held(picker);
            picker->Set(point);
        }
    };
    links.setDistanceConstraint = [](double distance) { SetDistanceConstraint(distance); };
    links.setAngleConstraint = [](double degrees) { SetAngleConstraint(degrees); };
    links.getBasePoint = [](BasePoint3D<double>& point)
    {
        const PointPicker* picker = WaitingPicker();
        return picker && picker->GetBasePoint(&point, nullptr);
    };
    links.setPendingRelativeOffset = [](const BasePoint3D<double>& offset)
    {
        if (PointPicker* picker = WaitingPicker())
            picker->SetPendingRelativeOffset(offset);
    };
    links.getLastPickedPoint = [](BasePoint3D<double>& point)
    {
        const PointPickerData& history = GetPointPickerData();
        if (history.points.empty())
            return false;
        point = history.points.back();
        return true;
    };
    links.removeLastPickedPoint = []
    {
        PointPickerData& history = GetPointPickerData();
        if (history.points.empty())
            return;
        history.points.pop_back();
        if (!history.pointOsnaps.empty())
            history.pointOsnaps.pop_back();
    };
    links.clearPickedPoints = &ClearPickedPoints;
    links.addPickedPoint = [](const BasePoint3D<double>& point) { GetPointPickerData().AddPickedPoint(point, {}); };
    links.createPointPicker = []() -> QorScriptable* { return CreatePointPicker(); };
    links.createPointStreamPicker = []() -> QorScriptable* { return CreatePointStreamPicker(); };
    links.createOrientationPicker = []() -> QorScriptable* { return CreateOrientationPicker(); };
    links.getLastOrientationPickerFrame = &GetLastOrientationPickerFrame;
    links.createObjectPicker = []() -> QorScriptable* { return CreateObjectPicker(); };
    // The picker fills the command bar's coordinate fields while the mouse moves.
    PointPickerLinks& picker = GetPointPickerLinks();
    picker.setCoordinateText = &SetCoordinateText;
    picker.clearCoordinateText = &ClearCoordinateText;
    return true;
}();
} // namespace
