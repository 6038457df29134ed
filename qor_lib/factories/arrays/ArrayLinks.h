#pragma once

// What the curve array needs from parts that are not built with it.  The point picker (picking, above the
// commands): whether a script value is a point picker, which of some points its cursor is over, snapping it
// to a point with a label, and its current point and curve parameter; until the picking layer installs
// these, no script value is a point picker and the handle methods do nothing.  The sweeps' profile-rail
// parameter (where a profile curve meets or comes nearest to a rail); until the sweeps install it there is
// none, and the base position comes from the objects' box.  Main thread only.

#include "runtime/Point.h"

#include <string>
#include <vector>

class QorScriptable;

struct ArrayLinks
{
    bool (*isPointPicker)(QorScriptable* object) = nullptr;
    // The index of the point the cursor is over, or -1.
    int (*hitTestSnapPoints)(QorScriptable* picker, const std::vector<BasePoint3D<double>>& points) = nullptr;
    void (*setSnapFuncPoint)(QorScriptable* picker, const BasePoint3D<double>& point,
                             const std::wstring& label) = nullptr;
    bool (*currentPoint)(QorScriptable* picker, BasePoint3D<double>& point) = nullptr;
    // The curve parameter of the point picked on a curve (the picker's script property "param").
    bool (*curveParameter)(QorScriptable* picker, double& parameter) = nullptr;
};

ArrayLinks& GetArrayLinks();
