#include "objects/ObjectOwners.h"

#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"

GeomObjectBase* GetParentObject(const GeomObjectBase* object)
{
    if (!object)
        return nullptr;
    switch (object->GetType())
    {
    case GeomObject_Face:
    case GeomObject_Curve:
    case GeomObject_CurveSegment:
        return object->GetOwner();
    default:
        return nullptr;
    }
}

GeomObjectBase* GetParentBRep(const GeomObjectBase* object)
{
    if (!object)
        return nullptr;
    switch (object->GetType())
    {
    case GeomObject_Face:
    case GeomObject_Curve:
        return object->GetOwner();
    case GeomObject_CurveSegment:
        return object->GetOwner() ? object->GetOwner()->GetOwner() : nullptr;
    default:
        return nullptr;
    }
}

GeomObjectBase* GetTopLevelParent(const GeomObjectBase* object)
{
    if (!object)
        return nullptr;
    auto* self = const_cast<GeomObjectBase*>(object);
    switch (object->GetType())
    {
    case GeomObject_Face:
    case GeomObject_Curve:
        return object->GetOwner() ? object->GetOwner() : self;
    case GeomObject_CurveSegment:
    {
        GeomObjectBase* curve = object->GetOwner();
        if (!curve)
            return nullptr;
        return curve->GetOwner() ? curve->GetOwner() : curve;
    }
    default:
        return self;
    }
}

bool IsEdgeCurve(const GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_Curve && object->GetOwner();
}

bool IsStandaloneCurve(const GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_Curve && !object->GetOwner();
}

bool IsEdgeCurveSegment(const GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_CurveSegment && IsEdgeCurve(object->GetOwner());
}

bool IsBRepSubObject(const GeomObjectBase* object)
{
    if (!object)
        return false;
    return (object->GetType() == GeomObject_Face && object->GetOwner()) || IsEdgeCurve(object) ||
           IsEdgeCurveSegment(object);
}

bool IsTopLevelObject(const GeomObjectBase* object)
{
    if (!object)
        return false;
    switch (object->GetType())
    {
    case GeomObject_Face:
    case GeomObject_Curve:
        return !object->GetOwner();
    case GeomObject_CurveSegment:
        return false;
    default:
        return true;
    }
}

bool IsSolidBRep(const GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_BRep && ObjectService::IsSolidBRep(object);
}

bool IsOpenBRep(const GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_BRep && !ObjectService::IsSolidBRep(object);
}

bool IsSingleFaceBRep(const GeomObjectBase* object)
{
    if (!object || object->GetType() != GeomObject_BRep)
        return false;
    int faces = 0;
    for (GeomObjectBase* sub = object->GetFirstSubObject(); sub && faces < 2;
         sub = object->GetNextSubObject(sub))
        faces += sub->GetType() == GeomObject_Face ? 1 : 0;
    return faces == 1;
}

bool IsLaminaEdgeCurve(const GeomObjectBase* object)
{
    return IsEdgeCurve(object) && ObjectService::IsLaminaEdgeCurve(object);
}

bool IsSeamEdgeCurve(const GeomObjectBase* object)
{
    return IsEdgeCurve(object) && ObjectService::IsSeamEdgeCurve(object);
}

GeomObjectBase* GetBRepFace(const GeomObjectBase* object)
{
    if (!object || object->GetType() != GeomObject_BRep)
        return nullptr;
    for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
        if (sub->GetType() == GeomObject_Face)
            return sub;
    return nullptr;
}

bool OwnerChainHasFlag(const GeomObjectBase* object, uint16_t bits)
{
    for (GeomObjectBase* owner = GetParentObject(object); owner; owner = GetParentObject(owner))
        if (owner->HasFlag(bits))
            return true;
    return false;
}

bool ChainHasFlag(const GeomObjectBase* object, uint16_t bits)
{
    return object && (object->HasFlag(bits) || OwnerChainHasFlag(object, bits));
}

GeomObjectBase* CastToGeomObjectBase(QorScriptable* object)
{
    return dynamic_cast<GeomObjectBase*>(object);
}
