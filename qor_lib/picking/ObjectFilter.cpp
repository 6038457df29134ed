/*
 * Decides whether an object passes the picker's flags, testing from broadest to narrowest:
 * everything, then top-level objects, then the one kind the object is.
 */
#include "picking/ObjectFilter.h"

#include "objects/GeomObjectBase.h"
#include "objects/ObjectOwners.h"

bool ObjectFilter::PassesFilter(const GeomObjectBase* object) const
{
    if (m_Flags & Everything)
        return true;
    // Null has already passed by now if the filter accepts everything; any other filter refuses
    // it.
    if (!object)
        return false;
    const bool inBRep = GetParentBRep(object) != nullptr;
    const GeomObject_Type type = object->GetType();
    if ((m_Flags & TopLevelObjects) && !inBRep && type != GeomObject_CurveSegment)
        return true;
    switch (type)
    {
    case GeomObject_Curve:
        // With EdgeCurves alone, a curve inside a B-rep passes and a free one fails; Curves takes
        // both.
        return (m_Flags & Curves) || (m_Flags & (inBRep ? EdgeCurves : StandaloneCurves));
    case GeomObject_BRep:
        return m_Flags & BReps;
    case GeomObject_Face:
        return m_Flags & Faces;
    case GeomObject_PointObject:
        return m_Flags & PointObjects;
    case GeomObject_Annotation:
        return m_Flags & Annotations;
    default:
        // Curve segments, construction lines and meshes pass only a filter that accepts everything.
        return false;
    }
}
