// The direct pick among a short list of candidates, for callers that hold one instead of asking the map:
// the nearest point object within the selection radius, else the nearest curve.

#include "render/HitTestMap.h"

#include "database/SelectionSettings.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"
#include "views/CurveMousePick.h"
#include "views/Viewport.h"

#include <limits>

namespace
{
// Left squared, in screen units, so callers compare it with a squared radius and need no root.
double SquaredDistance(const View& view, const BasePoint3D<double>& point, const BasePoint2D<double>& p)
{
    BasePoint2D<double> screen;
    view.ProjectPointToScreen(point, screen);
    const double dx = screen.x - p.x, dy = screen.y - p.y;
    return dx * dx + dy * dy;
}
} // namespace

// Points take precedence over curves whatever the distances: with a radius of 5, a point 4 away
// wins over a curve 1 away. t may be null, and is written only when a curve is returned.
GeomObjectBase* HitTestPointsAndCurves(const Viewport* viewport, const BasePoint2D<double>& p,
                                       const std::vector<CRefPtr<Curve>>& curves,
                                       const std::vector<CRefPtr<PointObject>>& points, double* t)
{
    if (!viewport)
        return nullptr;
    const View& view = viewport->GetView();
    const double radius = GetSelectionSettings().hitTestRadius;
    const double limit = radius * radius;

    PointObject* nearestPoint = nullptr;
    double best = std::numeric_limits<double>::max();
    for (const CRefPtr<PointObject>& point : points)
    {
        if (!point || view.IsPerspectiveBehindEye(point->GetPoint()))
            continue;
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (const double d = SquaredDistance(view, point->GetPoint(), p); d < best)
        {
            best = d;
            nearestPoint = point.Get();
        }
    }
    // With no usable point the pointer is null and the curves are tried. The limit itself is
    // outside: at radius 5, a point exactly 5 away gives 25 against 25 and is passed over.
    if (nearestPoint && limit > best)
        return nearestPoint;

    Curve* nearestCurve = nullptr;
    double nearestParameter = 0;
    best = std::numeric_limits<double>::max();
    for (const CRefPtr<Curve>& curve : curves)
    {
        double parameter = 0;
        BasePoint3D<double> onCurve;
        // The search runs from the position cut to whole pixels (12.7 becomes 12), while the
        // distance below is measured from p itself. The perspective test comes last because it
        // needs the point the search found.
        if (!curve || !FindClosestPointToMouse(curve->GetJoinedSpline(), view, double(int(p.x)), double(int(p.y)),
                                               parameter, onCurve) ||
            view.IsPerspectiveBehindEye(onCurve))
            continue;
        if (const double d = SquaredDistance(view, onCurve, p); d < best)
        {
            best = d;
            nearestCurve = curve.Get();
            nearestParameter = parameter;
        }
    }
    // Same exclusive limit as for points.
    if (!nearestCurve || limit <= best)
        return nullptr;
    if (t)
        *t = nearestParameter;
    return nearestCurve;
}
