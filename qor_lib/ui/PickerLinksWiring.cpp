// Gives the typed-input fields and qor.ui the point picker: the picker test, typed points and constraints for
// the waiting pick, its base point, the picked-point history shared by every picker, and new pickers for
// scripts.  The point-stream and orientation pickers are not built yet: their entries stay empty.

#include "picking/ObjectPicker.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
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
    links.setPoint = [](const BasePoint3D<double>& point)
    {
        if (PointPicker* picker = WaitingPicker())
        {
            CRefPtr<PointPicker> held(picker);
            picker->osnaps.clear();
            picker->UpdatePoint(point);
            picker->FinishPick();
        }
    };
    links.setDistanceConstraint = [](double distance)
    {
        if (PointPicker* picker = WaitingPicker())
            picker->SetDistanceConstraint(distance);
    };
    links.setAngleConstraint = [](double degrees)
    {
        if (PointPicker* picker = WaitingPicker())
            picker->SetAngleConstraint(degrees);
    };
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
    links.createObjectPicker = []() -> QorScriptable* { return CreateObjectPicker(); };
    return true;
}();
} // namespace
