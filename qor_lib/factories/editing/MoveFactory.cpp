/*
 * Turns a base point and a target into one translation, kept with its opposite in transform and
 * normalTransform. When a distance, a picked point and a frame are also bound,
 * OffsetFromSnappedEdges may replace the plain difference of the points. Copying and dragging
 * reuse this path and differ in how the originals show and in what follows the transform.
 * CreateDragFactory fills in inputs 0 and 1, and input 3 for copies; GetTransform fails until
 * input 2 is bound as well.
 */
#include "factories/editing/MoveFactory.h"

#include "database/DragObjects.h"
#include "database/ObjectList.h"
#include "commands/FactoryRegistry.h"
#include "picking/ObjectEditFrame.h"
#include "objects/ConstructionLine.h"
#include "objects/CurveSegment.h"
#include "objects/ObjectOwners.h"
#include "script/OsnapPoint.h"
#include "script/PickedPointOM.h"

namespace
{
// Snaps that never name an edge: none, "Origin", "Cen", a point object's "Pt" and "On srf".
bool IsEdgelessSnap(ObjectSnap_Type kind)
{
    return kind == 0 || kind == 1 || kind == 5 || kind == 11 || kind == 14;
}

bool StraightLineOf(QorScriptable* scriptObject, BaseLine3D<double>& line)
{
    GeomObjectBase* object = CastToGeomObjectBase(scriptObject);
    if (const CurveSegment* segment = object ? CastToCurveSegment(object) : nullptr)
        return segment->IsLine(line);
    if (const ConstructionLine* construction = object ? CastToConstructionLine(object) : nullptr)
    {
        line = construction->GetLine();
        return true;
    }
    return false;
}
} // namespace

bool OffsetFromSnappedEdges(const BasePoint3D<double>& base, const std::vector<OsnapPoint>& snaps,
                            const BaseParamPlane<double>& frame, double distance, BasePoint3D<double>& offset)
{
    BaseParamPlane<double> plane = frame;
    // The plane slides along its z axis to the height of base, so edges are measured at that
    // height and the resulting move has no part along z.
    plane.origin = frame.origin + frame.zaxis * (base - frame.origin).Dot(frame.zaxis);
    bool found = false;
    for (const OsnapPoint& snap : snaps)
    {
        if (IsEdgelessSnap(snap.kind))
            continue;
        for (QorScriptable* object : {snap.object.Get(), snap.otherObject.Get()})
        {
            BaseLine3D<double> line;
            if (!object || !StraightLineOf(object, line))
                continue;
            const BasePoint3D<double> a = plane.ProjectZ(line.start);
            const BasePoint3D<double> b = plane.ProjectZ(line.end);
            // An edge parallel to the plane's z axis projects to a point and has no direction to
            // measure from.
            if ((b - a).LengthSq() < c_ZeroLengthSq)
                continue;
            const BasePoint3D<double> direction = (b - a).Normalized();
            const BasePoint3D<double> closest = a + direction * (base - a).Dot(direction);
            // With base on the edge there is no side to move towards.
            if ((base - closest).LengthSq() < c_ZeroLengthSq)
                continue;
            const BasePoint3D<double> away = (base - closest).Normalized();
            // For an edge on the x axis, base (2, 3, 0) and distance 5, closest is (2, 0, 0), away
            // is (0, 1, 0) and the offset is (0, 2, 0), which puts base at y = 5.
            offset = closest + away * distance - base;
            found = true;
        }
    }
    return found;
}

bool MoveFactory::GetMakeCopies()
{
    return MakeCopiesInput(3);
}

bool MoveFactory::GetTransform()
{
    BasePoint3D<double> base;
    BasePoint3D<double> target;
    if (!GetPointInput(1, base) || !GetPointInput(2, target))
        return false;
    BasePoint3D<double> offset = target - base;
    double distance = 0;
    CRefPtr<PickedPoint> picked;
    BaseParamPlane<double> frame;
    // The result can be ignored because offset is written only for a usable edge; otherwise target
    // - base stands.
    if (GetDoubleInput(4, distance) && GetPickedPointInput(2, picked) && GetCoordinateFrameInput(5, frame))
        OffsetFromSnappedEdges(base, picked->GetSnaps(), frame, distance, offset);
    transform = Translation(offset);
    normalTransform = Translation(-offset);
    return true;
}

CopyFactory::CopyFactory()
{
    originalsDisplay = OriginalsDisplay_Normal;
    makeCopies = true;
}

DragFactory::DragFactory()
{
    originalsDisplay = OriginalsDisplay_Hidden;
}

bool DragFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    const bool done = MoveFactory::TransformObjects(originals, created);
    // The grips get transform only after the move has succeeded, so a refused run leaves them in
    // place.
    if (done && updateGrips)
        DragUpdateGrips(transform);
    return done;
}

CRefPtr<DragFactory> CreateDragFactory(const DragRequest& request)
{
    CRefPtr<DragFactory> factory(static_cast<DragFactory*>(CreateFactory(L"drag", nullptr)));
    if (!factory)
        return factory;
    CRefPtr<ObjectList> objects(CreateObjectList());
    for (GeomObjectBase* object : request.objects)
        objects->Add(object);
    factory->SetObjectListInput(0, objects);
    factory->SetPointInput(1, request.basePoint);
    if (request.makeCopies)
    {
        factory->SetOriginalsDisplay(OriginalsDisplay_Normal);
        factory->SetBoolInput(3, true);
    }
    return factory;
}
