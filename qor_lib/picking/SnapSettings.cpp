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
