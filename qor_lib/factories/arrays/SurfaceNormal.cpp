/*
 * Finds the place on a face closest to a point, then evaluates that face's normal at the surface
 * parameters found. A B-rep first has to tell which of its faces is nearest.
 */
#include "factories/arrays/SurfaceNormal.h"

#include "objects/BRep.h"
#include "objects/Face.h"

bool GetSurfaceNormal(GeomObjectBase* object, const BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    BasePoint3D<double> closest;
    IwPoint2d uv;
    Face* face = nullptr;
    if (object && object->GetType() == GeomObject_Face)
    {
        face = static_cast<Face*>(object);
        if (!face->GetClosestPoint(point, closest, uv))
            return false;
    }
    else if (object && object->GetType() == GeomObject_BRep)
    {
        if (!static_cast<BRep*>(object)->GetClosestPoint(point, closest, uv, face) || !face)
            return false;
    }
    else
        return false;
    normal = face->EvaluateNormal(uv).Normalized();
    // A unit vector has squared length 1 and a zero vector 0, so 0.5 separates a usable normal
    // from none.
    return normal.LengthSq() > 0.5;
}
