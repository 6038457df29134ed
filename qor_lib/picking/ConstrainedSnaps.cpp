// The "On" and "Pt" companions of a chosen snap: a point snapped to the origin, a centre or a point object
// also records the curves under the cursor that pass through it, which factories use to attach the point
// to a curve.

#include "picking/PickerSnapSolutions.h"

#include "database/SelectionViewport.h"
#include "objects/ConstructionLine.h"
#include "objects/CurveSegment.h"
#include "picking/PointPicker.h"
#include "picking/SnapSettings.h"
#include "views/Viewport.h"

#include <algorithm>

// Tests the nearest few hits for curves and construction lines through the first snap's point and
// appends a companion snap for each, with the parameter where the point lies on it.
void PickerSnapSolutions::AddConstrainedOnSnap(Viewport* viewport, int x, int y,
                                               std::vector<OsnapPoint>& snaps)
{
    if (snaps.empty() || !viewport)
        return;
    const auto has = [&snaps](ObjectSnap_Type kind)
    {
        return std::any_of(snaps.begin(), snaps.end(),
                           [kind](const OsnapPoint& snap) { return snap.kind == kind; });
    };
    // Kinds 1 and 5 lead to companions of kind 13 and depend on object snap being on; kind 11
    // leads to kind 12 regardless. Both can hold, and an object then gets two entries.
    const bool onSnaps = GetObjectSnapOn() && (has(1) || has(5));
    const bool pointSnaps = has(11);
    if (!onSnaps && !pointSnaps)
        return;
    std::vector<HitTestObjectEntry> found;
    viewport->FindHitTestObjects(x, y, GetObjectSnapRadius(), found);
    // Copied because appending to snaps may move its elements.
    const OsnapPoint first = snaps.front();
    std::vector<std::pair<GeomObjectBase*, double>> through;
    // The limit counts hits of every kind, so a hit that is neither segment nor line still uses up
    // one of the three.
    for (size_t i = 0; i < found.size() && i < 3; ++i)
    {
        GeomObjectBase* object = found[i].object;
        double t = 0;
        if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
        {
            if (segment->IsPointOnCurve(first.point, &t))
                through.emplace_back(object, t);
        }
        else if (const ConstructionLine* line = CastToConstructionLine(object))
        {
            if (line->GetLine().IsPointOnLine(first.point, 1e-12, &t))
                through.emplace_back(object, t);
        }
    }
    if (through.empty())
        return;
    // Taken before anything is appended, so that objects the snaps already refer to are not
    // recorded again.
    const auto onSnapObjects = PointPicker::GetFlattenedOsnapsOnObject(snaps);
    for (const auto& [object, t] : through)
    {
        const bool known = std::any_of(onSnapObjects.begin(), onSnapObjects.end(),
                                       [o = object](const auto& pair) { return pair.first == o; });
        if (known)
            continue;
        if (onSnaps)
            snaps.emplace_back(first.screenDistanceSq, object, t, 13, first.point);
        if (pointSnaps)
            snaps.emplace_back(first.screenDistanceSq, object, t, 12, first.point);
    }
}
