#include "picking/SnapSettings.h"

#include "runtime/Settings.h"

namespace
{
template <typename T>
T Read(const wchar_t* key, T value)
{
    Settings.GetValue(L"Drawing Aids", key, value);
    return value;
}
} // namespace

int GetObjectSnapRadius()
{
    return Read(L"ObjectSnapRadius", 15);
}

bool GetSnapToLockedObjects()
{
    return Read(L"SnapToLockedObjects", true);
}

int GetObjectSnapMarkerDisplayRadius()
{
    return Read(L"ObjectSnapMarkerDisplayRadius", 100);
}

bool GetObjectSnapUseApparentIntersections()
{
    return Read(L"ObjectSnapUseApparentIntersections", true);
}

bool GetObjectSnapOn()
{
    return Read(L"ObjectSnapOn", true);
}
