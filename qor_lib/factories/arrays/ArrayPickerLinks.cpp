// Installs the point picker's side of the curve array's handles.

#include "factories/arrays/ArrayLinks.h"
#include "picking/ObjectSnapSearchLink.h"
#include "picking/PointPicker.h"

namespace
{
const bool s_Installed = []
{
    ArrayLinks& links = GetArrayLinks();
    links.isPointPicker = [](QorScriptable* object) { return AsPointPicker(object) != nullptr; };
    links.hitTestSnapPoints = [](QorScriptable* object, const std::vector<BasePoint3D<double>>& points)
    {
        PointPicker* picker = AsPointPicker(object);
        const auto hitTest = GetObjectSnapSearchLink().hitTestSnapPoints;
        if (!picker || !hitTest || !picker->GetViewport() || points.empty())
            return -1;
        return hitTest(*picker, picker->GetViewport(), int(picker->screenPt.x), int(picker->screenPt.y),
                       points.data(), points.size());
    };
    links.setSnapFuncPoint = [](QorScriptable* object, const BasePoint3D<double>& point, const std::wstring& label)
    {
        if (PointPicker* picker = AsPointPicker(object))
            picker->SetSnapFuncPoint(point, label);
    };
    links.currentPoint = [](QorScriptable* object, BasePoint3D<double>& point)
    {
        PointPicker* picker = AsPointPicker(object);
        if (picker)
            point = picker->pt;
        return picker != nullptr;
    };
    links.curveParameter = [](QorScriptable* object, double& parameter)
    {
        PointPicker* picker = AsPointPicker(object);
        if (picker)
            parameter = picker->param;
        return picker != nullptr;
    };
    return true;
}();
} // namespace
