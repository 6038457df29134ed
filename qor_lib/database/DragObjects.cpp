#include "database/DragObjects.h"

#include "database/GeometryDatabase.h"
#include "objects/GeomObjectBase.h"
#include "objects/PointObject.h"
#include "runtime/InputState.h"

#include <algorithm>
#include <cmath>

namespace
{
bool s_InDrag = false;

bool IsBRepPart(const GeomObjectBase* object)
{
    const GeomObjectBase* owner = object->GetOwner();
    return object->GetType() == GeomObject_Face || object->GetType() == GeomObject_CurveSegment ||
           (object->GetType() == GeomObject_Curve && owner && owner->GetType() == GeomObject_BRep);
}

bool ShownAndUnlocked(const GeomObjectBase* object)
{
    for (; object; object = object->GetOwner())
        if (object->IsHidden() || object->IsLocked())
            return false;
    return true;
}

bool HasSelectedEditPoint(const GeomObjectBase* object)
{
    if (!object->IsShowingPoints() || !object->HasEditPoints())
        return false;
    const std::vector<EditPoint>& points = object->GetEditPoints();
    return std::any_of(points.begin(), points.end(),
                       [](const EditPoint& p) { return (p.flags & EditPoint::Selected) != 0; });
}

void Collect(GeomObjectBase* object, bool copy, std::vector<GeomObjectBase*>& taken)
{
    if (copy || !IsBRepPart(object))
        if (ShownAndUnlocked(object) && (object->IsSelected() || HasSelectedEditPoint(object)))
            taken.push_back(object);
    for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
        Collect(sub, copy, taken);
}

// Ends the drag however Drag returns.
struct DragScope
{
    DragScope() { s_InDrag = true; }
    ~DragScope() { s_InDrag = false; }
};
} // namespace

DragServices& GetDragServices()
{
    static DragServices services;
    return services;
}

std::vector<GeomObjectBase*> CollectDragObjects(const std::vector<GeomObjectBase*>& topLevel, bool copy)
{
    std::vector<GeomObjectBase*> taken;
    for (GeomObjectBase* object : topLevel)
        Collect(object, copy, taken);
    return taken;
}

bool IsDragSnapInReach(double pixelDistanceSquared, int snapRadius)
{
    const double reach = std::floor(3.0 * snapRadius / 2);
    return pixelDistanceSquared <= reach * reach;
}

bool FindDragBasePoint(const DragItem& item, GeomObjectBase* hitObject, int x, int y, BasePoint3D<double>& point,
                       int& snapKind)
{
    const DragServices& services = GetDragServices();
    if (item.object && item.editPoint >= 0)
    {
        const std::vector<EditPoint>& points = item.object->GetEditPoints();
        if (size_t(item.editPoint) < points.size())
        {
            point = points[size_t(item.editPoint)].point;
            snapKind = c_DragSnapPoint;
            return true;
        }
    }
    if (item.object && item.object->GetType() == GeomObject_PointObject)
    {
        point = static_cast<const PointObject*>(item.object)->GetPoint();
        snapKind = c_DragSnapPoint;
        return true;
    }
    if (item.object && services.gatherSnaps)
    {
        const std::vector<DragSnapCandidate> snaps = services.gatherSnaps(item.object, x, y);
        if (!snaps.empty() && IsDragSnapInReach(snaps.front().pixelDistanceSquared, services.snapRadius))
        {
            point = snaps.front().point;
            snapKind = snaps.front().kind;
            return true;
        }
    }
    if (hitObject && services.pointUnderPress && services.pointUnderPress(hitObject, x, y, point))
    {
        snapKind = c_DragSnapOnObject;
        return true;
    }
    if (services.pointOnConstructionPlane && services.pointOnConstructionPlane(x, y, point))
    {
        snapKind = c_DragSnapOnObject;
        return true;
    }
    return false;
}

bool Drag(int x, int y, const DragItem& item, GeomObjectBase* hitObject)
{
    if (s_InDrag)
        return false;
    DragScope scope;
    const DragServices& services = GetDragServices();
    DragRequest request;
    request.makeCopies = services.isCopyKeyHeld ? services.isCopyKeyHeld() : IsCtrlDown(0);
    // Parts of a B-rep leave it only as copies.
    if (!request.makeCopies && item.object && item.editPoint < 0 && item.object->IsSelected() &&
        item.object->GetType() != GeomObject_CurveSegment && IsBRepPart(item.object))
        return false;
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database || !services.runDragFactory)
        return false;
    std::vector<GeomObjectBase*> topLevel;
    for (const auto& object : database->GetObjects())
        topLevel.push_back(object.Get());
    request.objects = CollectDragObjects(topLevel, request.makeCopies);
    if (request.objects.empty())
        return false;
    if (!FindDragBasePoint(item, hitObject, x, y, request.basePoint, request.snapKind))
        return false;
    if (!request.makeCopies)
    {
        // The picker must not snap to what moves; the factory restores hit-testing when it cancels.
        for (GeomObjectBase* object : request.objects)
            object->SetHitTest(false);
    }
    return services.runDragFactory(request);
}

bool InDrag()
{
    return s_InDrag;
}
