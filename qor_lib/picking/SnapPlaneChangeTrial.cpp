// Whether the object-snap search may try a snap that would change the snap plane (a trial snap).

#include "picking/PickerSnapSolutions.h"

#include "picking/PointPicker.h"
#include "runtime/Units.h"
#include "views/Viewport.h"

#include <cmath>

bool PickerSnapSolutions::ShouldTrySpeculativeSnap(Viewport* viewport,
                                                   const std::vector<OsnapPoint>& snaps) const
{
    // "min" and "none" never let a surface take over the snap plane.
    if (!m_Picker.IsChangeableSnapPlaneMode(viewport) || m_Picker.stickToSurfacesMode == 3 ||
        m_Picker.stickToSurfacesMode == 4)
        return false;
    if (snaps.empty())
        return true;
    bool fromSurface = false;
    const BaseParamPlane<double> plane = m_Picker.GetSnapPlane(viewport, false, &snaps, &fromSurface);
    if (!fromSurface)
        return m_Picker.HavePotentialOnSurfaceSnapPlane(viewport);
    // Off the plane by more than a fifth of the model tolerance.
    return std::abs((snaps.front().point - plane.origin).Dot(plane.zaxis)) > GetTolerance() / 5;
}
