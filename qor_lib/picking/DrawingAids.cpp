#include "picking/DrawingAids.h"

#include "runtime/Settings.h"
#include "views/ViewSettings.h"

namespace
{
template <class T> void Read(const wchar_t* section, const wchar_t* key, T& value)
{
    Settings.GetValue(section, key, value);
}
} // namespace

DrawingAids GetDrawingAids()
{
    DrawingAids aids;
    const wchar_t* const section = L"Drawing Aids";
    Read(section, L"GridSnap", aids.gridSnap);
    aids.snapSize = GetGridSettings().snapSize;
    Read(section, L"StraightSnap", aids.straightSnap);
    Read(section, L"StraightSnapActivateDistance", aids.straightSnapActivateDistance);
    Read(section, L"StraightSnapKeepActiveDistance", aids.straightSnapKeepActiveDistance);
    Read(section, L"StraightSnapAngle", aids.straightSnapAngle);
    Read(section, L"StraightSnapVertical", aids.straightSnapVertical);
    Read(section, L"StraightSnapTangent", aids.straightSnapTangent);
    Read(section, L"StraightSnapPerpendicular", aids.straightSnapPerpendicular);
    Read(section, L"ProjectOsnapsInOrthoViews", aids.objectSnapProjectInOrthoViews);
    Read(section, L"UseSurfaceSnapPlanes", aids.useSurfaceSnapPlanes);
    aids.switches = GetDrawingAidsSwitches();
    return aids;
}

DrawingAidsSwitches& GetDrawingAidsSwitches()
{
    static DrawingAidsSwitches switches;
    return switches;
}
