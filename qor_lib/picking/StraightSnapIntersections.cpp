// Where the tracking line nearest the mouse meets the construction plane and the objects near the mouse.
// The line stands in the intersection caches as a construction line from the base point, so its meetings
// are solved once per direction and compete in the object-snap search as kind 7.

#include "picking/PickerSnapSolutions.h"

#include "objects/ConstructionLine.h"
#include "picking/PointPicker.h"
#include "render/ObjectSnapSwitches.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ObjectSnap_Type c_StraightSnapIntersection = 7;
}

void PickerSnapSolutions::ProcessStraightSnapIntersection(Viewport* viewport, const BasePoint2D<double>& mouse,
                                                          const std::vector<StraightSnapInfo>& lines,
                                                          const std::vector<CRefPtr<GeomObjectBase>>& candidates,
                                                          const BasePoint3D<double>* fixedPoint,
                                                          const BaseLine3D<double>* onLine, double* best,
                                                          std::vector<OsnapPoint>* snaps,
                                                          std::vector<StraightSnapInfo>* straightOut)
{
    if (lines.empty() || !viewport)
        return;
    const ObjectSnapSwitches switches = GetObjectSnapSwitches();
    if (std::round(lines.front().screenDist) >= std::max(switches.radius, switches.markerDisplayRadius))
        return;
    ConstructionLine* line = GetStraightSnapConstructionLine(lines);
    if (!line)
        return;
    CalculateCPlaneIntersectionPoints(viewport, line);
    const View& view = viewport->GetView();
    for (const CRefPtr<GeomObjectBase>& candidate : candidates)
    {
        CalculateIntersectionPoints(viewport, line, candidate.Get(), true);
        if (!best || !snaps || !switches.useApparentIntersections)
            continue;
        ViewDependentPointList* apparent = apparentIntersections.Find({viewport, line, candidate});
        if (!apparent)
            continue;
        if (apparent->viewRevision != view.Revision)
        {
            apparent->points.clear();
            continue;
        }
        if (!apparent->points.empty() &&
            m_Picker.FindClosestSnaps(view, mouse, line, candidate.Get(), c_StraightSnapIntersection,
                                      apparent->points.data(), apparent->points.size(), *best, *snaps, fixedPoint,
                                      onLine, nullptr, false, nullptr) &&
            straightOut)
            *straightOut = lines;
    }
}
