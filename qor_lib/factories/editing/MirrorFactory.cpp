/*
 * Reflects objects across a plane that GetMirrorPlane builds from the frame and the end point.
 * TransformObjects applies it object by object, while GetTransform gives the same reflection as a
 * matrix; both take the plane from the one method, so they agree. When the end point gives no
 * direction, both return false and no result is added.
 */
#include "factories/editing/MirrorFactory.h"

#include "factories/editing/ParallelTransforms.h"
#include "objects/ObjectTypes.h"

MirrorFactory::MirrorFactory()
{
    originalsDisplay = OriginalsDisplay_Normal;
}

bool MirrorFactory::GetMakeCopies()
{
    bool deleteInputs = false;
    GetBoolInput(3, deleteInputs);
    return !deleteInputs;
}

bool MirrorFactory::GetMirrorPlane(BaseParamPlane<double>& frame, BasePoint3D<double>& endPoint,
                                   BasePoint3D<double>& normal) const
{
    if (!GetCoordinateFrameInput(1, frame) || !GetPointInput(2, endPoint))
        return false;
    // Height above the frame is dropped: with a world-aligned frame at the origin, the end point
    // (3, 4, 7) gives the direction (0.6, 0.8, 0) and the normal (-0.8, 0.6, 0). An end point
    // straight above the origin leaves no direction and is refused.
    BasePoint3D<double> direction = frame.ProjectZ(endPoint) - frame.origin;
    if (direction.LengthSq() < c_ZeroLengthSq)
        return false;
    direction.Normalize();
    normal = frame.zaxis.Cross(direction);
    if (normal.LengthSq() < c_ZeroLengthSq)
        return false;
    normal.Normalize();
    return true;
}

bool MirrorFactory::GetTransform(BaseMatrix<double>& transform, BaseMatrix<double>& normal)
{
    BaseParamPlane<double> frame;
    BasePoint3D<double> endPoint;
    BasePoint3D<double> planeNormal;
    if (!GetMirrorPlane(frame, endPoint, planeNormal))
        return false;
    transform.Mirror(frame.origin, planeNormal);
    normal = Transposed(transform);
    return true;
}

bool MirrorFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    // Set before the plane is formed, so that the originals show what "Delete inputs" asks for even while
    // there is no plane yet.
    originalsDisplay = GetMakeCopies() ? OriginalsDisplay_Normal : OriginalsDisplay_Wireframe;
    BaseParamPlane<double> frame;
    BasePoint3D<double> endPoint;
    BasePoint3D<double> normal;
    if (!GetMirrorPlane(frame, endPoint, normal))
        return false;
    AddUILine({frame.origin, frame.ProjectZ(endPoint)});
    ObjectVector results;
    TransformEach(
        originals,
        [&](const GeomObjectBase& original, CRefPtr<GeomObjectBase>& result)
        { original.Mirror(frame.origin, normal, result); },
        results);
    // results is indexed like originals, so an object that could not be mirrored leaves an empty
    // slot and does not shift the others.
    for (size_t i = 0; i < originals.size(); ++i)
    {
        if (!results[i])
            continue;
        AddResult(originals[i], results[i], created);
        results[i]->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    }
    return true;
}
