#include "picking/SnapSettings.h"

#include "runtime/Settings.h"

namespace
{
const wchar_t* const c_Section = L"Drawing Aids";
}

int GetObjectSnapRadius()
{
    int radius = 15;
    Settings.GetValue(c_Section, L"ObjectSnapRadius", radius);
    return radius;
}

bool GetSnapToLockedObjects()
{
    bool snap = true;
    Settings.GetValue(c_Section, L"SnapToLockedObjects", snap);
    return snap;
}

int GetObjectSnapMarkerDisplayRadius()
{
    int radius = 100;
    Settings.GetValue(c_Section, L"ObjectSnapMarkerDisplayRadius", radius);
    return radius;
}

bool GetObjectSnapUseApparentIntersections()
{
    bool use = true;
    Settings.GetValue(c_Section, L"ObjectSnapUseApparentIntersections", use);
    return use;
}

bool GetObjectSnapOn()
{
    bool on = true;
    Settings.GetValue(c_Section, L"ObjectSnapOn", on);
    return on;
}
