// Installs the point picker's side of the curve array's handles.

#include "factories/arrays/ArrayLinks.h"
#include "picking/PointPicker.h"

namespace
{
// The lambda runs once during static initialisation, and the bool exists only to make that happen.
// GetArrayLinks builds its table on first use, so the order in which files are initialised does
// not matter.
const bool s_Installed = []
{
    ArrayLinks& links = GetArrayLinks();
    links.isPointPicker = [](QorScriptable* object) { return AsPointPicker(object) != nullptr; };
    links.hitTestSnapPoints = [](QorScriptable* object, const std::vector<BasePoint3D<double>>& points)
    {
        PointPicker* picker = AsPointPicker(object);
        // An object that is not a picker answers -1, the same as a cursor over none of the points.
        return picker ? picker->HitTestSnapPoints(points.data(), points.size()) : -1;
    };
    links.setSnapFuncPoint = [](QorScriptable* object, const BasePoint3D<double>& point, const std::wstring& label)
    {
        if (PointPicker* picker = AsPointPicker(object))
            picker->SetSnapFuncPoint(point, label);
    };
    links.currentPoint = [](QorScriptable* object, BasePoint3D<double>& point)
    {
        // For an object that is not a picker, `point` keeps its old value and the result is false;
        // curveParameter below does likewise.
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
