// Gives the typed-input fields and qor.ui the point picker: the picker test, typed points and constraints for
// the waiting pick, its base point, the picked-point history shared by every picker, and new pickers for
// scripts.  The point-stream, object and orientation pickers are not built yet: their entries stay empty.

#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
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
    // The picker fills the command bar's coordinate fields while the mouse moves.
    PointPickerLinks& picker = GetPointPickerLinks();
    picker.setCoordinateText = &SetCoordinateText;
    picker.clearCoordinateText = &ClearCoordinateText;
    return true;
}();
} // namespace
